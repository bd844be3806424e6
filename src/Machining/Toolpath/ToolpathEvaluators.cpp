/*
 * Supplies the table of two makers that build frag evaluators, both under type number 5087 and one
 * name.
 */
#include "Machining/Toolpath/ToolpathEvaluators.h"

#include "Machining/Toolpath/EvaToolpathFrag.h"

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
