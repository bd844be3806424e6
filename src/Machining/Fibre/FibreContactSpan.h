#pragma once
#include <cstdint>
#include <utility>

#include "Core/Cxyz.h"
#include "Geometry/Cxy.h"
#include "Machining/Fibre/FibreInterval.h"

class CCutter;

// The exact stretch of a horizontal fibre over which a cutter, its tip on
// the fibre, collides with one facet or edge. Everything is in fibre
// coordinates: x along the fibre (the tip at x = t, the axis through
// (t, 0)), y across it and z the height above the tip. lo and hi are the
// lowest and highest contact parameters found, each with the contact point
// relative to the tip, the unit normal from the contact into the cutter and
// the profile element: index k for band or row circle k, 0 below row 0;
// corner set on a row circle, the ball or the torus. A stack record for one
// facet or edge; allocates nothing. Below row 0 a bull-nose cutter is
// tested only against horizontal edges (the torus), a flat cutter only
// through its bottom circle.
struct SFibreContactSpan
{
    explicit SFibreContactSpan(const CCutter& cutter) : cutter(cutter) {}

    // True when both ends were found. A facet wholly at or below the tip, a
    // degenerate one and one with a coordinate that is not finite add
    // nothing.
    bool AddFacet(const Cxyz<double>& a, const Cxyz<double>& b, const Cxyz<double>& c);
    bool AddEdge(const Cxyz<double>& a, const Cxyz<double>& b);

    // Each offers up to one lo and one hi candidate. Bands k run from row
    // k - 1 to row k; band n (the row count) is the cylinder standing on the
    // top row.
    void VertexBand(const Cxyz<double>& v, std::int32_t k);
    void VertexSphere(const Cxyz<double>& v);
    void VertexTorus(const Cxyz<double>& v);
    void EdgeBand(const Cxyz<double>& a, const Cxyz<double>& b, std::int32_t k);
    void EdgeCircle(const Cxyz<double>& a, const Cxyz<double>& b, std::int32_t k);
    void EdgeSphere(const Cxyz<double>& a, const Cxyz<double>& b);
    void EdgeTorus(const Cxyz<double>& a, const Cxyz<double>& b);
    void FacetCircle(const Cxyz<double>& a, const Cxyz<double>& b, const Cxyz<double>& c,
                     std::int32_t k);
    void FacetSphere(const Cxyz<double>& a, const Cxyz<double>& b, const Cxyz<double>& c);

    double lo = 0, hi = 0;
    bool loFound = false, hiFound = false;
    Cxyz<double> loPoint, hiPoint;
    Cxyz<double> loNormal, hiNormal;
    std::int32_t loIndex = 0, hiIndex = 0;
    bool loCorner = false, hiCorner = false;
    const CCutter& cutter;

private:
    void OfferLo(double t, const Cxyz<double>& point, const Cxyz<double>& normal,
                 std::int32_t index, bool corner);
    void OfferHi(double t, const Cxyz<double>& point, const Cxyz<double>& normal,
                 std::int32_t index, bool corner);
    // The circle of the radius at height z swept along the fibre against the
    // plan segment p-q: its two tangent parameters with the tangent point,
    // offered when the point lies on the segment.
    template <class Normal>
    void SweptCircleSegment(const Cxy<double>& p, const Cxy<double>& q, double z, double radius,
                            std::int32_t index, Normal normalAt);
};

// The span as an interval over [range.first, range.second]: an end beyond
// the range is cut to it with no contact; otherwise its contact is encoded
// in world axes (world = along * alongAxis + across * acrossAxis, height
// unchanged). Cross indices 0 and loop marks -1. Callers keep it only when
// low < high.
SFibreInterval MakeFibreInterval(const SFibreContactSpan& span,
                                 const std::pair<float, float>& range, const Cxy<float>& acrossAxis,
                                 const Cxy<float>& alongAxis);
