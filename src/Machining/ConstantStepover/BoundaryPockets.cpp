#include "Machining/ConstantStepover/BoundaryPockets.h"

#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/ZLevel/PocketFinding.h"

std::vector<std::vector<std::uint64_t>> FindBoundaryPockets(EvaToolBoxFrags& boundaries)
{
    PocketList pockets;
    if (!boundaries.frags.empty()) {
        const CFragSetPocketMeasures measures(boundaries);
        CFindPockets(measures, pockets).FindPockets();
    }
    std::erase_if(pockets, [](const std::vector<std::uint64_t>& loops) { return loops.empty(); });
    return pockets;
}
