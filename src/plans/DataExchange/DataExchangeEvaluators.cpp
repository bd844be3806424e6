#include "plans/DataExchange/DataExchangeEvaluators.h"

#include "plans/DataExchange/DatabaseArchiverPlan.h"
#include "plans/DataExchange/DatabaseCloserPlan.h"
#include "plans/DataExchange/DatabaseLoaderPlan.h"
#include "plans/DataExchange/InspectionResultsPlan.h"

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeDatabaseLoaderPlan, "EvaDatabaseLoaderPlan", &MakePlanEvaluator<EvaDatabaseLoaderPlan>},
    {kTypeDatabaseArchiverPlan, "EvaDatabaseArchiverPlan",
     &MakePlanEvaluator<EvaDatabaseArchiverPlan>},
    {kTypeDatabaseCloserPlan, "EvaDatabaseCloserPlan", &MakePlanEvaluator<EvaDatabaseCloserPlan>},
    {kTypeInspectionResultsPlan, "EvaInspectionResultsPlan",
     &MakePlanEvaluator<EvaInspectionResultsPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> DataExchangeEvaluatorCreators()
{
    return kCreators;
}
