#pragma once
#include <cstdint>
#include <optional>
#include <utility>

#include "Core/HeapContainers.h"
#include "Geometry/Cxy.h"
#include "Geometry/IntervalList.h"
#include "Geometry/ParameterResults.h"

struct ArcSpan2D;

// Where a measured segment's line crosses a piece of a region's boundary: the
// parameter on the line (not clamped) and the piece code plus 1 when the
// segment, running from P0 to P1, leaves the region there.
using SegmentCrossing = std::pair<double, std::int32_t>;
using SegmentCrossingList = TArray<SegmentCrossing>;

// A segment in the XY plane from P0 = (x0, y0) to P1 = (x1, y1); parameter t
// runs from 0 at P0 to 1 at P1. A plain record; every operation is pure.
struct Segment2D
{
    double x0, y0, x1, y1;

    Cxy<double> P0() const { return {x0, y0}; }
    Cxy<double> P1() const { return {x1, y1}; }
    Cxy<double> Direction() const { return {x1 - x0, y1 - y0}; }
    Cxy<double> PointAt(double t) const { return {x0 + t * (x1 - x0), y0 + t * (y1 - y0)}; }

    // dot(P - P0, d) / dot(d, d), unclamped; the segment must have length.
    double ProjectionParameter(const Cxy<double>& p) const;
    // The circle of radius x around p against this segment's line;
    // (0.5, -1) for a zero-length segment.
    SChordParameters ProjectWithRadius(const Cxy<double>& p, double x) const;
    // Nearest point with t limited to [0, 1]; t = 0.5 for a zero-length segment.
    SParameterDistance ClosestPointClamped(const Cxy<double>& p) const;
    // Parameter on this segment where q crosses this segment's line, when one
    // end of q lies strictly left of it and the other does not.
    std::optional<double> LineCrossingParameter(const Segment2D& q) const;
    // Whether the segments meet (touching counts); *t receives a parameter on
    // this segment of the meeting.
    bool Intersects(const Segment2D& q, double* t = nullptr) const;

    // The parameters of this segment within x of q (its capsule; with
    // flatStart cut square at q's start), when more than this segment's end.
    std::optional<SInterval> IntervalNearSegment(const Segment2D& q, double x,
                                                 bool flatStart) const;
    // Appends the intervals of this segment within x of an arc of at most a
    // quarter turn; the flat start counts while x is below its radius.
    void IntervalsNearArc(IntervalList& out, const ArcSpan2D& arc, double x, bool flatStart) const;
    // Crossings of this segment's line with one boundary piece of code
    // pieceCode; whether any was found.
    bool CrossingsWithSegment(SegmentCrossingList& crossings, const Segment2D& boundary,
                              int pieceCode) const;
    bool CrossingsWithArc(SegmentCrossingList& crossings, const ArcSpan2D& boundary,
                          int pieceCode) const;
};

// Squared distance from p to the segment a-b.
double PointSegmentDistanceSquared2D(const Cxy<double>& p, const Cxy<double>& a,
                                     const Cxy<double>& b);

// a when a and b match, else (1 - t) a + t b.
Cxy<double> LerpPoint2D(double t, const Cxy<double>& a, const Cxy<double>& b);

// Closest approach of p to q: t on p and the squared distance.
SParameterDistance SegmentSegmentClosest2D(const Segment2D& p, const Segment2D& q);

// Closest points of the lines p1p2 and p3p4; a degenerate line takes 0.5, and
// parallel lines the middle of their overlap on the first.
SLineParameters LineLineParameters2D(const Cxy<double>& p1, const Cxy<double>& p2,
                                     const Cxy<double>& p3, const Cxy<double>& p4);

struct SCircle2D
{
    Cxy<double> centre;
    double radius;
};

struct STangentPoints
{
    Cxy<double> onFirst;
    Cxy<double> onSecond;
};

// Tangent points of a line touching both circles. Equal side flags give an
// outer tangent, unequal ones an inner tangent; the snap flag forces an inner
// tangent onto the touching point when the circles overlap or lie apart.
std::optional<STangentPoints> CircleTangentPoints(const SCircle2D& first, bool firstSide,
                                                  const SCircle2D& second, bool secondSide,
                                                  bool snap);

// The common tangent that leaves the first circle in its sense and reaches
// the second in its sense (true clockwise); equal senses give the outer
// tangent, different ones the inner. With touching allowed, circles of
// different senses that overlap or lie apart settle on one point of the
// first circle; otherwise such circles have no tangent.
std::optional<STangentPoints> CommonTangentOfCircles(const SCircle2D& first, bool firstSense,
                                                     const SCircle2D& second, bool secondSense,
                                                     bool touching);

struct SCircleCrossings
{
    Cxy<double> left;  // on the left of the line from the first centre to the second
    Cxy<double> right;
};

// Crossings of two circles; none for concentric or separate circles.
std::optional<SCircleCrossings> CircleCircleIntersection2D(const Cxy<double>& centre1,
                                                           double radius1,
                                                           const Cxy<double>& centre2,
                                                           double radius2);
