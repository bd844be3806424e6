#include "Display/ToolpathEvaluators.h"

#include "Display/EvaToolpathFrag.h"

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {5087, "EvaToolpathFrag", &MakeWithOptions<EvaToolpathFrag>},
    {5087, "EvaToolpathFrag", &MakeWithOrientation<EvaToolpathFrag>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> ToolpathEvaluatorCreators()
{
    return kCreators;
}
