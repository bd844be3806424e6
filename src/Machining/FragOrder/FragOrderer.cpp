/*
 * Sets up the state an ordering run works on and answers the basic look-ups over it. The
 * constructor stores the frags in a sorted list and makes one evaluator per frag in that order, so
 * one index serves the list, the evaluators and the effective toolpaths. The toolpath maps come
 * next because the nearby tables and the prerequisite maps are built from them. MarkUsed then
 * moves frags from remaining to used and keeps the count per effective toolpath in step, which is
 * what the blocking tests rely on. GroupPocketRegions narrows which frags of a pocket toolpath are
 * measured against one another.
 */
#include "Machining/FragOrder/FragOrderer.h"

#include <algorithm>

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/Quaternion.h"
#include "Database/EntityDatabase.h"
#include "Machining/Linker/EvaFragAdjacency.h"
#include "Machining/Linker/FragAdjacency.h"
#include "Machining/Linker/LinkerSettings.h"
#include "Machining/Toolpath/FragDistances.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
constexpr Quaternion kIdentity{0, 0, 0, 1};

// Look-ups that return a reference need something to return for a missing key; this one static
// list outlives the call and is shared by them.
const EntityList& EmptyList()
{
    static const EntityList empty(false);
    return empty;
}

// For these kinds the level table may be filled, and a filled table makes IsBlocked test levels in
// place of its south check.
bool IsZLevelKind(std::int32_t kind)
{
    return kind == 0 || kind == 2 || kind == 3 || kind == 4 || kind == 7 || kind == 8;
}
}  // namespace

Cxyz<double> FragEntryPoint(const CToolpathFrag& frag)
{
    return frag.reversed ? frag.end.point : frag.start.point;
}

Cxyz<double> FragExitPoint(const CToolpathFrag& frag)
{
    return frag.reversed ? frag.start.point : frag.end.point;
}

FragOrderer::FragOrderer(const SLinkerSettings& settings, CEntityDatabase& database,
                         const Cxyz<double>& startPoint, EvaFragAdjacency* adjacency,
                         const EntityList& frags, LiveWorkUnit& unit)
    : m_linker(&settings), m_database(&database), m_adjacency(adjacency),
      m_sameLevelCache(true, settings.LinkORSameLevelOverlap, settings.LinkORMeasureInUV,
                       settings.LinkORAccurateClosestPair),
      m_adjacentLevelCache(true, settings.LinkORAdjacentLevelOverlap, settings.LinkORMeasureInUV,
                           settings.LinkORAccurateClosestPair),
      m_overLevelCache(false, settings.LinkOROverLevelOverlap, settings.LinkORMeasureInUV,
                       settings.LinkORAccurateClosestPair),
      m_startPoint(startPoint)
{
    for (const CEntityKey key : frags.Elements()) {
        m_frags.Add(key);
        m_fragsInInputOrder.Add(key);
    }
    m_headNorthwards = settings.LinkHeadNorthwards;
    // With a single group there is no earlier group that could hold a frag back, so the group
    // tests are switched on from two groups up. A null adjacency also gives false.
    m_hasToolpathGroups = m_adjacency && m_adjacency->Entity().fragGroups.size() > 1;
    m_evaluators.reserve(m_frags.Size());
    // Follows the order of m_frags, since GetEvaluator takes the index of a key there as the index
    // here. Adding a key to m_frags after this loop would shift the two against each other.
    for (const CEntityKey key : m_frags.Elements())
        m_evaluators.emplace_back(database, key, kIdentity, 0);
    InitUsedFlags();
    const std::int32_t ordering = settings.LinkOrderingType;
    // Other ordering types leave the maps empty: MarkUsed then finds no count to lower, and
    // Prerequisites and Dependants answer with the empty list.
    if (ordering == 1 || ordering == 2) {
        FillToolpathMaps();
        if (settings.LinkORSameLevelUseApproach && settings.LinkORAccurateClosestPair) {
            LiveWorkUnit child(unit, 0.3f);
            MakeMapNearbyCaches(child);
            CLogFilePtr(kLogInformation, m_database).AppendText("MakeMapNearbyCaches finished");
        }
        // GetDirectPrerequisites reads these maps only when whole levels are not finished first;
        // otherwise it asks the adjacency directly and the pairwise range tests made here would be
        // spent for nothing.
        if (!settings.LinkORWholeLevelBeforeNext) {
            LiveWorkUnit child(unit, 0.3f);
            BuildPrerequisiteMaps(child);
        }
    }
    if (IsZLevelKind(settings.PassesKind) && settings.LinkByZLevel)
        m_levels.Build(m_evaluators);
    // No toolpath has been examined yet. The two fields form a one-entry memory that
    // HasOnlyKind30And31Passes fills.
    m_passKindToolpath = kNoEntity;
    m_passKindAnswer = false;
    // Must follow FillToolpathMaps, whose map it walks. Without that map or without an adjacency
    // the southmost list stays empty.
    if (m_adjacency)
        for (const auto& [toolpath, list] : m_fragsByEffectiveToolpath)
            if (m_adjacency->IsFirst(toolpath))
                m_southmostFrags.Unite(list);
    unit.SetProgress(1.0f);
}

FragOrderer::~FragOrderer()
{
    m_linker = nullptr;
    m_database = nullptr;
    m_adjacency = nullptr;
}

// The explicit false entry matters: IsRemaining takes a key with no entry as not remaining, so a
// frag missed here would never block another one.
void FragOrderer::InitUsedFlags()
{
    for (const CEntityKey key : m_frags.Elements())
        m_used[key] = false;
}

// A key from outside the group counts as not remaining, so relations that lead out of the group
// block nothing.
bool FragOrderer::IsRemaining(CEntityKey frag) const
{
    const auto found = m_used.find(frag);
    return found != m_used.end() && !found->second;
}

// A second call for the same frag returns early, so the count drops once per frag: a toolpath with
// 3 frags left goes to 2 even if one frag is marked twice. ScanGroups passes over toolpaths whose
// count has reached 0.
void FragOrderer::MarkUsed(CEntityKey frag)
{
    bool& used = m_used[frag];
    if (used)
        return;
    used = true;
    const std::int64_t i = m_frags.IndexOf(frag);
    // The index is negative for a frag outside the group, and the vector is empty when the
    // ordering type needed no toolpath maps. Neither case has a count to lower.
    if (i >= 0 && static_cast<std::size_t>(i) < m_effectiveToolpathOfFrag.size()) {
        const auto count = m_remainingByEffectiveToolpath.find(
            m_effectiveToolpathOfFrag[static_cast<std::size_t>(i)]);
        if (count != m_remainingByEffectiveToolpath.end() && count->second > 0)
            --count->second;
    }
}

CFragQueriesHolder FragOrderer::GetEvaluator(CEntityKey frag) const
{
    const std::int64_t i = m_frags.IndexOf(frag);
    if (i >= 0 && static_cast<std::size_t>(i) < m_evaluators.size())
        return m_evaluators[static_cast<std::size_t>(i)];
    return CFragQueriesHolder(*m_database, frag, kIdentity, 0);
}

// Files each frag under two keys: the effective toolpath, which is what the adjacency is asked
// about, and the frag's own toolpath, which the nearby tables are made for. Run it once, as a
// second run would count the frags again.
void FragOrderer::FillToolpathMaps()
{
    m_effectiveToolpathOfFrag.resize(m_evaluators.size());
    for (std::size_t i = 0; i < m_evaluators.size(); ++i) {
        const CToolpathFrag& frag = m_evaluators[i]->GetFrag();
        const CEntityKey key = m_frags.Elements()[i];
        const CEntityKey effective = GetEffectiveToolpathKey(*m_database, frag);
        m_fragsByEffectiveToolpath.try_emplace(effective, false).first->second.Add(key);
        m_fragsByToolpath.try_emplace(frag.toolpathKey, false).first->second.Add(key);
        m_effectiveToolpathOfFrag[i] = effective;
        ++m_remainingByEffectiveToolpath[effective];
    }
}

// The flag in the key has to match the one BuildPrerequisiteMaps wrote. Heading north,
// prerequisites lie under {frag, false} and dependants under {frag, true}.
const EntityList& FragOrderer::Prerequisites(CEntityKey frag) const
{
    const auto found = m_prerequisites.find({frag, !m_headNorthwards});
    return found == m_prerequisites.end() ? EmptyList() : found->second;
}

const EntityList& FragOrderer::Dependants(CEntityKey frag) const
{
    const auto found = m_dependants.find({frag, m_headNorthwards});
    return found == m_dependants.end() ? EmptyList() : found->second;
}

// The result holds used and unused frags alike, so callers that want what is left filter it
// themselves. Without an adjacency nothing is added.
void FragOrderer::GetAdjacentFrags(bool north, const CToolpathFrag& frag, EntityList& out) const
{
    if (!m_adjacency)
        return;
    // North lies on the side of the toolpaths that follow; south on the side
    // of those a toolpath follows.
    EntityList toolpaths(false);
    const CEntityKey effective = GetEffectiveToolpathKey(*m_database, frag);
    if (north)
        m_adjacency->GetNext(effective, toolpaths);
    else
        m_adjacency->GetPrevious(effective, toolpaths);
    GetFragsOfToolpaths(toolpaths, out);
}

void FragOrderer::GetAdjacentFragsOfKey(bool north, CEntityKey frag, EntityList& out) const
{
    GetAdjacentFrags(north, GetEvaluator(frag)->GetFrag(), out);
}

// Looks from each frag towards the frags that come after it and records both ends of the relation
// at once. If A finds B and C, A's dependants become B and C, while B and C each gain A as a
// prerequisite. A frag's prerequisites are therefore complete only when the loop has visited the
// whole group.
void FragOrderer::BuildPrerequisiteMaps(LiveWorkUnit& unit)
{
    const SLinkerSettings& s = *m_linker;
    const std::vector<CEntityKey>& frags = m_frags.Elements();
    for (std::size_t i = 0; i < frags.size(); ++i) {
        const CEntityKey p = frags[i];
        const CFragQueries& e = *m_evaluators[i].Get();
        const CToolpathFrag& frag = e.GetFrag();
        bool direction = m_headNorthwards;
        // Local north can turn the search round for a single frag. With reversed true and
        // OrderingReverseDirection false, o is true; if LinkORLocalNorthReverseFor is also true, a
        // northward search becomes a southward one. The map keys keep the global heading, so
        // look-ups need not know about the turn.
        if (s.LinkORLocalNorth) {
            const bool o = frag.reversed != s.OrderingReverseDirection;
            if (o == s.LinkORLocalNorthReverseFor)
                direction = !direction;
        }
        EntityList candidates(false);
        // Shallow toolpaths of this kind take the whole run of toolpaths after them rather than
        // the adjacent ones, and the direction worked out above plays no part.
        if (s.PassesKind == 9 && frag.toolpathType == kTypeTessToolpathShallow && m_adjacency) {
            EntityList toolpaths(false);
            m_adjacency->GetAllNext(GetEffectiveToolpathKey(*m_database, frag), toolpaths);
            GetFragsOfToolpaths(toolpaths, candidates);
        } else {
            GetAdjacentFrags(direction, frag, candidates);
        }
        EntityList& dependants =
            m_dependants.try_emplace({p, m_headNorthwards}, false).first->second;
        m_prerequisites.try_emplace({p, !m_headNorthwards}, false);
        for (const CEntityKey q : candidates.Elements()) {
            // A candidate out of range is dropped before either map is touched, which keeps the
            // two maps mirror images of each other.
            if (s.LinkORLimitRangeAdjacentLevel &&
                !AreWithinOverlap(e, *GetEvaluator(q).Get(), s.LinkORAdjacentLevelOverlap,
                                  s.LinkORMeasureInUV, s.LinkORAccurateClosestPair,
                                  m_adjacentLevelCache))
                continue;
            dependants.Add(q);
            m_prerequisites.try_emplace({q, !m_headNorthwards}, false).first->second.Add(p);
        }
        unit.SetProgress(static_cast<float>(i + 1) / static_cast<float>(frags.size()));
    }
    // Waits for the main loop to end, because any later frag may still add to an earlier frag's
    // prerequisites, and those additions would escape the restriction.
    if (s.LinkORRestrictOverlapForReversed)
        for (const CEntityKey p : frags) {
            RestrictToSameOrientation(p, m_dependants[{p, m_headNorthwards}]);
            RestrictToSameOrientation(p, m_prerequisites[{p, !m_headNorthwards}]);
        }
}

// Cuts the list down to frags with the same reversed flag as the given one. For a reversed frag, a
// list of one reversed and one forward frag keeps the reversed one.
void FragOrderer::RestrictToSameOrientation(CEntityKey frag, EntityList& list) const
{
    const bool reversed = GetEvaluator(frag)->GetFrag().reversed;
    EntityList same(list.IsSorted());
    for (const CEntityKey key : list.Elements())
        if (GetEvaluator(key)->GetFrag().reversed == reversed)
            same.Add(key);
    // When nothing of the same orientation is left and bunches are coagulated, the list stays as
    // it was, so the frag keeps its relations. Without that setting it becomes empty.
    if (same.IsEmpty() && m_linker->LinkORCoagulateBunches)
        return;
    list = same;
}

// Builds one table per toolpath, with a list for each of its frags naming the frags within the
// same-level overlap. Distances are measured once per pair in a group and the result is then
// entered on both sides.
void FragOrderer::MakeMapNearbyCaches(LiveWorkUnit& unit)
{
    const SLinkerSettings& s = *m_linker;
    // FragsWithinDistance is given the squared limit, so an overlap of 0.5 is passed as 0.25.
    const double squared = s.LinkORSameLevelOverlap * s.LinkORSameLevelOverlap;
    const std::size_t total = m_fragsByToolpath.size();
    std::size_t done = 0;
    for (const auto& [toolpath, list] : m_fragsByToolpath) {
        EntityList sorted(false);
        sorted.Unite(list);
        // The walks below need the keys in ascending order, the same order the pairs are sorted
        // in.
        sorted.SetSorted(true);
        const std::vector<CEntityKey>& keys = sorted.Elements();
        std::vector<std::vector<CEntityKey>> groups;
        // Only frags that share a group are measured, so pocket grouping keeps frags of unrelated
        // regions from becoming neighbours even when they are close.
        if (s.PassesKind == 8 || s.LinkOrderingType != 2)
            groups.push_back(keys);
        else
            groups = GroupPocketRegions(*m_database, toolpath, sorted);
        std::vector<std::pair<CEntityKey, CEntityKey>> pairs;
        for (const std::vector<CEntityKey>& group : groups)
            for (std::size_t k = 1; k < group.size(); ++k) {
                const CFragQueriesHolder a = GetEvaluator(group[k]);
                // Stopping below k meets each pair of a group once and never pairs a frag with
                // itself: 4 frags give 6 tests. An empty group gives none.
                for (std::size_t l = 0; l < k; ++l) {
                    const CFragQueriesHolder b = GetEvaluator(group[l]);
                    const bool quick = s.LinkOrderingType == 2
                                           ? a->GetFrag().closed && b->GetFrag().closed
                                           : !s.LinkORAccurateClosestPair;
                    // No distance means no neighbour, touching or not.
                    if (squared > 0 && FragsWithinDistance(*m_database, *a.Get(), *b.Get(), squared,
                                                           s.LinkORMeasureInUV, quick))
                        pairs.emplace_back(group[k], group[l]);
                }
            }
        NearbyTable& table = m_nearbyByToolpath[toolpath];
        // The list at index i belongs to keys[i], and starts with that frag itself, so a frag
        // without neighbours still has a list of one.
        table.lists.assign(keys.size(), EntityList(false));
        for (std::size_t i = 0; i < keys.size(); ++i)
            table.lists[i].Add(keys[i]);
        // Two sorted walks hand each pair to both of its frags' lists.
        for (int pass = 0; pass < 2; ++pass) {
            // Take keys 1, 2, 3 and pairs (2,1), (3,1). The first walk gives 1 to the lists of 2
            // and 3 and swaps the pairs to (1,2), (1,3); after the second sort the walk gives 2
            // and 3 to the list of 1. Since keys and pairs are both ascending, j only moves
            // forward.
            std::sort(pairs.begin(), pairs.end());
            std::size_t j = 0;
            for (std::size_t i = 0; i < keys.size(); ++i)
                for (; j < pairs.size() && pairs[j].first == keys[i]; ++j) {
                    table.lists[i].Add(pairs[j].second);
                    std::swap(pairs[j].first, pairs[j].second);
                }
        }
        ++done;
        unit.SetProgress(static_cast<float>(done) / static_cast<float>(total));
    }
    m_nearbyMade = true;
}

// Works on pass indices in two stages, then turns them into frag keys. First, passes that link to
// a common pass are merged; then an open pass that some group links to joins that group with its
// own.
std::vector<std::vector<CEntityKey>>
GroupPocketRegions(CEntityDatabase& database, CEntityKey toolpath, const EntityList& frags)
{
    // One region per pass, at the pass's index. A region whose group is its own index stands for a
    // whole group and carries the merged lists; for the others group names the region that
    // absorbed them. The owner is the group that links to this pass, or -1 for none. The frags
    // stay with their pass throughout.
    struct SRegion
    {
        std::int32_t group = 0;
        std::vector<std::int32_t> links, connectors, members;
        std::vector<CEntityKey> frags;
        bool open = true;
        std::int32_t owner = -1;
    };
    // These three helpers expect ascending lists without repeats and leave them so. Uniting {1,3}
    // with {2,3} gives {1,2,3}; inserting a value already there or erasing a missing one changes
    // nothing.
    const auto unite = [](std::vector<std::int32_t>& into, const std::vector<std::int32_t>& from) {
        std::vector<std::int32_t> merged;
        std::set_union(into.begin(), into.end(), from.begin(), from.end(),
                       std::back_inserter(merged));
        into = std::move(merged);
    };
    const auto insert = [](std::vector<std::int32_t>& into, std::int32_t value) {
        const auto at = std::lower_bound(into.begin(), into.end(), value);
        if (at == into.end() || *at != value)
            into.insert(at, value);
    };
    const auto erase = [](std::vector<std::int32_t>& from, std::int32_t value) {
        const auto at = std::lower_bound(from.begin(), from.end(), value);
        if (at != from.end() && *at == value)
            from.erase(at);
    };
    std::vector<SRegion> regions;
    {
        CEntityHolderR<CTessToolpathHorizontalArea> area(&database, toolpath);
        regions.resize(area->passes.size());
        const auto inRange = [&](std::int32_t pass) {
            return pass >= 0 && static_cast<std::size_t>(pass) < regions.size();
        };
        // The pairs come from a stored record: a pass outside the toolpath
        // is no link.
        for (const auto& [a, b] : area->passPairs)
            if (inRange(a) && inRange(b))
                regions[static_cast<std::size_t>(a)].links.push_back(b);
    }
    const std::int32_t count = static_cast<std::int32_t>(regions.size());
    for (std::int32_t i = 0; i < count; ++i) {
        SRegion& r = regions[static_cast<std::size_t>(i)];
        // The set operations below need sorted input, and a pair stored twice would leave a
        // repeated link: {4,2,4} becomes {2,4}.
        std::sort(r.links.begin(), r.links.end());
        r.links.erase(std::unique(r.links.begin(), r.links.end()), r.links.end());
        r.group = i;
        r.members = {i};
    }
    for (const CEntityKey key : frags.Elements()) {
        CEntityHolderR<CToolpathFrag> frag(&database, key);
        // A frag whose pass lies outside the toolpath joins no group. It still gets its own nearby
        // list, holding just itself.
        if (frag->passIndex >= regions.size())
            continue;
        SRegion& r = regions[frag->passIndex];
        r.frags.push_back(key);
        r.open = !frag->closed;
    }
    const auto at = [&](std::int32_t i) -> SRegion& {
        return regions[static_cast<std::size_t>(i)];
    };
    // Merges a pass into the first earlier group that has a link in common with it. With links {5}
    // for pass 0 and {5,7} for pass 1, pass 1 joins group 0, whose links become {5,7}.
    for (std::int32_t i = 1; i < count; ++i)
        for (std::int32_t k = 0; k < i; ++k) {
            // An absorbed region no longer speaks for its group, so comparisons go to the region
            // that holds the merged links.
            if (at(k).group != k)
                continue;
            std::vector<std::int32_t> common;
            std::set_intersection(at(k).links.begin(), at(k).links.end(), at(i).links.begin(),
                                  at(i).links.end(), std::back_inserter(common));
            if (common.empty())
                continue;
            unite(at(k).links, at(i).links);
            unite(at(k).members, at(i).members);
            at(i).group = k;
            break;
        }
    // Runs after merging so that the owner is a surviving group, not an absorbed one. If several
    // groups link to a pass, the last in index order is recorded.
    for (std::int32_t j = 0; j < count; ++j)
        if (at(j).group == j)
            for (const std::int32_t pass : at(j).links)
                at(pass).owner = j;
    for (std::int32_t j = 0; j < count; ++j) {
        // Closed passes and passes nobody links to do not connect groups.
        if (!at(j).open || at(j).owner == -1)
            continue;
        // Say pass 0 links to open pass 1, and 1 links to closed pass 2. For j = 1 the owner a is
        // 0 and g is 1, so group 1 takes over member 0 and link 2, and pass 1 itself moves from
        // members and links to connectors.
        const std::int32_t a = at(j).owner;
        const std::int32_t g = at(j).group;
        for (const std::int32_t m : at(a).members)
            at(m).group = g;
        for (const std::int32_t pass : at(a).links)
            if (pass != j)
                at(pass).owner = g;
        // Copied before g is changed, because a and g can be the same group when a pass is linked
        // from within its own group.
        const SRegion joined = at(a);
        unite(at(g).members, joined.members);
        unite(at(g).links, joined.links);
        erase(at(g).members, j);
        erase(at(g).links, j);
        unite(at(g).connectors, joined.connectors);
        insert(at(g).connectors, j);
        at(j).owner = g;
    }
    std::vector<std::vector<CEntityKey>> groups;
    // A surviving region yields one group, possibly empty if its passes have no frags. A linked
    // pass that was not absorbed also stands for its own group, so its frags can turn up in more
    // than one.
    for (std::int32_t i = 0; i < count; ++i) {
        if (at(i).group != i)
            continue;
        std::vector<CEntityKey> keys;
        for (const auto* passes : {&at(i).members, &at(i).links, &at(i).connectors})
            for (const std::int32_t pass : *passes)
                keys.insert(keys.end(), at(pass).frags.begin(), at(pass).frags.end());
        // A pass both member and link of a group would pair its frags with
        // themselves; the lists read the same without the repeat.
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        groups.push_back(std::move(keys));
    }
    return groups;
}
