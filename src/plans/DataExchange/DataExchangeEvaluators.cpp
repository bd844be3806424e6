#include "plans/DataExchange/DataExchangeEvaluators.h"

#include "plans/DataExchange/APTWriterPlan.h"
#include "plans/DataExchange/ConvertPlans.h"
#include "plans/DataExchange/CuttingParametersPlan.h"
#include "plans/DataExchange/DatabaseArchiverPlan.h"
#include "plans/DataExchange/DatabaseCloserPlan.h"
#include "plans/DataExchange/DatabaseLoaderPlan.h"
#include "plans/DataExchange/InspectionResultsPlan.h"

namespace {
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
    {kTypeEditedPassesPlan, "EvaConvertToPrimaryOutputPlan",
     &MakePlanEvaluator<EvaConvertToPrimaryOutputPlan>},
    {kTypeInspectionResultsPlan, "EvaInspectionResultsPlan",
     &MakePlanEvaluator<EvaInspectionResultsPlan>},
    {kTypeAPTWriterPlan, "EvaAPTWriterPlan", &MakePlanEvaluator<EvaAPTWriterPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> DataExchangeEvaluatorCreators()
{
    return kCreators;
}
