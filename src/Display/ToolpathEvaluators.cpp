/*
 * Hands out a static table of two rows for one entity type and evaluator, which differ only in
 * their creator function.
 */
#include "Display/ToolpathEvaluators.h"

#include "Core/EntityTypeNumbers.h"
#include "Display/EvaToolpathFrag.h"

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeToolpathFrag, "EvaToolpathFrag", &MakeWithOptions<EvaToolpathFrag>},
    {kTypeToolpathFrag, "EvaToolpathFrag", &MakeWithOrientation<EvaToolpathFrag>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> ToolpathEvaluatorCreators()
{
    return kCreators;
}
