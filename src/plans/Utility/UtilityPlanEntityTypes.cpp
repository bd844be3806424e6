#include "plans/Utility/UtilityPlanEntityTypes.h"

#include "plans/Utility/CompositeCurvesPlan.h"
#include "plans/Utility/DetectTopPlans.h"
#include "plans/Utility/MetaPlan.h"
#include "plans/Utility/PlanOfPlans.h"
#include "plans/Utility/SelectPlan.h"
#include "plans/Utility/SurfaceGeometryPlans.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {5175, &CreateEntityOf<CPlanOfPlans>},
    {kTypeDetectTopCurvesPlan, &CreateEntityOf<CDetectTopCurvesPlan>},
    {kTypeDetectTopSurfacesPlan, &CreateEntityOf<CDetectTopSurfacesPlan>},
    {kTypeDetectTopPointsPlan, &CreateEntityOf<CDetectTopPointsPlan>},
    {kTypeDetectTopEntitiesPlan, &CreateEntityOf<CDetectTopEntitiesPlan>},
    {kTypeCompositeCurvesPlan, &CreateEntityOf<CCompositeCurvesPlan>},
    {kTypeParameterSpacePlan, &CreateEntityOf<CParameterSpacePlan>},
    {kTypeUntrimSurfacesPlan, &CreateEntityOf<CUntrimSurfacesPlan>},
    {kTypeEditTrimSurfacesPlan, &CreateEntityOf<CEditTrimSurfacesPlan>},
    {kMetaPlanKind, &CreateEntityOf<CMetaPlan>},
    {kSelectPlanKind, &CreateEntityOf<CSelectPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> UtilityPlanEntityCreators()
{
    return kCreators;
}
