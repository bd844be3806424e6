#include "Geometry/ArcSpan2D.h"

#include <algorithm>
#include <cmath>

#include "Geometry/PointFunctions.h"
#include "Geometry/Segment2D.h"
#include "Geometry/SpanRegion.h"

// Coverage intervals of a measured arc: the measured arc's crossings with the
// boundary of the region within x of the other span, sorted along the arc by
// angular position and paired into intervals of the position parameter.

namespace {
bool InsideDisc(const ArcSpan2D& arc, const Cxy<double>& p)
{
    return LengthSquared(p - arc.Centre()) < arc.radius * arc.radius;
}

bool InRange(double v, double lo, double hi)
{
    return lo <= v && v <= hi;
}

bool SameSign(double a, double b)
{
    return (a < 0) == (b < 0);
}

void Record(const ArcSpan2D& arc, ArcCrossingList& crossings, const Cxy<double>& p, bool leaves)
{
    const double position = arc.AngularPosition(p);
    // At +-1 the point lies behind the centre, off the measured arc.
    if (position > -1 && position < 1)
        crossings.push_back({position, leaves});
}

// Appends the intervals of the arc inside the region. Without a crossing the
// arc lies wholly inside or wholly outside: inside when both ends are within
// x of the span (distanceSquared) and on the region's side of a flat cap.
template <class DistanceSquared>
void CoverByRegion(const ArcSpan2D& arc, IntervalList& out, const SRegionBoundary& boundary,
                   double x, DistanceSquared distanceSquared)
{
    ArcCrossingList crossings;
    for (int i = 0; i < boundary.count; ++i) {
        const SRegionPiece& piece = boundary.pieces[i];
        if (piece.isArc)
            arc.CrossingsWithArc(crossings, piece.arc);
        else
            arc.CrossingsWithSegment(crossings, piece.segment);
    }
    if (!crossings.empty()) {
        arc.IntervalsFromCrossings(out, crossings);
        return;
    }
    const double reach = x * x;
    if (distanceSquared(arc.Start()) < reach && distanceSquared(arc.End()) < reach &&
        ArcOnRegionSideOfCap(boundary, arc.Start(), arc.End(), arc.Centre()))
        out.push_back({0, 1});
}
}  // namespace

void ArcSpan2D::CrossingsWithSegment(ArcCrossingList& crossings, const Segment2D& boundary) const
{
    const bool s = InsideDisc(*this, boundary.P0());
    const bool e = InsideDisc(*this, boundary.P1());
    const SChordParameters chord = boundary.ProjectWithRadius(Centre(), radius);
    const bool hasLength = LengthSquared(boundary.Direction()) != 0;
    if (!(chord.halfChordSquared > 0 || ((s || e) && hasLength)))
        return;
    if (!(s || e || InRange(chord.t, 0, 1)))
        return;
    const double w = chord.halfChordSquared > 0 ? std::sqrt(chord.halfChordSquared) : 0.0;
    // Where the boundary enters the disc the arc enters the region when it
    // runs counterclockwise, and leaves it when clockwise.
    if (!s)
        Record(*this, crossings, boundary.PointAt(std::max(chord.t - w, 0.0)), clockwise);
    if (!e)
        Record(*this, crossings, boundary.PointAt(std::min(chord.t + w, 1.0)), !clockwise);
}

void ArcSpan2D::CrossingsWithArc(ArcCrossingList& crossings, const ArcSpan2D& boundary) const
{
    const Cxy<double> bs = boundary.Start();
    const Cxy<double> be = boundary.End();
    const bool s = InsideDisc(*this, bs);
    const bool e = InsideDisc(*this, be);
    const Cxy<double> c = Centre();
    const Cxy<double> cb = boundary.Centre();
    if (!PointsDiffer2D(cb, c))
        return;

    // The two circles' crossings lie on the line square to the centre line
    // through its foot M, at sqrt(h2) from it.
    const Cxy<double> d = cb - c;
    const double l = Length(d);
    const double k = (l * l + radius * radius - boundary.radius * boundary.radius) / 2;
    const Cxy<double> m = c + d * (k / (l * l));
    const double h2 = radius * radius - (k / l) * (k / l);
    if (!(h2 > 0 || s != e))
        return;
    const Cxy<double> unit = d / l;
    const Cxy<double> n = boundary.clockwise ? RotatedLeft(unit) : RotatedRight(unit);
    const double half = std::sqrt(std::max(h2, 0.0));
    Cxy<double> x1 = m - n * half;  // the boundary enters the disc
    Cxy<double> x2 = m + n * half;  // and leaves it
    double b1 = boundary.AngularPosition(x1);
    double b2 = boundary.AngularPosition(x2);
    const double ps = boundary.AngularPosition(bs);
    const double pe = boundary.AngularPosition(be);

    if (s == e) {
        // Two crossings or none. Where the boundary arc dips into (or out of)
        // the disc between its ends, a crossing just past an end is rounding:
        // it belongs at that end.
        const Cxy<double> towards = m - cb;
        const double distance = Length(towards);
        if (distance != 0) {
            const Cxy<double> q = cb + towards * (boundary.radius / distance);
            const double pq = boundary.AngularPosition(q);
            if (InRange(pq, ps, pe)) {
                const bool qInside = InsideDisc(*this, q);
                if (qInside != s && !InRange(b1, ps, pe) && SameSign(b1, ps)) {
                    x1 = bs;
                    b1 = ps;
                }
                if (qInside != e && !InRange(b2, ps, pe) && SameSign(b2, pe)) {
                    x2 = be;
                    b2 = pe;
                }
            }
        }
        if (!InRange(b1, ps, pe) || !InRange(b2, ps, pe))
            return;
        Record(*this, crossings, x1, clockwise);
        Record(*this, crossings, x2, !clockwise);
        return;
    }

    // One end inside: one crossing, the one on the boundary arc, else the
    // one nearer its middle, moved onto the arc's end.
    const bool in1 = InRange(b1, ps, pe);
    const bool in2 = InRange(b2, ps, pe);
    bool first;
    if (in1 != in2) {
        first = in1;
    } else {
        const double middle = (ps + pe) / 2;
        first = std::abs(b1 - middle) < std::abs(b2 - middle);
    }
    Cxy<double> chosen = first ? x1 : x2;
    const double position = first ? b1 : b2;
    if (position > pe)
        chosen = be;
    else if (position < ps)
        chosen = bs;
    Record(*this, crossings, chosen, first ? clockwise : !clockwise);
}

void ArcSpan2D::IntervalsFromCrossings(IntervalList& out, ArcCrossingList& crossings) const
{
    if (crossings.empty())
        return;
    // An entering and a leaving crossing at one position sort entering first:
    // they bound an empty interval rather than lose one.
    std::sort(crossings.begin(), crossings.end());
    const double ps = AngularPosition(Start());
    const double pe = AngularPosition(End());
    const double span = pe - ps == 0 ? 1.0 : pe - ps;
    const auto append = [&](double lo, double hi) {
        if (!(hi > ps && lo < pe))
            return;
        const double u1 = hi >= pe ? 1 : (hi - ps) / span;
        const double u0 = lo <= ps ? 0 : (lo - ps) / span;
        out.push_back({u0, u1});
    };
    // An arc that starts inside the region: its first crossing leaves.
    std::size_t i = 0;
    double lo;
    if (crossings[0].second) {
        lo = -1;
    } else {
        lo = crossings[0].first;
        i = 1;
    }
    for (;;) {
        if (i >= crossings.size()) {
            append(lo, 1);
            return;
        }
        append(lo, crossings[i].first);
        if (i + 1 >= crossings.size())
            return;
        lo = crossings[i + 1].first;
        i += 2;
    }
}

void ArcSpan2D::IntervalsNearSegment(IntervalList& out, const Segment2D& segment, double x,
                                     bool flatStart) const
{
    if (LengthSquared(segment.Direction()) == 0)
        return;
    CoverByRegion(
        *this, out, SegmentRegionBoundary(segment, x, flatStart), x,
        [&](const Cxy<double>& p) { return segment.ClosestPointClamped(p).distanceSquared; });
}

void ArcSpan2D::IntervalsNearArc(IntervalList& out, const ArcSpan2D& other, double x,
                                 bool flatStart) const
{
    CoverByRegion(*this, out, ArcRegionBoundary(other, x, flatStart), x, [&](const Cxy<double>& p) {
        return other.NearestPointClamped(p).distanceSquared;
    });
}

std::optional<SCircleCrossings> CircleCircleIntersection2D(const ArcSpan2D& first,
                                                           const ArcSpan2D& second)
{
    return CircleCircleIntersection2D(first.Centre(), first.radius, second.Centre(), second.radius);
}
