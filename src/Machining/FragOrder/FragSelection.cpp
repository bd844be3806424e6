/*
 * Puts the frags into output order, one per step. Run repeats SelectNext, which looks for the
 * nearest frag among the followers of the last one, then in its bunch, then among restart frags,
 * unless the input order is to be kept. A blocked choice is swapped for a free follower or for one
 * of its prerequisites. The result is written or counted as rejected, then marked used, and it
 * becomes the starting point for the relations of the next step. Distance searches share a cache
 * that holds the entry distances for one point at a time.
 */
#include "Machining/FragOrder/FragOrderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/Messages.h"
#include "Database/EntityDatabase.h"
#include "Geometry/FloatBox.h"
#include "Machining/FragOrder/FragOrderMessages.h"
#include "Machining/Linker/LinkerSettings.h"
#include "Machining/Toolpath/ToolpathFrag.h"

namespace {
// At most the squared distance from point to any point held by the box, with
// room for the rounding of the box's float bounds; 0 for an empty box.
double SquaredDistanceBelow(const FloatBox& box, const Cxyz<double>& point)
{
    if (box.count <= 0)
        return 0;
    // The gap along one axis is 0 inside the range: for 2 to 5, a value of 1 gives 1, 7 gives 2
    // and 3 gives 0.
    const auto gap = [](double low, double high, double v) {
        return v < low ? low - v : (v > high ? v - high : 0.0);
    };
    const double dx = gap(box.xmin, box.xmax, point.x);
    const double dy = gap(box.ymin, box.ymax, point.y);
    const double dz = gap(box.zmin, box.zmax, point.z);
    const double size = std::max({std::fabs(double{box.xmin}), std::fabs(double{box.xmax}),
                                  std::fabs(double{box.ymin}), std::fabs(double{box.ymax}),
                                  std::fabs(double{box.zmin}), std::fabs(double{box.zmax}),
                                  std::fabs(point.x), std::fabs(point.y), std::fabs(point.z)});
    constexpr double kSlack = 1e-3;          // mm
    constexpr double kRelativeSlack = 1e-5;  // of the coordinates' size
    // The slack keeps the bound from exceeding a true distance, and it grows with the coordinates
    // as float rounding does. With a gap of 10 and coordinates up to 100, the slack is 0.001 +
    // 0.001, so the bound is 9.998 squared, about 99.96.
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz) - (kSlack + kRelativeSlack * size);
    // Not above 0, or no number: no bound.
    return d > 0 ? d * d : 0;
}

bool IsPocketKind(std::int32_t passesKind)
{
    return passesKind == 2 || passesKind == 4 || passesKind == 7 || passesKind == 8;
}
}  // namespace

void FragOrderer::Run(LiveWorkUnit& unit)
{
    const std::uint64_t n = m_frags.Size();
    std::uint64_t k = 0;
    while (SelectNext()) {
        ++k;
        // Of 4 frags, the first step reports 2/5 and the fourth 5/5.
        unit.SetProgress(static_cast<float>(k + 1) / static_cast<float>(n + 1));
    }
    if (m_forbiddenCount > 0)
        CLogFilePtr(kLogWarning, m_database)
            .AppendString(FormatForbiddenFragsWarning(m_forbiddenCount));
}

Cxyz<double> FragOrderer::CurrentPosition() const
{
    return m_positionFrag == kNoEntity ? m_startPoint : m_positionPoint;
}

bool FragOrderer::SelectNext()
{
    const SLinkerSettings& s = *m_linker;
    // Both caches hold for one step only, because the step before marked a frag as used.
    m_blockedCache.Clear();
    m_freeCache.Clear();
    ++m_steps;
    // Choosing n frags takes n steps, plus one that finds nothing left. With 3 frags a fifth step
    // throws, which ends a selection that keeps returning frags without using them up.
    if (static_cast<std::uint64_t>(m_steps) > m_frags.Size() + 1)
        ThrowSourceLocationException("machining\\FragOrderer", 1, kMsgGenericAlgorithmFailure);
    CEntityKey chosen = kNoEntity;
    // Input order goes straight to the output filter: neither blocking nor the prerequisite stack
    // is consulted.
    if (s.LinkOrderingType == 0) {
        chosen = NextInInputOrder();
        if (chosen == kNoEntity) {
            AppendEndEntry();
            return false;
        }
    } else {
        // Declared outside the search because PreferFreeCandidate needs the same followers again;
        // it stays empty on the first step.
        EntityList afterLast(false);
        if (m_lastFrag != kNoEntity) {
            GetCandidatesAfterLast(m_lastFrag, afterLast);
            FindNearest(CurrentPosition(), afterLast, chosen);
        }
        if (chosen == kNoEntity)
            chosen = FindNearestInBunch();
        if (chosen == kNoEntity)
            chosen = FindNearestRestart();
        if (chosen == kNoEntity) {
            // Written and rejected frags together make up the used ones. If they fall short of the
            // total, something is still left that the narrower searches missed, so all frags are
            // searched.
            if (m_outputFrags.Size() + m_rejectedCount != m_frags.Size())
                FindNearest(CurrentPosition(), m_frags, chosen);
            if (chosen == kNoEntity) {
                AppendEndEntry();
                return false;
            }
        }
        // A free follower of the last frag is tried first. Only if the choice is still blocked
        // does the next call turn to its prerequisites.
        chosen = PreferFreeCandidate(chosen, afterLast);
        chosen = ResolveBlockedChoice(chosen);
        // A postponed frag leaves the stack when its turn comes. Both stacks are popped together,
        // since each key belongs to the list at the same depth; the loop also clears a key pushed
        // twice in a row.
        if (s.LinkORUsePrerequisiteStack)
            while (!m_keyStack.empty() && m_keyStack.back() == chosen) {
                m_keyStack.pop_back();
                m_listStack.pop_back();
            }
    }
    // A rejected frag is still marked used and becomes the last frag. Otherwise it would be chosen
    // again in the next step.
    if (PassesOutputFilter(chosen))
        OnFragChosen(chosen);
    else
        ++m_rejectedCount;
    MarkUsed(chosen);
    m_lastFrag = chosen;
    return true;
}

// Distances are computed on first request and kept for the current point. A slot counts only if
// its stamp equals m_entryStamp, so a new point makes all slots stale by raising one number.
double FragOrderer::EntryDistanceSquared(CEntityKey frag, const Cxyz<double>& point) const
{
    const std::int64_t i = m_frags.IndexOf(frag);
    // A frag outside m_frags, or one without an evaluator slot, has no place in the cache and is
    // measured directly.
    if (i < 0 || static_cast<std::size_t>(i) >= m_evaluators.size())
        return GetEvaluator(frag)->SquaredDistanceToFragEntry(point);
    const auto k = static_cast<std::size_t>(i);
    // Bit for bit the same point, so that a zero's sign or a NaN never
    // passes for another.
    if (m_entryStamp == 0 || std::memcmp(&point, &m_entryPoint, sizeof point) != 0) {
        m_entryPoint = point;
        // When the counter wraps to 0, old stamps could match again, so all are cleared and
        // counting restarts at 1. The value 0 thus always means a slot not yet filled.
        if (++m_entryStamp == 0) {
            std::fill(m_entryStamps.begin(), m_entryStamps.end(), 0);
            m_entryStamp = 1;
        }
        m_entryStamps.resize(m_evaluators.size(), 0);
        m_entryDistances.resize(m_evaluators.size());
    }
    if (m_entryStamps[k] != m_entryStamp) {
        m_entryDistances[k] = m_evaluators[k]->SquaredDistanceToFragEntry(point);
        m_entryStamps[k] = m_entryStamp;
    }
    return m_entryDistances[k];
}

// Leaves result untouched when no candidate remains, so callers set it to kNoEntity beforehand.
// The strict comparisons let the first candidate win a tie.
void FragOrderer::FindByEntryDistance(const Cxyz<double>& point, const EntityList& candidates,
                                      bool farthest, CEntityKey& result) const
{
    // The box search gives up before it writes result, so the plain search below can start afresh.
    // Boxes give only lower bounds, which is why the farthest search does not use them.
    if (!farthest && FindNearestByBoxes(point, candidates, result))
        return;
    double best = -1;
    for (const CEntityKey key : candidates.Elements()) {
        if (!IsRemaining(key))
            continue;
        const double d = EntryDistanceSquared(key, point);
        if (best < 0 || (farthest ? d > best : d < best)) {
            result = key;
            best = d;
        }
    }
}

bool FragOrderer::FindNearestByBoxes(const Cxyz<double>& point, const EntityList& candidates,
                                     CEntityKey& result) const
{
    // The nearest entry of a closed frag walks the whole loop. The frags are
    // tried nearest box first, and once a box lies farther than the nearest
    // entry found, so does every frag after it. The first nearest in the
    // candidates' order wins a tie, as in the plain search.
    struct SCandidate
    {
        // A lower bound for the squared entry distance, not the distance itself; order is the
        // place among the remaining candidates and settles ties.
        double below;
        std::size_t order;
        CEntityKey key;
    };
    std::vector<SCandidate> pool;
    pool.reserve(candidates.Size());
    for (const CEntityKey key : candidates.Elements())
        if (IsRemaining(key))
            pool.push_back(
                {SquaredDistanceBelow(GetEvaluator(key)->GetFrag().box, point), pool.size(), key});
    std::sort(pool.begin(), pool.end(), [](const SCandidate& a, const SCandidate& b) {
        return a.below < b.below || (a.below == b.below && a.order < b.order);
    });
    const SCandidate* nearest = nullptr;
    double best = 0;
    for (const SCandidate& c : pool) {
        // With bounds 4, 9 and 25 and entry distances 16 and 10 for the first two, the third is
        // never measured, as 25 exceeds 10. An equal bound must still be tried, because its frag
        // may tie and come earlier in the candidates' order.
        if (nearest && c.below > best)
            break;
        const double d = EntryDistanceSquared(c.key, point);
        // A distance that is no number is ordered as the plain search
        // orders it.
        if (std::isnan(d))
            return false;
        if (!nearest || d < best || (d == best && c.order < nearest->order)) {
            nearest = &c;
            best = d;
        }
    }
    if (nearest)
        result = nearest->key;
    return true;
}

void FragOrderer::FindNearest(const Cxyz<double>& point, const EntityList& candidates,
                              CEntityKey& result) const
{
    FindByEntryDistance(point, candidates, false, result);
}

void FragOrderer::FindNearestToFragExit(CEntityKey frag, const EntityList& candidates,
                                        CEntityKey& result) const
{
    FindNearest(FragExitPoint(GetEvaluator(frag)->GetFrag()), candidates, result);
}

void FragOrderer::FindFarthest(const Cxyz<double>& point, const EntityList& candidates,
                               CEntityKey& result) const
{
    FindByEntryDistance(point, candidates, true, result);
}

// Equal distances are ordered by key, not by place in the list. Used frags are kept, and out has
// to preserve the order of adding for the sorting to have any effect.
void FragOrderer::SortByEntryDistance(const Cxyz<double>& point, const EntityList& list,
                                      EntityList& out) const
{
    std::vector<std::pair<double, CEntityKey>> keyed;
    keyed.reserve(list.Size());
    for (const CEntityKey key : list.Elements())
        keyed.emplace_back(EntryDistanceSquared(key, point), key);
    std::sort(keyed.begin(), keyed.end());
    for (const auto& [distance, key] : keyed)
        out.Add(key);
}

// Heading south reads the same list from its end: with 1, 2, 3 and only 1 used, north gives 2 and
// south gives 3. Returning kNoEntity ends the ordering.
CEntityKey FragOrderer::NextInInputOrder() const
{
    const std::vector<CEntityKey>& keys = m_fragsInInputOrder.Elements();
    if (m_headNorthwards) {
        for (const CEntityKey key : keys)
            if (IsRemaining(key))
                return key;
    } else {
        for (auto key = keys.rbegin(); key != keys.rend(); ++key)
            if (IsRemaining(*key))
                return *key;
    }
    return kNoEntity;
}

// The length test comes first, so a frag that fails both is reported as a short pass. Both limits
// are strict: a pass exactly as long as the minimum stays.
EFragOutputFilter FragLeftOutBy(const SLinkerSettings& s, CFragQueries& frag)
{
    if (s.LinkRFDiscardShortPass && s.LinkRFMinPassLength > frag.GetCachedFragLength())
        return EFragOutputFilter::kShortPass;
    if (s.LinkRFDiscardSmallProfile) {
        // Passes without a profile diameter (-1) are not profiles: the
        // profile test does not apply to them.
        const double diameter = frag.GetFragAreaDiameter();
        if (diameter >= 0 && diameter < s.LinkRFMinProfileDiameter)
            return EFragOutputFilter::kSmallProfile;
    }
    return EFragOutputFilter::kNone;
}

bool FragOrderer::PassesOutputFilter(CEntityKey frag) const
{
    return FragLeftOutBy(*m_linker, *GetEvaluator(frag).Get()) == EFragOutputFilter::kNone;
}

void FragOrderer::AppendEndEntry()
{
    // The closing entry carries the lead frag still pending, which no further frag will pick up.
    OrderedFragEntry entry;
    entry.kind = 2;
    entry.leadOutFrag = m_pendingLeadFrag;
    m_sequence.push_back(entry);
}

// While a blocked frag is postponed, followers count only if they are in the list on top of the
// stack. If none is, out gains nothing and SelectNext moves on to the bunch.
void FragOrderer::GetCandidatesAfterLast(CEntityKey last, EntityList& out)
{
    EntityList top(false);
    if (m_linker->LinkORUsePrerequisiteStack && !m_listStack.empty())
        top = m_listStack.back();
    EntityList k(false);
    CollectCandidatesAfter(last, k);
    k.SetSorted(true);
    if (!top.IsEmpty()) {
        EntityList kept(true);
        for (const CEntityKey key : k.Elements())
            if (top.Contains(key))
                kept.Add(key);
        k = kept;
    }
    out.Unite(k);
}

// With whole levels first, the cluster of p is used up before any adjacent level is considered.
// Otherwise direct dependants and neighbours on the same level compete on equal terms.
void FragOrderer::CollectCandidatesAfter(CEntityKey p, EntityList& out)
{
    const SLinkerSettings& s = *m_linker;
    EntityList e(false);
    if (s.LinkORWholeLevelBeforeNext) {
        EntityList cluster(false), remaining(false);
        GetSameLevelCluster(p, cluster);
        FilterRemaining(cluster, remaining);
        if (!remaining.IsEmpty()) {
            e = remaining;
        } else {
            const CFragQueriesHolder own = GetEvaluator(p);
            EntityList adjacent(false), open(false), closed(false);
            GetAdjacentFrags(m_headNorthwards, own->GetFrag(), adjacent);
            SplitByClosed(adjacent, open, closed);
            const auto near = [&](CEntityKey q) {
                return !s.LinkORLimitRangeAdjacentLevel ||
                       AreWithinOverlap(*own.Get(), *GetEvaluator(q).Get(),
                                        s.LinkORAdjacentLevelOverlap, s.LinkORMeasureInUV,
                                        s.LinkORAccurateClosestPair, m_adjacentLevelCache);
            };
            EntityList starts(false);
            // Only the first closed frag in range starts a cluster, while every open one in range
            // does. The clusters are then united, so frags out of range can still come in through
            // their neighbours.
            for (const CEntityKey q : closed.Elements())
                if (near(q)) {
                    starts.Add(q);
                    break;
                }
            for (const CEntityKey q : open.Elements())
                if (near(q))
                    starts.Add(q);
            EntityList union_(true);
            for (const CEntityKey q : starts.Elements())
                GetSameLevelCluster(q, union_);
            e = union_;
        }
    } else {
        e.Unite(Dependants(p));
        GetSameLevelNeighbours(p, e);
    }
    FilterRemaining(e, out);
}

CEntityKey FragOrderer::FindNearestInBunch()
{
    if (m_lastFrag == kNoEntity)
        return kNoEntity;
    EntityList bunch(false);
    GetRemainingBunchFrags(m_lastFrag, bunch);
    EntityList pool(false);
    // Free frags are preferred, but a bunch with only blocked ones is still searched; SelectNext
    // resolves such a choice afterwards.
    FilterFree(bunch, pool);
    if (pool.IsEmpty())
        pool = bunch;
    CEntityKey result = kNoEntity;
    FindNearest(CurrentPosition(), pool, result);
    return result;
}

// The pool depends on the mode: every remaining frag when there are levels, only free southmost
// ones for certain kinds of passes, and otherwise all free frags. An empty pool falls back to all
// frags, where the search itself skips the used ones.
CEntityKey FragOrderer::FindNearestRestart()
{
    const SLinkerSettings& s = *m_linker;
    EntityList pool(false);
    if (!m_levels.IsEmpty()) {
        FilterRemaining(m_frags, pool);
    } else if (s.PassesKind == 9 || (s.LinkOrderingType == 2 && IsPocketKind(s.PassesKind))) {
        EntityList remaining(false);
        FilterRemaining(m_southmostFrags, remaining);
        FilterFree(remaining, pool);
    } else {
        FilterFree(m_frags, pool);
    }
    if (pool.IsEmpty())
        pool = m_frags;
    CEntityKey result = kNoEntity;
    FindNearest(CurrentPosition(), pool, result);
    return result;
}

CEntityKey FragOrderer::PreferFreeCandidate(CEntityKey chosen, const EntityList& afterLast)
{
    if (!IsBlocked(chosen, false))
        return chosen;
    EntityList others(false);
    for (const CEntityKey key : afterLast.Elements())
        if (key != chosen && IsRemaining(key))
            others.Add(key);
    // Sorting by distance makes the first unblocked follower also the nearest one. If all are
    // blocked, the original choice stands and is resolved by the caller.
    EntityList sorted(false);
    SortByEntryDistance(CurrentPosition(), others, sorted);
    for (const CEntityKey key : sorted.Elements())
        if (!IsBlocked(key, false))
            return key;
    return chosen;
}

// Replaces a blocked frag by one of its direct or indirect prerequisites that is itself free, so
// the work leading up to it is done first.
CEntityKey FragOrderer::ResolveBlockedChoice(CEntityKey chosen)
{
    if (!IsBlocked(chosen, false))
        return chosen;
    EntityList all(true);
    CollectAllPrerequisites(chosen, all);
    EntityList usable(false);
    FilterRemaining(all, usable);
    if (usable.IsEmpty())
        usable = all;
    EntityList free(false);
    FilterFree(usable, free);
    if (free.IsEmpty()) {
        // Written anyway so that the order ends; the count goes to the plan's
        // warnings, since a level below may now be cut before one above.
        ++m_forbiddenCount;
        CLogFilePtr(kLogError, m_database).AppendText("Output forbidden frag!!");
        const Cxyz<double> entry = FragEntryPoint(GetEvaluator(chosen)->GetFrag());
        CLogFilePtr(kLogError, m_database)
            .AppendDouble(entry.x)
            .AppendText(" ")
            .AppendDouble(entry.y)
            .AppendText(" ")
            .AppendDouble(entry.z);
        IsBlocked(chosen, true);
        return chosen;
    }
    // The list pushed holds the prerequisites and the blocked frag itself. If A waits for B and C,
    // followers are limited to A, B and C until A is chosen and SelectNext pops it.
    if (m_linker->LinkORUsePrerequisiteStack) {
        m_keyStack.push_back(chosen);
        EntityList pushed(all);
        pushed.Add(chosen);
        m_listStack.push_back(pushed);
    }
    CEntityKey result = kNoEntity;
    // Distances are measured from the exit of the blocked frag, not from the current position.
    // Without levels the farthest free prerequisite is taken, with levels the nearest.
    if (m_levels.IsEmpty())
        FindFarthest(FragExitPoint(GetEvaluator(chosen)->GetFrag()), free, result);
    else
        FindNearestToFragExit(chosen, free, result);
    // If no free prerequisite remains unused, the blocked frag is returned after all, and
    // SelectNext removes its stack entry in the same step.
    return result == kNoEntity ? chosen : result;
}
