#include "plans/Boundary/BoundaryPlanEntityTypes.h"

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
const SEntityCreatorRow kCreators[] = {
    {5130, &CreateEntityOf<CDetectShallowAreasPlan>},
    {5131, &CreateEntityOf<CSilhouetteBoundaryPlan>},
    {5136, &CreateEntityOf<CDetectRestAreasPlan>},
    {5157, &CreateEntityOf<CBoundingBoxPlan>},
    {5159, &CreateEntityOf<CBoundariesPlan>},
    {5160, &CreateEntityOf<CEditableBoundariesPlan>},
    {5168, &CreateEntityOf<CConvertToBoundaryPlan>},
    {5169, &CreateEntityOf<CConvexHullBoundaryPlan>},
    {5170, &CreateEntityOf<CDetectTheoreticalRestAreasPlan>},
    {5172, &CreateEntityOf<CDetectContactAreasPlan>},
    {5181, &CreateEntityOf<COffsetBoundariesPlan>},
    {5182, &CreateEntityOf<CUnionBoundariesPlan>},
    {5183, &CreateEntityOf<CIntersectBoundariesPlan>},
    {5184, &CreateEntityOf<CSubtractBoundariesPlan>},
    {5188, &CreateEntityOf<CRollBoundariesPlan>},
    {5195, &CreateEntityOf<CCompactMemoryPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> BoundaryPlanEntityCreators()
{
    return kCreators;
}
