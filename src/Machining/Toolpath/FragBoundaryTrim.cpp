/*
 * Cuts toolpath frags against 2D boundaries and keeps the pieces on one side of them. A frag is
 * walked segment by segment to collect the sections that run within the band of a boundary;
 * sections close together are then merged, including the two that meet at the seam of a closed
 * walk. The gaps between sections become kept spans when a test point lies on the wanted side. A
 * span covering the whole walk gives back the original key, and other spans become new frags in
 * the database. The search for sections advances the walk, so the iterator must still stand at its
 * first segment.
 */
#include "Machining/Toolpath/FragBoundaryTrim.h"

#include "Evaluator/EvaluatorFactory.h"
#include "Geometry/ArcSpan2D.h"
#include "Geometry/GridC.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragMeasures.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/FragSetMeasures.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/TessLinear.h"

namespace {
// A kept piece on one arc segment shorter than this (squared, mm²) is the
// float rounding of the arc's ends, not a piece.
constexpr double kTinyArcPieceSquared = 9e-8;

// The rotation is applied in space before the height is dropped, so under a tilting rotation z
// contributes to the plan x and y.
Cxy<double> PlanPoint(const Cxyz<double>& p, const Quaternion& rotation, bool turn)
{
    if (!turn)
        return {p.x, p.y};
    const Cxyz<double> q = QuaternionRotate(rotation, p);
    return {q.x, q.y};
}

// The current segment measured as an arc in XY: the helical kinds. Vertical
// arcs and arcs of no known form project onto their chord.
bool MeasuredAsArc(const CFragIterator& walk)
{
    // A radius of 0 gives no circle to measure on, so such a segment is handled as a straight line
    // between its ends.
    return IsHelicalKind(walk.kind) && walk.radius > 0;
}

// The point at parameter t of the current segment; the ends exactly at 0
// and 1, and on a flat pass at the start's height.
Cxyz<double> PointAt(CFragIterator& walk, const ArcSpan2D& arc, bool asArc, double t)
{
    const Cxyz<double>& s = walk.start;
    const Cxyz<double>& e = walk.end;
    // The ends are returned untouched rather than computed: FindBoundaryBandSections compares a
    // section's end with the next segment's start for exact equality, and a rounded end would
    // split one stretch in two.
    if (t <= 0)
        return s;
    if (t >= 1)
        return e;
    Cxyz<double> p;
    if (asArc) {
        // With start height 0 and end height 10, t = 0.25 gives z = 2.5; equal heights skip the
        // sum and keep the exact value.
        const Cxy<double> q = arc.PointAtParameter(t);
        // A helix climbs along its sweep: the point keeps to the path.
        p = {q.x, q.y, s.z == e.z ? s.z : s.z + t * (e.z - s.z)};
    } else {
        p = s == e ? s : s + (e - s) * t;
    }
    if (walk.IsPlanarWithoutDirection())
        p.z = s.z;
    return p;
}

// Distance along the walk, not straight across. Positions that are equivalent over the seam count
// as 0 apart before anything is measured. The frag's own evaluator is preferred, and a walk
// without one measures itself.
double LengthBetween(CFragIterator& walk, const FragPosition& a, const FragPosition& b)
{
    if (AreSeamEquivalent(a, b))
        return 0;
    if (const CFragQueries* frag = walk.GetFragEvaluator())
        return frag->GetFragLengthBetween(a, b);
    return walk.MeasureBetween(a, b, 0);
}

double WalkLength(CFragIterator& walk)
{
    if (const CFragQueries* frag = walk.GetFragEvaluator())
        return frag->GetFragLength();
    // A second iterator over the same points, bounds and direction does the measuring, so the
    // caller's walk stays at its current segment.
    CFragIterator whole(walk.GetPoints(), walk.GetVectors(), walk.GetGrid(), walk.passIndex,
                        walk.walkStart, walk.walkEnd, walk.backwards);
    return MeasureFragLength(whole, false);
}

// Two positions with the same index lie on the segment that ends at that grid entry, and the entry
// before it tells whether the segment is a planar arc. Index 0 has no entry before it, and an
// index at or past the count has no segment.
bool IsOnSingleXYArc(CFragIterator& walk, const FragPosition& a, const FragPosition& b)
{
    if (a.index != b.index || a.index == 0 || a.index >= walk.GetGrid().count)
        return false;
    return GetGridPoint(walk.GetGrid(), a.index - 1).IsPlanarArcCentre();
}
}  // namespace

void CSection::Absorb(const CSection& b)
{
    // The start stays, so b must be the section that follows along the walk. Appending keeps this
    // section's own crossings in front, which matters because the trim cuts at crossings.front().
    end = b.end;
    crossings.insert(crossings.end(), b.crossings.begin(), b.crossings.end());
}

// After a merge the index stays put, so the grown section is measured again from its new end to
// its new neighbour. With join 0.5 and gaps of 0.3 and 0.4, three sections become one, although
// the outer two lie further apart than 0.5.
void JoinCloseSections(CFragIterator& walk, SectionList& sections, double join)
{
    std::size_t i = 0;
    while (i + 1 < sections.size()) {
        CSection& a = sections[i];
        const CSection& b = sections[i + 1];
        if (LengthBetween(walk, a.end, b.start) <= join) {
            a.Absorb(b);
            sections.erase(sections.begin() + static_cast<std::ptrdiff_t>(i + 1));
        } else {
            ++i;
        }
    }
}

// Asks the boundaries, segment by segment, for the parameter intervals (0 at the segment's start,
// 1 at its end) that lie in the band, and turns them into walk positions. A stretch over several
// segments grows as one section. Merging close sections comes before the seam is handled, so the
// last section already has its final end when it is tested against the walk's end.
bool FindBoundaryBandSections(CFragIterator& walk, double band, double join,
                              IFragSetMeasures& boundaries, const Quaternion& rotation,
                              SectionList& sections, double arcTolerance)
{
    const bool turn = !IsIdentityQuaternion(rotation);
    const bool closed = walk.IsEmptyWalk();
    bool startsAtSeam = false;
    bool firstSegment = true;
    bool firstInterval = true;
    // A band of no width holds nothing: every stretch would be a crossing
    // point with nothing to cut out.
    if (band > 0) {
        do {
            // In this loop continue goes on to walk.Next(), so a segment that is not loaded is
            // passed over and does not count as the first one.
            if (!walk.loaded)
                continue;
            const bool asArc = MeasuredAsArc(walk);
            // Built for straight segments too, but read only when asArc holds.
            const ArcSpan2D arc{
                walk.centre.x, walk.centre.y, walk.radius, walk.start.x,
                walk.start.y,  walk.end.x,    walk.end.y,  asArc && walk.IsHelixSegment()};
            SBandMeasure measure;
            // The arc span is flat, so the rotated measure is given the start height separately;
            // without a turn the height has no effect on plan distance.
            if (asArc && turn)
                boundaries.MeasureRotatedArcBand(arc, walk.start.z, band, rotation, arcTolerance,
                                                 measure);
            else if (asArc)
                boundaries.MeasureArcBand(arc, band, measure);
            else
                boundaries.MeasureLineBand(PlanPoint(walk.start, rotation, turn),
                                           PlanPoint(walk.end, rotation, turn), band, measure);
            for (std::size_t i = 0; i < measure.intervals.size(); ++i) {
                const SInterval& interval = measure.intervals[i];
                // Both bounds count, so a crossing exactly at the edge of an interval is still
                // recorded with it.
                auto crossingsWithin = [&](TArray<FragPosition>& into) {
                    for (const double c : measure.crossings)
                        if (interval.low <= c && c <= interval.high)
                            into.push_back(walk.GetPosition(PointAt(walk, arc, asArc, c)));
                };
                // A stretch running on from the segment before: only when
                // that stretch really reached this segment's start.
                if (i == 0 && interval.low == 0 && !sections.empty() &&
                    sections.back().end.point == walk.start) {
                    // Only the end moves: a section that reached this segment's start and an
                    // interval from 0 to 0.4 become one section ending at parameter 0.4.
                    sections.back().end =
                        walk.GetPosition(PointAt(walk, arc, asArc, interval.high));
                    // The crossings of the extension are as real as those of
                    // a new stretch: without them the stretch would be dropped
                    // whole instead of cut.
                    crossingsWithin(sections.back().crossings);
                } else {
                    CSection section;
                    section.start = walk.GetPosition(PointAt(walk, arc, asArc, interval.low));
                    section.end = walk.GetPosition(PointAt(walk, arc, asArc, interval.high));
                    crossingsWithin(section.crossings);
                    sections.push_back(std::move(section));
                }
                // Only the first interval found on the whole walk can begin at the seam. If it
                // lies on a later segment, or starts above 0, the flag stays false for good.
                if (firstInterval) {
                    startsAtSeam = closed && firstSegment && interval.low == 0;
                    firstInterval = false;
                }
            }
            firstSegment = false;
        } while (walk.Next());
    }
    JoinCloseSections(walk, sections, join);
    if (!startsAtSeam || sections.empty())
        return startsAtSeam;
    // The first stretch began at the seam. It is one stretch with the last
    // only when the last reaches the seam from the other side; otherwise the
    // piece between them is a real piece and both stretches stay.
    CSection& last = sections.back();
    // The gap is measured along the walk with the same limit as ordinary joins: with join 0.5, a
    // last section ending 0.2 before the walk's end reaches the seam.
    const bool lastReachesSeam = LengthBetween(walk, last.end, walk.walkEnd) <= join;
    if (!lastReachesSeam)
        return startsAtSeam;
    if (sections.size() > 1) {
        CSection& first = sections.front();
        // The merged section now starts near the end of the walk and ends near its beginning, so
        // its start comes after its end in walk order. The last section's crossings go behind the
        // first's own.
        first.start = last.start;
        first.crossings.insert(first.crossings.end(), last.crossings.begin(), last.crossings.end());
        first.wrapped = true;
    }
    // The last section is now part of the first. If it was the only section, it ran from seam to
    // seam, and the list becomes empty; the trim then judges the whole walk by its start point.
    sections.pop_back();
    return startsAtSeam;
}

// Sections split the walk into gaps, and each gap is offered as a piece. On an open walk n
// sections give up to n + 1 pieces, the last one running to the walk's end; on a closed walk they
// give up to n, the first one starting at the last section's exit and running over the seam.
void TrimFragToBoundaries(CFragIterator& walk, IFragSetMeasures& boundaries,
                          const Quaternion& rotation, double band, double join, KeptSpanList& out,
                          bool keepExterior, double arcTolerance)
{
    const bool turn = !IsIdentityQuaternion(rotation);
    const bool closed = walk.IsEmptyWalk();
    const FragPosition walkStart = walk.walkStart;
    const FragPosition walkEnd = walk.walkEnd;
    const double g = WalkLength(walk);
    SectionList sections;
    FindBoundaryBandSections(walk, band, join, boundaries, rotation, sections, arcTolerance);

    auto wanted = [&](const Cxyz<double>& p) {
        const Cxy<double> q = PlanPoint(p, rotation, turn);
        // A distance of 0 is not inside, so a point on the boundary itself counts as exterior.
        const bool inside = boundaries.InteriorDistance2D(q.x, q.y, 1) > 0;
        // The two flags must differ: an inside point is wanted when keepExterior is false, an
        // outside point when it is true.
        return keepExterior != inside;
    };
    const FragGridPositionOrder less(walk);
    // Appends the piece when its test point is on the wanted side; true
    // when it was the whole walk, which ends the trim.
    auto offer = [&](const FragPosition& from, const FragPosition& to, const Cxyz<double>& test) {
        if (!wanted(test))
            return false;
        // On a closed walk a piece whose end comes before its start in walk order can only get
        // there over the seam.
        const bool wraps = closed && less(to, from);
        const double y = walk.MeasureBetween(from, to, g);
        // A piece as long as the whole walk is reported with the walk's own ends, so the caller
        // can keep the frag's key instead of making a copy.
        if (y == g) {
            out.push_back({walkStart, walkEnd, wraps, true});
            return true;
        }
        // Written as a negation so that a length that is not a number is dropped along with zero
        // and negative ones.
        if (!(y > 0))
            return false;
        // The limit is a chord of 0.0003 mm: a piece 0.0002 mm across squares to 4e-8 and is
        // dropped, one of 0.0004 mm squares to 1.6e-7 and stays.
        if (IsOnSingleXYArc(walk, from, to) &&
            LengthSquared(from.point - to.point) < kTinyArcPieceSquared)
            return false;
        out.push_back({from, to, wraps, false});
        return false;
    };

    FragPosition prevExit = walkStart;
    FragPosition prevCross;
    bool useCross = false;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const CSection& s = sections[i];
        // The piece before the first section begins where the last section was left. With a single
        // section both are the same one, and the piece runs from its end round to its start.
        if (closed && i == 0) {
            const CSection& last = sections.back();
            prevExit = last.end;
            useCross = !last.crossings.empty();
            if (useCross)
                prevCross = last.crossings.front();
        }
        // A section with a crossing is divided there, one without is removed. For a section from 4
        // to 6 with its first crossing at 5, the neighbouring pieces end and begin at 5; without a
        // crossing they end at 4 and begin at 6.
        const FragPosition& pieceStart = useCross ? prevCross : prevExit;
        const FragPosition& pieceEnd = s.crossings.empty() ? s.start : s.crossings.front();
        // The side is tested where the piece enters the section, not at its end: the end may be a
        // crossing, which lies on the boundary and belongs to neither side.
        if (offer(pieceStart, pieceEnd, s.start.point))
            return;
        prevExit = s.end;
        useCross = !s.crossings.empty();
        if (useCross)
            prevCross = s.crossings.front();
    }
    // The loop has already offered the piece over the seam. A closed walk without sections falls
    // through and is offered whole.
    if (closed && !sections.empty())
        return;
    // The piece after the last section is tested at that section's exit; with no section at all,
    // this is the walk's start.
    offer(useCross ? prevCross : prevExit, walkEnd, prevExit.point);
}

EntityList TrimFragsToBoundaries(CEntityDatabase& database, const EntityList& keys, double band,
                                 double join, bool keepExterior, IFragSetMeasures& boundaries,
                                 const SAngleTriple& passRotation,
                                 const SAngleTriple& boundaryRotation, double arcTolerance)
{
    Quaternion back = QuaternionFromEulerAngles(boundaryRotation);
    // The conjugate of a unit quaternion is its inverse, so this undoes the boundary rotation.
    back = {-back.x, -back.y, -back.z, back.w};
    const Quaternion rotation = QuaternionMultiply(QuaternionFromEulerAngles(passRotation), back);
    EntityList out(false);
    for (CEntityKey key : keys.Elements()) {
        Quaternion identity = IdentityOrientation();
        CFragQueriesHolder frag;
        frag.Assign(CreateEvaluator(database, key, identity, 0));
        CFragIterator walk(*frag.Get(), false);
        KeptSpanList spans;
        TrimFragToBoundaries(walk, boundaries, rotation, band, join, spans, keepExterior,
                             arcTolerance);
        // Nothing on the wanted side: the key has no successor in the result.
        if (spans.empty())
            continue;
        if (spans.front().whole) {
            out.Add(key);
            continue;
        }
        const bool reversed = frag->GetFrag().reversed;
        for (const KeptSpan& span : spans) {
            CEntityKey made = kNoEntity;
            // wraps must be passed on, since start and end alone do not tell that the range runs
            // over the seam.
            CreateToolpathFragRange(made, database, key, span.start, span.end, reversed,
                                    span.wraps);
            out.Add(made);
        }
    }
    return out;
}

EntityList TrimFragsToBoundaries(CEntityDatabase& database, const EntityList& keys, double band,
                                 double join, bool keepExterior, EvaBase& toolBoxSet,
                                 const SAngleTriple& passRotation,
                                 const SAngleTriple& boundaryRotation, double arcTolerance)
{
    // The measures object is owned here and lives until the trim returns; toolBoxSet stays the
    // caller's.
    const std::unique_ptr<IFragSetMeasures> boundaries = MakeFragSetMeasures(toolBoxSet);
    return TrimFragsToBoundaries(database, keys, band, join, keepExterior, *boundaries,
                                 passRotation, boundaryRotation, arcTolerance);
}
