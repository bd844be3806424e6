/*
 * Ties the project settings plan type to the function that makes its evaluator, served as a
 * one-row table.
 */
#include "plans/Framework/FrameworkEvaluators.h"

#include "plans/Framework/ProjectSettingsPlan.h"

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeProjectSettingsPlan, "EvaProjectSettingsPlan",
     &MakePlanEvaluator<EvaProjectSettingsPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> FrameworkEvaluatorCreators()
{
    return kCreators;
}
