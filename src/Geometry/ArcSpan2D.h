#pragma once
#include <utility>

#include "Core/HeapContainers.h"
#include "Geometry/Cxy.h"
#include "Geometry/IntervalList.h"
#include "Geometry/ParameterResults.h"
#include "Geometry/Segment2D.h"

// Where the measured arc crosses the boundary of a region: the crossing's
// angular position on the arc, and whether the arc, moving in its own
// direction, leaves the region there.
using ArcCrossing = std::pair<double, bool>;
using ArcCrossingList = TArray<ArcCrossing>;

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

    // Coverage of this arc (at most a half turn) by the region within x of
    // another span: appends intervals of the position parameter. The region
    // is the other span's capsule; with flatStart its cap at the other
    // span's start is cut square. The other arc is at most a quarter turn.
    void IntervalsNearSegment(IntervalList& out, const Segment2D& segment, double x,
                              bool flatStart) const;
    void IntervalsNearArc(IntervalList& out, const ArcSpan2D& other, double x,
                          bool flatStart) const;
    // Crossings with one piece of a region's boundary, traversed with the
    // region on its right; only those strictly inside (-1, 1) of angular
    // position are kept. A boundary arc is at most a quarter turn.
    void CrossingsWithSegment(ArcCrossingList& crossings, const Segment2D& boundary) const;
    void CrossingsWithArc(ArcCrossingList& crossings, const ArcSpan2D& boundary) const;
    // Sorts the crossings and appends the intervals they bound on this arc.
    void IntervalsFromCrossings(IntervalList& out, ArcCrossingList& crossings) const;
};

// The crossings of the circles of two arcs (only centre and radius count).
std::optional<SCircleCrossings> CircleCircleIntersection2D(const ArcSpan2D& first,
                                                           const ArcSpan2D& second);
