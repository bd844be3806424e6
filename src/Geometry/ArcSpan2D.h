#pragma once
#include "Geometry/Cxy.h"
#include "Geometry/ParameterResults.h"

struct SBox2D
{
    double minX, maxX, minY, maxY;
};

// Sweep parameters of the two crossings of a circle with an arc, smaller
// first; both -1 when the circles do not cross.
struct SCrossingParameters
{
    double first;
    double second;
};

// A circular arc in the XY plane from start to end around the centre,
// clockwise when the flag is set. The radius is stored, not derived from the
// ends; start equal to end is a full circle of sweep 0. Angles are radians.
// Two parameters coexist: the sweep parameter t (fraction of the swept angle)
// and, for arcs of at most a half turn, the position parameter u, which
// interpolates the angular position (the sine of the angle from the arc's
// middle) between start and end. A plain record; every operation is pure.
struct ArcSpan2D
{
    double centreX, centreY, radius;
    double startX, startY, endX, endY;
    bool clockwise;

    // The arc from a through b to c; radius -1 when the three points are
    // closer than minimumLength, nearly straight or turn by 87.5 degrees or
    // more at b.
    static ArcSpan2D ThroughThreePoints(const Cxy<double>& a, const Cxy<double>& b,
                                        const Cxy<double>& c, double minimumLength);

    Cxy<double> Centre() const { return {centreX, centreY}; }
    Cxy<double> Start() const { return {startX, startY}; }
    Cxy<double> End() const { return {endX, endY}; }

    double SweepAngle() const;  // [0, 2 pi)
    // Start turned by t times the sweep; the length of start - centre is kept.
    Cxy<double> PointAtParameter(double t) const;
    // t of the point's direction, taking the turn nearer [0, sweep]; on a zero
    // sweep 2, 0.5 or -1 for a direction ahead of, on, or behind the start.
    double ParameterOfPoint(const Cxy<double>& p) const;
    SParameterDistance NearestPointClamped(const Cxy<double>& p) const;
    // Length radius, across the chord, towards the middle of an arc of at most
    // a half turn.
    Cxy<double> BulgeVector() const;
    // In [-1, 1] on the arc; a point behind the centre is pushed out to +-1.
    double AngularPosition(const Cxy<double>& p) const;
    Cxy<double> PointAtPositionParameter(double u) const;
    double PositionParameterAt(double t) const;
    SCrossingParameters CircleIntersectionParameters(const Cxy<double>& p, double x) const;
    // Exact for arcs of at most a half turn.
    SBox2D BoundingBox() const;
    // Chords within the tolerance (mm), by the rule of SegmentCountForArc.
    int SegmentCount(double tolerance) const;
};
