#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/EntityKey.h"
#include "Core/ValueList.h"
#include "Machining/FragOrder/FragOrderTables.h"
#include "Machining/Toolpath/FragPosition.h"
#include "Machining/Toolpath/FragQueries.h"

class CEntityDatabase;
class CToolpathFrag;
class EvaFragAdjacency;
class LiveWorkUnit;
struct SLinkerSettings;

// Which of the linking's output filters leaves a frag out: the short pass
// filter, the small profile filter, or none.
enum class EFragOutputFilter
{
    kNone,
    kShortPass,
    kSmallProfile
};
EFragOutputFilter FragLeftOutBy(const SLinkerSettings& settings, CFragQueries& frag);

// Decides in which order the linker visits the frags of one group, and how
// each chosen frag joins the one before it. Built on the group's frags, run
// to exhaustion, its two results read (the written keys and one link entry
// per key, then the end entry), then destroyed. Frags are never changed: a
// closed frag re-started elsewhere, a surface-ramp trim and a lead piece are
// new committed frags. Borrows the settings, the database and the adjacency,
// which must outlive it. One worker thread.
class FragOrderer
{
public:
    // Does the whole set-up: evaluators, toolpath maps, nearby tables,
    // prerequisite maps, levels and southmost frags. The start point is the
    // linker's current one. A key that names no frag raises 5718 or 5726.
    FragOrderer(const SLinkerSettings& settings, CEntityDatabase& database,
                const Cxyz<double>& startPoint, EvaFragAdjacency* adjacency,
                const EntityList& frags, LiveWorkUnit& unit);
    ~FragOrderer();
    FragOrderer(const FragOrderer&) = delete;
    FragOrderer& operator=(const FragOrderer&) = delete;

    // Selection steps until none is left. More steps than frags + 1 raise
    // 5704. Forbidden frags (blocked with no free prerequisite) are written
    // anyway so the order ends; their count is logged as a warning.
    void Run(LiveWorkUnit& unit);
    bool SelectNext();

    const EntityList& OutputFrags() const { return m_outputFrags; }
    const std::vector<OrderedFragEntry>& Sequence() const { return m_sequence; }
    std::uint64_t RejectedCount() const { return m_rejectedCount; }
    std::uint64_t ForbiddenCount() const { return m_forbiddenCount; }

    // The evaluator of a frag: the stored one for frags of the group, a
    // fresh one otherwise (not stored).
    CFragQueriesHolder GetEvaluator(CEntityKey frag) const;

    // Set-up pieces, also asked by tests.
    const std::map<CEntityKey, NearbyTable>& NearbyTables() const { return m_nearbyByToolpath; }
    const LevelTable& Levels() const { return m_levels; }
    const EntityList& SouthmostFrags() const { return m_southmostFrags; }
    const EntityList& Prerequisites(CEntityKey frag) const;
    const EntityList& Dependants(CEntityKey frag) const;
    std::size_t BunchCount() const { return m_bunches.size(); }

    // Relations (each adds to out).
    void FilterRemaining(const EntityList& list, EntityList& out) const;
    void GetFragsOfToolpaths(const EntityList& toolpaths, EntityList& out) const;
    // The same frags as GetFragsOfToolpaths then FilterRemaining, in the same
    // order, without walking toolpaths that have none left.
    void GetRemainingFragsOfToolpaths(const EntityList& toolpaths, EntityList& out) const;
    // The same over the toolpaths from first on.
    void GetRemainingFragsOfToolpaths(const std::vector<CEntityKey>& toolpaths, std::size_t first,
                                      EntityList& out) const;
    void GetFragsOfSameToolpath(CEntityKey frag, EntityList& out) const;
    void GetAdjacentFrags(bool north, const CToolpathFrag& frag, EntityList& out) const;
    void GetAdjacentFragsOfKey(bool north, CEntityKey frag, EntityList& out) const;
    void SplitByClosed(const EntityList& list, EntityList& open, EntityList& closed) const;
    void GetSameLevelNeighbours(CEntityKey frag, EntityList& out);
    void GetSameLevelCluster(CEntityKey frag, EntityList& out);
    // Every frag reached from frag through grow, frag itself only when the
    // relation leads back to it.
    EntityList FloodFrom(CEntityKey frag, void (FragOrderer::*grow)(CEntityKey, EntityList&));
    void GetRemainingBunchFrags(CEntityKey frag, EntityList& out);
    void ComputeBunch(CEntityKey frag, EntityList& out) const;

    // Range tests.
    bool AreWithinOverlap(const CFragQueries& a, const CFragQueries& b, double d, bool measureInUV,
                          bool accurate, NearnessCache& cache) const;
    void FilterWithinOverlap(CEntityKey frag, const EntityList& list, double d, bool measureInUV,
                             bool accurate, EntityList& out, NearnessCache& cache) const;
    bool AddFirstWithinOverlap(CEntityKey frag, const EntityList& list, double d, bool measureInUV,
                               bool accurate, EntityList& out, NearnessCache& cache) const;
    void FilterByApproachDistance(CEntityKey frag, const EntityList& list, double squared,
                                  EntityList& out) const;

    // Prerequisites.
    bool IsBlocked(CEntityKey frag, bool check);
    bool HasRemainingPrerequisite(CEntityKey frag);
    void GetRemainingPrerequisites(CEntityKey frag, EntityList& out);
    // The frag's prerequisites by its ordering's rule, used or not, those of
    // the groups before it left out.
    void GetDirectPrerequisites(CEntityKey frag, EntityList& out);
    void GetPocketPrerequisites(CEntityKey frag, EntityList& out);
    void CollectAllPrerequisites(CEntityKey frag, EntityList& out);
    void FilterFree(const EntityList& list, EntityList& out);

    // Searches, nearest by entry distance; ties keep the first met.
    void FindByEntryDistance(const Cxyz<double>& point, const EntityList& candidates, bool farthest,
                             CEntityKey& result) const;
    void FindNearest(const Cxyz<double>& point, const EntityList& candidates,
                     CEntityKey& result) const;
    void FindNearestToFragExit(CEntityKey frag, const EntityList& candidates,
                               CEntityKey& result) const;
    void FindFarthest(const Cxyz<double>& point, const EntityList& candidates,
                      CEntityKey& result) const;
    void SortByEntryDistance(const Cxyz<double>& point, const EntityList& list,
                             EntityList& out) const;
    Cxyz<double> CurrentPosition() const;

private:
    using RelationKey = std::pair<CEntityKey, bool>;
    // The toolpaths of a group's earlier groups (or of the group just
    // before it), read once, and the first of them that may still hold a
    // frag: those before it held none when last asked, and frags are only
    // ever used up, so each is passed over once a group for the whole
    // order, not once per candidate.
    struct SGroupScan
    {
        EntityList toolpaths{false};
        std::size_t next = 0;
    };
    using GroupScans = std::map<std::int64_t, SGroupScan>;  // by group number

    // Set-up.
    void InitUsedFlags();
    void FillToolpathMaps();
    void MakeMapNearbyCaches(LiveWorkUnit& unit);
    void BuildPrerequisiteMaps(LiveWorkUnit& unit);
    void RestrictToSameOrientation(CEntityKey frag, EntityList& list) const;
    bool IsRemaining(CEntityKey frag) const;
    void MarkUsed(CEntityKey frag);

    // Prerequisite rules.
    void GetPassRulePrerequisites(const CFragQueries& frag, EntityList& out);
    void GetPassOrderPrerequisites(const CFragQueries& frag, EntityList& out, bool forward) const;
    void GetZigZagPassPrerequisites(const CFragQueries& frag, EntityList& out, bool forward) const;
    void GetKind31PassFrags(CEntityKey frag, EntityList& out) const;
    bool HasOnlyKind30And31Passes(CEntityKey toolpath);
    void GetOverGroupFrags(CEntityKey frag, EntityList& out);
    void GetAllOverGroupFrags(CEntityKey frag, EntityList& out);
    bool HasRemainingOverGroupFrag(CEntityKey frag);
    // Without the over-level range: whether a frag of the group just before
    // the frag's own is left.
    bool HasRemainingPreviousGroupFrag(CEntityKey frag);
    // The scan of the groups members names for the group of the frag's
    // effective toolpath, moved on to the first toolpath with a frag left
    // (past the end when none has); null without an adjacency.
    const SGroupScan* ScanGroups(GroupScans& scans, CEntityKey frag,
                                 void (EvaFragAdjacency::*members)(CEntityKey, EntityList&) const);
    void LimitToOverLevelRange(CEntityKey frag, EntityList& out);
    bool SouthCheckApplies() const;

    // Candidate pools.
    void GetCandidatesAfterLast(CEntityKey last, EntityList& out);
    void CollectCandidatesAfter(CEntityKey frag, EntityList& out);
    CEntityKey FindNearestInBunch();
    CEntityKey FindNearestRestart();
    CEntityKey PreferFreeCandidate(CEntityKey chosen, const EntityList& afterLast);
    CEntityKey ResolveBlockedChoice(CEntityKey chosen);

    // Selection and writing.
    CEntityKey NextInInputOrder() const;
    bool PassesOutputFilter(CEntityKey frag) const;
    void AppendEndEntry();
    void OnFragChosen(CEntityKey frag);
    CEntityKey AddSurfaceRamp(CEntityKey written, CEntityKey previous, OrderedFragEntry& entry);
    void FindHelixStart(CEntityKey& key) const;
    void WriteLeadPieces(CEntityKey written, OrderedFragEntry& entry);
    double RampHeight(CEntityKey chosen, CEntityKey written) const;
    bool IsContinuous(const CToolpathFrag& previous, const CToolpathFrag& written,
                      CEntityKey chosen) const;
    // SquaredDistanceToFragEntry of a frag from point: a closed frag walks
    // its whole loop for it, and one selection step asks it of the same
    // frags from the same point more than once.
    double EntryDistanceSquared(CEntityKey frag, const Cxyz<double>& point) const;
    // The nearest search over the frags' boxes; false, result untouched,
    // when a distance is no number.
    bool FindNearestByBoxes(const Cxyz<double>& point, const EntityList& candidates,
                            CEntityKey& result) const;

    std::map<CEntityKey, EntityList> m_fragsByToolpath;
    std::map<CEntityKey, EntityList> m_fragsByEffectiveToolpath;
    std::map<CEntityKey, bool> m_used;
    // Frags not yet used per effective toolpath, and the effective toolpath
    // of each frag (by its index in m_frags): the blocking tests ask of whole
    // groups of toolpaths whether anything is left, once per candidate, and
    // a new orderer's group scans step over every earlier group's toolpaths
    // one look-up each, so the count is hashed.
    std::unordered_map<CEntityKey, std::size_t> m_remainingByEffectiveToolpath;
    std::vector<CEntityKey> m_effectiveToolpathOfFrag;
    GroupScans m_earlierGroups;
    GroupScans m_previousGroups;
    EntityList m_blockedCache{true};
    EntityList m_freeCache{true};
    EntityList m_southmostFrags{false};
    std::map<RelationKey, EntityList> m_dependants;
    std::map<RelationKey, EntityList> m_prerequisites;
    std::map<CEntityKey, NearbyTable> m_nearbyByToolpath;
    bool m_nearbyMade = false;
    std::vector<EntityList> m_bunches;
    // Frags their own bunch does not hold, with its index in m_bunches.
    std::map<CEntityKey, std::size_t> m_bunchOfOutsider;
    std::deque<CEntityKey> m_keyStack;
    std::deque<EntityList> m_listStack;
    CEntityKey m_lastFrag = kNoEntity;
    CEntityKey m_lastChosenOutput = kNoEntity;
    CEntityKey m_positionFrag = kNoEntity;
    CEntityKey m_pendingLeadFrag = kNoEntity;
    LevelTable m_levels;
    std::int32_t m_steps = 0;
    bool m_headNorthwards = false;
    const SLinkerSettings* m_linker;
    EntityList m_frags{true};
    EntityList m_fragsInInputOrder{false};
    std::vector<CFragQueriesHolder> m_evaluators;
    CEntityDatabase* m_database;
    EvaFragAdjacency* m_adjacency;
    std::uint64_t m_rejectedCount = 0;
    mutable NearnessCache m_sameLevelCache;
    mutable NearnessCache m_adjacentLevelCache;
    mutable NearnessCache m_overLevelCache;
    EntityList m_outputFrags{false};
    std::vector<OrderedFragEntry> m_sequence;
    CEntityKey m_passKindToolpath = kNoEntity;
    bool m_passKindAnswer = false;
    bool m_hasToolpathGroups = false;
    Cxyz<double> m_startPoint;
    Cxyz<double> m_positionPoint;  // the exit point of m_positionFrag, once set
    // The entry distances known from m_entryPoint, by frag index: a frag's
    // is known while its stamp is m_entryStamp.
    mutable Cxyz<double> m_entryPoint;
    mutable std::uint32_t m_entryStamp = 0;
    mutable std::vector<std::uint32_t> m_entryStamps;
    mutable std::vector<double> m_entryDistances;
    std::uint64_t m_forbiddenCount = 0;
};

// The pocket groups of a horizontal-area toolpath's passes, joined through
// its pass-order pairs and through open passes linked from a group: each
// group the sorted keys of its frags. frags are the toolpath's frags,
// sorted.
std::vector<std::vector<CEntityKey>>
GroupPocketRegions(CEntityDatabase& database, CEntityKey toolpath, const EntityList& frags);

// The frag's entry and exit points (its start and end, swapped when it is
// reversed).
Cxyz<double> FragEntryPoint(const CToolpathFrag& frag);
Cxyz<double> FragExitPoint(const CToolpathFrag& frag);
