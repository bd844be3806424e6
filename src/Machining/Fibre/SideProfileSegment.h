#pragma once
#include <cstdint>
#include <span>
#include <utility>

#include "Core/Cxyz.h"
#include "Geometry/Cxy.h"
#include "Geometry/Segment2D.h"
#include "Machining/Fibre/Weave.h"
#include "Machining/Tools/Cutter.h"

class EvaBoxSet;
class EvaTessArea;
class EvaTessBase;
struct FloatBox;
struct Quaternion;
struct SBoxCellBounds;
struct WeaveContactRef;

// The probe with which the weave and the Z-level code ask where a cutter,
// its tip held at the slice height and moved along a straight line inside
// one weave cell, runs into the model. The line is n . P = e, P(t) = t u + e n;
// the chord is the part of it inside the cell. The facet visitors of the box
// sets feed it facets; it gathers the blocked chord parameters. Built on the
// stack of one thread; the interval list lives on that thread's heap.
struct SSideProfileSegment
{
    // Nothing set: the chord range is the empty pair (99999.99, -8.88888e28).
    SSideProfileSegment();
    // The line from a towards b clipped to the cell between fibres i - 1 and
    // i of the first set and j - 1 and j of the second. Equal points give no
    // line and an empty chord; fibres outside the sets raise "Generic
    // algorithm failure.".
    SSideProfileSegment(const CWeave& weave, const Cxy<float>& a, const Cxy<float>& b,
                        std::int32_t i, std::int32_t j);

    // False only when the cell's facets are known to lie out of reach.
    bool MayTouchCell(const SBoxCellBounds& cell) const;
    void AddTriangle(const Cxyz<float>& p, const Cxyz<float>& q, const Cxyz<float>& r);
    // An edge wholly at or below the slice adds nothing.
    void AddEdge(const Cxyz<float>& a, const Cxyz<float>& b);

    bool HasChord() const { return chordRange.first <= chordRange.second; }

    // Hands every facet of the set that the reach cutter can meet above the
    // slice from the chord's middle to AddTriangle, once each (in stock
    // model cells also their edges to AddEdge); true when the grid did not
    // answer completely and the walk over whole areas ran as well. A middle
    // point or slice height that is not a number raises "Bad input data.".
    bool Profile(EvaBoxSet& set);
    // The reach cutter's height at squared distance d2 from the middle, -1
    // beyond its largest radius; nothing at or below it plus the slice
    // height can stop the cutter.
    double ProfileHeight(double d2) const;
    double ReachRadius() const;
    // Walk steps: the cell's raw facets above h plus the slice height, and
    // the walk over whole areas.
    bool VisitCellFacets(EvaBoxSet& set, std::int32_t cell, double h);
    bool VisitSurfaceCollection(EvaBoxSet& set);
    void VisitEdgeRecords(EvaTessArea& area);
    void VisitTessArea(EvaTessBase* area, bool facetsElsewhere);
    // Box unset, or within the reach radius in x and y of the middle and
    // not below the slice.
    bool AreaInReach(const FloatBox& box) const;
    // Handlers of the generic walk; a rotation other than the identity turns
    // the points first.
    void AddFacet(const Cxyz<float>& p, const Cxyz<float>& q, const Cxyz<float>& r,
                  const Quaternion* rotation);
    void AddEdge(const Cxyz<float>& a, const Cxyz<float>& b, const Quaternion* rotation);

    ContactIntervalList intervals;
    Cxy<double> normal{0, 0};
    Cxy<double> direction{0, 0};
    std::pair<float, float> chordRange;
    Cxy<double> chordStart{0, 0};
    Cxy<double> chordEnd{0, 0};
    CCutter cutter;
    double sliceHeight = 0;
    double lineOffset = 0;
    Cxy<double> chordMid{0, 0};
    CCutter reachCutter;  // cutter grown by half the chord: covers every position on it
    // Where the last Profile's cell walk met the grid's edge (sides 0x1 -x,
    // 0x10 +x, 0x100 -y, 0x1000 +y; 0x100000 a cell off the grid; 0x11111
    // the middle off a stock model's grid).
    std::uint32_t searchFlags = 0;

protected:
    // The chord from start to end at the parameters t0 and t1; an empty
    // range (t0 > t1) leaves the reach cutter at the cutter's own size.
    void SetChord(double t0, double t1, const Cxy<double>& start, const Cxy<double>& end);
    void ClearChord();
};

// A side-profile probe whose line crosses a reference segment at right
// angles and slides along it, between two weave contact references.
struct SSideProfileSweep : SSideProfileSegment
{
    // The cell from a's fibre and its neighbour of the other set; the
    // reference is a's 2-D segment of the list, or without one the segment
    // from a's point to b's. The line starts at fraction 0. Indices outside
    // the weave or the list raise "Generic algorithm failure.".
    SSideProfileSweep(const CWeave& weave, const WeaveContactRef& a, const WeaveContactRef& b,
                      std::span<const Segment2D> segments);

    // Moves the line to fraction f of the reference segment.
    void SetFraction(float f);

    Cxy<double> referenceVector{0, 0};
    double referenceLength = 0;
    double referenceStart = 0;
    double referenceStartAcross = 0;
    std::pair<float, float> cellX{0, 0};
    std::pair<float, float> cellY{0, 0};
    float fraction = 0;
    Cxy<double> lineFoot{0, 0};

protected:
    // For probes that set their own cell and reference.
    SSideProfileSweep() = default;
};
