#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "Core/EntityKey.h"
#include "Core/ValueList.h"
#include "Evaluator/evaBase.h"

class CFragAdjacency;

// The evaluator of a frag adjacency: a caller loads the toolpaths it works
// on and then asks, by toolpath key, which loaded toolpaths come before and
// after one, looking through the toolpaths not loaded, which groups come
// before a toolpath's group, and how far the levels below one step down.
// Holds the entity for reading; one thread.
//
// Follow pairs, group links and loaded numbers come from a stored record, so
// nothing here trusts them: a walk that would go round a cycle for ever, and
// a toolpath number that is negative or loaded twice, raise "Bad input data."
// after a log line naming the numbers.
class EvaFragAdjacency : public EvaBase
{
public:
    EvaFragAdjacency(CEntityDatabase& database, const CEntityKey& key, std::int32_t depth);

    // Loads the toolpaths, each opened once for its number. Tables loaded
    // before are cleared first.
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
    // Unites GetNext of every toolpath, in order.
    void GetNextOfSet(const EntityList& toolpaths, EntityList& out) const;
    // Every toolpath reachable by repeated GetNext, not the toolpath itself;
    // each is added once.
    void GetAllNext(CEntityKey toolpath, EntityList& out) const;
    // Every loaded toolpath reachable from the toolpaths towards earlier
    // ones, through gaps, in ascending number.
    void GetAllPrevious(const EntityList& toolpaths, EntityList& out) const;
    // Walks back along the first direct previous toolpath: true at the start
    // of the chain, false at a member of set (the toolpath itself untested).
    bool FirstPreviousChainAvoids(CEntityKey toolpath, const EntityList& set) const;
    // True when no toolpath reachable through direct next sets is in set.
    bool NoLaterIn(CEntityKey toolpath, const EntityList& set) const;
    // Unites the members of every group before the toolpath's group along
    // the group links.
    void GetEarlierGroupMembers(CEntityKey toolpath, EntityList& out) const;
    // The number of the toolpath's group; none for a toolpath in no group.
    std::optional<std::int64_t> GroupOf(CEntityKey toolpath) const;
    // Unite the members of the toolpath's own group, and of the group just
    // before it along the group links; nothing for a toolpath in no group.
    void GetGroupMembers(CEntityKey toolpath, EntityList& out) const;
    void GetPreviousGroupMembers(CEntityKey toolpath, EntityList& out) const;
    const CFragAdjacency& Entity() const { return m_adjacency; }
    // Adds each frag's toolpath once, in order of first appearance: its
    // effective toolpath when effective is set, else the one it names.
    void FragsToToolpaths(const EntityList& frags, EntityList& out, bool effective) const;
    // The running mean of the height drops from the toolpath to those after
    // it and, recursively, below them, each new value averaged with the mean
    // so far; 0 when nothing lies lower. Heights are the toolpaths' plane
    // offsets in single precision.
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
    double AverageStepDown(CEntityKey toolpath, std::map<CEntityKey, double>& known,
                           std::vector<CEntityKey>& path) const;
    // The most levels an acyclic walk over the loaded toolpaths can take.
    std::size_t LevelLimit() const;

    const CFragAdjacency& m_adjacency;
    std::size_t m_pairNumberCount = 0;  // distinct numbers of the follow pairs
    std::size_t m_loadedCount = 0;
    std::map<CEntityKey, SNeighbours> m_neighbours;
    std::vector<std::pair<std::int32_t, CEntityKey>> m_numbers;  // entry i holds number i
    std::map<std::int64_t, EntityList> m_groupMembers;
    std::map<CEntityKey, std::int64_t> m_groupOf;
    std::map<std::int64_t, std::int64_t> m_previousGroup;
    // What each walk through the gaps met, in the order met: the ordering
    // asks the same toolpaths again for every frag of theirs, and each walk
    // reads every follow pair once a level. Kept until the toolpaths are
    // loaded again.
    mutable std::map<std::pair<CEntityKey, bool>, std::vector<CEntityKey>> m_gapWalks;
};

// Logs the walk and the numbers it went round, then raises "Bad input data.":
// the record a walk reads holds a cycle.
[[noreturn]] void ThrowAdjacencyCycle(const char* walk, const std::vector<std::int64_t>& numbers);
