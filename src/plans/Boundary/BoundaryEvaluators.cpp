#include "plans/Boundary/BoundaryEvaluators.h"

#include "plans/Boundary/BoundariesPlan.h"

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeBoundariesPlan, "EvaBoundariesPlan", &MakePlanEvaluator<EvaBoundariesPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> BoundaryEvaluatorCreators()
{
    return kCreators;
}
