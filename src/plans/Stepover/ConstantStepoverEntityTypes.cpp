/*
 * Ties each of the three constant-stepover plan kinds to the function that creates its entity, and
 * hands the rows out as a span over a static array, so callers may keep it.
 */
#include "plans/Stepover/ConstantStepoverEntityTypes.h"

#include "plans/Stepover/ConstantStepoverPlans.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {CConstantStepoverPassesFrom2DBoundariesPlan::kKind,
     &CreateEntityOf<CConstantStepoverPassesFrom2DBoundariesPlan>},
    {CConstantStepoverPassesFromPassesPlan::kKind,
     &CreateEntityOf<CConstantStepoverPassesFromPassesPlan>},
    {CConstantStepoverPassesFrom3DBoundariesPlan::kKind,
     &CreateEntityOf<CConstantStepoverPassesFrom3DBoundariesPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> ConstantStepoverEntityCreators()
{
    return kCreators;
}
