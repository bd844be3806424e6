#pragma once
#include <algorithm>
#include <cstdint>

#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Geometry/ArcSpan2D.h"
#include "Geometry/IntervalList.h"
#include "Geometry/Segment2D.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"

class ToolBoxSet;

// The radial measures: where a subject (a segment from a start point, or an
// arc) runs within r of a tool box set's segments (intervals of its
// parameter, 0 at its start and 1 at its end; sweep fractions on an arc)
// and where it crosses them (parameter and segment identifier). The
// reduction turns both into the spans of the subject inside the closed
// boundaries, inside them grown by r, or inside them farther than r. The
// lists belong to the caller; one query, one thread.

// Crossings as {parameter, identifier}: the identifier is the segment's, cut
// to 32 bits.
using RadialCrossingList = SegmentCrossingList;

struct MeasureRadSegs2D : MeasureBase
{
    // zRange: low and high of the start heights of the lines taken, or null.
    MeasureRadSegs2D(const Cxy<double>& start, const Cxy<double>& end, double r,
                     const float* zRange, IntervalList* intervals, RadialCrossingList* crossings);
    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag);
    void Helix(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
               const Cxyz<double>& end, const SSegmentTag& tag);
    // One straight segment with the given radius into the given lists.
    void AddLine(const Segment2D& segment, double radius, bool flatStart, std::int64_t id,
                 IntervalList* into, RadialCrossingList* crossingsInto) const;
    bool BoxMeets(const SBox2D& other) const;
    // For a caller that keeps only what lies on the radial from its start to
    // end, short of its own end: the box shrinks to that piece grown by
    // 1.1 r, and segments that can meet no more of the radial are passed
    // over before their crossings are worked out.
    void KeepOnlyUpTo(const Cxy<double>& end);

    Segment2D radial;
    double r;
    const float* zRange;
    IntervalList* intervals;
    RadialCrossingList* crossings;
    SBox2D box;  // of the radial segment grown by 1.1 r
};

// The same query; its callers read the identifiers.
struct MeasureRadSegs2DColor : MeasureRadSegs2D
{
    using MeasureRadSegs2D::MeasureRadSegs2D;
};

// One level of the array query: segments starting exactly at height, with radius.
struct SRadialLevel
{
    float height;
    double radius;
};

// Per level lists over one walk; straight segments only. Levels descend.
struct MeasureRadSegs2Darr : MeasureRadSegs2D
{
    MeasureRadSegs2Darr(const Cxy<double>& start, const Cxy<double>& end, const SRadialLevel* table,
                        std::int32_t levelCount, IntervalList* intervalLists,
                        RadialCrossingList* crossingLists);
    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag);
    void Helix(bool, const Cxyz<double>&, const Cxyz<double>&, const Cxyz<double>&,
               const SSegmentTag&) = delete;

    const SRadialLevel* levels;
    std::int32_t levelCount;
    IntervalList* intervalLists;
    RadialCrossingList* crossingLists;
    std::int32_t cursor = 0;
};

// The 3D capsule intervals of a segment; no crossings.
struct MeasureRadSegs3D : MeasureBase, MZfac
{
    MeasureRadSegs3D(const Cxyz<double>& start, const Cxyz<double>& end, double r, double zScale,
                     IntervalList* intervals);
    // The box test inline: the cell walk hands this mostly segments that
    // fail it.
    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag)
    {
        if (!intervals || Covered())
            return;
        Cxyz<double> a = RoundedToFloat(start), b = RoundedToFloat(end);
        a.z = Scale(a.z);
        b.z = Scale(b.z);
        if (std::max(a.x, b.x) < low.x || std::min(a.x, b.x) > high.x ||
            std::max(a.y, b.y) < low.y || std::min(a.y, b.y) > high.y ||
            std::max(a.z, b.z) < low.z || std::min(a.z, b.z) > high.z)
            return;
        NearLine(a, b, tag);
    }
    // A segment in the box, its heights scaled.
    void NearLine(const Cxyz<double>& a, const Cxyz<double>& b, const SSegmentTag& tag);
    // Whether the intervals already hold the whole subject: every interval
    // a segment gives lies within it, so no segment can change them.
    bool Covered() const
    {
        return intervals && intervals->size() == 1 && (*intervals)[0].low <= 0 &&
               (*intervals)[0].high >= 1;
    }
    Cxyz<double> start0, end0;  // Z scaled
    double r;
    IntervalList* intervals;
    // The subject's box grown a hair past r: a segment wholly outside it
    // comes nowhere within r, and most that a cell walk reads are.
    Cxyz<double> low, high;
    // The ball about the subject's middle that holds every point within r
    // of it, a hair wider (squared radius): a segment in the box but clear
    // of the ball is passed over before the capsule is solved.
    Cxyz<double> middle;
    double ballReachSquared;
};

// Intervals and crossings along a subject arc, in its sweep fractions.
struct MeasureRadSegsArc2D : MeasureBase
{
    MeasureRadSegsArc2D(const ArcSpan2D& arc, double r, IntervalList* intervals,
                        RadialCrossingList* crossings);
    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag);
    void Helix(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
               const Cxyz<double>& end, const SSegmentTag& tag);

    ArcSpan2D arc;
    double bulge;  // how far the arc leaves its chord
    double r;
    IntervalList* intervals;
    RadialCrossingList* crossings;
    SBox2D box;
};

// The queries over a set: the cells about the radial segment within r (the
// widest level's radius; the arc's chord within r plus its bulge), or every
// element of an unbuilt set.
void VisitToolBoxSet(ToolBoxSet& set, MeasureRadSegs2D& m);
void VisitToolBoxSet(ToolBoxSet& set, MeasureRadSegs2Darr& m);
void VisitToolBoxSet(ToolBoxSet& set, MeasureRadSegs3D& m);
void VisitToolBoxSet(ToolBoxSet& set, MeasureRadSegsArc2D& m);

struct SRadialExtension
{
    Cxy<double> direction;  // end - start
    double k;               // the extension factor
    Cxy<double> end;        // start + k direction
};
// Beyond the set's far side, so that the parity of the crossings ahead of
// the start tells whether the start is inside.
SRadialExtension ExtendRadialSegment(const Cxy<double>& start, const Cxy<double>& end,
                                     const ToolBoxSet& set);

// Mode 0 inside, 1 inside grown by r, 2 inside farther than r. Appends the
// spans in units of the unextended segment (times k), those starting at 1
// or beyond dropped and ends cut at 1. The crossings must be sorted.
void ReduceRadialHits(IntervalList& out, double k, int mode, const IntervalList& intervals,
                      const RadialCrossingList& crossings);

// Sorts by parameter, keeping the visiting order of equal ones.
void SortRadialCrossings(RadialCrossingList& crossings);

void MeasureRadialSegments2D(IntervalList& out, const Cxy<double>& start, const Cxy<double>& end,
                             double r, int mode, ToolBoxSet& set, const float* zRange = nullptr);
// The crossings of start-end with the set's segments that the parity of
// MeasureRadialSegments2D would read, each once, in order, in units of the
// given segment and below 1: the same values, to the bit, that the ends of
// its mode 0 spans take inside (0, 1). Only the cells along the segment
// itself are read, not those out to the set's far side.
void MeasureRadialCrossings2D(TArray<double>& out, const Cxy<double>& start, const Cxy<double>& end,
                              double r, ToolBoxSet& set);
// The union of the reduced spans of every level (mode 1 with a radius, else 0).
void MeasureRadialSegmentsMany(IntervalList& out, const Cxy<double>& start, const Cxy<double>& end,
                               ToolBoxSet& set, const SRadialLevel* table, std::int32_t levelCount);
// levelCount lists of each; each level's crossings sorted.
void MeasureRadialSegments2DArr(IntervalList* intervalLists, RadialCrossingList* crossingLists,
                                const Cxy<double>& start, const Cxy<double>& extendedEnd,
                                ToolBoxSet& set, const SRadialLevel* table,
                                std::int32_t levelCount);
// The subject arc in chords at height, turned by rotation; sweep fractions out.
void MeasureRadialSegmentsAlongArc(IntervalList& out, RadialCrossingList& crossingsOut,
                                   const ArcSpan2D& arc, double height, double r, ToolBoxSet& set,
                                   const Quaternion& rotation, double chordTolerance);
