#include "plans/Linking/LinkingEvaluators.h"

#include "plans/Linking/EvaGeneralLinkerPlan.h"

namespace {
// Every linking plan kind is evaluated by the general linker.
constexpr SEvaluatorCreatorRow kCreators[] = {
    {5148, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {5149, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {5152, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {5163, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {5164, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {5165, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {5166, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {5167, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {5186, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {5196, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {5215, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {5217, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {5223, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {5232, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {5237, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {5241, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {5252, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> LinkingEvaluatorCreators()
{
    return kCreators;
}
