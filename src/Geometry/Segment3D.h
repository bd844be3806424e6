#pragma once
#include <algorithm>
#include <optional>

#include "Core/Cxyz.h"
#include "Geometry/Cxy.h"
#include "Geometry/ParameterResults.h"

// Closed-form geometry on double points shared by the contact kernels, box
// sets, linking and measuring code: a 3-D segment with its projections and
// distances, the interval of a segment inside a capsule, distances to
// axis-aligned rectangles, projection onto a triangle and the circle through
// three points. Pure functions: degenerate input gives the fallbacks stated.

// From S0 to S1; parameter t gives S0 + t (S1 - S0). Degenerate when
// |S1 - S0|^2 is exactly 0.
struct Segment3D
{
    Cxyz<double> s0, s1;

    Cxyz<double> Direction() const { return s1 - s0; }
    double LengthSquared() const { return ::LengthSquared(Direction()); }
    Cxyz<double> PointAt(double t) const { return s0 + Direction() * t; }
};

// In the header: the nearest-segment walks call these once for every
// segment they read.
inline Segment3D MakeSegment3D(const Cxyz<double>& from, const Cxyz<double>& to)
{
    return {from, to};
}

// ((Q - S0) . d) / |d|^2, unclamped; the segment must not be degenerate.
double SegmentProjectionParameter(const Segment3D& s, const Cxyz<double>& q);
// The sphere (c, r) against the segment's line; (0.5, -1) when degenerate.
SChordParameters SegmentSphereParameters(const Segment3D& s, const Cxyz<double>& c, double r);
// t limited to [0, 1] (0.5 when degenerate) and the squared distance there.
inline SParameterDistance ClosestPointOnSegmentClamped(const Segment3D& s, const Cxyz<double>& q)
{
    const Cxyz<double> d = s.Direction();
    const double dd = LengthSquared(d);
    const double t = dd == 0 ? 0.5 : std::clamp(Dot(q - s.s0, d) / dd, 0.0, 1.0);
    return {t, LengthSquared(q - (s.s0 + d * t))};
}
double SegmentDistanceSquared(const Cxyz<double>& q, const Cxyz<double>& start,
                              const Cxyz<double>& end);
// Parameters of the closest points of the two lines (t on s, s on the other);
// parallel lines take the middle of their overlap on s.
SLineParameters LineLineClosestParameters(const Segment3D& s, const Segment3D& other);
// Closest approach: parameter on s and squared distance.
SParameterDistance SegmentSegmentClosest3D(const Segment3D& s, const Segment3D& other);

// The parameters of s within distance r of segment t: the capsule around t,
// or with flatStart the capsule cut square at t's start. A degenerate s has
// no interval; a degenerate t is the ball around its point.
std::optional<SInterval> SegmentCapsuleInterval(const Segment3D& s, const Segment3D& t, double r,
                                                bool flatStart);

struct SRange
{
    double low, high;
};

double PointRectDistanceSquared(const SRange& x, const SRange& y, const Cxy<double>& p);
// Where segment a-b meets the rectangle, the middle of the line's parameters
// inside it (possibly outside [0, 1] when an end lies inside) at distance 0;
// otherwise the nearest of its ends and the corners.
SParameterDistance SegmentRectDistance(const SRange& x, const SRange& y, const Cxy<double>& a,
                                       const Cxy<double>& b);

// Squared distance from q to the plane of the triangle when q projects into
// it, else -1. v (towards p2) and u (towards p1) receive the coordinates
// computed before a test failed.
double ProjectPointOnTriangle3D(double& u, double& v, const Cxyz<double>& p0,
                                const Cxyz<double>& p1, const Cxyz<double>& p2,
                                const Cxyz<double>& q);
// The same on x and y only: a point-in-triangle test whose value is 0 up to
// rounding.
double ProjectPointOnTriangle2D(double& u, double& v, const Cxyz<double>& p0,
                                const Cxyz<double>& p1, const Cxyz<double>& p2,
                                const Cxyz<double>& q);

struct SCircle3D
{
    Cxyz<double> centre;
    double radius;
    Cxyz<double> normal;  // unit, (b - a) x (c - a)
};

// None when two points coincide or the three are nearly collinear.
std::optional<SCircle3D> CircleThroughThreePoints(const Cxyz<double>& a, const Cxyz<double>& b,
                                                  const Cxyz<double>& c);

// a when every coordinate equals b's, else (a + b) / 2.
Cxyz<double> MidPointUnlessEqual(const Cxyz<double>& a, const Cxyz<double>& b);
