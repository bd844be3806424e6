/*
 * Maps the entity type numbers of the data exchange plans to functions that create the matching
 * plan objects. The rows sit in one constant table private to this file, and a single accessor
 * hands them out as a span, so a caller walks the table without knowing its length.
 */
#include "plans/DataExchange/DataExchangeEntityTypes.h"

#include "Core/EntityTypeNumbers.h"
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
// A type number must stay paired with its own class, since the pairing exists only here. Edited
// passes have a class of their own, CEditedPassesPlan, although their evaluator is the one for
// convert-to-primary-output plans.
const SEntityCreatorRow kCreators[] = {
    {kTypeDatabaseLoaderPlan, &CreateEntityOf<CDatabaseLoaderPlan>},
    {kTypeDatabaseArchiverPlan, &CreateEntityOf<CDatabaseArchiverPlan>},
    {kTypeFontGeometryPlan, &CreateEntityOf<CFontGeometryPlan>},
    {kTypeVRMLWriterPlan, &CreateEntityOf<CVRMLWriterPlan>},
    {kTypeCuttingParametersPlan, &CreateEntityOf<CCuttingParametersPlan>},
    {kTypeBitmapWriterPlan, &CreateEntityOf<CBitmapWriterPlan>},
    {kTypeConvertPCurveToTopCurvePlan, &CreateEntityOf<CConvertPCurveToTopCurvePlan>},
    {kTypeDatabaseCloserPlan, &CreateEntityOf<CDatabaseCloserPlan>},
    {kTypeConvertToPrimaryOutputPlan, &CreateEntityOf<CConvertToPrimaryOutputPlan>},
    {kTypeInspectionVectorsPlan, &CreateEntityOf<CInspectionVectorsPlan>},
    {kTypeInspectionCNCFilePlan, &CreateEntityOf<CInspectionCNCFilePlan>},
    {kTypeEditedPassesPlan, &CreateEntityOf<CEditedPassesPlan>},
    {kTypeInspectionResultsPlan, &CreateEntityOf<CInspectionResultsPlan>},
    {kTypeRAWWriterPlan, &CreateEntityOf<CRAWWriterPlan>},
    {kTypeSTLWriterPlan, &CreateEntityOf<CSTLWriterPlan>},
    {kTypeAPTWriterPlan, &CreateEntityOf<CAPTWriterPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> DataExchangeEntityCreators()
{
    // The span points at the table and copies nothing; it stays valid because the table has static
    // storage.
    return kCreators;
}
