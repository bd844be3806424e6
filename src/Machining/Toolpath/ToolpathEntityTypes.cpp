#include "Machining/Toolpath/ToolpathEntityTypes.h"

#include "Machining/Toolpath/ToolpathFrag.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {5087, &CreateEntityOf<CToolpathFrag>},
};
}  // namespace

std::span<const SEntityCreatorRow> ToolpathEntityCreators()
{
    return kCreators;
}
