/*
 * Supplies the one-row table that pairs the toolpath frag's type number with the function that
 * creates it.
 */
#include "Machining/Toolpath/ToolpathEntityTypes.h"

#include "Core/EntityTypeNumbers.h"
#include "Machining/Toolpath/ToolpathFrag.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kTypeToolpathFrag, &CreateEntityOf<CToolpathFrag>},
};
}  // namespace

std::span<const SEntityCreatorRow> ToolpathEntityCreators()
{
    return kCreators;
}
