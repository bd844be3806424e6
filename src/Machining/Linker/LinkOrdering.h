#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/EntityKey.h"
#include "Core/ValueList.h"
#include "Machining/FragOrder/FragOrderTables.h"

class CEntityDatabase;
class EvaFragAdjacency;
class LiveWorkUnit;
struct SLinkerContext;
struct SLinkerSettings;

// One pocket group of frags, ordered as one before the next group.
struct SFragGroup
{
    EntityList frags{false};
    bool used = false;
};

// A run of ordered frags between two links that leave the surface, with the
// link entry of each frag.
struct SFragRun
{
    EntityList frags{false};
    std::vector<OrderedFragEntry> links;
};

// The plan parameters of the pocket grouping.
struct SPocketGrouping
{
    bool enabled = false;   // LinkORClusterEnablePreOrder
    double offset = 0;      // LinkORClusterWeaveOffset, mm
    double resolution = 0;  // LinkORClusterWeaveResolution, mm
    double tolerance = 0;   // LinkORClusterCurveTolerance, mm
};

// Puts the frags of a linking run into cutting order: into pocket groups by
// the outlines of the area within an offset of them, then group by group
// through the frag orderer, each group starting nearest to where the one
// before ended, one link entry per ordered frag and a closing entry. The
// settings, context and adjacency are borrowed. One run, one worker thread.
class CLinkOrdering
{
public:
    CLinkOrdering(const SLinkerContext& context, EvaFragAdjacency* adjacency,
                  const SPocketGrouping& grouping, double startX, double startY);
    ~CLinkOrdering();
    CLinkOrdering(const CLinkOrdering&) = delete;
    CLinkOrdering& operator=(const CLinkOrdering&) = delete;

    // Orders frags in place and appends the link entries to links. Without
    // frags nothing changes.
    void OrderFrags(EntityList& frags, std::vector<OrderedFragEntry>& links, LiveWorkUnit& unit);

    std::vector<SFragGroup> GroupFragsIntoPockets(const EntityList& frags, LiveWorkUnit& unit);
    bool OrderNextGroup(std::vector<SFragGroup>& groups, EntityList& ordered,
                        std::vector<OrderedFragEntry>& links, std::size_t& used,
                        LiveWorkUnit& unit);
    // The group not yet used whose pocket loops come nearest in XY to the
    // point, the earlier on a tie; the only one left without measuring; -1
    // when none is left.
    std::int64_t FindNearestCandidate(double x, double y, const std::vector<SFragGroup>& groups,
                                      std::size_t used) const;
    // The ordering start point at the safe height, turned back out of the
    // tool frame.
    Cxyz<double> GetOrderingStartPoint() const;

    std::vector<SFragRun> SplitOrderedRuns(const EntityList& ordered,
                                           const std::vector<OrderedFragEntry>& links) const;
    bool IsInsideOutRun(const SFragRun& run) const;
    void ReseamRunLoops(SFragRun& run) const;
    // Machined from the outside in, horizontal-area runs that were ordered
    // inside out are turned round.
    void ReorderOutToIn(EntityList& ordered, std::vector<OrderedFragEntry>& links) const;

    double StartX() const { return m_startX; }
    double StartY() const { return m_startY; }
    // The pockets found by the last grouping: each its loop numbers, the
    // outer loop first.
    const std::vector<std::vector<std::uint64_t>>& Pockets() const { return m_pockets; }

private:
    std::int64_t FindPocketOfPoint(double x, double y) const;
    double LoopDistance(double x, double y, const std::vector<std::uint64_t>& loops) const;

    const SLinkerContext* m_context;
    const SLinkerSettings* m_settings;
    CEntityDatabase* m_database;
    EvaFragAdjacency* m_adjacency;
    SPocketGrouping m_grouping;
    double m_linkStartX;
    double m_linkStartY;
    double m_startX = 0;
    double m_startY = 0;
    // The loops of the grouping and the set over them, kept for the choice
    // of the next group.
    struct SLoopSet;
    std::unique_ptr<SLoopSet> m_loops;
    std::vector<std::vector<std::uint64_t>> m_pockets;
};
