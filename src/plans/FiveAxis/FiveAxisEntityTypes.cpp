#include "plans/FiveAxis/FiveAxisEntityTypes.h"

#include "plans/FiveAxis/FiveAxisParallelCutsPlan.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {5251, &CreateEntityOf<CFiveAxisParallelCutsPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> FiveAxisEntityCreators()
{
    return kCreators;
}
