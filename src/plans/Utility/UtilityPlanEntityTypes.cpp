#include "plans/Utility/UtilityPlanEntityTypes.h"

#include "plans/Utility/PlanOfPlans.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {5175, &CreateEntityOf<CPlanOfPlans>},
};
}  // namespace

std::span<const SEntityCreatorRow> UtilityPlanEntityCreators()
{
    return kCreators;
}
