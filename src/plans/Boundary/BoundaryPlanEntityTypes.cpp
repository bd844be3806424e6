/*
 * Maps the type number of a boundary plan to the function that creates an empty plan entity of
 * that class. The table is handed out as a span. Its rows cover the same sixteen kinds as the
 * evaluator table, in another order, so a new kind that is to be both created and evaluated needs
 * a row in each.
 */
#include "plans/Boundary/BoundaryPlanEntityTypes.h"

#include "Core/EntityTypeNumbers.h"
#include "plans/Boundary/AreaDetectionPlans.h"
#include "plans/Boundary/BoundariesPlan.h"
#include "plans/Boundary/BoundingBoxPlan.h"
#include "plans/Boundary/CombinedBoundariesPlan.h"
#include "plans/Boundary/CompactMemoryPlan.h"
#include "plans/Boundary/ConvertToBoundaryPlan.h"
#include "plans/Boundary/EditableBoundariesPlan.h"
#include "plans/Boundary/ConvexHullBoundaryPlan.h"
#include "plans/Boundary/SilhouetteBoundaryPlan.h"

namespace {
// Here the five combining kinds each have their own class, unlike in the evaluator table, because
// the constructor is what sets the defaults that choose the operation.
const SEntityCreatorRow kCreators[] = {
    {kTypeDetectShallowAreasPlan, &CreateEntityOf<CDetectShallowAreasPlan>},
    {kTypeSilhouetteBoundaryPlan, &CreateEntityOf<CSilhouetteBoundaryPlan>},
    {kTypeDetectRestAreasPlan, &CreateEntityOf<CDetectRestAreasPlan>},
    {kTypeBoundingBoxPlan, &CreateEntityOf<CBoundingBoxPlan>},
    {kTypeBoundariesPlan, &CreateEntityOf<CBoundariesPlan>},
    {kTypeEditableBoundariesPlan, &CreateEntityOf<CEditableBoundariesPlan>},
    {kTypeConvertToBoundaryPlan, &CreateEntityOf<CConvertToBoundaryPlan>},
    {kTypeConvexHullBoundaryPlan, &CreateEntityOf<CConvexHullBoundaryPlan>},
    {kTypeDetectTheoreticalRestAreasPlan, &CreateEntityOf<CDetectTheoreticalRestAreasPlan>},
    {kTypeDetectContactAreasPlan, &CreateEntityOf<CDetectContactAreasPlan>},
    {kTypeOffsetBoundariesPlan, &CreateEntityOf<COffsetBoundariesPlan>},
    {kTypeUnionBoundariesPlan, &CreateEntityOf<CUnionBoundariesPlan>},
    {kTypeIntersectBoundariesPlan, &CreateEntityOf<CIntersectBoundariesPlan>},
    {kTypeSubtractBoundariesPlan, &CreateEntityOf<CSubtractBoundariesPlan>},
    {kTypeRollBoundariesPlan, &CreateEntityOf<CRollBoundariesPlan>},
    {kTypeCompactMemoryPlan, &CreateEntityOf<CCompactMemoryPlan>},
};
}  // namespace

// No copy is made: the rows live in static storage, and the span takes its length from the array,
// so an added row needs no count to be updated.
std::span<const SEntityCreatorRow> BoundaryPlanEntityCreators()
{
    return kCreators;
}
