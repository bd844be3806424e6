#include "Machining/Linker/LinkerEvaluators.h"

#include <memory>

#include "Machining/Linker/EvaFragAdjacency.h"
#include "Machining/Linker/FragAdjacency.h"

namespace {
// The adjacency has no geometry to turn: the orientation is not read.
std::unique_ptr<EvaBase> MakeFragAdjacency(CEntityDatabase& database, CEntityKey& key, Quaternion&,
                                           std::int32_t depth)
{
    return std::make_unique<EvaFragAdjacency>(database, key, depth);
}

constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeFragAdjacency, "EvaFragAdjacency", &MakeFragAdjacency},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> LinkerEvaluatorCreators()
{
    return kCreators;
}
