#pragma once
#include <cstdint>

#include "Core/ValueList.h"
#include "plans/Framework/Machining/EvaMachiningBasePlan.h"

class EvaFragAdjacency;
class LiveWorkUnit;

// Copies every toolpath of the source plan's passes at N + 1 heights, the
// highest (N x Stepdown above the source) first and the source height last,
// each copy linked to the one above it and trimmed like any machining
// output. Boundary and general sources are taken in chain order, horizontal
// area sources in key order; other kinds fail without output. The output is
// committed only when the run succeeds. One run, one worker thread.
class EvaAxiallyOffsetPassesPlan final : public EvaMachiningBasePlan
{
public:
    EvaAxiallyOffsetPassesPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;

    bool OffsetPasses(CEntityKey passes, LiveWorkUnit& unit);
    bool OffsetBoundaryPasses(CEntityKey passes, LiveWorkUnit& unit);
    bool OffsetHorizontalAreaPasses(CEntityKey passes, LiveWorkUnit& unit);

    // The new toolpath's key, or null for a type without an offset copy.
    CEntityKey MakeOffsetCopy(CEntityKey source, double distance, std::int32_t number);
    void CreateCopyFrags(CEntityKey toolpath, EntityList& keys);

    // Whether the toolpath type has an offset copy.
    static bool IsCopiedType(std::int32_t type);

private:
    enum class EOrder
    {
        kChain,
        kKeys
    };
    // The shared branch: the source's toolpaths, copied in the order; a
    // general source whose adjacency carries frag lists fails.
    bool CopyAll(CEntityKey passes, EOrder order, bool refuseFragLists, LiveWorkUnit& unit);
};

// The next source toolpath of the chain: the first unused successor of the
// previous one, else (and at the start) the smallest remaining key with no
// predecessor, else the smallest remaining key. A used key is never taken
// again. The key is removed from remaining; null when it is empty.
CEntityKey NextToolpathInChain(CEntityKey previous, EntityList& remaining,
                               const EvaFragAdjacency& adjacency);
