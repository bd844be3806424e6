/*
 * Decides whether a frag has to wait for others, and collects the frags it waits for. IsBlocked is
 * the yes-or-no entry: it asks for unused prerequisites first, then for later levels or toolpaths
 * to the south, and last for earlier toolpath groups, stopping at the first reason found.
 * Prerequisites come from adjacent toolpaths and, for ordering type 2, also from the pass order
 * within the frag's own toolpath. The answers depend on the used flags and remaining counts that
 * MarkUsed changes, so a cached answer holds just for the state it was worked out in.
 */
#include "Machining/FragOrder/FragOrderer.h"

#include "Core/LogFile.h"
#include "Database/EntityDatabase.h"
#include "Machining/Linker/EvaFragAdjacency.h"
#include "Machining/Linker/LinkerSettings.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
constexpr std::int32_t kOuterPassKind = 30;
constexpr std::int32_t kInnerPassKind = 31;
// The key of the toolpaths in no group among the group numbers, which
// count from 0.
constexpr std::int64_t kNoGroup = -1;

void LogError(CEntityDatabase* database, const char* text)
{
    CLogFilePtr(kLogError, database).AppendText(text);
}

bool IsPocketKind(std::int32_t passesKind)
{
    return passesKind == 2 || passesKind == 4 || passesKind == 7 || passesKind == 8;
}

// A pass index beyond the toolpath's list gives -1, which equals neither of the two special kinds,
// so such a frag is handled like one of an ordinary pass.
std::int32_t PassKindOf(const CTessToolpathHorizontalArea& toolpath, const CToolpathFrag& frag)
{
    return frag.passIndex < toolpath.passes.size() ? toolpath.passes[frag.passIndex].passKind : -1;
}

// Stops at the first unused frag. Keys without a used flag are not part of the group and do not
// count, as in IsRemaining; an empty list gives false.
bool HasRemaining(const EntityList& list, const std::map<CEntityKey, bool>& used)
{
    for (const CEntityKey key : list.Elements()) {
        const auto found = used.find(key);
        if (found != used.end() && !found->second)
            return true;
    }
    return false;
}
}  // namespace

// A true answer also means that the adjacency is not null, and the callers use the pointer on the
// strength of it.
bool FragOrderer::SouthCheckApplies() const
{
    return m_adjacency && !m_adjacency->IsContiguous && m_linker->LinkOrderingType == 2 &&
           IsPocketKind(m_linker->PassesKind);
}

// With check set, the caches are not consulted and the reasons found are logged, which suits a
// caller that wants the answer worked out afresh. The result is cached in either mode.
bool FragOrderer::IsBlocked(CEntityKey frag, bool check)
{
    if (!check) {
        if (m_blockedCache.Contains(frag))
            return true;
        if (m_freeCache.Contains(frag))
            return false;
    }
    // Comes first because one unused prerequisite settles the answer, and the level, south and
    // group tests can be left out.
    if (HasRemainingPrerequisite(frag)) {
        if (check)
            LogError(m_database, "Unusedprereq exists!!");
        m_blockedCache.Add(frag);
        return true;
    }
    EntityList blockers(false);
    // A filled level table replaces the south check; the two are not combined here.
    if (!m_levels.IsEmpty()) {
        EntityList later(false);
        m_levels.AddLaterLevels(frag, later);
        FilterRemaining(later, blockers);
    } else if (SouthCheckApplies()) {
        // South means every toolpath before this one, not just the adjacent ones. One unused frag
        // of theirs within the same-level overlap is enough to block, so the range search ends at
        // the first hit.
        EntityList toolpaths(true);
        EntityList one(false);
        one.Add(GetEffectiveToolpathKey(*m_database, GetEvaluator(frag)->GetFrag()));
        m_adjacency->GetAllPrevious(one, toolpaths);
        EntityList remaining(false);
        GetRemainingFragsOfToolpaths(toolpaths, remaining);
        const SLinkerSettings& s = *m_linker;
        AddFirstWithinOverlap(frag, remaining, s.LinkORSameLevelOverlap, s.LinkORMeasureInUV,
                              s.LinkORAccurateClosestPair, blockers, m_sameLevelCache);
        if (check && !blockers.IsEmpty())
            LogError(m_database, "Not all IDs used, something is south!!");
    }
    bool blocked = !blockers.IsEmpty();
    // Left to the end and skipped once something else blocks, since a range-limited group test may
    // have to measure against many frags.
    if (!blocked && m_hasToolpathGroups)
        blocked = HasRemainingOverGroupFrag(frag);
    (blocked ? m_blockedCache : m_freeCache).Add(frag);
    return blocked;
}

// Takes one of three routes: the group scan where no range narrows the groups, the full list for
// other ordering types, and for type 2 a search that stops at the first unused frag. The type 2
// route leaves out earlier groups, which IsBlocked tests afterwards.
bool FragOrderer::HasRemainingPrerequisite(CEntityKey frag)
{
    const SLinkerSettings& s = *m_linker;
    if (s.LinkOrderingType == 1 && m_hasToolpathGroups && !s.LinkORLimitRangeOverLevel) {
        // Nothing narrows the previous group's frags: any one left blocks,
        // and the group's scan finds one without listing them.
        EntityList direct(false);
        GetDirectPrerequisites(frag, direct);
        return HasRemaining(direct, m_used) || HasRemainingPreviousGroupFrag(frag);
    }
    if (s.LinkOrderingType != 2) {
        EntityList out(false);
        GetRemainingPrerequisites(frag, out);
        return !out.IsEmpty();
    }
    const CFragQueriesHolder e = GetEvaluator(frag);
    EntityList adjacent(false), open(false), closed(false);
    // Looks against the heading, where the frags that should come first lie: when heading north it
    // asks for the southern side.
    GetAdjacentFrags(!m_headNorthwards, e->GetFrag(), adjacent);
    SplitByClosed(adjacent, open, closed);
    for (const EntityList* part : {&closed, &open})
        for (const CEntityKey q : part->Elements()) {
            if (!IsRemaining(q))
                continue;
            if (s.LinkORLimitRangeAdjacentLevel &&
                !AreWithinOverlap(*e.Get(), *GetEvaluator(q).Get(), s.LinkORAdjacentLevelOverlap,
                                  s.LinkORMeasureInUV, s.LinkORAccurateClosestPair,
                                  m_adjacentLevelCache))
                continue;
            // An adjacent frag blocks by way of its same-level cluster, so the range test is made
            // against the adjacent frag while the unused frag that blocks may be another one of
            // the cluster.
            EntityList cluster(false);
            GetSameLevelCluster(q, cluster);
            if (HasRemaining(cluster, m_used))
                return true;
        }
    // A pass rule counts only between frags that are also same-level neighbours. A pass that comes
    // earlier in the pass order but lies out of reach therefore does not hold this frag back.
    EntityList rule(true), neighbours(true);
    GetPassRulePrerequisites(*e.Get(), rule);
    GetSameLevelNeighbours(frag, neighbours);
    rule.Intersect(neighbours);
    return HasRemaining(rule, m_used);
}

// Chooses the rule for the order of passes within one toolpath. Kind 8 has its own rule; the other
// kinds follow the stored pass pairs, and a toolpath made up solely of kinds 30 and 31 adds a rule
// on top.
void FragOrderer::GetPassRulePrerequisites(const CFragQueries& e, EntityList& out)
{
    const SLinkerSettings& s = *m_linker;
    if (s.PassesKind == 8) {
        GetZigZagPassPrerequisites(e, out, !s.LinkReverseOrder);
        return;
    }
    const CToolpathFrag& frag = e.GetFrag();
    // The pairs are read backwards in a single case, kind 4 with a frag whose reversed flag equals
    // LinkReverseDirection. For instance, both false gives forward false, while a reversed frag
    // with the setting false reads them forwards.
    const bool forward = !(s.PassesKind == 4 && frag.reversed == s.LinkReverseDirection);
    GetPassOrderPrerequisites(e, out, forward);
    if (!HasOnlyKind30And31Passes(frag.toolpathKey))
        return;
    CEntityHolderR<CTessToolpathHorizontalArea> toolpath(m_database, frag.toolpathKey);
    // In such a toolpath a kind 30 pass waits for the kind 31 passes as well. This is the opposite
    // of the kind 8 rule, where 31 waits for 30.
    if (PassKindOf(*toolpath, frag) == kOuterPassKind)
        GetKind31PassFrags(frag.GetKey(), out);
}

// A pass pair (2,5) read forwards makes the frags of pass 2 prerequisites of those of pass 5; read
// backwards it makes pass 5 come before pass 2. Used frags are included.
void FragOrderer::GetPassOrderPrerequisites(const CFragQueries& e, EntityList& out,
                                            bool forward) const
{
    const CToolpathFrag& frag = e.GetFrag();
    CEntityHolderR<CTessToolpathHorizontalArea> toolpath(m_database, frag.toolpathKey);
    EntityList same(false);
    GetFragsOfSameToolpath(frag.GetKey(), same);
    const auto own = static_cast<std::int32_t>(frag.passIndex);
    for (const CEntityKey r : same.Elements()) {
        if (r == frag.GetKey())
            continue;
        const auto pass = static_cast<std::int32_t>(GetEvaluator(r)->GetFrag().passIndex);
        if (forward ? toolpath->HasPassPair(pass, own) : toolpath->HasPassPair(own, pass))
            out.Add(r);
    }
}

// Ranks the passes in three tiers: ordinary ones, then kind 30, then kind 31. With one pass of
// each, the kind 30 frag waits for the ordinary one and the kind 31 frag waits for both.
void FragOrderer::GetZigZagPassPrerequisites(const CFragQueries& e, EntityList& out,
                                             bool forward) const
{
    const CToolpathFrag& frag = e.GetFrag();
    CEntityHolderR<CTessToolpathHorizontalArea> toolpath(m_database, frag.toolpathKey);
    EntityList same(false);
    GetFragsOfSameToolpath(frag.GetKey(), same);
    const std::int32_t g = PassKindOf(*toolpath, frag);
    const auto own = static_cast<std::int32_t>(frag.passIndex);
    for (const CEntityKey r : same.Elements()) {
        if (r == frag.GetKey())
            continue;
        const CToolpathFrag& other = GetEvaluator(r)->GetFrag();
        const std::int32_t kind = PassKindOf(*toolpath, other);
        const bool outerOrInner = kind == kOuterPassKind || kind == kInnerPassKind;
        bool add = false;
        if (g == kOuterPassKind) {
            add = !outerOrInner;
        } else if (g == kInnerPassKind) {
            add = kind != kInnerPassKind;
        } else {
            // Among ordinary passes the stored pairs decide, so the forward flag has an effect in
            // this branch alone. Passes of kinds 30 and 31 are kept out, as they wait for the
            // ordinary ones and a relation back would make a cycle.
            const auto pass = static_cast<std::int32_t>(other.passIndex);
            add = !outerOrInner &&
                  (forward ? toolpath->HasPassPair(pass, own) : toolpath->HasPassPair(own, pass));
        }
        if (add)
            out.Add(r);
    }
}

// The frag itself is not filtered out here; the caller asks on behalf of a kind 30 frag, which
// cannot match kind 31.
void FragOrderer::GetKind31PassFrags(CEntityKey frag, EntityList& out) const
{
    const CToolpathFrag& own = GetEvaluator(frag)->GetFrag();
    CEntityHolderR<CTessToolpathHorizontalArea> toolpath(m_database, own.toolpathKey);
    EntityList same(false);
    GetFragsOfSameToolpath(frag, same);
    for (const CEntityKey r : same.Elements())
        if (PassKindOf(*toolpath, GetEvaluator(r)->GetFrag()) == kInnerPassKind)
            out.Add(r);
}

// Remembers the last toolpath asked about, which pays off while consecutive questions concern the
// same one. A toolpath without passes answers true.
bool FragOrderer::HasOnlyKind30And31Passes(CEntityKey toolpathKey)
{
    if (toolpathKey == m_passKindToolpath)
        return m_passKindAnswer;
    CEntityHolderR<CTessToolpathHorizontalArea> toolpath(m_database, toolpathKey);
    bool answer = true;
    for (const GridC& pass : toolpath->passes)
        if (pass.passKind != kOuterPassKind && pass.passKind != kInnerPassKind)
            answer = false;
    m_passKindToolpath = toolpathKey;
    m_passKindAnswer = answer;
    return answer;
}

// The three sources differ in what they filter. The pocket rule works out clusters and ranges on
// the spot, the whole-level setting takes the adjacent frags with no range test, and the prepared
// maps already include the range, local north and orientation rules.
void FragOrderer::GetDirectPrerequisites(CEntityKey frag, EntityList& out)
{
    const SLinkerSettings& s = *m_linker;
    if (s.LinkOrderingType == 2)
        GetPocketPrerequisites(frag, out);
    else if (s.LinkORWholeLevelBeforeNext)
        GetAdjacentFragsOfKey(!m_headNorthwards, frag, out);
    else
        out.Unite(Prerequisites(frag));
}

// Adds unused frags only: the direct prerequisites are filtered here, and those of the group just
// before are filtered in GetOverGroupFrags.
void FragOrderer::GetRemainingPrerequisites(CEntityKey frag, EntityList& out)
{
    EntityList direct(false);
    GetDirectPrerequisites(frag, direct);
    FilterRemaining(direct, out);
    if (m_hasToolpathGroups)
        GetOverGroupFrags(frag, out);
}

// Joins two sets. One is the same-level clusters of the adjacent frags in range, the other the
// frags that the pass rules name and that are also neighbours. The sorted lists in between are
// merged before out is touched, so the result does not depend on what out held.
void FragOrderer::GetPocketPrerequisites(CEntityKey frag, EntityList& out)
{
    const SLinkerSettings& s = *m_linker;
    const CFragQueriesHolder e = GetEvaluator(frag);
    EntityList adjacent(false), open(false), closed(false);
    GetAdjacentFrags(!m_headNorthwards, e->GetFrag(), adjacent);
    SplitByClosed(adjacent, open, closed);
    EntityList f(true);
    for (const EntityList* part : {&closed, &open})
        for (const CEntityKey q : part->Elements())
            if (!s.LinkORLimitRangeAdjacentLevel ||
                AreWithinOverlap(*e.Get(), *GetEvaluator(q).Get(), s.LinkORAdjacentLevelOverlap,
                                 s.LinkORMeasureInUV, s.LinkORAccurateClosestPair,
                                 m_adjacentLevelCache))
                f.Add(q);
    EntityList c(true);
    for (const CEntityKey q : f.Elements())
        GetSameLevelCluster(q, c);
    EntityList k(true), neighbours(true);
    GetPassRulePrerequisites(*e.Get(), k);
    GetSameLevelNeighbours(frag, neighbours);
    k.Intersect(neighbours);
    c.Unite(k);
    out.Unite(c);
}

// Replaces the list with the part within the over-level overlap and keeps its sort mode. With the
// limit off or the list empty, it is left alone and no distance is measured.
void FragOrderer::LimitToOverLevelRange(CEntityKey frag, EntityList& out)
{
    const SLinkerSettings& s = *m_linker;
    if (!s.LinkORLimitRangeOverLevel || out.IsEmpty())
        return;
    EntityList kept(out.IsSorted());
    FilterWithinOverlap(frag, out, s.LinkOROverLevelOverlap, s.LinkORMeasureInUV,
                        s.LinkORAccurateClosestPair, kept, m_overLevelCache);
    out = kept;
}

// Looks one group back. GetAllOverGroupFrags does the same for all groups before the frag's own.
void FragOrderer::GetOverGroupFrags(CEntityKey frag, EntityList& out)
{
    if (!m_adjacency)
        return;
    EntityList toolpaths(false);
    m_adjacency->GetPreviousGroupMembers(
        GetEffectiveToolpathKey(*m_database, GetEvaluator(frag)->GetFrag()), toolpaths);
    EntityList frags(false);
    GetFragsOfToolpaths(toolpaths, frags);
    FilterRemaining(frags, out);
    LimitToOverLevelRange(frag, out);
}

void FragOrderer::GetAllOverGroupFrags(CEntityKey frag, EntityList& out)
{
    if (!m_adjacency)
        return;
    EntityList toolpaths(false);
    m_adjacency->GetEarlierGroupMembers(
        GetEffectiveToolpathKey(*m_database, GetEvaluator(frag)->GetFrag()), toolpaths);
    EntityList frags(false);
    GetFragsOfToolpaths(toolpaths, frags);
    FilterRemaining(frags, out);
    LimitToOverLevelRange(frag, out);
}

// The scan already points at a toolpath with a frag left, so without a range limit its position
// alone is the answer.
bool FragOrderer::HasRemainingOverGroupFrag(CEntityKey frag)
{
    const SGroupScan* earlier =
        ScanGroups(m_earlierGroups, frag, &EvaFragAdjacency::GetEarlierGroupMembers);
    if (earlier == nullptr || earlier->next >= earlier->toolpaths.Size())
        return false;
    const std::vector<CEntityKey>& toolpaths = earlier->toolpaths.Elements();
    const SLinkerSettings& s = *m_linker;
    if (!s.LinkORLimitRangeOverLevel)
        return true;
    EntityList remaining(false);
    // With a range limit the scan shows merely that something is left, not that it is near. The
    // frags from the scan's position on are gathered and measured until one is in range.
    GetRemainingFragsOfToolpaths(toolpaths, earlier->next, remaining);
    if (remaining.IsEmpty())
        return false;
    EntityList first(false);
    AddFirstWithinOverlap(frag, remaining, s.LinkOROverLevelOverlap, s.LinkORMeasureInUV,
                          s.LinkORAccurateClosestPair, first, m_overLevelCache);
    return !first.IsEmpty();
}

bool FragOrderer::HasRemainingPreviousGroupFrag(CEntityKey frag)
{
    const SGroupScan* previous =
        ScanGroups(m_previousGroups, frag, &EvaFragAdjacency::GetPreviousGroupMembers);
    return previous != nullptr && previous->next < previous->toolpaths.Size();
}

// The scan is shared by the frags of one group: the first to ask reads the member toolpaths, later
// ones go on from where it stopped. This is sound because the counts only fall. With counts 0, 2,
// 1 the position stops at index 1, and moves to 2 once the second count reaches 0. The scans sit
// in a std::map, so the returned pointer stays valid when other groups are added.
const FragOrderer::SGroupScan*
FragOrderer::ScanGroups(GroupScans& scans, CEntityKey frag,
                        void (EvaFragAdjacency::*members)(CEntityKey, EntityList&) const)
{
    if (!m_adjacency)
        return nullptr;
    const CEntityKey effective =
        GetEffectiveToolpathKey(*m_database, GetEvaluator(frag)->GetFrag());
    // A toolpath in no group has no groups before it: it shares the empty
    // entry of no group number.
    const std::optional<std::int64_t> group = m_adjacency->GroupOf(effective);
    const auto [at, added] = scans.try_emplace(group.value_or(kNoGroup));
    SGroupScan& scan = at->second;
    // Reads the members just once, when the entry is new. For a toolpath in no group the list
    // stays empty and the position is past the end at once, which callers read as nothing left.
    if (added && group)
        (m_adjacency->*members)(effective, scan.toolpaths);
    const std::vector<CEntityKey>& toolpaths = scan.toolpaths.Elements();
    while (scan.next < toolpaths.size()) {
        // A toolpath missing from the counts has no frags in this orderer and is passed over like
        // one that is used up.
        const auto count = m_remainingByEffectiveToolpath.find(toolpaths[scan.next]);
        if (count != m_remainingByEffectiveToolpath.end() && count->second > 0)
            break;
        ++scan.next;
    }
    return &scan;
}

// Follows the prerequisites of prerequisites until no new frag turns up, then adds the wider
// reasons for waiting. Unlike IsBlocked it adds levels and southern toolpaths side by side, and
// takes the southern frags without a range test.
void FragOrderer::CollectAllPrerequisites(CEntityKey frag, EntityList& out)
{
    out.Unite(FloodFrom(frag, &FragOrderer::GetRemainingPrerequisites));
    if (!m_levels.IsEmpty())
        m_levels.AddLaterLevels(frag, out);
    if (SouthCheckApplies()) {
        EntityList one(false), toolpaths(true);
        one.Add(GetEffectiveToolpathKey(*m_database, GetEvaluator(frag)->GetFrag()));
        m_adjacency->GetAllPrevious(one, toolpaths);
        // These frags are added used or not, so a caller interested in what is left has to filter
        // the result.
        GetFragsOfToolpaths(toolpaths, out);
    }
    if (m_hasToolpathGroups)
        GetAllOverGroupFrags(frag, out);
}

// Keeps the order of the list. Each question goes through the caches and fills them, so asking
// about the same frags again before anything is marked used costs little.
void FragOrderer::FilterFree(const EntityList& list, EntityList& out)
{
    for (const CEntityKey key : list.Elements())
        if (!IsBlocked(key, false))
            out.Add(key);
}
