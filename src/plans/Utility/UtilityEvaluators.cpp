#include "plans/Utility/UtilityEvaluators.h"

#include "plans/Utility/PlanOfPlans.h"

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypePlanOfPlans, "EvaPlanOfPlans", &MakePlanEvaluator<EvaPlanOfPlans>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> UtilityEvaluatorCreators()
{
    return kCreators;
}
