#include "plans/RestFinishing/RestFinishingEvaluators.h"

#include "plans/RestFinishing/EvaRestFinishingPassesPlan.h"

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {5248, "EvaRestFinishingPassesPlan", &MakePlanEvaluator<EvaRestFinishingPassesPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> RestFinishingEvaluatorCreators()
{
    return kCreators;
}
