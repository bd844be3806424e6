#include "plans/Boundary/BoundaryPlanEntityTypes.h"

#include "plans/Boundary/BoundariesPlan.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {5159, &CreateEntityOf<CBoundariesPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> BoundaryPlanEntityCreators()
{
    return kCreators;
}
