/*
 * Works out which frags are related to a frag or a toolpath, through stored lists, dependencies,
 * levels and distance. The plain lookups add stored lists to the caller's out list, sometimes
 * keeping only the remaining frags. Clusters on one level grow by repeated neighbour searches in
 * FloodFrom, while bunches grow through ComputeBunch and are stored whole, so that what remains is
 * filtered anew at each query. Distance tests run through AreWithinOverlap, which remembers both
 * outcomes in the cache its caller hands over.
 */
#include "Machining/FragOrder/FragOrderer.h"

#include "Machining/Linker/LinkerSettings.h"
#include "Machining/Toolpath/FragDistances.h"
#include "Machining/Toolpath/ToolpathFrag.h"

namespace {
// The flood fills stop after this many rounds even when new frags keep
// coming: the relation behind them is read from stored records.
constexpr int kMaxFloodRounds = 100000;
}  // namespace

void FragOrderer::FilterRemaining(const EntityList& list, EntityList& out) const
{
    for (const CEntityKey key : list.Elements())
        if (IsRemaining(key))
            out.Add(key);
}

void FragOrderer::GetFragsOfToolpaths(const EntityList& toolpaths, EntityList& out) const
{
    for (const CEntityKey toolpath : toolpaths.Elements()) {
        const auto found = m_fragsByEffectiveToolpath.find(toolpath);
        if (found != m_fragsByEffectiveToolpath.end())
            out.Unite(found->second);
    }
}

void FragOrderer::GetRemainingFragsOfToolpaths(const EntityList& toolpaths, EntityList& out) const
{
    GetRemainingFragsOfToolpaths(toolpaths.Elements(), 0, out);
}

// The count of remaining frags is looked up first, so a used-up toolpath costs one lookup instead
// of a walk through its whole list. Entries before first are skipped, and a first at or past the
// end adds nothing.
void FragOrderer::GetRemainingFragsOfToolpaths(const std::vector<CEntityKey>& toolpaths,
                                               std::size_t first, EntityList& out) const
{
    for (std::size_t i = first; i < toolpaths.size(); ++i) {
        const CEntityKey toolpath = toolpaths[i];
        const auto count = m_remainingByEffectiveToolpath.find(toolpath);
        if (count == m_remainingByEffectiveToolpath.end() || count->second == 0)
            continue;
        const auto found = m_fragsByEffectiveToolpath.find(toolpath);
        if (found != m_fragsByEffectiveToolpath.end())
            FilterRemaining(found->second, out);
    }
}

void FragOrderer::GetFragsOfSameToolpath(CEntityKey frag, EntityList& out) const
{
    const auto found = m_fragsByToolpath.find(GetEvaluator(frag)->GetFrag().toolpathKey);
    if (found != m_fragsByToolpath.end())
        out.Unite(found->second);
}

void FragOrderer::SplitByClosed(const EntityList& list, EntityList& open, EntityList& closed) const
{
    for (const CEntityKey key : list.Elements())
        (GetEvaluator(key)->GetFrag().closed ? closed : open).Add(key);
}

// Neighbours come from the prepared tables once m_nearbyMade is set, otherwise from the frags of
// the same toolpath, measured on demand. Used frags are not removed here, so callers that want
// only remaining ones filter afterwards.
void FragOrderer::GetSameLevelNeighbours(CEntityKey frag, EntityList& out)
{
    const SLinkerSettings& s = *m_linker;
    if (m_nearbyMade) {
        EntityList result(false);
        const auto table = m_nearbyByToolpath.find(GetEvaluator(frag)->GetFrag().toolpathKey);
        if (table != m_nearbyByToolpath.end())
            for (const EntityList& list : table->second.lists) {
                // The first key of a list is the frag whose neighbours follow: {5, 8, 9} answers
                // for 5 only, with 8 and 9. The front test therefore depends on the stored order
                // of the list.
                if (list.IsEmpty() || list.Elements().front() != frag)
                    continue;
                // The frag is removed from a copy because the stored list must keep its first key
                // for later lookups.
                EntityList copy(list);
                copy.RemoveUnsorted(frag);
                result.Unite(copy);
            }
        out.Unite(result);
        return;
    }
    EntityList same(false);
    GetFragsOfSameToolpath(frag, same);
    // Without a range limit the whole toolpath list is taken as it stands. The two filters below
    // skip frag itself, and the approach filter expects the overlap already squared.
    if (!s.LinkORLimitRangeSameLevel)
        out.Unite(same);
    else if (s.LinkORSameLevelUseApproach)
        FilterWithinOverlap(frag, same, s.LinkORSameLevelOverlap, s.LinkORMeasureInUV,
                            s.LinkORAccurateClosestPair, out, m_sameLevelCache);
    else
        FilterByApproachDistance(frag, same, s.LinkORSameLevelOverlap * s.LinkORSameLevelOverlap,
                                 out);
}

// Frag itself is in the result only if some neighbour leads back to it. If A yields B, and B
// yields A and C, the rounds reach {B} and then {A, B, C}; a third round that finds nothing new
// ends the loop.
EntityList FragOrderer::FloodFrom(CEntityKey frag,
                                  void (FragOrderer::*grow)(CEntityKey, EntityList&))
{
    EntityList reached(true);
    EntityList front(true);
    front.Add(frag);
    for (int round = 0; round < kMaxFloodRounds && !front.IsEmpty(); ++round) {
        EntityList next(true);
        for (const CEntityKey key : front.Elements())
            (this->*grow)(key, next);
        front = next;
        // The known keys must be taken out before next is added to reached. In the other order
        // front would always become empty and the fill would stop after one round.
        front.Subtract(reached);
        reached.Unite(next);
    }
    return reached;
}

void FragOrderer::GetSameLevelCluster(CEntityKey frag, EntityList& out)
{
    EntityList reached = FloodFrom(frag, &FragOrderer::GetSameLevelNeighbours);
    // A frag without neighbours reaches nothing, so it forms a cluster of its own.
    if (reached.IsEmpty())
        reached.Add(frag);
    out.Unite(reached);
}

// Bunches are computed on first demand and looked up by membership afterwards. The stored lists
// also hold used frags, so one bunch serves every later step while the answer shrinks.
void FragOrderer::GetRemainingBunchFrags(CEntityKey frag, EntityList& out)
{
    for (const EntityList& bunch : m_bunches)
        if (bunch.Contains(frag)) {
            FilterRemaining(bunch, out);
            return;
        }
    // A frag outside its own bunch (one without relations has an empty one)
    // would not be found by membership: its bunch is kept once under it.
    const auto outside = m_bunchOfOutsider.find(frag);
    if (outside != m_bunchOfOutsider.end()) {
        FilterRemaining(m_bunches[outside->second], out);
        return;
    }
    EntityList bunch(true);
    ComputeBunch(frag, bunch);
    // The recorded index is that of the list about to be pushed, so this has to come before
    // push_back: with 4 bunches stored, 4 is recorded and the new bunch lands at 4. It stays valid
    // only as long as no bunch is removed or moved.
    if (!bunch.Contains(frag))
        m_bunchOfOutsider.emplace(frag, m_bunches.size());
    m_bunches.push_back(bunch);
    FilterRemaining(bunch, out);
}

// Follows relations in both directions until a round brings nothing new. The out list doubles as
// the record of visited keys, so it should start empty: a key already in it would never be
// expanded.
void FragOrderer::ComputeBunch(CEntityKey frag, EntityList& out) const
{
    EntityList front(true);
    front.Add(frag);
    while (!front.IsEmpty()) {
        EntityList next(true);
        for (const CEntityKey key : front.Elements()) {
            // With whole levels first, frags are tied together by adjacency on both sides;
            // otherwise by the dependency relations, also read both ways.
            if (m_linker->LinkORWholeLevelBeforeNext) {
                GetAdjacentFragsOfKey(m_headNorthwards, key, next);
                GetAdjacentFragsOfKey(!m_headNorthwards, key, next);
            } else {
                next.Unite(Dependants(key));
                next.Unite(Prerequisites(key));
            }
        }
        next.Subtract(out);
        out.Unite(next);
        front = next;
    }
}

// The cache key includes the distance and both flags, so an answer for one overlap is not taken
// for another. The limit d is a plain length here and is squared only for the measurement: 3 is
// passed on as 9.
bool FragOrderer::AreWithinOverlap(const CFragQueries& a, const CFragQueries& b, double d,
                                   bool measureInUV, bool accurate, NearnessCache& cache) const
{
    const CEntityKey ka = a.GetFrag().GetKey();
    const CEntityKey kb = b.GetFrag().GetKey();
    if (cache.IsKnownNear(ka, kb, d, measureInUV, accurate))
        return true;
    if (cache.IsKnownFar(ka, kb, d, measureInUV, accurate))
        return false;
    // With ordering type 2 the choice depends on both frags being closed, and accurate has no
    // influence on it; with other types accurate alone decides.
    const bool quick =
        m_linker->LinkOrderingType == 2 ? a.GetFrag().closed && b.GetFrag().closed : !accurate;
    // An overlap of 0 admits nothing, touching frags included.
    const bool near = d > 0 && FragsWithinDistance(*m_database, a, b, d * d, measureInUV, quick);
    if (near)
        cache.RecordNear(ka, kb, d, measureInUV, accurate);
    else
        cache.RecordFar(ka, kb, d, measureInUV, accurate);
    return near;
}

void FragOrderer::FilterWithinOverlap(CEntityKey frag, const EntityList& list, double d,
                                      bool measureInUV, bool accurate, EntityList& out,
                                      NearnessCache& cache) const
{
    const CFragQueriesHolder own = GetEvaluator(frag);
    for (const CEntityKey key : list.Elements())
        if (key != frag &&
            AreWithinOverlap(*own.Get(), *GetEvaluator(key).Get(), d, measureInUV, accurate, cache))
            out.Add(key);
}

// Stops at the first match in list order, which need not be the nearest, and reports whether one
// was added.
bool FragOrderer::AddFirstWithinOverlap(CEntityKey frag, const EntityList& list, double d,
                                        bool measureInUV, bool accurate, EntityList& out,
                                        NearnessCache& cache) const
{
    const CFragQueriesHolder own = GetEvaluator(frag);
    for (const CEntityKey key : list.Elements())
        if (key != frag && AreWithinOverlap(*own.Get(), *GetEvaluator(key).Get(), d, measureInUV,
                                            accurate, cache)) {
            out.Add(key);
            return true;
        }
    return false;
}

// Measures from the exit of frag to the entry of each other frag, so the relation can hold one way
// and not the other. The limit is compared squared and inclusively: for 9, an entry exactly 3 away
// still passes.
void FragOrderer::FilterByApproachDistance(CEntityKey frag, const EntityList& list, double squared,
                                           EntityList& out) const
{
    const Cxyz<double> exit = FragExitPoint(GetEvaluator(frag)->GetFrag());
    for (const CEntityKey key : list.Elements())
        if (key != frag && EntryDistanceSquared(key, exit) <= squared)
            out.Add(key);
}
