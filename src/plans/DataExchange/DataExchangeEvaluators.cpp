/*
 * Maps the type numbers of the data exchange plans to the evaluators that run them, as rows of
 * type number, evaluator class name and creating function. The table is fixed at compile time and
 * reaches callers through one accessor as a read-only span. It covers the same sixteen types as
 * the entity creator table, in a different order.
 */
#include "plans/DataExchange/DataExchangeEvaluators.h"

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
// Rows are tied to plans by type number, not by position, so a new plan type needs a row here as
// well as one among the entity creators. Two types can share an evaluator: the edited passes row
// repeats both the name and the function of EvaConvertToPrimaryOutputPlan. The name is plain text,
// so renaming a class does not change it.
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeDatabaseLoaderPlan, "EvaDatabaseLoaderPlan", &MakePlanEvaluator<EvaDatabaseLoaderPlan>},
    {kTypeDatabaseArchiverPlan, "EvaDatabaseArchiverPlan",
     &MakePlanEvaluator<EvaDatabaseArchiverPlan>},
    {kTypeCuttingParametersPlan, "EvaCuttingParametersPlan",
     &MakePlanEvaluator<EvaCuttingParametersPlan>},
    {kTypeConvertPCurveToTopCurvePlan, "EvaConvertPCurveToTopCurvePlan",
     &MakePlanEvaluator<EvaConvertPCurveToTopCurvePlan>},
    {kTypeDatabaseCloserPlan, "EvaDatabaseCloserPlan", &MakePlanEvaluator<EvaDatabaseCloserPlan>},
    {kTypeConvertToPrimaryOutputPlan, "EvaConvertToPrimaryOutputPlan",
     &MakePlanEvaluator<EvaConvertToPrimaryOutputPlan>},
    {kTypeInspectionVectorsPlan, "EvaInspectionVectorsPlan",
     &MakePlanEvaluator<EvaInspectionVectorsPlan>},
    {kTypeInspectionCNCFilePlan, "EvaInspectionCNCFilePlan",
     &MakePlanEvaluator<EvaInspectionCNCFilePlan>},
    {kTypeEditedPassesPlan, "EvaConvertToPrimaryOutputPlan",
     &MakePlanEvaluator<EvaConvertToPrimaryOutputPlan>},
    {kTypeInspectionResultsPlan, "EvaInspectionResultsPlan",
     &MakePlanEvaluator<EvaInspectionResultsPlan>},
    {kTypeAPTWriterPlan, "EvaAPTWriterPlan", &MakePlanEvaluator<EvaAPTWriterPlan>},
    {kTypeVRMLWriterPlan, "EvaVRMLWriterPlan", &MakePlanEvaluator<EvaVRMLWriterPlan>},
    {kTypeRAWWriterPlan, "EvaRAWWriterPlan", &MakePlanEvaluator<EvaRAWWriterPlan>},
    {kTypeSTLWriterPlan, "EvaSTLWriterPlan", &MakePlanEvaluator<EvaSTLWriterPlan>},
    {kTypeBitmapWriterPlan, "EvaBitmapWriterPlan", &MakePlanEvaluator<EvaBitmapWriterPlan>},
    {kTypeFontGeometryPlan, "EvaFontGeometryPlan", &MakePlanEvaluator<EvaFontGeometryPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> DataExchangeEvaluatorCreators()
{
    // The size comes from the array itself, so an added row needs no count to be updated.
    return kCreators;
}
