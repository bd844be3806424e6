#include "plans/Utility/UtilityEvaluators.h"

#include "plans/Utility/CompositeCurvesPlan.h"
#include "plans/Utility/DetectTopPlans.h"
#include "plans/Utility/MetaPlan.h"
#include "plans/Utility/PlanOfPlans.h"
#include "plans/Utility/SelectPlan.h"
#include "plans/Utility/SurfaceGeometryPlans.h"

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypePlanOfPlans, "EvaPlanOfPlans", &MakePlanEvaluator<EvaPlanOfPlans>},
    {kTypeDetectTopCurvesPlan, "EvaDetectTopCurvesPlan",
     &MakePlanEvaluator<EvaDetectTopCurvesPlan>},
    {kTypeDetectTopSurfacesPlan, "EvaDetectTopSurfacesPlan",
     &MakePlanEvaluator<EvaDetectTopSurfacesPlan>},
    {kTypeDetectTopPointsPlan, "EvaDetectTopPointsPlan",
     &MakePlanEvaluator<EvaDetectTopPointsPlan>},
    {kTypeDetectTopEntitiesPlan, "EvaDetectTopEntitiesPlan",
     &MakePlanEvaluator<EvaDetectTopEntitiesPlan>},
    {kTypeCompositeCurvesPlan, "EvaCompositeCurvesPlan",
     &MakePlanEvaluator<EvaCompositeCurvesPlan>},
    {kTypeParameterSpacePlan, "EvaParameterSpacePlan", &MakePlanEvaluator<EvaParameterSpacePlan>},
    {kTypeUntrimSurfacesPlan, "EvaUntrimSurfacesPlan", &MakePlanEvaluator<EvaUntrimSurfacesPlan>},
    {kTypeEditTrimSurfacesPlan, "EvaEditTrimSurfacesPlan",
     &MakePlanEvaluator<EvaEditTrimSurfacesPlan>},
    {kMetaPlanKind, "EvaMetaPlan", &MakePlanEvaluator<EvaMetaPlan>},
    {kSelectPlanKind, "EvaSelectPlan", &MakePlanEvaluator<EvaSelectPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> UtilityEvaluatorCreators()
{
    return kCreators;
}
