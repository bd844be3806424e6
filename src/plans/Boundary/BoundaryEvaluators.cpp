#include "plans/Boundary/BoundaryEvaluators.h"

#include "plans/Boundary/BoundariesPlan.h"
#include "plans/Boundary/CombinedBoundariesPlan.h"
#include "plans/Boundary/EvaCombinedBoundariesPlan.h"
#include "plans/Boundary/ConvertToBoundaryPlan.h"
#include "plans/Boundary/ConvexHullBoundaryPlan.h"

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeBoundariesPlan, "EvaBoundariesPlan", &MakePlanEvaluator<EvaBoundariesPlan>},
    {kTypeConvertToBoundaryPlan, "EvaConvertToBoundaryPlan",
     &MakePlanEvaluator<EvaConvertToBoundaryPlan>},
    {kTypeConvexHullBoundaryPlan, "EvaConvexHullBoundaryPlan",
     &MakePlanEvaluator<EvaConvexHullBoundaryPlan>},
    {kTypeOffsetBoundariesPlan, "EvaCombinedBoundariesPlan",
     &MakePlanEvaluator<EvaCombinedBoundariesPlan>},
    {kTypeUnionBoundariesPlan, "EvaCombinedBoundariesPlan",
     &MakePlanEvaluator<EvaCombinedBoundariesPlan>},
    {kTypeIntersectBoundariesPlan, "EvaCombinedBoundariesPlan",
     &MakePlanEvaluator<EvaCombinedBoundariesPlan>},
    {kTypeSubtractBoundariesPlan, "EvaCombinedBoundariesPlan",
     &MakePlanEvaluator<EvaCombinedBoundariesPlan>},
    {kTypeRollBoundariesPlan, "EvaCombinedBoundariesPlan",
     &MakePlanEvaluator<EvaCombinedBoundariesPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> BoundaryEvaluatorCreators()
{
    return kCreators;
}
