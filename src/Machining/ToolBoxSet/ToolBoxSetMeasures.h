#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <utility>
#include <vector>

#include "Core/Cxyz.h"
#include "Geometry/ArcSpan2D.h"
#include "Geometry/Cxy.h"
#include "Geometry/Segment2D.h"
#include "Geometry/Segment3D.h"
#include "Machining/ToolBoxSet/ArcChords.h"
#include "Machining/ToolBoxSet/SegmentVisitor.h"

class ToolBoxSet;
class CTessLinearBase;
struct FloatBox;
struct MeasureMaxDistance2D;

// The distance, farthest-point and inside measures over the segments of a
// tool box set. Each measure is a plain record built on the caller's stack
// with its search radius, handed to its query (which walks the set's cells
// near the subject, or every element of an unbuilt set) and read afterwards.
// The walks call Line and Helix directly (SegmentVisitor.h); every segment
// point is rounded to single precision first, as the cells store it, so that
// a built and an unbuilt set give the same answers bit for bit. A measure
// lives for one query on one thread.

// Every measure's base; only the destructor is virtual.
struct MeasureBase
{
    virtual ~MeasureBase() = default;
};

// The box test may keep a segment a hair beyond reach, never drop one
// within it: the reach is a rounded root of the squared distance compared.
inline constexpr double kMeasureReachSlack = 1 + 1e-9;
// Past the relative slack of the reach, a cushion for the roundings of the
// measures that go through an arc's centre and radius.
inline constexpr double kMeasureArcCushion = 1e-6;  // mm

// A search radius r (mm) and its square; -1 is no limit where a measure says so.
struct RValSQ
{
    double dist;
    double distSq;
    // Takes d2 when nearer; whether it did.
    bool Offer(double d2)
    {
        if (!(d2 < distSq))
            return false;
        distSq = d2;
        dist = std::sqrt(d2);
        return true;
    }
    // Whether the XY box of (x0, y0) and (x1, y1) lies farther from p than
    // the distance (for -1 the root of its square): nothing in it is nearer.
    // Most segments a cell walk reads fail here, in four comparisons.
    bool BoxBeyond(double x0, double y0, double x1, double y1, const Cxy<double>& p) const
    {
        const double reach = (dist < 0 ? std::sqrt(distSq) : dist) * kMeasureReachSlack;
        return p.x < std::min(x0, x1) - reach || p.x > std::max(x0, x1) + reach ||
               p.y < std::min(y0, y1) - reach || p.y > std::max(y0, y1) + reach;
    }
};

struct RValSQLam : RValSQ
{
    double lam = -1;  // on the subject, of the nearest approach
    // Takes d2 when nearer or when there is no limit (dist exactly -1).
    bool OfferUnlimited(double d2, double lamOnSubject);
};

struct RValSQCol : RValSQ
{
    std::int64_t col = -1;  // identifier of the nearest segment
};

struct RValSQLamCol : RValSQLam
{
    std::int64_t col = -1;
    void Offer(double lamOnSubject, double d2, std::int64_t id)
    {
        if (OfferUnlimited(d2, lamOnSubject))
            col = id;
    }
};

// Z scaled by zfac before a 3D distance; 1 leaves Z alone.
struct MZfac
{
    double zfac = 1;
    double Scale(double z) const { return zfac == 1 ? z : z * zfac; }
};

// The class filter of the identifier: -1 as the grid number takes every
// segment where the measure allows it.
struct SGridFilter
{
    std::int64_t modulus = 1;  // above 0
    std::int64_t grid = -1;
    bool Matches(std::int64_t id) const;
};

// The flat arc of a helix segment at its start height, its radius the
// single-precision distance start to centre.
// How far an arc leaves its chord: the radius less the centre's distance to
// the chord's middle, the radius plus it past a half turn, and the diameter
// for a full circle (equal ends), so that a walk around the chord widened by
// it reaches the whole arc.
double ArcBulge(const ArcSpan2D& arc);
ArcSpan2D FlatArcOf(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
                    const Cxyz<double>& end);

// The segment a nearest-distance query found nearest, as the measure took
// it: its ends rounded to single precision, their heights scaled.
struct SNearestSegment
{
    bool known = false;
    Cxyz<double> start, end;
};

// The line segments of a set near a point, gathered by one nearest-distance
// query so that the queries of the samples after it, a step or two away,
// read them alone: every line segment of the set not among them lies at
// least radius from centre. Ends rounded to single precision and heights
// scaled, as the measure takes them; in rising order of their distance from
// centre. Bound to one layout of one set and one height scale; a query that
// cannot settle its answer from them gathers anew. One thread.
struct SNearSegments
{
    struct SSegment
    {
        Cxyz<double> start, end;
        double fromCentre;  // mm, the root of the measure's square
        // The ball about the segment's middle that holds it: a point
        // farther than a distance from the ball is farther from the segment.
        Cxyz<double> middle;
        double halfLength;  // mm
    };
    SNearestSegment hint;      // nearest at the last query answered
    std::uint64_t layout = 0;  // the set's layoutId when gathered; 0 none
    double zfac = 1;
    Cxyz<double> centre{0, 0, 0};  // height scaled
    double radius = -1;            // mm
    std::vector<SSegment> segments;
};

struct MeasurePointDistance3D : MeasureBase, MZfac, RValSQ
{
    MeasurePointDistance3D(const Cxyz<double>& p, double r, double zScale);
    // Seen inline by the nearest-cell walk, which hands this most segments.
    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag&)
    {
        Cxyz<double> a = RoundedToFloat(start), b = RoundedToFloat(end);
        if (BoxBeyond(a.x, a.y, b.x, b.y, {point.x, point.y}))
            return;
        a.z = Scale(a.z);
        b.z = Scale(b.z);
        const double reach = (dist < 0 ? std::sqrt(distSq) : dist) * kMeasureReachSlack;
        if (point.z < std::min(a.z, b.z) - reach || point.z > std::max(a.z, b.z) + reach)
            return;
        if (Offer(ClosestPointOnSegmentClamped(MakeSegment3D(a, b), point).distanceSquared) &&
            nearest)
            *nearest = {true, a, b};
    }
    bool AcceptsFrag(const FloatBox& box) const;
    Cxyz<double> point;
    SNearestSegment* nearest = nullptr;  // set to each nearer segment taken
};

struct MeasurePointDistance2D : MeasureBase, RValSQ
{
    MeasurePointDistance2D(double x, double y, double r);
    bool AcceptsFrag(const FloatBox& box) const;
    Cxy<double> point;
};

// Nearest XY distance to the segments not of one grid.
struct MeasurePointDistance2DExGridN : MeasurePointDistance2D
{
    MeasurePointDistance2DExGridN(double x, double y, double r, std::int64_t m, std::int64_t n);
    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag);
    void Helix(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
               const Cxyz<double>& end, const SSegmentTag& tag);
    SGridFilter filter;
};

// Nearest XY distance and the identifier of the nearest segment.
struct MeasurePointDistance2DColor : MeasureBase, RValSQCol
{
    MeasurePointDistance2DColor(double x, double y, double r, std::int64_t m, std::int64_t n);
    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag)
    {
        // Seen inline by the cell walk, which hands this most segments.
        const Cxyz<double> a = RoundedToFloat(start), b = RoundedToFloat(end);
        if (!BoxBeyond(a.x, a.y, b.x, b.y, point))
            NearLine(a, b, tag);
    }
    void NearLine(const Cxyz<double>& a, const Cxyz<double>& b, const SSegmentTag& tag);
    void Helix(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
               const Cxyz<double>& end, const SSegmentTag& tag);
    bool AcceptsFrag(const FloatBox& box) const;
    Cxy<double> point;
    SGridFilter filter;
};

// Nearest XY approach of a subject segment; lam on the subject.
struct MeasureLineDistance2D : MeasureBase, RValSQLam
{
    MeasureLineDistance2D(const Cxyz<double>& start, const Cxyz<double>& end, double r);
    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag);
    Cxyz<double>* outStart = nullptr;  // both or neither: the nearest segment's ends
    Cxyz<double>* outEnd = nullptr;
    Segment2D subject;
};

struct MeasureLineDistance3D : MeasureBase, MZfac, RValSQLam
{
    MeasureLineDistance3D(const Cxyz<double>& start, const Cxyz<double>& end, double r,
                          double zScale);
    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag);
    // Whether the candidate was taken.
    bool Take(const Cxyz<double>& start, const Cxyz<double>& end);
    Cxyz<double>* outStart = nullptr;
    Cxyz<double>* outEnd = nullptr;
    Cxyz<double> start0, end0;  // Z scaled
};

// As MeasureLineDistance3D over the segments of one grid (-1 selects none).
struct MeasureLineDistance3DColor : MeasureLineDistance3D
{
    MeasureLineDistance3DColor(const Cxyz<double>& start, const Cxyz<double>& end, double r,
                               std::int64_t m, std::int64_t n);
    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag);
    std::int64_t col = -1;
    SGridFilter filter;
};

struct MeasureLineDistance2DColor : MeasureBase, RValSQLamCol
{
    MeasureLineDistance2DColor(const Cxyz<double>& start, const Cxyz<double>& end, double r,
                               std::int64_t m, std::int64_t n);
    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag);
    void Helix(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
               const Cxyz<double>& end, const SSegmentTag& tag);
    // Helix for an arc already made flat (FlatArcOf) and let through the filter.
    void FlatHelix(const ArcSpan2D& arc, std::int64_t id);
    Segment2D subject;
    SGridFilter filter;
};

// Nearest XY approach of a subject arc; lam is the sweep fraction on it.
struct MeasureArcDistance2DColor : MeasureBase, RValSQLamCol
{
    MeasureArcDistance2DColor(const ArcSpan2D& arc, double r, std::int64_t m, std::int64_t n);
    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag);
    void Helix(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
               const Cxyz<double>& end, const SSegmentTag& tag);
    ArcSpan2D subject;
    SGridFilter filter;
    // Radius minus the centre's distance to the chord's middle: how far the
    // arc leaves its chord, which the cells it reads must cover.
    double bulge = 0;
};

// Nearest XY distance and the crossings of the ray from the point up (+y)
// to rayTop; an odd count above means inside.
// The nearest-distance part of the inside measures: while the distance is
// not 0 every segment may lower it.
struct SInteriorDistance : RValSQ
{
    void Near(const Segment2D& segment, const Cxy<double>& p);
    void Near(const ArcSpan2D& arc, const Cxy<double>& p);
};

struct MeasureInterior2D : MeasureBase, SInteriorDistance
{
    MeasureInterior2D(double x, double y, double r, double top);
    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag&)
    {
        // The ray's cells hold mostly segments that neither cross its line
        // nor come within the distance; the cell walk sees this inline.
        const Cxyz<double> a = RoundedToFloat(start), b = RoundedToFloat(end);
        if ((a.x > point.x) == (b.x > point.x) &&
            (dist == 0 || BoxBeyond(a.x, a.y, b.x, b.y, point)))
            return;
        NearLine(a, b);
    }
    // A segment as the cells keep it.
    void NearLine(const Cxyz<double>& a, const Cxyz<double>& b);
    void Helix(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
               const Cxyz<double>& end, const SSegmentTag& tag);
    Cxy<double> point;
    double rayTop;
    std::int32_t crossingsAbove = 0;
    std::int32_t crossingsBelow = 0;
};

struct MeasureGridNInterior2D : MeasureInterior2D
{
    MeasureGridNInterior2D(double x, double y, double r, double top, std::int64_t m,
                           std::int64_t n);
    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag);
    void Helix(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
               const Cxyz<double>& end, const SSegmentTag& tag);
    SGridFilter filter;
};

// Counts the crossings above only and keeps the lowest of them.
struct MeasureInterior2DColor : MeasureBase, SInteriorDistance
{
    MeasureInterior2DColor(double x, double y, double r, double top);
    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag);
    void Helix(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
               const Cxyz<double>& end, const SSegmentTag& tag);
    void Crossing(double y, std::int64_t id);
    Cxy<double> point;
    double rayTop;
    std::int32_t crossingsAbove = 0;
    std::int64_t col = -1;
    double lowestAbove;
};

// The farthest point visitor over the record the built-in keeps.
struct CMaxDistanceVisitor
{
    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag);
    void Helix(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
               const Cxyz<double>& end, const SSegmentTag& tag);
    void Raise(const Cxyz<double>& p);
    MeasureMaxDistance2D& measure;
};

// The shared segment formulas of the measures: crossings of the vertical ray
// x = px with a segment or a flat arc (heights, count 0 to 2).
struct SRayCrossings
{
    int count = 0;
    double y[2] = {0, 0};
};
SRayCrossings RayCrossingsOfLine(double px, const Cxyz<double>& a, const Cxyz<double>& b);
SRayCrossings RayCrossingsOfArc(double px, const ArcSpan2D& arc);

// The query of each measure over a set: the cells around its subject within
// its current distance (the inside measures at least 1 about their ray; the
// arc also its bulge), or every element of an unbuilt set. The measure holds
// the answer afterwards.
void VisitToolBoxSet(ToolBoxSet& set, MeasurePointDistance3D& m);
void VisitToolBoxSet(ToolBoxSet& set, MeasurePointDistance2DColor& m);
void VisitToolBoxSet(ToolBoxSet& set, MeasurePointDistance2DExGridN& m);
void VisitToolBoxSet(ToolBoxSet& set, MeasureLineDistance2D& m);
void VisitToolBoxSet(ToolBoxSet& set, MeasureLineDistance3D& m);
void VisitToolBoxSet(ToolBoxSet& set, MeasureLineDistance3DColor& m);
void VisitToolBoxSet(ToolBoxSet& set, MeasureLineDistance2DColor& m);
void VisitToolBoxSet(ToolBoxSet& set, MeasureArcDistance2DColor& m);
void VisitToolBoxSet(ToolBoxSet& set, MeasureInterior2D& m);
void VisitToolBoxSet(ToolBoxSet& set, MeasureGridNInterior2D& m);
void VisitToolBoxSet(ToolBoxSet& set, MeasureInterior2DColor& m);

// Query fronts over a set. A subject or radius that is not a finite number
// raises "Bad input data.".
// With nearest, the segment found nearest is written there when one lies
// within r; otherwise it is left as it was.
double NearestSegmentDistance3D(const Cxyz<double>& p, double r, ToolBoxSet& set, double zfac,
                                SNearestSegment* nearest = nullptr);
// The same answer, the walk starting at bound instead of r: a caller that
// knows a segment within bound of p (from the distance of a point near p)
// spares the reads of everything between bound and r. When nothing lies
// within bound after all, the walk is made again at r.
double NearestSegmentDistance3DWithin(const Cxyz<double>& p, double r, double bound,
                                      ToolBoxSet& set, double zfac,
                                      SNearestSegment* nearest = nullptr);
// The same answer as NearestSegmentDistance3D, read where it can be from
// the segments near that the last query gathered (which this one gathers
// anew when they cannot settle it): for the samples of a scan, each a step
// from the last.
double NearestSegmentDistance3DNear(const Cxyz<double>& p, double r, ToolBoxSet& set, double zfac,
                                    SNearSegments& near);
// A bound for NearestSegmentDistance3DWithin at p from a segment found
// nearest before (known): a hair over its distance as the measure takes it,
// so that the walk reaches that segment again.
double NearestSegmentBound(const SNearestSegment& segment, const Cxyz<double>& p, double zfac);

// N directions spread evenly round the circle, the first along +x, as
// (cosine, sine): the samples of a disc's rim.
template <int N> const std::array<std::pair<double, double>, N>& RimDirections()
{
    static const std::array<std::pair<double, double>, N> kDirections = [] {
        std::array<std::pair<double, double>, N> directions{};
        for (int k = 0; k < N; ++k) {
            const double a = 2 * std::numbers::pi * k / N;
            directions[static_cast<std::size_t>(k)] = {std::cos(a), std::sin(a)};
        }
        return directions;
    }();
    return kDirections;
}
// Whether the centre of the disc of the radius about (x, y) and each of its
// rim's samples in the directions given lie within reach of a segment of
// the set, heights aside: the cutter whose sweep the set holds went over
// the whole disc, as far as the samples tell.
bool DiscSamplesWithinReach(ToolBoxSet& set, double x, double y, double radius, double reach,
                            std::span<const std::pair<double, double>> rim);
double NearestSegmentDistance2DColor(double x, double y, double r, ToolBoxSet& set, std::int64_t m,
                                     std::int64_t n, std::int64_t& col);
double NearestSegmentDistance2DExGridN(float x, float y, ToolBoxSet& set, std::int64_t m,
                                       std::int64_t n);
struct SDistanceLam
{
    double dist;
    double lam;
};
SDistanceLam LineToSegmentsDistance2D(const Cxyz<double>& start, const Cxyz<double>& end, double r,
                                      ToolBoxSet& set);
SDistanceLam LineToSegmentsDistance3D(const Cxyz<double>& start, const Cxyz<double>& end, double r,
                                      ToolBoxSet& set, double zfac,
                                      Cxyz<double>* outStart = nullptr,
                                      Cxyz<double>* outEnd = nullptr);
SDistanceLam LineToSegmentsDistance3DColor(const Cxyz<double>& start, const Cxyz<double>& end,
                                           double r, ToolBoxSet& set, std::int64_t m,
                                           std::int64_t n, std::int64_t& col);
SDistanceLam LineToSegmentsDistance2DColor(const Cxyz<double>& start, const Cxyz<double>& end,
                                           double r, ToolBoxSet& set, std::int64_t m,
                                           std::int64_t n, std::int64_t& col);
// Whether a chord of the path comes nearer than r in XY to a segment of the
// set: whether LineToSegmentsDistance2DColor over every grid, chord by
// chord, would find one of them nearer than r. The chords share one read of
// the cells they meet.
bool PathNearSegments2D(const std::vector<Cxyz<double>>& path, double r, ToolBoxSet& set);
SDistanceLam ArcToSegmentsDistance2DColor(const ArcSpan2D& arc, double r, ToolBoxSet& set,
                                          std::int64_t m, std::int64_t n, std::int64_t& col);
// Signed: +dist inside (odd crossings above), -dist outside.
double MeasureInteriorDistance2D(double x, double y, double r, ToolBoxSet& set);
double MeasureGridNInteriorDistance2D(double x, double y, double r, ToolBoxSet& set, std::int64_t m,
                                      std::int64_t n);
// col: the lowest crossing's identifier above an outside point (-1 none), 0 inside.
double MeasureInteriorDistance2DColor(double x, double y, double r, ToolBoxSet& set,
                                      std::int64_t& col);
// Signed as MeasureInteriorDistance2D with r = 1000 over the closed level
// loops (pass kinds 30 and 31) of a linear entity, walked directly.
double MeasureInteriorDistanceToGrids(const Cxy<double>& p, const CTessLinearBase& grids);
double MeasureInteriorDistanceToGrids(const Cxy<float>& p, const CTessLinearBase& grids);
// The farthest vertex of every element of the set, no cells read.
void MeasureMaxDistance(ToolBoxSet& set, MeasureMaxDistance2D& measure);
