#pragma once
#include "Core/Cxyz.h"

// An arc in the vertical plane through its chord, from a start point around a
// centre to an end point, over the upper half of its circle (upper set) or the
// lower half. Angles are measured in the plane from the horizontal axis
// towards +Z: the point at angle a is centre + radius (cos a axis + sin a Z);
// the upper half is [0, pi], the lower half [pi, 2 pi]. The record keeps its
// own copies of the three points. Pure data; any thread.
struct VerticalArc
{
    Cxyz<double> start, centre, end;
    bool upper;

    // Derived by ComputeAngles.
    Cxyz<double> startVector;  // start - centre
    Cxyz<double> endVector;    // end - centre
    double radius;             // |start - centre|
    Cxyz<double> chord;        // end - start
    Cxyz<double> normal;       // horizontal unit normal of the plane
    Cxyz<double> axis;         // horizontal unit axis of the plane, (-normal.y, normal.x, 0)
    double startAlong, startHeight, endAlong, endHeight;  // in the plane, about the centre
    double startAngle, endAngle;                          // [0, 2 pi)
    // An end on the wrong half snaps to the end of the chosen half on its
    // side of the vertical through the centre.
    double clampedStartAngle, clampedEndAngle;

    double ComputeAngles();  // returns the end angle
    // The start or end point itself at their clamped angles.
    Cxyz<double> PointAtAngle(double angle) const;
};

VerticalArc MakeVerticalArc(const Cxyz<double>& start, const Cxyz<double>& centre,
                            const Cxyz<double>& end, bool upper);

// Parameter of q on the shorter arc from s to e about c in their vertical
// plane: 0 at s, 1 at e, outside [0, 1] beyond the ends (limited to [0, 1]
// with clamp). Only for exactly opposite s and e does the flag choose the
// half: set the lower half, clear the upper half.
double VerticalArcParameter(const Cxyz<double>& s, const Cxyz<double>& c, const Cxyz<double>& e,
                            bool flag, const Cxyz<double>& q, bool clamp);

// The point where a line from q touches the vertical arc, and its parameter.
// -1, with tangent = q, when q or its projection into the arc's plane lies
// inside the circle.
double TangentPointOnVerticalArc(Cxyz<double>& tangent, const Cxyz<double>& c,
                                 const Cxyz<double>& s, const Cxyz<double>& e, bool upper,
                                 const Cxyz<double>& q);

// The middle of the vertical move from a around b to d; radius -1 takes |a - b|.
Cxyz<double> VerticalArcMidPoint(const Cxyz<double>& a, const Cxyz<double>& b,
                                 const Cxyz<double>& d, double radius, bool upper);

// The angle from the bottom of a circle of radius b resting at height 0 at
// which it reaches height h: 0 at the bottom, pi/2 at the centre's height,
// pi at the top.
double ArcAngleFromHeight(double h, double b);
