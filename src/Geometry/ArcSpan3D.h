#pragma once
#include <array>

#include "Core/Cxyz.h"

// A circular or helical move given by start, centre, end, radius and a unit
// axis, turned into a small evaluator: points along it, its chord count and
// its flattening. The sweep runs counterclockwise about the axis from the
// start's radial vector to the end's, in [0, 2 pi); a helix climbs linearly
// along the axis from the start's height to the end's. A planar span has no
// heights. Built on the stack by its callers; pure data, any thread.
class ArcSpan3D
{
public:
    // At most 2^8 chords in a flattening.
    static constexpr int kMaxFlatteningDepth = 8;
    static constexpr int kMaxFlatteningPoints = (1 << kMaxFlatteningDepth) + 1;

    // A radius that is not positive raises "Bad input data.".
    ArcSpan3D(const Cxyz<double>& start, const Cxyz<double>& centre, const Cxyz<double>& end,
              double radius, const Cxyz<double>& axis, bool planar);

    double Sweep() const;
    // The sweep exceeds a half turn.
    bool Reversed() const { return m_reversed; }
    Cxyz<double> PointAtParameter(double t) const;
    // Chords within the tolerance (mm), by the rule of SegmentCountForArc.
    int SegmentCount(double tolerance) const;
    // Appends start, the inner points of the span's shorter arc at rising
    // heights, and end: 2^k equal chords, the least k whose chords lie within
    // the tolerance, at most 256 chords.
    template <class PointVector> void Tessellate(PointVector& points, double tolerance) const
    {
        std::array<Cxyz<double>, kMaxFlatteningPoints> flat;
        const int count = Flatten(flat, tolerance);
        points.insert(points.end(), flat.begin(), flat.begin() + count);
    }

private:
    int Flatten(std::array<Cxyz<double>, kMaxFlatteningPoints>& points, double tolerance) const;

    Cxyz<double> m_start, m_centre, m_end;
    double m_radius;
    Cxyz<double> m_axis;
    double m_startHeight, m_endHeight;  // along the axis, 0 when planar
    Cxyz<double> m_startRadial;         // start - centre less its height
    Cxyz<double> m_endRadial;
    Cxyz<double> m_second;  // (start radial / radius) x axis, the frame's -Y
    double m_endX, m_endY;  // end in the span's own frame
    bool m_reversed;
};
