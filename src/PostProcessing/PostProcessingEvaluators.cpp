#include "PostProcessing/PostProcessingEvaluators.h"

#include "PostProcessing/PostProcessorKPOSTPlan.h"
#include "PostProcessing/PostProcessorPlan.h"

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypePostProcessorPlan, "EvaPostProcessorPlan", &MakePlanEvaluator<EvaPostProcessorPlan>},
    {kTypeToolsheetPlan, "EvaToolsheetPlan", &MakePlanEvaluator<EvaToolsheetPlan>},
    {kTypePostProcessorKPOSTPlan, "EvaPostProcessorKPOSTPlan",
     &MakePlanEvaluator<EvaPostProcessorKPOSTPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> PostProcessingEvaluatorCreators()
{
    return kCreators;
}
