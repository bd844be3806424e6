#include "Geometry/ArcSpan3D.h"

#include <cmath>

#include "Core/Exceptions.h"
#include "Core/MathConstants.h"
#include "Core/Messages.h"
#include "Geometry/ChordCount.h"
#include "Geometry/PointFunctions.h"

ArcSpan3D::ArcSpan3D(const Cxyz<double>& start, const Cxyz<double>& centre, const Cxyz<double>& end,
                     double radius, const Cxyz<double>& axis, bool planar)
    : m_start(start), m_centre(centre), m_end(end), m_radius(radius), m_axis(axis)
{
    // The frame is scaled by the radius: without one there is no arc.
    if (!(radius > 0))
        ThrowSourceLocationException(kMsgBadInputData);
    m_startHeight = planar ? 0.0 : Dot(start - centre, axis);
    m_endHeight = planar ? 0.0 : Dot(end - centre, axis);
    m_startRadial = start - centre - axis * m_startHeight;
    m_endRadial = end - centre - axis * m_endHeight;
    m_second = Cross(m_startRadial / radius, axis);
    m_endX = radius * Dot(UnitVector(m_startRadial), m_endRadial);
    m_endY = -radius * Dot(m_endRadial, m_second);
    m_reversed = Dot(UnitVector(Cross(m_startRadial, m_endRadial)), axis) < 0;
}

double ArcSpan3D::Sweep() const
{
    double sweep = std::atan2(m_endY, m_endX);
    if (sweep < 0)
        sweep += TwoPi;
    if (sweep >= TwoPi)
        sweep -= TwoPi;
    return sweep;
}

Cxyz<double> ArcSpan3D::PointAtParameter(double t) const
{
    const double angle = Sweep() * t;
    const double height =
        m_startHeight == m_endHeight ? m_startHeight : (1 - t) * m_startHeight + t * m_endHeight;
    return m_centre + m_startRadial * std::cos(angle) - m_second * (m_radius * std::sin(angle)) +
           m_axis * height;
}

int ArcSpan3D::SegmentCount(double tolerance) const
{
    return SegmentCountForArc(m_radius, Sweep(), tolerance);
}

int ArcSpan3D::Flatten(std::array<Cxyz<double>, kMaxFlatteningPoints>& points,
                       double tolerance) const
{
    // Halve the chord from the start in the plane through the centre until
    // its sagitta is within the tolerance, keeping each level's ratio of
    // sagitta to chord length: every chord of a level has the same.
    const Cxyz<double> p0 = m_start - m_axis * m_startHeight;
    const Cxyz<double> p1 = m_end - m_axis * m_endHeight;
    double ratio[kMaxFlatteningDepth + 1];
    int depth = 0;
    Cxyz<double> q = p1;
    for (;;) {
        const Cxyz<double> middle = (p0 + q) * 0.5;
        const double sagitta = m_radius - Length(middle - m_centre);
        if (sagitta < tolerance)
            break;
        double g = Length(q - p0);
        // The shorter arc bulges to the left of the chord (about the axis)
        // unless the span is reversed.
        if (!m_reversed)
            g = -g;
        if (g == 0)
            break;
        ratio[depth] = sagitta / g;
        q = middle - Cross(q - p0, m_axis) * ratio[depth];
        if (++depth == kMaxFlatteningDepth + 1) {
            depth = kMaxFlatteningDepth;
            break;
        }
    }

    const int chords = 1 << depth;
    points[0] = p0;
    points[chords] = p1;
    for (int level = 0; level < depth; ++level) {
        const int step = chords >> level;
        for (int i = 0; i < chords; i += step) {
            const Cxyz<double>& a = points[i];
            const Cxyz<double>& b = points[i + step];
            points[i + step / 2] = (a + b) * 0.5 - Cross(b - a, m_axis) * ratio[level];
        }
    }

    // Inner points climb with the helix; the ends are the given points.
    points[0] = m_start;
    for (int j = 1; j < chords; ++j) {
        const double f = static_cast<double>(j) / chords;
        const double height = m_startHeight == m_endHeight
                                  ? m_startHeight
                                  : (1 - f) * m_startHeight + f * m_endHeight;
        points[j] = points[j] + m_axis * height;
    }
    points[chords] = m_end;
    return chords + 1;
}
