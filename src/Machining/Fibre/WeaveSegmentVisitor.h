#pragma once
#include "Geometry/FloatBox.h"
#include "Machining/Fibre/Weave.h"
#include "Machining/ToolBoxSet/KernelSegmentVisitors.h"
#include "Machining/ToolBoxSet/SegmentVisitor.h"

class ToolBoxSet;

// The weave's slice of a tool box set's segments: straight segments to the
// edge contacts, flat and vertical arcs as chords at the weave's chord
// tolerance, turned by the walk's rotation first. A plain record over a
// weave its caller owns; one thread.
struct SWeaveSegmentVisitor
{
    CWeave& weave;
    // The contacts go to the Y fibres alone.
    bool yFibresOnly = false;

    void Add(const Cxyz<double>& a, const Cxyz<double>& b)
    {
        if (yFibresOnly)
            weave.AddEdgeContactsToYFibres(ToFloatPoint(a), ToFloatPoint(b));
        else
            weave.AddEdgeContacts(ToFloatPoint(a), ToFloatPoint(b));
    }
    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag&)
    {
        Add(start, end);
    }
    void Helix(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
               const Cxyz<double>& end, const SSegmentTag& tag)
    {
        ForEachFlatArcChord(sense, start, centre, end, weave.chordTolerance, tag.rotation,
                            [this](const Cxyz<double>& a, const Cxyz<double>& b) { Add(a, b); });
    }
    void VerticalArc(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
                     const Cxyz<double>& end, const SSegmentTag& tag)
    {
        ForEachVerticalArcChord(
            sense, start, centre, end, weave.chordTolerance, tag.rotation,
            [this](const Cxyz<double>& a, const Cxyz<double>& b) { Add(a, b); });
    }
    // A vertical arc a built set keeps as chords in its cells.
    void VerticalChord(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag)
    {
        Line(start, end, tag);
    }
    // A frag whose box misses the weave's box in plan adds nothing. In height
    // only the side of the slice that can reach the cutter counts: above it
    // normally, at or below it in upward mode; the box's own height range is
    // collapsed to the slice (or a placeholder once fitted) and would drop
    // frags that still block the cutter. An empty range always passes.
    bool AcceptsFrag(const FloatBox& range) const
    {
        if (range.count == 0)
            return true;
        const float* b = weave.box;
        if (range.xmin > b[1] || range.xmax < b[0] || range.ymin > b[3] || range.ymax < b[2])
            return false;
        const auto z = static_cast<float>(weave.sliceHeight);
        return weave.upward ? range.zmin <= z : range.zmax >= z;
    }
};

// Adds the segments of every element of the set to the weave's slice, the
// frags turned by the rotation.
void VisitToolBoxSetInRegion(CWeave& weave, ToolBoxSet& set, const Quaternion& rotation);
// The same into the weave's Y fibres alone.
void VisitToolBoxSetIntoYFibres(CWeave& weave, ToolBoxSet& set, const Quaternion& rotation);

// The surfaces' tool box set in the weave's slice: a stock model by its
// levels (the upright one through the levels' radii at the slice, the turned
// one through its tilt profile and its turned outlines), any other set by
// its segments.
void SliceToolBoxSetAtZ(CWeave& weave, ToolBoxSet& set);

// The side profile of the segments of every element of the set.
void ProfileToolBoxSetSides(SSideProfileSegment& probe, ToolBoxSet& set);
