/*
 * Solves small proximity problems in closed form, mostly by turning them into parameters along a
 * segment and comparing squared distances. The sphere projection supplies the ball and cap chords
 * of the capsule interval, and the line-line solver gives the segment-segment search its first
 * guess, which is dropped for end-point candidates when it falls outside either segment. Both
 * triangle projections run through one template, on three coordinates or on two. No state is kept
 * between calls, so they can be made in any order. Zero length is tested exactly, without a
 * tolerance, so very short segments still go through the divisions.
 */
#include "Geometry/Segment3D.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Above this the two lines are taken as crossing without further test.
constexpr double kSignificantDeterminant = 1e-6;
// Below this squared cosine between the lines a non-zero determinant is
// trusted even when small.
constexpr double kNotParallelCosineSquared = 0.9;
// Three points whose cross product is below this fraction of the product of
// the side lengths are nearly collinear.
constexpr double kLeastCircleSine = 0.001;

double Clamp01(double t)
{
    return std::clamp(t, 0.0, 1.0);
}

// Overlap of a parallel line's projection [lo, hi] with [0, 1]: its middle, or
// the nearer end of the projection when they do not overlap.
double MiddleOfOverlap(double lo, double hi)
{
    // A value outside [0, 1] is returned unclamped, because SegmentSegmentClosest3D relies on it
    // to see that an end decides.
    if (hi < 0)
        return hi;
    if (lo > 1)
        return lo;
    const double a = std::max(lo, 0.0);
    const double b = std::min(hi, 1.0);
    return a == b ? a : (a + b) / 2;
}

// Squared excess of v beyond the range, 0 inside.
double ExcessSquared(const SRange& range, double v)
{
    if (v < range.low)
        return (range.low - v) * (range.low - v);
    if (v > range.high)
        return (v - range.high) * (v - range.high);
    return 0;
}

bool InRange(const SRange& range, double v)
{
    return range.low <= v && v <= range.high;
}

// Parameters of a + t d inside one slab of the rectangle.
SRange Slab(const SRange& range, double a, double d)
{
    if (d > 0)
        return {(range.low - a) / d, (range.high - a) / d};
    if (d < 0)
        return {(range.high - a) / d, (range.low - a) / d};
    // With no movement along this axis the slab never limits the line. Inside, {0, 1} restricts
    // the result to the segment itself; outside, {-1, -1} pulls the caller's upper bound below 0,
    // so its hit test fails.
    return InRange(range, a) ? SRange{0, 1} : SRange{-1, -1};
}

// Solves q - p0 = v e1 + u e2 in the least-squares sense, so the residual is the offset from the
// triangle's plane. For p0 = (0, 0), p1 = (4, 0), p2 = (0, 4), q = (1, 2): m = 0, o = 16, r =
// -256, giving v = -128 / -256 = 0.5 and u = 4 / 16 = 0.25.
template <class V>
double ProjectOnTriangle(double& u, double& v, const V& p0, const V& p1, const V& p2, const V& q)
{
    const V e1 = p2 - p0;
    const V e2 = p1 - p0;
    const double m = Dot(e1, e2);
    const double o = LengthSquared(e2);
    const double r = m * m - LengthSquared(e1) * o;
    const V w = q - p0;
    const double q1 = Dot(w, e1);
    const double q2 = Dot(w, e2);
    // r is minus the squared cross product of the two sides, so 0 means a triangle without area. u
    // and v are left as the caller set them in that case.
    if (r == 0 || o == 0)
        return -1;
    v = (m * q2 - q1 * o) / r;
    // The negated form also rejects a NaN, which would slip through a test for v < 0 or v > 1.
    if (!(v >= 0 && v <= 1))
        return -1;
    u = (q2 - v * m) / o;
    if (!(u >= 0 && u + v <= 1))
        return -1;
    return LengthSquared(p0 + e1 * v + e2 * u - q);
}

Cxy<double> Flat(const Cxyz<double>& p)
{
    return {p.x, p.y};
}
}  // namespace

double SegmentProjectionParameter(const Segment3D& s, const Cxyz<double>& q)
{
    const Cxyz<double> d = s.Direction();
    return Dot(q - s.s0, d) / LengthSquared(d);
}

// The half chord is squared and in parameter units, so its root can be added to and subtracted
// from t directly. For s from (0, 0, 0) to (10, 0, 0), c = (5, 3, 0) and r = 5: t = 0.5 and (25 -
// 9) / 100 = 0.16, so the line is inside from 0.1 to 0.9. A negative value means that the line
// misses the sphere.
SChordParameters SegmentSphereParameters(const Segment3D& s, const Cxyz<double>& c, double r)
{
    const Cxyz<double> d = s.Direction();
    const double dd = LengthSquared(d);
    if (dd == 0)
        return {0.5, -1};
    const double t = Dot(c - s.s0, d) / dd;
    const Cxyz<double> e = c - (s.s0 + d * t);
    return {t, (r * r - LengthSquared(e)) / dd};
}

double SegmentDistanceSquared(const Cxyz<double>& q, const Cxyz<double>& start,
                              const Cxyz<double>& end)
{
    const Cxyz<double> d = end - start;
    const double dd = LengthSquared(d);
    // A zero-length segment takes t = 0 and so falls through to the distance from start.
    const double t = dd == 0 ? 0.0 : Dot(q - start, d) / dd;
    if (t >= 1)
        return LengthSquared(q - end);
    if (t > 0)
        return LengthSquared(q - start - d * t);
    return LengthSquared(q - start);
}

SLineParameters LineLineClosestParameters(const Segment3D& s, const Segment3D& other)
{
    const Cxyz<double> d1 = s.Direction();
    const Cxyz<double> d2 = other.Direction();
    const Cxyz<double> w0 = s.s0 - other.s0;
    const double a = LengthSquared(d1);
    const double c = LengthSquared(d2);
    const double k = Dot(d1, d2);
    const double p = Dot(d1, w0);
    const double q = Dot(d2, w0);
    if (a == 0 && c == 0)
        return {0.5, 0.5};
    if (a == 0)
        return {0.5, q / c};
    if (c == 0)
        return {-p / a, 0.5};

    // Minimise |S0 + s d1 - T0 - u d2|^2: the normal equations' determinant.
    const double det = a * c - k * k;
    // The determinant is a c sin², so it shrinks with length as well as with angle. Two
    // perpendicular segments of length 0.01 give only 1e-8, yet k = 0 shows that they are far from
    // parallel and the solution is still used.
    if (std::abs(det) > kSignificantDeterminant ||
        (det != 0 && (k == 0 || k * k / (a * c) < kNotParallelCosineSquared)))
        return {(k * q - p * c) / det, (a * q - k * p) / det};
    // For tiny segments a * c can underflow to 0 while k is 0 too; this keeps the divisions by k
    // below valid.
    if (k == 0)
        return {0.5, 0.5};

    // Parameters on s level with the two ends of other. For s from (0, 0, 0) to (4, 0, 0) and
    // other from (2, 1, 0) to (6, 1, 0), k = 16 gives 0.5 and 1.5; the overlap [0.5, 1] has its
    // middle at 0.75, which maps back to 0.25 on other.
    const double uT0 = Dot(other.s0 - s.s0, d2) / k;
    const double uT1 = Dot(other.s1 - s.s0, d2) / k;
    const double along = MiddleOfOverlap(std::min(uT0, uT1), std::max(uT0, uT1));
    return {along, uT1 == uT0 ? 0.0 : (along - uT0) / (uT1 - uT0)};
}

SParameterDistance SegmentSegmentClosest3D(const Segment3D& s, const Segment3D& other)
{
    const Cxyz<double> d1 = s.Direction();
    const Cxyz<double> d2 = other.Direction();
    const bool sDegenerate = LengthSquared(d1) == 0;
    const bool otherDegenerate = LengthSquared(d2) == 0;
    // The 0.5 defaults lie inside [0, 1], so a degenerate segment passes the range test below and
    // only the other one's parameter can fail it.
    SLineParameters lines{0.5, 0.5};
    if (!otherDegenerate)
        lines = LineLineClosestParameters(s, other);
    else if (!sDegenerate)
        lines.t = SegmentProjectionParameter(s, other.s0);
    if (lines.t >= 0 && lines.t <= 1 && lines.s >= 0 && lines.s <= 1) {
        const Cxyz<double> a = sDegenerate ? s.s0 : s.s0 + d1 * lines.t;
        const Cxyz<double> b = otherDegenerate ? other.s0 : other.s0 + d2 * lines.s;
        return {lines.t, LengthSquared(a - b)};
    }

    // The lines' closest points lie beyond an end: an end of s, or the foot of
    // an end of the other on s, is nearest.
    const double dA = SegmentDistanceSquared(s.s0, other.s0, other.s1);
    const double dB = SegmentDistanceSquared(s.s1, other.s0, other.s1);
    // On a tie the end at t = 1 wins.
    const SParameterDistance provisional =
        dA >= dB ? SParameterDistance{1, dB} : SParameterDistance{0, dA};
    // Must come before the loop, whose projection divides by the squared length of s.
    if (sDegenerate)
        return provisional;
    SParameterDistance candidates[2];
    for (int i = 0; i < 2; ++i) {
        const Cxyz<double>& end = i == 0 ? other.s0 : other.s1;
        const double w = SegmentProjectionParameter(s, end);
        // A foot outside s falls back to the provisional end, which is already at least as near as
        // the other end of s.
        candidates[i] = w > 0 && w < 1 ? SParameterDistance{w, LengthSquared(end - (s.s0 + d1 * w))}
                                       : provisional;
    }
    const SParameterDistance& best = candidates[0].distanceSquared < candidates[1].distanceSquared
                                         ? candidates[0]
                                         : candidates[1];
    return best.distanceSquared < provisional.distanceSquared ? best : provisional;
}

// Finds where s crosses the infinite cylinder around t, then replaces each crossing that lies
// beyond an end of t by the crossing of that end's ball or flat cut. Example: t from (0, 0, 0) to
// (10, 0, 0), r = 2, s from (-5, 0, 0) to (5, 0, 0). The start ball gives 0.5 - 0.2 = 0.3 and the
// end ball 1.5 + 0.2 = 1.7, so the result is [0.3, 1]; with flatStart it is [0.5, 1].
std::optional<SInterval> SegmentCapsuleInterval(const Segment3D& s, const Segment3D& t, double r,
                                                bool flatStart)
{
    const Cxyz<double> d1 = s.Direction();
    const Cxyz<double> d2 = t.Direction();
    // Every parameter of a point is the same point: there is no interval to give.
    if (LengthSquared(d1) == 0)
        return std::nullopt;
    const double c = LengthSquared(d2);
    if (c == 0) {
        // A point has no direction to cut square: the region is its ball.
        const SChordParameters ball = SegmentSphereParameters(s, t.s0, r);
        if (ball.halfChordSquared <= 0)
            return std::nullopt;
        const double h = std::sqrt(ball.halfChordSquared);
        if (ball.t - h > 1 || ball.t + h < 0)
            return std::nullopt;
        return SInterval{std::max(ball.t - h, 0.0), std::min(ball.t + h, 1.0)};
    }

    const Cxyz<double> w0 = s.s0 - t.s0;
    const double k = Dot(d1, d2);
    const double g = Dot(d2, w0);
    const Cxyz<double> d1p = d1 - d2 * (k / c);  // the part of d1 across t
    const double across = LengthSquared(d1p);
    double e0, e1, g0, g1;
    if (across != 0) {
        // |w0p + e d1p|^2 = r^2: where s enters and leaves the infinite cylinder.
        const Cxyz<double> w0p = w0 - d2 * (g / c);
        const double v = Dot(w0p, d1p);
        const double disc = v * v - (LengthSquared(w0p) - r * r) * across;
        // A line that only touches the cylinder counts as a miss.
        if (disc <= 0)
            return std::nullopt;
        e0 = (-v - std::sqrt(disc)) / across;
        e1 = (std::sqrt(disc) - v) / across;
        if ((e0 < 0 && e1 < 0) || (e0 > 1 && e1 > 1))
            return std::nullopt;
        // Positions of the two crossings along t, 0 at its start and 1 at its end; they choose
        // between cylinder wall and cap below.
        g0 = Dot(d2, w0 + d1 * e0) / c;
        g1 = Dot(d2, w0 + d1 * e1) / c;
    } else {
        // Parallel lines have no wall crossings. The positions are set beyond opposite ends of t,
        // ordered by the direction of s, so that both caps are consulted; the cap tests then
        // reject a line farther away than r.
        e0 = e1 = -1;
        g0 = k > 0 ? -1 : 2;
        g1 = k > 0 ? 2 : -1;
    }
    if (flatStart && g0 <= 0 && g1 <= 0)
        return std::nullopt;

    // Where the cylinder's crossings lie beyond t's ends the caps decide.
    double c0 = 0, h0 = 0;
    if (!(g0 > 0 && g1 > 0)) {
        if (flatStart) {
            // k is not 0 here: the crossings lie on different sides of the start plane, so s has a
            // component along t. h0 stays 0 because a plane is crossed at one parameter.
            c0 = -g / k;  // s crosses the plane through t's start
        } else {
            const SChordParameters cap = SegmentSphereParameters(s, t.s0, r);
            if (cap.halfChordSquared <= 0)
                return std::nullopt;
            c0 = cap.t;
            h0 = std::sqrt(cap.halfChordSquared);
        }
    }
    double c1 = 0, h1 = 0;
    if (g0 >= 1 || g1 >= 1) {
        const SChordParameters cap = SegmentSphereParameters(s, t.s1, r);
        if (cap.halfChordSquared <= 0)
            return std::nullopt;
        c1 = cap.t;
        h1 = std::sqrt(cap.halfChordSquared);
    }
    // Entry and exit are chosen independently, so s may enter through a cap and leave through the
    // wall.
    double a = e0;
    if (g0 <= 0)
        a = c0 - h0;
    else if (g0 >= 1)
        a = c1 - h1;
    double b = e1;
    if (g1 <= 0)
        b = c0 + h0;
    else if (g1 >= 1)
        b = c1 + h1;
    if (a <= 1 && b >= 0)
        return SInterval{std::max(a, 0.0), std::min(b, 1.0)};
    return std::nullopt;
}

double PointRectDistanceSquared(const SRange& x, const SRange& y, const Cxy<double>& p)
{
    return ExcessSquared(x, p.x) + ExcessSquared(y, p.y);
}

SParameterDistance SegmentRectDistance(const SRange& x, const SRange& y, const Cxy<double>& a,
                                       const Cxy<double>& b)
{
    const Cxy<double> d = b - a;
    const SRange sx = Slab(x, a.x, d.x);
    const SRange sy = Slab(y, a.y, d.y);
    const double lo = std::max(sx.low, sy.low);
    const double hi = std::min(sx.high, sy.high);
    // The middle is taken before any limit to the segment. For the square 0 to 10 on both axes, a
    // = (9, 5) and b = (11, 6) give [-4.5, 0.5] in x and [-5, 5] in y, hence t = -2, although the
    // segment starts inside.
    if (lo <= hi && lo <= 1 && hi >= 0)
        return {lo == hi ? lo : (lo + hi) / 2, 0};

    SParameterDistance best{0, std::numeric_limits<double>::infinity()};
    const auto offer = [&best](double t, double distanceSquared) {
        if (distanceSquared < best.distanceSquared)
            best = {t, distanceSquared};
    };
    // An end level with the rectangle on one axis is nearest to a side, so only the other axis
    // adds distance. An end beyond it on both axes is nearest to a corner, which the loop below
    // covers.
    if (InRange(x, a.x))
        offer(0, ExcessSquared(y, a.y));
    if (InRange(x, b.x))
        offer(1, ExcessSquared(y, b.y));
    if (InRange(y, a.y))
        offer(0, ExcessSquared(x, a.x));
    if (InRange(y, b.y))
        offer(1, ExcessSquared(x, b.x));
    const double dd = LengthSquared(d);
    for (const Cxy<double>& corner : {Cxy<double>{x.low, y.low}, Cxy<double>{x.low, y.high},
                                      Cxy<double>{x.high, y.low}, Cxy<double>{x.high, y.high}}) {
        const double t = dd == 0 ? 0.5 : Clamp01(Dot(corner - a, d) / dd);
        offer(t, LengthSquared(corner - (a + d * t)));
    }
    return best;
}

double ProjectPointOnTriangle3D(double& u, double& v, const Cxyz<double>& p0,
                                const Cxyz<double>& p1, const Cxyz<double>& p2,
                                const Cxyz<double>& q)
{
    return ProjectOnTriangle(u, v, p0, p1, p2, q);
}

double ProjectPointOnTriangle2D(double& u, double& v, const Cxyz<double>& p0,
                                const Cxyz<double>& p1, const Cxyz<double>& p2,
                                const Cxyz<double>& q)
{
    return ProjectOnTriangle(u, v, Flat(p0), Flat(p1), Flat(p2), Flat(q));
}

std::optional<SCircle3D> CircleThroughThreePoints(const Cxyz<double>& a, const Cxyz<double>& b,
                                                  const Cxyz<double>& c)
{
    const Cxyz<double> d1 = b - a;
    const Cxyz<double> d2 = c - a;
    const double l1 = Length(d1);
    const double l2 = Length(d2);
    // Catches b or c lying on a. When b equals c the cross product is zero and the next test
    // rejects it.
    if (l1 == 0 || l2 == 0)
        return std::nullopt;
    const Cxyz<double> n = Cross(d1, d2);
    const double ln = Length(n);
    // ln / (l1 * l2) is the sine of the angle at a, so the limit does not depend on the size of
    // the triangle.
    if (ln < l1 * l2 * kLeastCircleSine)
        return std::nullopt;
    // Circumradius |a - b| |b - c| |c - a| / (2 |n|); the centre in the
    // barycentric form over the two sides from a.
    const double radius = Length(d1 - d2) * l1 * l2 / (2 * ln);
    // For a = (0, 0, 0), b = (4, 0, 0), c = (0, 4, 0): k = 0, s1 = s2 = 16 and n2 = 512, so each
    // side is weighted by 256 / 512 and the centre is (2, 2, 0).
    const double k = Dot(d1, d2);
    const double n2 = 2 * LengthSquared(n);
    const double s1 = LengthSquared(d1);
    const double s2 = LengthSquared(d2);
    const Cxyz<double> centre = a + d1 * s2 * (s1 - k) / n2 + d2 * s1 * (s2 - k) / n2;
    return SCircle3D{centre, radius, n / ln};
}

Cxyz<double> MidPointUnlessEqual(const Cxyz<double>& a, const Cxyz<double>& b)
{
    // The comparison is exact, so points that differ only by rounding are still averaged.
    if (a.x == b.x && a.y == b.y && a.z == b.z)
        return a;
    return (a + b) * 0.5;
}
