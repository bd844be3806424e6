#include "plans/DataExchange/DataExchangeEntityTypes.h"

#include "plans/DataExchange/APTWriterPlan.h"
#include "plans/DataExchange/BitmapWriterPlan.h"
#include "plans/DataExchange/ConvertPlans.h"
#include "plans/DataExchange/CuttingParametersPlan.h"
#include "plans/DataExchange/DatabaseArchiverPlan.h"
#include "plans/DataExchange/DatabaseCloserPlan.h"
#include "plans/DataExchange/DatabaseLoaderPlan.h"
#include "plans/DataExchange/InspectionCNCFilePlan.h"
#include "plans/DataExchange/FontGeometryPlan.h"
#include "plans/DataExchange/InspectionResultsPlan.h"
#include "plans/DataExchange/InspectionVectorsPlan.h"
#include "plans/DataExchange/MeshWriterPlans.h"
#include "plans/DataExchange/VRMLWriterPlan.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {5153, &CreateEntityOf<CDatabaseLoaderPlan>},
    {5161, &CreateEntityOf<CDatabaseArchiverPlan>},
    {5162, &CreateEntityOf<CFontGeometryPlan>},
    {5185, &CreateEntityOf<CVRMLWriterPlan>},
    {5194, &CreateEntityOf<CCuttingParametersPlan>},
    {5202, &CreateEntityOf<CBitmapWriterPlan>},
    {5204, &CreateEntityOf<CConvertPCurveToTopCurvePlan>},
    {5205, &CreateEntityOf<CDatabaseCloserPlan>},
    {5208, &CreateEntityOf<CConvertToPrimaryOutputPlan>},
    {5218, &CreateEntityOf<CInspectionVectorsPlan>},
    {5219, &CreateEntityOf<CInspectionCNCFilePlan>},
    {5210, &CreateEntityOf<CEditedPassesPlan>},
    {5220, &CreateEntityOf<CInspectionResultsPlan>},
    {5227, &CreateEntityOf<CRAWWriterPlan>},
    {5228, &CreateEntityOf<CSTLWriterPlan>},
    {5238, &CreateEntityOf<CAPTWriterPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> DataExchangeEntityCreators()
{
    return kCreators;
}
