#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Core/EntityKey.h"
#include "Core/ValueList.h"
#include "Evaluator/evaBase.h"

class CFragAdjacency;

// The evaluator of a frag adjacency: a caller loads the toolpaths it works
// on and then asks, by toolpath key, which loaded toolpaths come before and
// after one, looking through the toolpaths not loaded, and how far the
// levels below one step down. Holds the entity for reading; one thread.
// Placeholder: the groups, the transitive and set queries and the chain
// tests are missing; loading reads the follow pairs only.
class EvaFragAdjacency : public EvaBase
{
public:
    EvaFragAdjacency(CEntityDatabase& database, const CEntityKey& key, std::int32_t depth);

    // Loads the toolpaths, each opened once for its number; the tables must
    // be empty (new, or after Clear). A toolpath without a number, and one
    // whose number another toolpath of the set has already, is left out, so
    // that every number names one toolpath.
    void SetToolpaths(const MSet<CEntityKey>& toolpaths);
    void Clear();

    // The direct neighbours of a loaded toolpath; empty for any other key.
    const EntityList& PreviousSet(CEntityKey toolpath) const;
    const EntityList& NextSet(CEntityKey toolpath) const;
    // Add the nearest loaded toolpaths before (after) the toolpath to out,
    // looking through toolpaths that are not loaded. A null key raises 5718
    // when there is no direct neighbour.
    void GetPrevious(CEntityKey toolpath, EntityList& out) const;
    void GetNext(CEntityKey toolpath, EntityList& out) const;
    bool IsFirst(CEntityKey toolpath) const;  // GetPrevious yields nothing
    // Adds, in the order of toolpaths, each one that IsFirst.
    void KeepFirst(const EntityList& toolpaths, EntityList& out) const;
    // Adds each frag's toolpath once, in order of first appearance: its
    // effective toolpath when effective is set, else the one it names.
    void FragsToToolpaths(const EntityList& frags, EntityList& out, bool effective) const;
    // The running mean of the height drops from the toolpath to those after
    // it and, recursively, below them, each new value averaged with the mean
    // so far; 0 when nothing lies lower. Heights are the toolpaths' plane
    // offsets in single precision. A toolpath met again below itself (follow
    // pairs in a cycle) is not walked again.
    double AverageStepDown(CEntityKey toolpath) const;

    std::int32_t ToolpathCount = 0;  // -1 after Clear
    bool IsContiguous = false;

private:
    struct SNeighbours
    {
        EntityList next{false};
        EntityList previous{false};
    };

    CEntityKey KeyOfNumber(std::int32_t number) const;
    std::int32_t NumberOf(CEntityKey toolpath) const;
    // The loaded toolpaths first met walking the pairs from the toolpath's
    // number, towards earlier (toEarlier) or later toolpaths.
    void WalkThroughGaps(CEntityKey toolpath, bool toEarlier, EntityList& out) const;
    double HeightOf(CEntityKey toolpath) const;
    double AverageStepDown(CEntityKey toolpath, std::set<CEntityKey>& path) const;

    const CFragAdjacency& m_adjacency;
    std::map<CEntityKey, SNeighbours> m_neighbours;
    std::vector<std::pair<std::int32_t, CEntityKey>> m_numbers;  // entry i holds number i
};
