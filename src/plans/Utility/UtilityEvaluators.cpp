#include "plans/Utility/UtilityEvaluators.h"

#include "plans/Utility/CombineToolpathsPlan.h"
#include "plans/Utility/CompositeCurvesPlan.h"
#include "plans/Utility/DetectTopPlans.h"
#include "plans/Utility/LoadToolpathsPlan.h"
#include "plans/Utility/PlanOfPlans.h"
#include "plans/Utility/SisterToolingPlan.h"
#include "plans/Utility/SurfaceGeometryPlans.h"
#include "plans/Utility/ToolpathCheckerPlan.h"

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
    {kTypeToolpathCheckerPlan, "EvaToolpathCheckerPlan",
     &MakePlanEvaluator<EvaToolpathCheckerPlan>},
    {kTypeLoadToolpathsPlan, "EvaLoadToolpathsPlan", &MakePlanEvaluator<EvaLoadToolpathsPlan>},
    {kTypeSisterToolingPlan, "EvaToolpathSisterToolingPlan",
     &MakePlanEvaluator<EvaToolpathSisterToolingPlan>},
    {kTypeCombineToolpathsPlan, "EvaCombineToolpathsPlan",
     &MakePlanEvaluator<EvaCombineToolpathsPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> UtilityEvaluatorCreators()
{
    return kCreators;
}
