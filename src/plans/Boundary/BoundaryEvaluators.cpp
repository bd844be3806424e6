#include "plans/Boundary/BoundaryEvaluators.h"

#include "plans/Boundary/BoundariesPlan.h"
#include "plans/Boundary/ConvertToBoundaryPlan.h"
#include "plans/Boundary/ConvexHullBoundaryPlan.h"

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeBoundariesPlan, "EvaBoundariesPlan", &MakePlanEvaluator<EvaBoundariesPlan>},
    {kTypeConvertToBoundaryPlan, "EvaConvertToBoundaryPlan",
     &MakePlanEvaluator<EvaConvertToBoundaryPlan>},
    {kTypeConvexHullBoundaryPlan, "EvaConvexHullBoundaryPlan",
     &MakePlanEvaluator<EvaConvexHullBoundaryPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> BoundaryEvaluatorCreators()
{
    return kCreators;
}
