/*
 * Maps the type number of a boundary plan to the name of the evaluator that computes it and to the
 * function that constructs that evaluator. The table is constant data and the one function hands
 * it out as a span, so a caller looks up the row for a plan's type and calls its creator. The
 * mapping is not one to one, since the combining kinds share an evaluator class.
 */
#include "plans/Boundary/BoundaryEvaluators.h"

#include "plans/Boundary/AreaDetectionPlans.h"
#include "plans/Boundary/EvaAreaDetectPlans.h"
#include "plans/Boundary/EvaAreaDetectTheoreticalRestPlan.h"
#include "plans/Boundary/BoundariesPlan.h"
#include "plans/Boundary/BoundingBoxPlan.h"
#include "plans/Boundary/CombinedBoundariesPlan.h"
#include "plans/Boundary/CompactMemoryPlan.h"
#include "plans/Boundary/EvaCombinedBoundariesPlan.h"
#include "plans/Boundary/ConvertToBoundaryPlan.h"
#include "plans/Boundary/EditableBoundariesPlan.h"
#include "plans/Boundary/ConvexHullBoundaryPlan.h"
#include "plans/Boundary/SilhouetteBoundaryPlan.h"

namespace {
// The offset, union, intersect, subtract and roll kinds all get EvaCombinedBoundariesPlan: they
// differ in parameter values, not in algorithm. The name in a row is plain text beside the
// template argument, so the two must be changed together when an evaluator is renamed.
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeDetectShallowAreasPlan, "EvaAreaDetectShallowPlan",
     &MakePlanEvaluator<EvaAreaDetectShallowPlan>},
    {kTypeDetectRestAreasPlan, "EvaAreaDetectRestPlan", &MakePlanEvaluator<EvaAreaDetectRestPlan>},
    {kTypeDetectContactAreasPlan, "EvaAreaDetectCutterContactPlan",
     &MakePlanEvaluator<EvaAreaDetectCutterContactPlan>},
    {kTypeDetectTheoreticalRestAreasPlan, "EvaAreaDetectTheoreticalRestPlan",
     &MakePlanEvaluator<EvaAreaDetectTheoreticalRestPlan>},
    {kTypeSilhouetteBoundaryPlan, "EvaSilhouetteBoundaryPlan",
     &MakePlanEvaluator<EvaSilhouetteBoundaryPlan>},
    {kTypeBoundingBoxPlan, "EvaBoundingBoxPlan", &MakePlanEvaluator<EvaBoundingBoxPlan>},
    {kTypeBoundariesPlan, "EvaBoundariesPlan", &MakePlanEvaluator<EvaBoundariesPlan>},
    {kTypeEditableBoundariesPlan, "EvaEditableBoundariesPlan",
     &MakePlanEvaluator<EvaEditableBoundariesPlan>},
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
    {kTypeCompactMemoryPlan, "EvaCompactMemoryPlan", &MakePlanEvaluator<EvaCompactMemoryPlan>},
};
}  // namespace

// The span points into the static table, so it stays valid for the whole run and the caller must
// not free it.
std::span<const SEvaluatorCreatorRow> BoundaryEvaluatorCreators()
{
    return kCreators;
}
