#include "Geometry/Segment2D.h"

#include <algorithm>
#include <cmath>

#include "Geometry/PointFunctions.h"

namespace {
double Clamp01(double t)
{
    return std::clamp(t, 0.0, 1.0);
}

// The projection parameter, with 0.5 standing for a zero-length segment.
double ProjectionOrMiddle(const Segment2D& s, const Cxy<double>& p)
{
    const Cxy<double> d = s.Direction();
    const double dd = Dot(d, d);
    if (dd == 0)
        return 0.5;
    return Dot(p - s.P0(), d) / dd;
}

// Both ends of q strictly on one side of the line through base along d.
bool StrictlyOneSide(const Cxy<double>& base, const Cxy<double>& d, const Cxy<double>& q0,
                     const Cxy<double>& q1)
{
    const double a = Cross(d, q0 - base);
    const double b = Cross(d, q1 - base);
    return (a > 0 && b > 0) || (a < 0 && b < 0);
}

bool RangesDisjoint(double a0, double a1, double b0, double b1)
{
    return std::max(a0, a1) < std::min(b0, b1) || std::max(b0, b1) < std::min(a0, a1);
}
}  // namespace

double Segment2D::ProjectionParameter(const Cxy<double>& p) const
{
    const Cxy<double> d = Direction();
    return Dot(p - P0(), d) / Dot(d, d);
}

SChordParameters Segment2D::ProjectWithRadius(const Cxy<double>& p, double x) const
{
    const Cxy<double> d = Direction();
    const double dd = Dot(d, d);
    if (dd == 0)
        return {0.5, -1};
    const Cxy<double> w = p - P0();
    const double c = Cross(d, w);
    // |P0 + t d - p|^2 = x^2 at t = t0 +- sqrt(s): s = (x^2 - c^2 / dd) / dd.
    return {Dot(w, d) / dd, (x * x - c * c / dd) / dd};
}

SParameterDistance Segment2D::ClosestPointClamped(const Cxy<double>& p) const
{
    const Cxy<double> d = Direction();
    const double dd = Dot(d, d);
    const double t = dd == 0 ? 0.5 : Clamp01(Dot(p - P0(), d) / dd);
    return {t, LengthSquared(p - PointAt(t))};
}

std::optional<double> Segment2D::LineCrossingParameter(const Segment2D& q) const
{
    const Cxy<double> n = RotatedLeft(Direction());
    const double k = Dot(n, P0());
    const double a = Dot(n, q.P0());
    const double b = Dot(n, q.P1());
    // An end on the line counts as not positive, so a crossing through an end
    // is seen by one of the two segments that share it.
    if ((a > k) == (b > k))
        return std::nullopt;
    const double w = (a - k) / (a - b);
    const Cxy<double> crossing =
        PointsMatch2D(q.P0(), q.P1()) ? q.P0() : q.P0() + w * (q.P1() - q.P0());
    return ProjectionOrMiddle(*this, crossing);
}

bool Segment2D::Intersects(const Segment2D& q, double* t) const
{
    const Cxy<double> p0 = P0();
    const Cxy<double> p1 = P1();
    const Cxy<double> q0 = q.P0();
    const Cxy<double> q1 = q.P1();
    const Cxy<double> d = p1 - p0;
    const Cxy<double> e = q1 - q0;
    // Each side test from both ends of the line, so that rounding at one end
    // cannot let a clear miss through.
    if (StrictlyOneSide(p0, d, q0, q1) || StrictlyOneSide(p1, d, q0, q1))
        return false;
    if (StrictlyOneSide(q0, e, p0, p1) || StrictlyOneSide(q1, e, p0, p1))
        return false;

    // Collinear: the side tests pass, the ranges along the line decide.
    if (p0.x == p1.x && p0.x == q0.x && p0.x == q1.x) {
        if (RangesDisjoint(p0.y, p1.y, q0.y, q1.y))
            return false;
    } else if (p0.y == p1.y && p0.y == q0.y && p0.y == q1.y) {
        if (RangesDisjoint(p0.x, p1.x, q0.x, q1.x))
            return false;
    } else {
        const Cxy<double> a = q0 - p0;
        const Cxy<double> b = q1 - p0;
        const bool allNonZero = d.x != 0 && d.y != 0 && e.x != 0 && e.y != 0 && a.x != 0 &&
                                a.y != 0 && b.x != 0 && b.y != 0;
        if (allNonZero && d.y / d.x == a.y / a.x && d.y / d.x == b.y / b.x &&
            RangesDisjoint(p0.x, p1.x, q0.x, q1.x))
            return false;
    }

    if (t) {
        const double c = Cross(d, e);
        if (c != 0) {
            *t = Clamp01(Cross(e, p0 - q0) / c);
        } else {
            *t = std::min(Clamp01(ProjectionOrMiddle(*this, q0)),
                          Clamp01(ProjectionOrMiddle(*this, q1)));
        }
    }
    return true;
}

double PointSegmentDistanceSquared2D(const Cxy<double>& p, const Cxy<double>& a,
                                     const Cxy<double>& b)
{
    const Cxy<double> d = b - a;
    const double e = PointsMatch2D(a, b) ? 0.0 : Dot(p - a, d) / Dot(d, d);
    if (e >= 1)
        return LengthSquared(p - b);
    if (e > 0)
        return LengthSquared(p - (a + e * d));
    return LengthSquared(p - a);
}

Cxy<double> LerpPoint2D(double t, const Cxy<double>& a, const Cxy<double>& b)
{
    if (PointsMatch2D(a, b))
        return a;
    return (1 - t) * a + t * b;
}

SParameterDistance SegmentSegmentClosest2D(const Segment2D& p, const Segment2D& q)
{
    const Cxy<double> p0 = p.P0();
    const Cxy<double> p1 = p.P1();
    const Cxy<double> q0 = q.P0();
    const Cxy<double> q1 = q.P1();
    const SLineParameters lines = LineLineParameters2D(p0, p1, q0, q1);
    // The lines' closest points on both segments: nothing is nearer. Where
    // the one on q lies beyond q, the point at t is not the nearest to q's
    // end: two segments nearly along one line meet anywhere on their lines,
    // and such a pair sharing an end would come out as far apart as the
    // length of p.
    // A point p is nearest to the clamped foot on q.
    const bool pointP = PointsMatch2D(p0, p1);
    const bool onQ = pointP || PointsMatch2D(q0, q1) || (lines.s >= 0 && lines.s <= 1);
    if (lines.t >= 0 && lines.t <= 1 && onQ) {
        const Cxy<double> a = pointP ? p0 : p.PointAt(lines.t);
        const Cxy<double> b = PointsMatch2D(q0, q1) ? q0 : q.PointAt(Clamp01(lines.s));
        return {lines.t, LengthSquared(a - b)};
    }

    // The lines' closest points lie beyond one of the segments: an end of p,
    // or the foot of an end of q, is nearest.
    const double d0 = PointSegmentDistanceSquared2D(p0, q0, q1);
    const double d1 = PointSegmentDistanceSquared2D(p1, q0, q1);
    SParameterDistance best = d0 < d1 ? SParameterDistance{0, d0} : SParameterDistance{1, d1};
    if (pointP)
        return best;
    std::optional<SParameterDistance> foot;
    for (const Cxy<double>& end : {q0, q1}) {
        const double w = p.ProjectionParameter(end);
        if (!(w > 0 && w < 1))
            continue;
        const SParameterDistance candidate{w, LengthSquared(end - p.PointAt(w))};
        if (!foot || candidate.distanceSquared <= foot->distanceSquared)
            foot = candidate;
    }
    if (foot && foot->distanceSquared < best.distanceSquared)
        best = *foot;
    return best;
}

SLineParameters LineLineParameters2D(const Cxy<double>& p1, const Cxy<double>& p2,
                                     const Cxy<double>& p3, const Cxy<double>& p4)
{
    const bool firstDegenerate = PointsMatch2D(p1, p2);
    const Segment2D first{p1.x, p1.y, p2.x, p2.y};
    if (PointsMatch2D(p3, p4)) {
        if (firstDegenerate)
            return {0.5, 0.5};
        return {first.ProjectionParameter(p3), 0.5};
    }
    const Segment2D second{p3.x, p3.y, p4.x, p4.y};
    if (firstDegenerate)
        return {0.5, second.ProjectionParameter(p1)};

    const double length1 = Length(p2 - p1);
    const double length2 = Length(p4 - p3);
    const Cxy<double> u1 = (p2 - p1) / length1;
    const Cxy<double> u2 = (p4 - p3) / length2;
    const Cxy<double> w0 = p1 - p3;
    const double c = Dot(u1, u2);
    const double q = std::max(0.0, 1 - c * c);
    if (q != 0) {
        // Minimise |p1 + t (p2 - p1) - p3 - s (p4 - p3)|^2 over t and s.
        const double t = (c * Dot(u2, w0) - Dot(u1, w0)) / (q * length1);
        const double s = (Dot(u2, w0) - c * Dot(u1, w0)) / (q * length2);
        return {t, s};
    }

    // Parallel: the middle of the overlap on the first line, or the nearer end
    // of the second line's projection.
    const double k = first.ProjectionParameter(p3);
    const double l = first.ProjectionParameter(p4);
    const double lo = std::min(k, l);
    const double hi = std::max(k, l);
    double t;
    if (hi < 0) {
        t = hi;
    } else if (lo > 1) {
        t = lo;
    } else {
        const double a = std::max(lo, 0.0);
        const double b = std::min(hi, 1.0);
        t = a == b ? a : (a + b) / 2;
    }
    return {t, (t - k) / (l - k)};
}

std::optional<STangentPoints> CircleTangentPoints(const SCircle2D& first, bool firstSide,
                                                  const SCircle2D& second, bool secondSide,
                                                  bool snap)
{
    const double r1 = first.radius;
    const double r2 = second.radius;
    if (r1 == 0 && r2 == 0)
        return STangentPoints{first.centre, second.centre};
    const Cxy<double> d = second.centre - first.centre;
    const double length = Length(d);
    if (length == 0)
        return std::nullopt;
    const bool outer = firstSide == secondSide;
    const double h = outer ? r2 : -r2;
    // l is the cosine between the centre line and the tangent's normal.
    double l = (r1 - h) / length;
    const bool snapInner = snap && !outer;
    if (snapInner)
        l = std::abs(l - 1) >= std::abs(l + 1) ? -1.0 : 1.0;
    else if (l < -1 || l > 1)
        return std::nullopt;
    double m = std::sqrt(1 - l * l) / length;
    if (firstSide)
        m = -m;
    const Cxy<double> n{l * d.x / length + m * d.y, l * d.y / length - m * d.x};
    const Cxy<double> onFirst = first.centre + r1 * n;
    if (snapInner)
        return STangentPoints{onFirst, onFirst};
    return STangentPoints{onFirst, second.centre + h * n};
}

std::optional<STangentPoints> CommonTangentOfCircles(const SCircle2D& first, bool firstSense,
                                                     const SCircle2D& second, bool secondSense,
                                                     bool touching)
{
    bool snap = false;
    if (touching && firstSense != secondSense) {
        const double length = Length(second.centre - first.centre);
        const double cosine = (first.radius + second.radius) / length;
        // Only a cosine past either end is clamped; inside the range the
        // inner tangent exists as it is.
        snap = length > 0 && (cosine < -1 || cosine > 1);
    }
    return CircleTangentPoints(first, firstSense, second, secondSense, snap);
}

std::optional<SCircleCrossings> CircleCircleIntersection2D(const Cxy<double>& centre1,
                                                           double radius1,
                                                           const Cxy<double>& centre2,
                                                           double radius2)
{
    const Cxy<double> d = centre2 - centre1;
    const double q = LengthSquared(d);
    if (q == 0)
        return std::nullopt;
    // The common chord lies at e |D| from centre1; its half-length is sqrt(g) |D|.
    const double e = ((radius1 * radius1 - radius2 * radius2) / q + 1) / 2;
    const double g = radius1 * radius1 / q - e * e;
    if (g < 0)
        return std::nullopt;
    const Cxy<double> foot = centre1 + e * d;
    const Cxy<double> across = std::sqrt(g) * RotatedLeft(d);
    return SCircleCrossings{foot + across, foot - across};
}
