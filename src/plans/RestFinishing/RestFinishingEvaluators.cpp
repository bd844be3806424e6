/*
 * Pairs the plan's type number with its evaluator's name and maker function in a constant table,
 * so the returned span stays valid after the call.
 */
#include "plans/RestFinishing/RestFinishingEvaluators.h"

#include "Core/EntityTypeNumbers.h"
#include "plans/RestFinishing/EvaRestFinishingPassesPlan.h"

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeRestFinishingPassesPlan, "EvaRestFinishingPassesPlan",
     &MakePlanEvaluator<EvaRestFinishingPassesPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> RestFinishingEvaluatorCreators()
{
    return kCreators;
}
