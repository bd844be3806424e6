/*
 * Finds the least distance from a subject (a point, a segment or an arc) to lines and arcs handed
 * in one at a time through Line and Helix, or the greatest distance from a point, and counts where
 * the vertical line through a point crosses them. A segment's coordinates are rounded to single
 * precision, a geometric helper finds the nearest pair, and the result is offered to the measure's
 * running best. That running best, dist with its square distSq, is the state the calls share:
 * AcceptsFrag and the box tests read it to pass over whatever lies too far, so work falls away as
 * it shrinks. Measures with a filter test the segment's id before any geometry.
 */
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"

#include <algorithm>
#include <cmath>

#include "Core/MathConstants.h"
#include "Geometry/FloatBox.h"
#include "Geometry/Segment3D.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"

namespace {
Cxy<double> XY(const Cxyz<double>& p)
{
    return {p.x, p.y};
}

// Both ends count as inside, so a point exactly at a span's start or end is kept. A parameter that
// is not a number fails both comparisons and answers false.
bool InUnit(double t)
{
    return t >= 0 && t <= 1;
}

// The XY segment of a line as the cells keep it.
Segment2D FlatSegmentOf(const Cxyz<double>& start, const Cxyz<double>& end)
{
    const Cxyz<double> a = RoundedToFloat(start), b = RoundedToFloat(end);
    return {a.x, a.y, b.x, b.y};
}

// The squared distance from p to the segment, or infinity when its box
// already lies farther than reach (a distance): most segments a cell walk
// reads do, and the box test is four comparisons.
double SegmentDistanceSquaredWithin(const Segment2D& s, const Cxy<double>& p, const RValSQ& r)
{
    if (r.BoxBeyond(s.x0, s.y0, s.x1, s.y1, p))
        return INFINITY;
    return s.ClosestPointClamped(p).distanceSquared;
}

// Squared XY distance from p to a box, in single precision as the boxes are kept.
float BoxDistanceSquared2D(const FloatBox& box, double x, double y)
{
    // The point borrows the box's own zmin as its height, so the z part of the 3D box distance
    // vanishes and the XY part is left.
    const Cxyz<float> p{static_cast<float>(x), static_cast<float>(y), box.zmin};
    return box.DistanceSquared(p);
}

// Whether the arc lies farther than reach from the XY box lo..hi, so that
// no measure of it can come nearer. The box taken for the arc is that of
// its whole circle and its two ends (which the single-precision radius may
// leave a hair off the circle): wide of the arc, never short of it. This
// spares most arcs a cell walk reads their angles.
bool ArcBeyond(const ArcSpan2D& arc, const Cxy<double>& lo, const Cxy<double>& hi, double reach)
{
    const double r = std::fabs(arc.radius);
    const double x0 = std::min({arc.centreX - r, arc.startX, arc.endX});
    const double x1 = std::max({arc.centreX + r, arc.startX, arc.endX});
    const double y0 = std::min({arc.centreY - r, arc.startY, arc.endY});
    const double y1 = std::max({arc.centreY + r, arc.startY, arc.endY});
    // Strict comparisons leave a box at exactly the reach to be measured. An arc about (10, 0) of
    // radius 2 begins at x = 8: from a point at x = 0 a reach of 7 gives 7 < 8 and the arc is
    // passed over, while a reach of 8 does not pass it over.
    return hi.x + reach < x0 || lo.x - reach > x1 || hi.y + reach < y0 || lo.y - reach > y1;
}

// The reach of a limited measure for ArcBeyond; a measure without a limit
// (or at none) has none.
bool HasArcReach(const RValSQ& r)
{
    return r.dist > 0;
}

double ArcReach(const RValSQ& r)
{
    // Ask HasArcReach first, as the callers here do: a dist of -1 marks the absence of a limit and
    // is no length to widen.
    return r.dist * kMeasureReachSlack + kMeasureArcCushion;
}

// Whether the XY boxes of the two segments lie farther apart than reach
// along either axis.
bool BoxesApart(const Segment2D& a, const Segment2D& b, double reach)
{
    // With a on x 0 to 2 and b on x 5 to 8, a reach of 2 gives 4 < 5 and they are apart; a reach
    // of 3 gives 5 < 5, which fails, and the pair is measured. Being apart along one axis is
    // enough, since the distance is at least the gap along either.
    return std::max(a.x0, a.x1) + reach < std::min(b.x0, b.x1) ||
           std::max(b.x0, b.x1) + reach < std::min(a.x0, a.x1) ||
           std::max(a.y0, a.y1) + reach < std::min(b.y0, b.y1) ||
           std::max(b.y0, b.y1) + reach < std::min(a.y0, a.y1);
}

// A nearest pair found so far, as parameters and squared distance. Which shape is first depends on
// the caller's argument order, so a caller must read the parameter that belongs to its own
// subject.
struct SArcClosest
{
    double onFirst;   // parameter on the first span
    double onSecond;  // on the second
    double distanceSquared;
};

// The comparison is strict, so of equally near candidates the one offered first stays, and a
// distance that is not a number never replaces anything. The order of the offers thus decides
// which parameters are reported on a tie.
void KeepNearer(SArcClosest& best, double a, double b, double d2)
{
    if (d2 < best.distanceSquared)
        best = {a, b, d2};
}

// Closest approach of a segment and an arc: t on the segment, the sweep
// fraction on the arc. Every candidate is a true pair of points, so the
// least of them is the distance once the nearest pair is among them.
SArcClosest SegmentArcClosest(const Segment2D& segment, const ArcSpan2D& arc)
{
    SArcClosest best{0, 0, INFINITY};
    // The four end candidates: an end of either shape against the nearest point of the other. The
    // loop index doubles as the parameter, 0 at a start and 1 at an end.
    for (int end = 0; end < 2; ++end) {
        const Cxy<double> a = end == 0 ? arc.Start() : arc.End();
        const SParameterDistance onSegment = segment.ClosestPointClamped(a);
        KeepNearer(best, onSegment.t, end, onSegment.distanceSquared);
        const Cxy<double> s = end == 0 ? segment.P0() : segment.P1();
        const SParameterDistance onArc = arc.NearestPointClamped(s);
        KeepNearer(best, end, onArc.t, onArc.distanceSquared);
    }
    // chord.t is where the arc's centre projects onto the segment's line, and halfChordSquared is
    // in squared units of the same parameter, negative when the line misses the circle.
    const SChordParameters chord = segment.ProjectWithRadius(arc.Centre(), arc.radius);
    // When the line passes outside the circle, the foot of the centre is the point nearest to it;
    // without this candidate a segment passing the arc's belly would be measured from the ends
    // alone.
    if (InUnit(chord.t)) {
        const Cxy<double> foot = segment.PointAt(chord.t);
        const SParameterDistance onArc = arc.NearestPointClamped(foot);
        KeepNearer(best, chord.t, onArc.t, onArc.distanceSquared);
    }
    // The line meets the circle at chord.t plus and minus the half chord. For the segment (0, 0)
    // to (10, 0) and a circle about (5, 3) of radius 5, the half chord is 4 of a length of 10, so
    // t is 0.5 - 0.4 = 0.1 and 0.5 + 0.4 = 0.9, the points (1, 0) and (9, 0). A tangent line gives
    // the same t twice, which does no harm.
    if (chord.halfChordSquared >= 0) {
        const double w = std::sqrt(chord.halfChordSquared);
        for (const double t : {chord.t - w, chord.t + w}) {
            if (!InUnit(t))
                continue;
            // The circle may be crossed outside the arc's sweep. The clamped nearest point then
            // lies on the arc itself, so the candidate is still a true distance and not a false
            // zero.
            const SParameterDistance onArc = arc.NearestPointClamped(segment.PointAt(t));
            KeepNearer(best, t, onArc.t, onArc.distanceSquared);
        }
    }
    return best;
}

// Closest approach of two arcs, on the same terms.
SArcClosest ArcArcClosest(const ArcSpan2D& first, const ArcSpan2D& second)
{
    SArcClosest best{0, 0, INFINITY};
    // The two helpers take a point known to lie on one arc, with its parameter there, and find its
    // clamped partner on the other. They keep first and second in their places in the result
    // whichever arc the point came from.
    auto offerOnSecond = [&](const Cxy<double>& p, double onSecond) {
        const SParameterDistance d = first.NearestPointClamped(p);
        KeepNearer(best, d.t, onSecond, d.distanceSquared);
    };
    auto offerOnFirst = [&](const Cxy<double>& p, double onFirst) {
        const SParameterDistance d = second.NearestPointClamped(p);
        KeepNearer(best, onFirst, d.t, d.distanceSquared);
    };
    offerOnSecond(second.Start(), 0);
    offerOnSecond(second.End(), 1);
    offerOnFirst(first.Start(), 0);
    offerOnFirst(first.End(), 1);
    // The points of each circle on the line of the two centres.
    const Cxy<double> between = first.Centre() - second.Centre();
    const double distance = Length(between);
    // Concentric circles have no line of centres, and dividing by zero is avoided. Nothing is
    // lost: where the sweeps overlap, an end of one arc faces the other across the constant gap,
    // and the ends have already been offered.
    if (distance > 0) {
        const Cxy<double> u = between / distance;
        // Side 1 takes the points facing each other, side -1 the far ones, which matter when one
        // circle encloses the other. With first about (10, 0) of radius 3 and second about (0, 0)
        // of radius 2, u is (1, 0) and side 1 gives (2, 0) and (7, 0), a gap of 5. With first
        // about (1, 0) of radius 5 instead, side -1 gives (-2, 0) and (-4, 0), the true gap of 2.
        for (const double side : {1.0, -1.0}) {
            const Cxy<double> onSecond = second.Centre() + u * (side * second.radius);
            const double t2 = second.ParameterOfPoint(onSecond);
            // A point on the circle but outside the sweep is no point of the arc and must not be
            // offered, as it could give a distance smaller than the true one.
            if (InUnit(t2))
                offerOnSecond(onSecond, t2);
            const Cxy<double> onFirst = first.Centre() - u * (side * first.radius);
            const double t1 = first.ParameterOfPoint(onFirst);
            if (InUnit(t1))
                offerOnFirst(onFirst, t1);
        }
    }
    // Offering a crossing from the second arc alone is enough: the first arc's nearest point is
    // then the crossing itself if its sweep reaches it, and otherwise a clamped point at a true
    // distance.
    if (const auto crossings = CircleCircleIntersection2D(first, second)) {
        for (const Cxy<double>& p : {crossings->left, crossings->right}) {
            const double t2 = second.ParameterOfPoint(p);
            if (InUnit(t2))
                offerOnSecond(p, t2);
        }
    }
    return best;
}

}  // namespace

// The height of the arc over its chord, from the distance between the chord's middle and the
// centre. With radius 5 and a chord of length 8 that distance is 3, so the shorter arc rises 5 - 3
// = 2 and the longer one 5 + 3 = 8. Equal ends are a whole circle and give the diameter, tested
// apart so that the answer does not hang on the sweep angle of an arc without a chord.
double ArcBulge(const ArcSpan2D& arc)
{
    const Cxy<double> middle = (arc.Start() + arc.End()) * 0.5;
    const double toChord = Length(middle - arc.Centre());
    if (arc.startX == arc.endX && arc.startY == arc.endY)
        return 2 * arc.radius;
    if (arc.SweepAngle() > Pi)
        return arc.radius + toChord;
    return arc.radius - toChord;
}
bool RValSQLam::OfferUnlimited(double d2, double lamOnSubject)
{
    // A dist of -1 means no limit, and the first offer is then taken whatever its size. The test
    // is needed because the constructors square the radius: -1 gives a distSq of 1, and a first
    // segment at a squared distance of 25 would be refused. Once taken, dist is 5 and later offers
    // must be strictly nearer.
    if (!(dist == -1 || d2 < distSq))
        return false;
    distSq = d2;
    dist = std::sqrt(d2);
    lam = lamOnSubject;
    return true;
}

void SInteriorDistance::Near(const Segment2D& segment, const Cxy<double>& p)
{
    // At distance 0 nothing can be nearer, so the geometry is skipped; the callers go on to count
    // ray crossings regardless.
    if (dist != 0)
        Offer(SegmentDistanceSquaredWithin(segment, p, *this));
}

void SInteriorDistance::Near(const ArcSpan2D& arc, const Cxy<double>& p)
{
    // The point serves as both corners of the box given to ArcBeyond. The box test is left out
    // when there is no positive reach to compare with.
    if (dist != 0 && !(HasArcReach(*this) && ArcBeyond(arc, p, p, ArcReach(*this))))
        Offer(arc.NearestPointClamped(p).distanceSquared);
}

// The remainder is taken unsigned, so a negative id wraps to a large value first. With modulus 100
// and grid 23, the id 123 matches. A grid of -1 becomes the largest unsigned value, which no
// remainder can equal, so it matches nothing. The modulus must not be 0 here; callers that test
// grid for -1 first do not reach the division in that case.
bool SGridFilter::Matches(std::int64_t id) const
{
    return static_cast<std::uint64_t>(id) % static_cast<std::uint64_t>(modulus) ==
           static_cast<std::uint64_t>(grid);
}

// Projects the arc onto XY; the heights are dropped.
ArcSpan2D FlatArcOf(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
                    const Cxyz<double>& end)
{
    const Cxyz<double> s = RoundedToFloat(start), c = RoundedToFloat(centre),
                       e = RoundedToFloat(end);
    // The radius is measured from the rounded start and centre, not the original ones, so it
    // agrees with the coordinates stored beside it. The end takes no part in it and may lie
    // slightly off the circle.
    const float radius = static_cast<float>(Length(XY(s) - XY(c)));
    return {c.x, c.y, radius, s.x, s.y, e.x, e.y, sense};
}

SRayCrossings RayCrossingsOfLine(double px, const Cxyz<double>& a, const Cxyz<double>& b)
{
    SRayCrossings out;
    // One end strictly right of the ray's line and the other not: a vertex
    // on it is counted by one of the two segments that share it.
    if ((a.x > px) == (b.x > px))
        return out;
    out.count = 1;
    // The ends lie on different sides of px here, so b.x - a.x cannot be 0; a vertical segment has
    // already returned without a crossing. From (0, 0) to (10, 20) with px = 4, y is 0 + 4 * 20 /
    // 10 = 8. A level segment returns its own height without rounding.
    out.y[0] = b.y == a.y ? a.y : a.y + (px - a.x) * (b.y - a.y) / (b.x - a.x);
    return out;
}

SRayCrossings RayCrossingsOfArc(double px, const ArcSpan2D& arc)
{
    SRayCrossings out;
    const double dx = px - arc.centreX;
    // Half the length the vertical line cuts from the circle. Rounding of the radius can put px a
    // hair outside the circle even between the arc's ends, and the floor at 0 keeps the root from
    // becoming not a number.
    const double w = std::sqrt(std::max(arc.radius * arc.radius - dx * dx, 0.0));
    if ((arc.startX > px) != (arc.endX > px)) {
        out.count = 1;
        // With the ends on different sides the arc crosses once, and its turning sense tells
        // where: clockwise from left to right goes over the top, as does anticlockwise from right
        // to left; the other two pairings go under the centre.
        out.y[0] = arc.clockwise == (arc.startX < arc.endX) ? arc.centreY + w : arc.centreY - w;
        return out;
    }
    if ((arc.startY > arc.centreY) == (arc.endY > arc.centreY))
        return out;
    double low, high;
    // One end is above the centre and the other is not, so the arc goes round either the rightmost
    // or the leftmost point of its circle. Clockwise from above, or anticlockwise from below, goes
    // round the right.
    if (arc.clockwise == (arc.startY > arc.centreY)) {
        low = std::max(arc.startX, arc.endX);
        high = arc.centreX + arc.radius;
    } else {
        low = arc.centreX - arc.radius;
        high = std::min(arc.startX, arc.endX);
    }
    // Between the ends and that outermost point the line cuts the arc twice. Clockwise from (3, 4)
    // to (3, -4) about the origin with radius 5, low is 3 and high is 5; px = 4 gives w = 3 and
    // crossings at y = 3 and y = -3. The half-open range follows the rule for lines: a point on
    // the ray's line counts as not right of it.
    if (px >= low && px < high) {
        out.count = 2;
        out.y[0] = arc.centreY + w;
        out.y[1] = arc.centreY - w;
    }
    return out;
}

// The height is scaled once here, after the base holding the factor is set up, since bases are
// initialised before members.
MeasurePointDistance3D::MeasurePointDistance3D(const Cxyz<double>& p, double r, double zScale)
    : MZfac{zScale}, RValSQ{r, r * r}, point{p.x, p.y, Scale(p.z)}
{
}

bool MeasurePointDistance3D::AcceptsFrag(const FloatBox& box) const
{
    const Cxyz<float> p{static_cast<float>(point.x), static_cast<float>(point.y),
                        static_cast<float>(point.z)};
    // Written as a negated "greater", so a box at exactly the running distance is still entered,
    // as is one whose distance is not a number.
    return !(box.DistanceSquared(p) > distSq);
}

MeasurePointDistance2D::MeasurePointDistance2D(double x, double y, double r)
    : RValSQ{r, r * r}, point{x, y}
{
}

bool MeasurePointDistance2D::AcceptsFrag(const FloatBox& box) const
{
    return !(BoxDistanceSquared2D(box, point.x, point.y) > distSq);
}

MeasurePointDistance2DExGridN::MeasurePointDistance2DExGridN(double x, double y, double r,
                                                             std::int64_t m, std::int64_t n)
    : MeasurePointDistance2D(x, y, r), filter{m, n}
{
}

void MeasurePointDistance2DExGridN::Line(const Cxyz<double>& start, const Cxyz<double>& end,
                                         const SSegmentTag& tag)
{
    // The filter excludes here: a segment whose id matches is skipped, the reverse of the coloured
    // measures. A grid of -1 matches nothing and so leaves every segment in.
    if (filter.Matches(tag.id))
        return;
    Offer(SegmentDistanceSquaredWithin(FlatSegmentOf(start, end), point, *this));
}

void MeasurePointDistance2DExGridN::Helix(bool sense, const Cxyz<double>& start,
                                          const Cxyz<double>& centre, const Cxyz<double>& end,
                                          const SSegmentTag& tag)
{
    if (filter.Matches(tag.id))
        return;
    Offer(FlatArcOf(sense, start, centre, end).NearestPointClamped(point).distanceSquared);
}

MeasurePointDistance2DColor::MeasurePointDistance2DColor(double x, double y, double r,
                                                         std::int64_t m, std::int64_t n)
    : RValSQCol{{r, r * r}}, point{x, y}, filter{m, n}
{
}

void MeasurePointDistance2DColor::NearLine(const Cxyz<double>& a, const Cxyz<double>& b,
                                           const SSegmentTag& tag)
{
    // A grid of -1 takes every id and must be tested apart, since Matches answers false for it and
    // would drop them all.
    if (filter.grid != -1 && !filter.Matches(tag.id))
        return;
    // The id is stored only when the offer is taken, so col stays paired with the current
    // distance.
    if (Offer(SegmentDistanceSquaredWithin(FlatSegmentOf(a, b), point, *this)))
        col = tag.id;
}

void MeasurePointDistance2DColor::Helix(bool sense, const Cxyz<double>& start,
                                        const Cxyz<double>& centre, const Cxyz<double>& end,
                                        const SSegmentTag& tag)
{
    if (filter.grid != -1 && !filter.Matches(tag.id))
        return;
    if (Offer(FlatArcOf(sense, start, centre, end).NearestPointClamped(point).distanceSquared))
        col = tag.id;
}

bool MeasurePointDistance2DColor::AcceptsFrag(const FloatBox& box) const
{
    return !(BoxDistanceSquared2D(box, point.x, point.y) > distSq);
}

MeasureLineDistance2D::MeasureLineDistance2D(const Cxyz<double>& start, const Cxyz<double>& end,
                                             double r)
    : RValSQLam{{r, r * r}}, subject{start.x, start.y, end.x, end.y}
{
}

void MeasureLineDistance2D::Line(const Cxyz<double>& start, const Cxyz<double>& end,
                                 const SSegmentTag&)
{
    // Only the segment is rounded; the subject keeps its double precision.
    const Cxyz<double> a = RoundedToFloat(start), b = RoundedToFloat(end);
    const SParameterDistance c = SegmentSegmentClosest2D(subject, Segment2D{a.x, a.y, b.x, b.y});
    if (OfferUnlimited(c.distanceSquared, c.t)) {
        // The nearest segment is written out only when both pointers are given. It is the rounded
        // segment with its heights, although the distance is taken in XY.
        if (outStart && outEnd) {
            *outStart = a;
            *outEnd = b;
        }
    }
}

MeasureLineDistance3D::MeasureLineDistance3D(const Cxyz<double>& start, const Cxyz<double>& end,
                                             double r, double zScale)
    : MZfac{zScale}, RValSQLam{{r, r * r}}, start0{start.x, start.y, Scale(start.z)},
      end0{end.x, end.y, Scale(end.z)}
{
}

// Measures with scaled heights but writes out the unscaled, rounded ends, so the caller receives
// coordinates in the set's own terms. The answer tells whether this segment became the nearest,
// which the coloured variant needs to store its id.
bool MeasureLineDistance3D::Take(const Cxyz<double>& start, const Cxyz<double>& end)
{
    const Cxyz<double> a = RoundedToFloat(start), b = RoundedToFloat(end);
    const Cxyz<double> sa{a.x, a.y, Scale(a.z)}, sb{b.x, b.y, Scale(b.z)};
    const SParameterDistance c =
        SegmentSegmentClosest3D(MakeSegment3D(start0, end0), MakeSegment3D(sa, sb));
    if (!OfferUnlimited(c.distanceSquared, c.t))
        return false;
    if (outStart && outEnd) {
        *outStart = a;
        *outEnd = b;
    }
    return true;
}

void MeasureLineDistance3D::Line(const Cxyz<double>& start, const Cxyz<double>& end,
                                 const SSegmentTag&)
{
    Take(start, end);
}

MeasureLineDistance3DColor::MeasureLineDistance3DColor(const Cxyz<double>& start,
                                                       const Cxyz<double>& end, double r,
                                                       std::int64_t m, std::int64_t n)
    : MeasureLineDistance3D(start, end, r, 1), filter{m, n}
{
}

void MeasureLineDistance3DColor::Line(const Cxyz<double>& start, const Cxyz<double>& end,
                                      const SSegmentTag& tag)
{
    // Here a grid of -1 reads nothing at all, unlike the 2D coloured measures, where it takes
    // every segment.
    if (filter.grid == -1 || !filter.Matches(tag.id))
        return;
    if (Take(start, end))
        col = tag.id;
}

MeasureLineDistance2DColor::MeasureLineDistance2DColor(const Cxyz<double>& start,
                                                       const Cxyz<double>& end, double r,
                                                       std::int64_t m, std::int64_t n)
    : RValSQLamCol{{{r, r * r}}}, subject{start.x, start.y, end.x, end.y}, filter{m, n}
{
}

void MeasureLineDistance2DColor::Line(const Cxyz<double>& start, const Cxyz<double>& end,
                                      const SSegmentTag& tag)
{
    if (filter.grid != -1 && !filter.Matches(tag.id))
        return;
    const Segment2D s = FlatSegmentOf(start, end);
    // The boxes apart by more than the reach: no pair of points is nearer.
    // Most segments a walk along a long subject reads lie so.
    if (HasArcReach(*this) && BoxesApart(s, subject, ArcReach(*this)))
        return;
    SArcClosest best{0, 0, INFINITY};
    const Cxy<double> d = subject.Direction();
    const double sideA = Cross(d, s.P0() - subject.P0());
    const double sideB = Cross(d, s.P1() - subject.P0());
    // Segments can cross at an inner point only when the ends of one lie on different sides of the
    // other's line, so the costlier test is kept for that case. Parallel segments, and a subject
    // of no length, do not pass it; for them the end candidates below suffice, as without such a
    // crossing some nearest pair includes an end.
    if ((sideA > 0) != (sideB > 0)) {
        const SParameterDistance c = SegmentSegmentClosest2D(subject, s);
        KeepNearer(best, c.t, 0, c.distanceSquared);
    }
    // On a tie the first offer stays. For the subject (0, 0) to (10, 0) and a segment (2, 1) to
    // (8, 1), both segment ends are at distance 1 and t = 0.2 is reported, not 0.8; changing the
    // order would change the reported place. The second parameter is passed as 0 because only the
    // subject's is used.
    for (int end = 0; end < 2; ++end) {
        const SParameterDistance onSubject =
            subject.ClosestPointClamped(end == 0 ? s.P0() : s.P1());
        KeepNearer(best, onSubject.t, 0, onSubject.distanceSquared);
        const SParameterDistance onSegment =
            s.ClosestPointClamped(end == 0 ? subject.P0() : subject.P1());
        KeepNearer(best, end, 0, onSegment.distanceSquared);
    }
    Offer(best.onFirst, best.distanceSquared, tag.id);
}

void MeasureLineDistance2DColor::Helix(bool sense, const Cxyz<double>& start,
                                       const Cxyz<double>& centre, const Cxyz<double>& end,
                                       const SSegmentTag& tag)
{
    if (filter.grid != -1 && !filter.Matches(tag.id))
        return;
    FlatHelix(FlatArcOf(sense, start, centre, end), tag.id);
}

// Takes an arc already rounded and flat, and applies no filter; Helix does both before calling.
// The subject's ends may come in either order, so its box is built by minimum and maximum.
void MeasureLineDistance2DColor::FlatHelix(const ArcSpan2D& arc, std::int64_t id)
{
    if (HasArcReach(*this) &&
        ArcBeyond(arc, {std::min(subject.x0, subject.x1), std::min(subject.y0, subject.y1)},
                  {std::max(subject.x0, subject.x1), std::max(subject.y0, subject.y1)},
                  ArcReach(*this)))
        return;
    const SArcClosest c = SegmentArcClosest(subject, arc);
    Offer(c.onFirst, c.distanceSquared, id);
}

MeasureArcDistance2DColor::MeasureArcDistance2DColor(const ArcSpan2D& arc, double r, std::int64_t m,
                                                     std::int64_t n)
    : RValSQLamCol{{{r, r * r}}}, subject(arc), filter{m, n}, bulge(ArcBulge(arc))
{
}

void MeasureArcDistance2DColor::Line(const Cxyz<double>& start, const Cxyz<double>& end,
                                     const SSegmentTag& tag)
{
    if (filter.grid != -1 && !filter.Matches(tag.id))
        return;
    const Segment2D s = FlatSegmentOf(start, end);
    const SArcClosest c = SegmentArcClosest(s, subject);
    // The subject is the second shape in this call, so its parameter is onSecond; in Helix below
    // it is passed first and onFirst is read.
    Offer(c.onSecond, c.distanceSquared, tag.id);
}

void MeasureArcDistance2DColor::Helix(bool sense, const Cxyz<double>& start,
                                      const Cxyz<double>& centre, const Cxyz<double>& end,
                                      const SSegmentTag& tag)
{
    if (filter.grid != -1 && !filter.Matches(tag.id))
        return;
    const SArcClosest c = ArcArcClosest(subject, FlatArcOf(sense, start, centre, end));
    Offer(c.onFirst, c.distanceSquared, tag.id);
}

MeasureInterior2D::MeasureInterior2D(double x, double y, double r, double top)
    : SInteriorDistance{{r, r * r}}, point{x, y}, rayTop(top)
{
}

// Expects ends already rounded, as it does no rounding of its own. A crossing at exactly the
// point's height counts as below.
void MeasureInterior2D::NearLine(const Cxyz<double>& a, const Cxyz<double>& b)
{
    Near(Segment2D{a.x, a.y, b.x, b.y}, point);
    const SRayCrossings c = RayCrossingsOfLine(point.x, a, b);
    if (c.count == 1)
        ++(point.y < c.y[0] ? crossingsAbove : crossingsBelow);
}

void MeasureInterior2D::Helix(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
                              const Cxyz<double>& end, const SSegmentTag&)
{
    const ArcSpan2D arc = FlatArcOf(sense, start, centre, end);
    Near(arc, point);
    const SRayCrossings c = RayCrossingsOfArc(point.x, arc);
    // A line that cuts the arc twice adds two crossings, and a point between them gets one on each
    // side: for crossings at 3 and -3, a point at height 0 adds one above and one below.
    for (int k = 0; k < c.count; ++k)
        ++(point.y < c.y[k] ? crossingsAbove : crossingsBelow);
}

MeasureGridNInterior2D::MeasureGridNInterior2D(double x, double y, double r, double top,
                                               std::int64_t m, std::int64_t n)
    : MeasureInterior2D(x, y, r, top), filter{m, n}
{
}

void MeasureGridNInterior2D::Line(const Cxyz<double>& start, const Cxyz<double>& end,
                                  const SSegmentTag& tag)
{
    // A segment the filter refuses adds neither a distance nor a crossing, so both answers concern
    // the chosen ids alone. A grid of -1 chooses none.
    if (filter.grid != -1 && filter.Matches(tag.id))
        MeasureInterior2D::Line(start, end, tag);
}

void MeasureGridNInterior2D::Helix(bool sense, const Cxyz<double>& start,
                                   const Cxyz<double>& centre, const Cxyz<double>& end,
                                   const SSegmentTag& tag)
{
    if (filter.grid != -1 && filter.Matches(tag.id))
        MeasureInterior2D::Helix(sense, start, centre, end, tag);
}

// lowestAbove begins 1 over the ray's top, so that a crossing at the top itself is still lower and
// sets col: with a top of 50 it starts at 51. A crossing at 51 or higher is counted but leaves col
// as it was.
MeasureInterior2DColor::MeasureInterior2DColor(double x, double y, double r, double top)
    : SInteriorDistance{{r, r * r}}, point{x, y}, rayTop(top), lowestAbove(top + 1)
{
}

// Counts only crossings strictly above the point and keeps the id of the lowest. Here col
// therefore names the first segment met going up, which need not be the one that gave the least
// distance. Of crossings at equal height the first visited stays.
void MeasureInterior2DColor::Crossing(double y, std::int64_t id)
{
    if (!(point.y < y))
        return;
    ++crossingsAbove;
    if (y < lowestAbove) {
        lowestAbove = y;
        col = id;
    }
}

void MeasureInterior2DColor::Line(const Cxyz<double>& start, const Cxyz<double>& end,
                                  const SSegmentTag& tag)
{
    const Cxyz<double> a = RoundedToFloat(start), b = RoundedToFloat(end);
    Near(Segment2D{a.x, a.y, b.x, b.y}, point);
    const SRayCrossings c = RayCrossingsOfLine(point.x, a, b);
    if (c.count == 1)
        Crossing(c.y[0], tag.id);
}

void MeasureInterior2DColor::Helix(bool sense, const Cxyz<double>& start,
                                   const Cxyz<double>& centre, const Cxyz<double>& end,
                                   const SSegmentTag& tag)
{
    const ArcSpan2D arc = FlatArcOf(sense, start, centre, end);
    Near(arc, point);
    const SRayCrossings c = RayCrossingsOfArc(point.x, arc);
    for (int k = 0; k < c.count; ++k)
        Crossing(c.y[k], tag.id);
}

// Compares squares, so no root is taken, and ignores height.
void CMaxDistanceVisitor::Raise(const Cxyz<double>& p)
{
    const double dx = p.x - measure.x, dy = p.y - measure.y;
    const double d2 = dx * dx + dy * dy;
    if (d2 > measure.maxDistanceSquared)
        measure.maxDistanceSquared = d2;
}

void CMaxDistanceVisitor::Line(const Cxyz<double>& start, const Cxyz<double>& end,
                               const SSegmentTag& tag)
{
    // A joined segment starts where the previous one ended, and that point has already been
    // raised. This relies on the segments arriving in order. The ends suffice for a line, since
    // the distance from a point is greatest at one of them.
    if (!tag.joinsPrevious)
        Raise(RoundedToFloat(start));
    Raise(RoundedToFloat(end));
}

void CMaxDistanceVisitor::Helix(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
                                const Cxyz<double>& end, const SSegmentTag& tag)
{
    const ArcSpan2D arc = FlatArcOf(sense, start, centre, end);
    if (!tag.joinsPrevious)
        Raise({arc.startX, arc.startY, 0});
    Raise({arc.endX, arc.endY, 0});
    // The circle's point opposite the query point, when the span reaches it.
    const Cxy<double> away = arc.Centre() - Cxy<double>{measure.x, measure.y};
    const double length = Length(away);
    // With the query point at the centre, the whole arc is equally far and the ends already give
    // the answer; the test also avoids dividing by zero.
    if (length > 0) {
        // Continues from the query point through the centre to the far side. From (0, 0) with a
        // centre at (3, 4) and radius 5, length is 5 and far is (6, 8), at distance 10, the length
        // plus the radius.
        const Cxy<double> far = arc.Centre() + away * (arc.radius / length);
        // Equal ends are a whole circle.
        const bool whole = arc.startX == arc.endX && arc.startY == arc.endY;
        if (whole || InUnit(arc.ParameterOfPoint(far)))
            Raise({far.x, far.y, 0});
    }
}
