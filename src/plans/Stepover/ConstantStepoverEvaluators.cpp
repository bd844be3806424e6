/*
 * Gives the evaluator creators of the constant-stepover plans, each row joining a number, the
 * evaluator's class name as text and the template instance that makes it; the span views a
 * constexpr array that lives as long as the program.
 */
#include "plans/Stepover/ConstantStepoverEvaluators.h"

#include "plans/Stepover/EvaConstantStepoverBoundaryPlans.h"
#include "plans/Stepover/EvaConstantStepoverPassesFromPassesPlan.h"

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {5132, "EvaConstantStepoverPassesFrom2DBoundariesPlan",
     &MakePlanEvaluator<EvaConstantStepoverPassesFrom2DBoundariesPlan>},
    {5133, "EvaConstantStepoverPassesFromPassesPlan",
     &MakePlanEvaluator<EvaConstantStepoverPassesFromPassesPlan>},
    {5189, "EvaConstantStepoverPassesFrom3DBoundariesPlan",
     &MakePlanEvaluator<EvaConstantStepoverPassesFrom3DBoundariesPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> ConstantStepoverEvaluatorCreators()
{
    return kCreators;
}
