/*
 * Maps the frag adjacency's entity type to the function that creates such an entity.
 */
#include "Machining/Linker/LinkerEntityTypes.h"

#include "Machining/Linker/FragAdjacency.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kTypeFragAdjacency, &CreateEntityOf<CFragAdjacency>},
};
}  // namespace

std::span<const SEntityCreatorRow> LinkerEntityCreators()
{
    return kCreators;
}
