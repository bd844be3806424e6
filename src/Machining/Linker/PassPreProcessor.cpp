/*
 * Prepares the frags for ordering and linking: it drops those that are mere points, cuts away
 * spikes, and splits passes where they change between rising and falling so that the pieces can be
 * turned to the wanted milling direction. Process runs these stages over a working list and leaves
 * the result in m_output. The split works on m_sections, which holds one list of sections per frag
 * in the order of the frags; successive steps classify, merge and extend the sections and place
 * breaks between them, and MakePieces turns what remains into new frags. Frags that need no change
 * keep their own key.
 */
#include "Machining/Linker/PassPreProcessor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Core/EntityTypeNumbers.h"
#include "Core/Quaternion.h"
#include "Geometry/SegmentsClosestApproach.h"
#include "Machining/Linker/LinkerSettings.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Machining/Toolpath/ToolpathSegment.h"
#include "Templates/EntityHolder.h"

namespace {
// Shorter than this, an open frag whose ends meet is a point.
constexpr double kNoFragLength = 1e-9;  // mm

// Smoothing is off from this distance on: the float value of 99999.9.
constexpr double kSmoothingOff = 99999.8984375;

using SectionList = std::vector<SPassSection>;

CFragQueriesHolder Evaluate(CEntityDatabase& database, CEntityKey key)
{
    return CFragQueriesHolder(database, key, Quaternion{0, 0, 0, 1}, 0);
}

double SegmentLength(CFragIterator& walk)
{
    ToolpathSegment segment;
    MakeToolpathSegment(segment, walk);
    return GetToolpathSegmentLength(segment);
}

// A new frag over the source's pass from p to q in the new frag's own
// direction; it crosses the seam of a closed pass when p does not lie before q.
CEntityKey MakeRange(CEntityDatabase& database, CEntityKey source, const FragPosition& p,
                     const FragPosition& q, bool reversed)
{
    CEntityKey key = kNoEntity;
    return CreateToolpathFragRange(key, database, source, p, q, reversed, true);
}

CEntityKey MakeReversedCopy(CEntityDatabase& database, CEntityKey source)
{
    CEntityKey key = kNoEntity;
    return CreateToolpathFrag(key, database, source);
}

// Emits the run from a to b, given in stored order.
void EmitStoredRun(CEntityDatabase& database, CEntityKey key, const CFragQueries& frag,
                   const FragPosition& a, const FragPosition& b, EntityList& out)
{
    const CToolpathFrag& f = frag.GetFrag();
    // A run that covers the whole frag is passed on under its own key, without a copy.
    if (IsSamePlace(a, f.start) && IsSamePlace(b, f.end)) {
        out.Add(key);
        return;
    }
    // On a closed pass a run that ends where it starts is the whole loop, begun at a.
    if (IsSamePlace(a, b) && f.closed) {
        CEntityKey made = kNoEntity;
        out.Add(CreateFragAtPosition(made, database, key, a));
        return;
    }
    // MakeRange wants its positions in the new frag's own direction, which for a reversed frag
    // runs against the stored order: a and b change places.
    out.Add(f.reversed ? MakeRange(database, key, b, a, true)
                       : MakeRange(database, key, a, b, false));
}

double LengthBetween(const CFragQueries& frag, const FragPosition& from, const FragPosition& to)
{
    if (IsSamePlace(from, to))
        return 0;
    return frag.GetFragLengthBetween(from, to);
}

FragPosition Offset(const CFragQueries& frag, const FragPosition& from, double distance)
{
    Cxyz<double> vector;
    return frag.OffsetFragPosition(from, distance, vector);
}

// The length of a section along its frag (total length total).
double SectionLength(const CFragQueries& frag, const SPassSection& s, double total)
{
    // A section over the seam ends before it starts, so its length is the total less the stretch
    // it leaves out: on a pass of 100, from 80 over the seam to 15 is 100 - 65 = 35.
    if (!s.wrapsSeam)
        return LengthBetween(frag, s.start, s.end);
    // When the section runs from the frag's start to its end nothing is left out, and the
    // subtraction would not say so.
    if (IsSamePlace(s.start, frag.GetFragStartPosition()) &&
        IsSamePlace(s.end, frag.GetFragEndPosition()))
        return total;
    return total - LengthBetween(frag, s.end, s.start);
}

std::int64_t FirstLive(const SectionList& list)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].IsLive())
            return static_cast<std::int64_t>(i);
    return -1;
}

std::int64_t LastLive(const SectionList& list)
{
    for (std::size_t i = list.size(); i-- > 0;)
        if (list[i].IsLive())
            return static_cast<std::int64_t>(i);
    return -1;
}

// The entry stays in its list, so that the indices held by the merging loops remain valid; those
// loops pass over dead sections.
void Kill(SPassSection& s)
{
    s.kind = SPassSection::kDead;
    s.hasBreaks = false;
}
}  // namespace

// In radians. Slopes from kVerticalSlope on stand for a vertical segment and give a right angle; a
// slope of 1 gives 0.785.
double SegmentInclination(const CFragIterator& walk)
{
    const double slope = walk.GetSlope();
    if (slope >= CFragIterator::kVerticalSlope)
        return std::numbers::pi / 2;
    return std::atan(slope);
}

// A vertex can be named by the segment before it or the one after it, so neighbouring indices with
// equal points are one place, and index 0 counts as 1. The start and end of a closed pass share a
// point, but with indices such as 1 and 40 they stay two places; otherwise a whole loop would
// measure as nothing.
bool IsSamePlace(const FragPosition& a, const FragPosition& b)
{
    if (a.point != b.point)
        return false;
    const std::uint64_t i = a.index == 0 ? 1 : a.index;
    const std::uint64_t j = b.index == 0 ? 1 : b.index;
    return i == j || i + 1 == j || j + 1 == i;
}

// Only pointers are kept, so the settings and the database must outlive the object.
CPassPreProcessor::CPassPreProcessor(const SLinkerSettings& settings, CEntityDatabase& database)
    : m_settings(&settings), m_database(&database)
{
}

// A segment exactly at the limit counts as a spike, whereas IsSteepForSplit takes one exactly at
// its limit as shallow.
bool CPassPreProcessor::IsSpikeSegment(const CFragIterator& walk) const
{
    return SegmentInclination(walk) >= m_settings->LinkRFMaxSpikeAngle;
}

bool CPassPreProcessor::IsSteepForSplit(const CFragIterator& walk) const
{
    return SegmentInclination(walk) > m_settings->LinkDMShallowSlope;
}

// A closed pass has its ends at one point by nature and is left out. The length test spares an
// open pass that merely returns to its start.
bool IsPointFrag(CFragQueries& frag)
{
    return !frag.GetFrag().closed &&
           frag.GetFragStartPosition().point == frag.GetFragEndPosition().point &&
           frag.GetCachedFragLength() <= kNoFragLength;
}

void CPassPreProcessor::Process(const EntityList& given)
{
    // A point is never written out, yet ordered it would be linked to and
    // from: a trim that keeps nothing of a pass can leave one with no point
    // at all, whose walk starts at the origin, and the links went there.
    EntityList frags(false);
    for (const CEntityKey key : given.Elements())
        if (!IsPointFrag(*Evaluate(*m_database, key).Get()))
            frags.Add(key);
    EntityList work(false);
    EntityList steep(false);
    // Steep frags of rest finishing bypass both the spike removal and the split.
    if (m_settings->PassesKind == PassesKind::RestFinishing) {
        for (const CEntityKey key : frags.Elements()) {
            CEntityHolderR<CToolpathFrag> frag(m_database, key);
            (frag->toolpathType == kTypeTessToolpathSteep ? steep : work).Add(key);
        }
    } else {
        work = frags;
    }
    // The removers append to their output, so the list is copied and emptied before they refill
    // it.
    const auto removeSpikes = [&] {
        if (!m_settings->LinkRFDiscardSpikes || work.IsEmpty())
            return;
        const EntityList in = work;
        work.Clear();
        if (m_settings->LinkRGEndSpikesOnly)
            RemoveEndSpikes(in, work);
        else
            RemoveSpikes(in, work);
    };
    removeSpikes();
    if (m_settings->DirectionStyleIs2Or3 && !work.IsEmpty()) {
        const EntityList in = work;
        work.Clear();
        SplitForMillingDirection(in, work);
        // The pieces have new ends, from which the end-spike search starts afresh, so the removal
        // runs once more on them.
        removeSpikes();
    }
    m_output.Clear();
    // The steep frags go first; within each group the order of the stages' output is kept.
    for (const CEntityKey key : steep.Elements())
        m_output.Add(key);
    for (const CEntityKey key : work.Elements())
        m_output.Add(key);
}

void CPassPreProcessor::RemoveSpikes(const EntityList& in, EntityList& out)
{
    for (const CEntityKey key : in.Elements()) {
        CFragQueriesHolder frag = Evaluate(*m_database, key);
        RemoveSpikesFromFrag(key, *frag.Get(), out);
    }
}

void CPassPreProcessor::RemoveEndSpikes(const EntityList& in, EntityList& out)
{
    for (const CEntityKey key : in.Elements()) {
        CFragQueriesHolder frag = Evaluate(*m_database, key);
        TrimEndSpikes(key, *frag.Get(), out);
    }
}

// Walks the pass in stored order and emits each stretch between spikes as a frag of its own. With
// segments 1 to 6 of an open pass and only 3 steep, the results are 1-2 and 4-6; a pass that is
// steep throughout yields nothing.
void CPassPreProcessor::RemoveSpikesFromFrag(CEntityKey key, CFragQueries& frag, EntityList& out)
{
    if (frag.IsFlat()) {
        out.Add(key);
        return;
    }
    const CToolpathFrag& f = frag.GetFrag();
    FragPosition runStart = f.start;
    FragPosition wrapEnd;
    bool holding = false;
    bool inSpike = false;
    bool first = true;
    CFragIterator walk(frag, f.reversed);  // stored order
    do {
        if (!walk.loaded)
            continue;
        const bool steep = IsSpikeSegment(walk);
        if (steep && !inSpike) {
            inSpike = true;
            // A spike in the very first segment has no run before it to emit.
            if (!first) {
                const FragPosition runEnd = walk.GetPosition(walk.start);
                // On a closed pass the run that begins at the seam may continue before it, so it
                // is held back until the walk ends. With segments 1 to 10 and a spike at 4-5, run
                // 1-3 waits and is later joined to 6-10 as one frag over the seam.
                if (f.closed && IsSamePlace(runStart, frag.GetFragStartPosition())) {
                    wrapEnd = runEnd;
                    holding = true;
                } else {
                    EmitStoredRun(*m_database, key, frag, runStart, runEnd, out);
                }
            }
        } else if (steep) {
            // While the spike lasts the start of the next run moves along with it, past each steep
            // segment.
            runStart = walk.GetPosition(walk.end);
        } else if (inSpike) {
            inSpike = false;
            runStart = walk.GetPosition(walk.start);
        }
        first = false;
    } while (walk.Next());

    if (inSpike) {
        // The run held back for the seam has no run after the seam to join:
        // it stands on its own, so that no cutting segment is lost.
        if (holding)
            EmitStoredRun(*m_database, key, frag, f.start, wrapEnd, out);
        return;
    }
    // The last run is joined to the one held back, from runStart over the seam to wrapEnd; the
    // positions are swapped for a reversed frag.
    if (holding) {
        out.Add(f.reversed ? MakeRange(*m_database, key, wrapEnd, runStart, true)
                           : MakeRange(*m_database, key, runStart, wrapEnd, false));
        return;
    }
    // An open run that starts at the end point is empty and is dropped. On a closed pass equal
    // points say nothing of the kind, since the whole loop has them too.
    if (runStart.point != f.end.point || f.closed)
        EmitStoredRun(*m_database, key, frag, runStart, f.end, out);
}

// Cuts a spike near either end together with the stretch outside it, and leaves spikes further in
// alone. Closed passes have no ends and flat ones no spikes, so both go through unchanged.
void CPassPreProcessor::TrimEndSpikes(CEntityKey key, CFragQueries& frag, EntityList& out)
{
    const CToolpathFrag& f = frag.GetFrag();
    if (f.closed || frag.IsFlat()) {
        out.Add(key);
        return;
    }
    // The new end from one side, with the length walked up to it: the side's
    // own end when no spike lies within the search length or the spike runs
    // to the far end.
    const auto trim = [&](bool backwards, const FragPosition& own, double& walked) {
        walked = 0;
        double flat = 0;
        double total = 0;
        bool first = true;
        CFragIterator walk(frag, backwards);
        do {
            if (!walk.loaded)
                continue;
            // The first loaded segment is examined even when the search length is 0; after it the
            // search stops once enough flat length has been passed.
            if (!first && flat >= m_settings->LinkRFMaxSpikeSearchLength)
                return own;
            first = false;
            const double length = SegmentLength(walk);
            if (!IsSpikeSegment(walk)) {
                flat += length;
                total += length;
                continue;
            }
            total += length;
            // The spike is followed to its far side, and the flat stretch before it goes as well:
            // 0.5 flat followed by 0.4 and 0.6 steep gives a walked length of 1.5, with the new
            // end where the next flat segment begins.
            while (walk.Next()) {
                if (!walk.loaded)
                    continue;
                if (!IsSpikeSegment(walk)) {
                    walked = total;
                    return walk.GetPosition(walk.start);
                }
                total += SegmentLength(walk);
            }
            return own;
        } while (walk.Next());
        return own;
    };
    double a = 0;
    double b = 0;
    FragPosition newStart = trim(false, frag.GetFragStartPosition(), a);
    FragPosition newEnd = trim(true, frag.GetFragEndPosition(), b);
    // The two cuts overlap, as when one spike is reached from both ends, and would leave nothing
    // between them. The longer cut is given up: on a pass of 10 with a = 7 and b = 6 only the end
    // is trimmed.
    if (a + b > frag.GetFragLength()) {
        if (a > b) {
            newStart = frag.GetFragStartPosition();
            a = 0;
        } else {
            newEnd = frag.GetFragEndPosition();
            b = 0;
        }
    }
    if (a == 0 && b == 0)
        out.Add(key);
    else
        MakePieceFrag(key, frag, newStart, newEnd, false, out, false);
}

// Emits the stretch from a to b, both given in the frag's own direction, and turned round if
// reverse is set. The whole frag keeps its key unless it has to be turned.
void CPassPreProcessor::MakePieceFrag(CEntityKey key, CFragQueries& frag, const FragPosition& a,
                                      const FragPosition& b, bool reverse, EntityList& out,
                                      bool wrapsSeam)
{
    (void)wrapsSeam;  // a piece that does not start before its end crosses the seam
    const CToolpathFrag& f = frag.GetFrag();
    if (IsSamePlace(a, frag.GetFragStartPosition()) && IsSamePlace(b, frag.GetFragEndPosition())) {
        out.Add(reverse ? MakeReversedCopy(*m_database, key) : key);
        return;
    }
    // Equal places on a closed pass mean the whole loop started at a, not an empty piece.
    if (IsSamePlace(a, b) && f.closed) {
        CEntityKey made = kNoEntity;
        CreateFragAtPosition(made, *m_database, key, a);
        out.Add(reverse ? MakeReversedCopy(*m_database, made) : made);
        return;
    }
    // Reversing a frag that is already stored reversed cancels out, so the flag is set only when
    // exactly one of the two holds.
    const bool reversed = f.reversed != reverse;
    out.Add(reverse ? MakeRange(*m_database, key, b, a, reversed)
                    : MakeRange(*m_database, key, a, b, reversed));
}

// The order of the steps matters. The merging steps need the sections classified, PlaceBreaks
// relies on neighbouring steep sections being of opposite kinds, SmoothBreaks moves breaks that
// must already exist, and MakePieces reads the final state. Each step pairs m_sections with the
// frags of the same list by index.
void CPassPreProcessor::SplitForMillingDirection(const EntityList& in, EntityList& out)
{
    m_sections.clear();
    ClassifySections(in);
    JoinSeamSections(in);
    MergeShortSections(in);
    MergeSameKindSections();
    AbsorbEndShallowSections();
    PlaceBreaks(in);
    SmoothBreaks(in);
    MakePieces(in, out);
}

// Walks each frag in its own direction and gathers neighbouring segments of one kind into a
// section: up, up, level, down becomes rising, shallow, falling. Rising and falling therefore
// refer to the direction before any piece is turned.
void CPassPreProcessor::ClassifySections(const EntityList& frags)
{
    for (const CEntityKey key : frags.Elements()) {
        CFragQueriesHolder frag = Evaluate(*m_database, key);
        SectionList list;
        CFragIterator walk(*frag.Get(), false);
        do {
            if (!walk.loaded)
                continue;
            std::int32_t kind = SPassSection::kShallow;
            if (IsSteepForSplit(walk))
                kind = walk.end.z > walk.start.z ? SPassSection::kRising : SPassSection::kFalling;
            // A change of kind closes the running section where the new one starts, so that the
            // sections touch without a gap.
            if (list.empty() || list.back().kind != kind) {
                const FragPosition at = walk.GetPosition(walk.start);
                if (!list.empty())
                    list.back().end = at;
                SPassSection section;
                section.start = list.empty() ? frag->GetFragStartPosition() : at;
                section.kind = kind;
                list.push_back(section);
            }
            list.back().end = walk.GetPosition(walk.end);
        } while (walk.Next());
        // A frag without a loaded segment still gets an entry, since a missing one would shift the
        // pairing of all later lists with their frags.
        if (list.empty())
            list.emplace_back();
        else
            list.back().end = frag->GetFragEndPosition();
        m_sections.push_back(std::move(list));
    }
}

// The seam of a closed pass is an arbitrary place, so the sections on its two sides are joined
// unless one rises and the other falls. The first section takes over the start of the last one and
// crosses the seam; a shallow one takes the kind of its partner. Falling, rising, shallow becomes
// falling (over the seam), rising.
void CPassPreProcessor::JoinSeamSections(const EntityList& frags)
{
    for (std::size_t i = 0; i < frags.Size() && i < m_sections.size(); ++i) {
        SectionList& list = m_sections[i];
        if (list.size() < 2)
            continue;
        CEntityHolderR<CToolpathFrag> frag(m_database, frags.Elements()[i]);
        if (!frag->closed)
            continue;
        const std::int64_t j = FirstLive(list);
        const std::int64_t k = LastLive(list);
        if (j < 0 || j == k)
            continue;
        SPassSection& first = list[static_cast<std::size_t>(j)];
        SPassSection& last = list[static_cast<std::size_t>(k)];
        if (first.kind != last.kind && first.kind != SPassSection::kShallow &&
            last.kind != SPassSection::kShallow)
            continue;
        first.start = last.start;
        first.wrapsSeam = true;
        if (first.kind == SPassSection::kShallow)
            first.kind = last.kind;
        Kill(last);
    }
}

void CPassPreProcessor::MergeShortSections(const EntityList& frags)
{
    // A section no longer than an extension would be covered whole when a neighbouring piece is
    // extended by it in MakePieces.
    const double limit = std::max(m_settings->LinkDMExtendStart, m_settings->LinkDMExtendEnd);
    for (std::size_t i = 0; i < frags.Size() && i < m_sections.size(); ++i) {
        SectionList& list = m_sections[i];
        CFragQueriesHolder frag = Evaluate(*m_database, frags.Elements()[i]);
        const double total = frag->GetCachedFragLength();
        for (std::size_t s = 0; s < list.size(); ++s) {
            if (!list[s].IsLive())
                continue;
            const double length = SectionLength(*frag.Get(), list[s], total);
            // Looked up again for each section, because earlier rounds may have killed the ends.
            // The last live section is kept however short it is.
            const std::int64_t first = FirstLive(list);
            const std::int64_t last = LastLive(list);
            if (first == last)
                continue;
            // Either test is enough: on a pass of 200 with a merge fraction of 0.05, sections up
            // to 10 go even if the extensions are only 3. The check of total avoids a division by
            // zero.
            const bool isShort = length <= limit ||
                                 (total > 0 && length / total <= m_settings->LinkDMMergePercentage);
            if (!isShort)
                continue;
            const auto index = static_cast<std::int64_t>(s);
            std::int64_t previous = -1;
            for (std::int64_t p = index - 1; p >= 0; --p)
                if (list[static_cast<std::size_t>(p)].IsLive()) {
                    previous = p;
                    break;
                }
            std::int64_t next = -1;
            for (std::size_t n = s + 1; n < list.size(); ++n)
                if (list[n].IsLive()) {
                    next = static_cast<std::int64_t>(n);
                    break;
                }
            if (index == last && previous >= 0) {
                list[static_cast<std::size_t>(previous)].end = list[s].end;
                list[static_cast<std::size_t>(previous)].wrapsSeam = list[s].wrapsSeam;
            } else if (index == first && next >= 0) {
                // The next section inherits the start and with it the crossing of the seam, if
                // there was one.
                list[static_cast<std::size_t>(next)].start = list[s].start;
                list[static_cast<std::size_t>(next)].wrapsSeam = list[s].wrapsSeam;
            } else if (previous >= 0 && next >= 0) {
                // Between two neighbours the short section is shared out at its middle: one that
                // runs from 40 to 44 leaves them meeting at 42.
                const FragPosition middle = Offset(*frag.Get(), list[s].start, length / 2);
                list[static_cast<std::size_t>(previous)].end = middle;
                list[static_cast<std::size_t>(next)].start = middle;
            }
            Kill(list[s]);
        }
    }
}

// Joins sections of one kind that have no section of the opposite kind between them. Rising,
// shallow, rising, falling becomes rising, falling, the shallow stretch going into the first.
void CPassPreProcessor::MergeSameKindSections()
{
    for (SectionList& list : m_sections) {
        // Where a list has steep sections, only these decide what is joined and shallow ones are
        // swallowed between them; where it has none, all live sections count.
        const auto steepCount = std::count_if(list.begin(), list.end(),
                                              [](const SPassSection& s) { return s.IsSteep(); });
        const auto counts = [&](const SPassSection& s) {
            return steepCount > 0 ? s.IsSteep() : s.IsLive();
        };
        for (std::size_t j = 0; j < list.size(); ++j) {
            if (!list[j].IsLive())
                continue;
            std::size_t k = j;
            while (k < list.size() && !counts(list[k]))
                ++k;
            if (k == list.size())
                break;
            const std::int32_t kind = list[k].kind;
            std::size_t f = k;
            // Extends the group up to the next counting section of another kind.
            while (f + 1 < list.size() && !(counts(list[f + 1]) && list[f + 1].kind != kind))
                ++f;
            std::size_t l = k;
            for (std::size_t i = k; i <= f; ++i)
                if (list[i].IsLive())
                    l = i;
            bool same = false;
            for (std::size_t i = k + 1; i <= l; ++i)
                same = same || (list[i].IsLive() && list[i].kind == kind);
            if (!same)
                continue;
            // The last live section of the group survives with the start of the first and keeps
            // its own end; the others die.
            list[l].start = list[k].start;
            list[l].wrapsSeam = list[k].wrapsSeam;
            list[l].kind = kind;
            for (std::size_t i = k; i < l; ++i)
                Kill(list[i]);
        }
    }
}

// Gives a shallow stretch at either end of a pass to the nearest steep section, so that no short
// shallow piece is cut off there. Shallow, rising, shallow, falling, shallow becomes rising,
// shallow, falling; the inner one is left for PlaceBreaks. A lone section stays as it is.
void CPassPreProcessor::AbsorbEndShallowSections()
{
    for (SectionList& list : m_sections) {
        const std::int64_t j = FirstLive(list);
        const std::int64_t l = LastLive(list);
        if (j < 0 || j >= l)
            continue;
        const auto first = static_cast<std::size_t>(j);
        if (!list[first].IsSteep()) {
            std::size_t g = list.size() - 1;
            for (std::size_t i = first + 1; i < list.size(); ++i)
                if (list[i].IsSteep()) {
                    g = i;
                    break;
                }
            list[g].start = list[first].start;
            list[g].wrapsSeam = list[first].wrapsSeam;
            // Whatever lay between the end and the steep section is now covered by it.
            for (std::size_t i = first; i < g; ++i)
                Kill(list[i]);
        }
        const auto last = static_cast<std::size_t>(l);
        if (list[last].IsLive() && !list[last].IsSteep()) {
            std::size_t steep = 0;
            for (std::size_t i = last; i-- > 0;)
                if (list[i].IsSteep()) {
                    steep = i;
                    break;
                }
            list[steep].end = list[last].end;
            list[steep].wrapsSeam = list[last].wrapsSeam;
            for (std::size_t i = steep + 1; i <= last; ++i)
                Kill(list[i]);
        }
    }
}

// Puts a break in the middle of each shallow gap between two steep sections. The first of them
// becomes the head: it collects the breaks and runs on to the end of the last section joined to
// it, while the joined one is marked as a tail that MakePieces passes over.
void CPassPreProcessor::PlaceBreaks(const EntityList& frags)
{
    for (std::size_t f = 0; f < frags.Size() && f < m_sections.size(); ++f) {
        SectionList& list = m_sections[f];
        CFragQueriesHolder frag = Evaluate(*m_database, frags.Elements()[f]);
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (!list[k].IsLive())
                continue;
            std::size_t h = k + 1;
            while (h < list.size() && !list[h].IsSteep())
                ++h;
            std::size_t liveBetween = 0;
            for (std::size_t i = k + 1; i <= h && i < list.size(); ++i)
                liveBetween += list[i].IsLive() ? 1 : 0;
            // A count of 1 is the steep section h itself: the two touch, so there is no gap to
            // place a break in and they stay separate sections.
            if (h == list.size() || liveBetween == 1) {
                list[k].hasBreaks = false;
                continue;
            }
            std::size_t head = k;
            // A tail joined earlier belongs to the live section before it, so a further gap adds
            // its break to that head. Rising, shallow, falling, shallow, rising thus ends as one
            // head with two breaks.
            if (list[k].kind == SPassSection::kTail)
                for (std::size_t i = k; i-- > 0;)
                    if (list[i].IsLive()) {
                        head = i;
                        break;
                    }
            const double gap = LengthBetween(*frag.Get(), list[k].end, list[h].start);
            const FragPosition middle = Offset(*frag.Get(), list[k].end, gap / 2);
            // The gap's ends are stored with the break, as they bound how far SmoothBreaks may
            // move it: a gap from 40 to 50 has its break at 45, free to move between the two.
            list[head].breaks.push_back({middle, list[k].end, list[h].start});
            if (head == k)
                list[k].hasBreaks = true;
            list[head].end = list[h].end;
            for (std::size_t i = head + 1; i < h; ++i)
                Kill(list[i]);
            list[h].kind = SPassSection::kTail;
        }
    }
}

// Evens out the breaks from pass to pass by drawing each towards the line between the breaks of
// the passes before and after it. The first and last passes stay fixed, so at least three are
// needed.
void CPassPreProcessor::SmoothBreaks(const EntityList& frags)
{
    if (!(m_settings->LinkDMMoveBreaks < kSmoothingOff) || m_sections.size() < 3)
        return;
    const auto heads = [](SectionList& list) {
        // The pointers reach into m_sections, which must not grow or shrink while they are in use.
        std::vector<SPassSection*> out;
        for (SPassSection& s : list)
            if (s.hasBreaks && !s.breaks.empty())
                out.push_back(&s);
        return out;
    };
    double largest = kSmoothingOff;
    // Counting starts at 1, so a LinkDMMoveIteration of 5 gives at most 4 rounds, and one of 1
    // gives none.
    for (std::int32_t round = 1; round < m_settings->LinkDMMoveIteration; ++round) {
        double moved = 0;
        for (std::size_t c = 1; c + 1 < m_sections.size() && c < frags.Size(); ++c) {
            const auto before = heads(m_sections[c - 1]);
            const auto here = heads(m_sections[c]);
            const auto after = heads(m_sections[c + 1]);
            // Breaks are matched by their position in the list, which means something only if all
            // three passes have equally many heads.
            if (before.size() != here.size() || after.size() != here.size())
                continue;
            CFragQueriesHolder frag;
            for (std::size_t i = 0; i < here.size(); ++i) {
                const Cxyz<double> p = before[i]->breaks.front().at.point;
                const Cxyz<double> n = after[i]->breaks.front().at.point;
                SSectionBreak& moving = here[i]->breaks.front();
                const SClosestApproach near =
                    SegmentsClosestApproach(p, n, moving.gapStart.point, moving.gapEnd.point);
                // The nearest points must lie within both the neighbours' line and the gap;
                // otherwise this break stays where it is.
                if (near.s < 0 || near.s > 1 || near.t < 0 || near.t > 1)
                    continue;
                const Cxyz<double> q = p == n ? p : p + (n - p) * near.s;
                if (!frag)
                    frag = Evaluate(*m_database, frags.Elements()[c]);
                CFragIterator walk(*frag.Get(), moving.gapStart, moving.gapEnd);
                do {
                    if (!walk.loaded)
                        continue;
                    const Cxyz<double> d = walk.end - walk.start;
                    const double dd = d.x * d.x + d.y * d.y + d.z * d.z;
                    if (dd == 0)
                        continue;
                    const Cxyz<double> w = q - walk.start;
                    // The share of the segment at which q projects onto it: for a segment from (0,
                    // 0) to (10, 0) and q = (4, 3), u is 0.4 and the foot (4, 0). The first
                    // segment of the gap that holds the foot takes the break, which so stays on
                    // the pass.
                    const double u = (w.x * d.x + w.y * d.y + w.z * d.z) / dd;
                    if (u < 0 || u > 1)
                        continue;
                    const Cxyz<double> foot = walk.start + d * u;
                    const Cxyz<double> old = moving.at.point;
                    // Changed in place, so the next pass of the same round already sees the moved
                    // break.
                    moving.at = walk.GetPosition(foot);
                    const Cxyz<double> shift = foot - old;
                    moved = std::max(moved, std::sqrt(shift.x * shift.x + shift.y * shift.y +
                                                      shift.z * shift.z));
                    break;
                } while (walk.Next());
            }
        }
        // Ends the rounds once the largest shift within one of them is down to LinkDMMoveBreaks.
        largest = std::min(largest, moved);
        if (largest <= m_settings->LinkDMMoveBreaks)
            break;
    }
}

void CPassPreProcessor::MakePieces(const EntityList& frags, EntityList& out)
{
    // This is the kind that gets turned round: with LinkDownMilling a rising piece is reversed and
    // so cut falling, without it a falling one is reversed. Shallow pieces keep their direction.
    const std::int32_t wanted =
        m_settings->LinkDownMilling ? SPassSection::kRising : SPassSection::kFalling;
    for (std::size_t f = 0; f < frags.Size(); ++f) {
        const CEntityKey key = frags.Elements()[f];
        if (f >= m_sections.size()) {
            out.Add(key);
            continue;
        }
        CFragQueriesHolder frag = Evaluate(*m_database, key);
        const FragPosition own = frag->GetFragStartPosition();
        const FragPosition ownEnd = frag->GetFragEndPosition();
        bool any = false;
        const auto piece = [&](FragPosition a, FragPosition b, std::int32_t kind, bool wraps) {
            // Pieces are lengthened at their cut ends but not at the frag's own, so that
            // neighbours overlap: with a break at 45 and extensions of 2 at the start and 3 at the
            // end, one piece runs to 48 and the next begins at 43. Start and end are meant in the
            // frag's direction, before any turning.
            if (!IsSamePlace(a, b)) {
                if (!IsSamePlace(a, own))
                    a = Offset(*frag.Get(), a, -m_settings->LinkDMExtendStart);
                if (!IsSamePlace(b, ownEnd))
                    b = Offset(*frag.Get(), b, m_settings->LinkDMExtendEnd);
            }
            MakePieceFrag(key, *frag.Get(), a, b, kind == wanted, out, wraps);
            any = true;
        };
        for (const SPassSection& s : m_sections[f]) {
            if (!s.IsLive() || s.kind == SPassSection::kTail)
                continue;
            if (s.breaks.empty() || !s.hasBreaks) {
                piece(s.start, s.end, s.kind, s.wrapsSeam);
                continue;
            }
            FragPosition from = s.start;
            std::int32_t kind = s.kind;
            bool wraps = s.wrapsSeam;
            // The steep stretches on the two sides of a break are of opposite kinds, so the kind
            // flips at each one. A rising head from 0 to 120 with breaks at 45 and 90 gives 0-45
            // rising, 45-90 falling and 90-120 rising.
            for (const SSectionBreak& b : s.breaks) {
                piece(from, b.at, kind, wraps);
                from = b.at;
                kind =
                    kind == SPassSection::kRising ? SPassSection::kFalling : SPassSection::kRising;
                wraps = false;
            }
            piece(from, s.end, kind, false);
        }
        // A frag that gave no piece is passed on whole, so that none is lost in the split.
        if (!any)
            out.Add(key);
    }
}
