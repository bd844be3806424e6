#pragma once
#include <cmath>

#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Geometry/ArcSpan2D.h"
#include "Geometry/ChordCount.h"
#include "Geometry/VerticalArc.h"
#include "Machining/ToolBoxSet/SegmentVisitor.h"

// How the kernels that take only straight segments receive the arcs of a
// tool box set's walks: as chords within a tolerance (-1: the one chord from
// start to end), every point turned by the walk's rotation. Header templates
// so that each kernel's edge operation is called directly.

inline Cxyz<double> TurnedPoint(const Cxyz<double>& p, const Quaternion* rotation)
{
    return IsIdentityRotation(rotation) ? p : QuaternionRotate(*rotation, p);
}

inline Cxyz<double> RoundedToFloat(const Cxyz<double>& p)
{
    return {static_cast<double>(static_cast<float>(p.x)),
            static_cast<double>(static_cast<float>(p.y)),
            static_cast<double>(static_cast<float>(p.z))};
}

// A flat arc about a vertical axis whose height runs linearly from the
// start's to the end's; edge(a, b) per chord, in order from the start.
template <class Edge>
void ForEachFlatArcChord(bool clockwise, const Cxyz<double>& start, const Cxyz<double>& centre,
                         const Cxyz<double>& end, double tolerance, const Quaternion* rotation,
                         Edge&& edge)
{
    const double radius = std::hypot(start.x - centre.x, start.y - centre.y);
    const ArcSpan2D arc{centre.x, centre.y, radius, start.x, start.y, end.x, end.y, clockwise};
    // The count rule raises on non-finite points and on a tolerance too
    // small for the radius.
    const int n = arc.SegmentCount(tolerance);
    Cxyz<double> previous = TurnedPoint(start, rotation);
    for (int i = 1; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        const Cxy<double> p = arc.PointAtParameter(t);
        const double z = start.z == end.z ? start.z : start.z + (end.z - start.z) * t;
        const Cxyz<double> next = TurnedPoint({p.x, p.y, z}, rotation);
        edge(previous, next);
        previous = next;
    }
    edge(previous, TurnedPoint(end, rotation));
}

// An arc in a vertical plane over its upper or lower half, at equal angle
// steps.
template <class Edge>
void ForEachVerticalArcChord(bool upper, const Cxyz<double>& start, const Cxyz<double>& centre,
                             const Cxyz<double>& end, double tolerance, const Quaternion* rotation,
                             Edge&& edge)
{
    const VerticalArc arc = MakeVerticalArc(start, centre, end, upper);
    const double turn = arc.clampedEndAngle - arc.clampedStartAngle;
    const int n = SegmentCountForArc(arc.radius, std::abs(turn), tolerance);
    Cxyz<double> previous = TurnedPoint(start, rotation);
    for (int i = 1; i < n; ++i) {
        const double angle = arc.clampedStartAngle + static_cast<double>(i) / n * turn;
        const Cxyz<double> next = TurnedPoint(arc.PointAtAngle(angle), rotation);
        edge(previous, next);
        previous = next;
    }
    edge(previous, TurnedPoint(end, rotation));
}
