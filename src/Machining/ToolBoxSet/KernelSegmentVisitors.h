#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Core/HeapContainers.h"
#include "Geometry/FloatBox.h"
#include "Machining/ToolBoxSet/ArcChords.h"
#include "Machining/ToolBoxSet/SegmentVisitor.h"

class CToolDropPos;
class CShaftProfiler;
struct SSideProfileSegment;

// The machining kernels as visitors of a tool box set's walks: each takes
// straight segments and, where it has one, vertices; flat arcs reach it as
// chords (the drop, shaft and side profiles always as the one chord from
// start to end), vertical arcs only where the kernel has an operation of its
// own. Plain records over a kernel the caller owns; one thread.

inline Cxyz<float> ToFloatPoint(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// Lowers nothing itself: raises the drop position by every edge and vertex.
struct SDropSegmentVisitor
{
    CToolDropPos& drop;

    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag);
    void Helix(bool clockwise, const Cxyz<double>& start, const Cxyz<double>& centre,
               const Cxyz<double>& end, const SSegmentTag& tag);
    void Vertex(const Cxyz<double>& point);
    bool AcceptsFrag(const FloatBox& range) const;
};

// Narrows the shaft profiler's staircase.
struct SShaftSegmentVisitor
{
    CShaftProfiler& profiler;

    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag);
    void Helix(bool clockwise, const Cxyz<double>& start, const Cxyz<double>& centre,
               const Cxyz<double>& end, const SSegmentTag& tag);
    // Into the band of its height above the base, computed in double
    // precision; below the base or beyond 32-bit bands it is ignored.
    void Vertex(const Cxyz<double>& point);
    bool AcceptsFrag(const FloatBox& range) const;
};

// Blocks the side profile's chord.
struct SSideProfileSegmentVisitor
{
    SSideProfileSegment& profile;

    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag);
    void Helix(bool clockwise, const Cxyz<double>& start, const Cxyz<double>& centre,
               const Cxyz<double>& end, const SSegmentTag& tag);
    bool AcceptsFrag(const FloatBox& range) const;
};

// Any kernel with an edge operation Edge(a, b) and a chord tolerance (the
// weave's slice, -1 unless its owner sets one): flat arcs as chords at that
// tolerance, vertical arcs to the kernel's VerticalArc(upper, start, centre,
// end, tolerance) when it has one.
template <class Kernel> struct TChordingSegmentVisitor
{
    Kernel& kernel;
    double tolerance = -1;

    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag&)
    {
        kernel.Edge(start, end);
    }
    void Helix(bool clockwise, const Cxyz<double>& start, const Cxyz<double>& centre,
               const Cxyz<double>& end, const SSegmentTag& tag)
    {
        ForEachFlatArcChord(
            clockwise, start, centre, end, tolerance, tag.rotation,
            [&](const Cxyz<double>& a, const Cxyz<double>& b) { kernel.Edge(a, b); });
    }
    void VerticalArc(bool upper, const Cxyz<double>& start, const Cxyz<double>& centre,
                     const Cxyz<double>& end, const SSegmentTag&) requires requires(Kernel& k)
    {
        k.VerticalArc(upper, start, centre, end, tolerance);
    }
    {
        kernel.VerticalArc(upper, start, centre, end, tolerance);
    }
    bool AcceptsFrag(const FloatBox& range) const
    {
        if constexpr (requires(const Kernel& k) { k.AcceptsFrag(range); })
            return kernel.AcceptsFrag(range);
        else
            return true;
    }
};

// The heights of the level toolpath segments within a height range, for the
// 2-D stock model: each level once while the segments run at it, and the
// count of segments that are not level. The plan sorts both lists after the
// walk.
class HorizontalLevelCollector
{
public:
    HorizontalLevelCollector(float lowest, float highest, float offset);

    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag);
    // Flat arcs count by their ends, as they lie.
    void Helix(bool clockwise, const Cxyz<double>& start, const Cxyz<double>& centre,
               const Cxyz<double>& end, const SSegmentTag& tag);
    // A vertical arc is one more segment, not level when its ends differ.
    void VerticalArc(bool upper, const Cxyz<double>& start, const Cxyz<double>& centre,
                     const Cxyz<double>& end, const SSegmentTag& tag);

    std::int32_t nonHorizontalCount = 0;
    std::int32_t segmentCount = 0;
    bool levelRecorded = false;
    float lastHeight = 0;
    float lowest;
    float highest;
    float offset;
    TArray<float> heights;
    TArray<float> offsetHeights;

private:
    void Count(double startZ, double endZ);
};
