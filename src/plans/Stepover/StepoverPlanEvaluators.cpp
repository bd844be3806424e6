/*
 * Maps plan type numbers to an evaluator name and the function that makes the evaluator, and
 * returns the static table as a span that stays valid after the call.
 */
#include "plans/Stepover/StepoverPlanEvaluators.h"

#include "Core/EntityTypeNumbers.h"
#include "plans/Stepover/EvaAxiallyOffsetPassesPlan.h"
#include "plans/Stepover/EvaConstantStepoverBoundaryPlans.h"
#include "plans/Stepover/EvaConstantStepoverPassesFromPassesPlan.h"
#include "plans/Stepover/FilletSurfacesPlan.h"
#include "plans/Stepover/EvaTrimPassesPlans.h"

namespace {
// The rows pair a type with its evaluator, so their order carries no meaning. Trimming to surfaces
// and trimming to the holder are two types with one evaluator class and one name: a log or lookup
// by name cannot tell them apart, and a change to that class affects both plans.
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeConstantStepoverPassesFrom2DBoundariesPlan,
     "EvaConstantStepoverPassesFrom2DBoundariesPlan",
     &MakePlanEvaluator<EvaConstantStepoverPassesFrom2DBoundariesPlan>},
    {kTypeConstantStepoverPassesFromPassesPlan, "EvaConstantStepoverPassesFromPassesPlan",
     &MakePlanEvaluator<EvaConstantStepoverPassesFromPassesPlan>},
    {kTypeFilletSurfacesPlan, "EvaFilletSurfacesPlan", &MakePlanEvaluator<EvaFilletSurfacesPlan>},
    {kTypeToolpathEditingPlan, "EvaToolpathEditingPlan",
     &MakePlanEvaluator<EvaToolpathEditingPlan>},
    {kTypeTrimPassesToSurfacePlan, "EvaTrimPassesToSurfacePlan",
     &MakePlanEvaluator<EvaTrimPassesToSurfacePlan>},
    {kTypeAxiallyOffsetPassesPlan, "EvaAxiallyOffsetPassesPlan",
     &MakePlanEvaluator<EvaAxiallyOffsetPassesPlan>},
    {kTypeConstantStepoverPassesFrom3DBoundariesPlan,
     "EvaConstantStepoverPassesFrom3DBoundariesPlan",
     &MakePlanEvaluator<EvaConstantStepoverPassesFrom3DBoundariesPlan>},
    {kTypeTrimPassesToHolderPlan, "EvaTrimPassesToSurfacePlan",
     &MakePlanEvaluator<EvaTrimPassesToSurfacePlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> StepoverPlanEvaluatorCreators()
{
    return kCreators;
}
