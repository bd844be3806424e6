#include "plans/Stepover/StepoverPlanEvaluators.h"

#include "plans/Stepover/EvaAxiallyOffsetPassesPlan.h"
#include "plans/Stepover/EvaConstantStepoverBoundaryPlans.h"
#include "plans/Stepover/EvaConstantStepoverPassesFromPassesPlan.h"
#include "plans/Stepover/FilletSurfacesPlan.h"
#include "plans/Stepover/EvaTrimPassesPlans.h"

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {5132, "EvaConstantStepoverPassesFrom2DBoundariesPlan",
     &MakePlanEvaluator<EvaConstantStepoverPassesFrom2DBoundariesPlan>},
    {5133, "EvaConstantStepoverPassesFromPassesPlan",
     &MakePlanEvaluator<EvaConstantStepoverPassesFromPassesPlan>},
    {kTypeFilletSurfacesPlan, "EvaFilletSurfacesPlan", &MakePlanEvaluator<EvaFilletSurfacesPlan>},
    {5142, "EvaToolpathEditingPlan", &MakePlanEvaluator<EvaToolpathEditingPlan>},
    {5151, "EvaTrimPassesToSurfacePlan", &MakePlanEvaluator<EvaTrimPassesToSurfacePlan>},
    {5179, "EvaAxiallyOffsetPassesPlan", &MakePlanEvaluator<EvaAxiallyOffsetPassesPlan>},
    {5189, "EvaConstantStepoverPassesFrom3DBoundariesPlan",
     &MakePlanEvaluator<EvaConstantStepoverPassesFrom3DBoundariesPlan>},
    {5209, "EvaTrimPassesToSurfacePlan", &MakePlanEvaluator<EvaTrimPassesToSurfacePlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> StepoverPlanEvaluatorCreators()
{
    return kCreators;
}
