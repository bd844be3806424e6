#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/HeapContainers.h"
#include "Geometry/Cxy.h"
#include "Geometry/FloatBox.h"
#include "Geometry/IntervalList.h"
#include "Machining/Fibre/FibreInterval.h"
#include "Machining/Tools/Cutter.h"
#include "Machining/Tools/CutterContact.h"

class CPipeThinToolpath;
class EvaBoxSet;
class FMsArray;
class LiveWorkUnit;
class TGridC;
class ToolBoxSet;

// The blocked chord stretches of a side-profile probe.
using ContactIntervalList = FloatIntervalListOf<SContactInterval>;

// One interval end that lies strictly between two crossing fibres of the
// other set, linked along its loop.
struct SWeaveCrossing
{
    bool onFirstSet = false;  // an end on an X fibre
    bool atHigh = false;
    std::int32_t fibre = 0;
    std::int32_t interval = 0;
    std::int32_t cross = 0;  // between crossing fibres cross - 1 and cross
    std::int32_t next = -1;  // sorted index of the following crossing, -1 unlinked
    std::int32_t mark = -1;  // -2 entering an ambiguous cell, else a link segment index
    bool visited = false;
};

// The cell a crossing's loop enters (its key) and the one it leaves.
std::pair<std::int32_t, std::int32_t> CrossingKey(const SWeaveCrossing& c);
std::pair<std::int32_t, std::int32_t> CrossingSourceCell(const SWeaveCrossing& c);
bool WeaveCrossingLess(const SWeaveCrossing& a, const SWeaveCrossing& b);

// One crossing on the boundary of one cell; sides clockwise from the top:
// 0 north, 1 east, 2 south, 3 west.
struct SCellBoundaryEntry
{
    std::int32_t side = 0;
    std::int32_t crossing = 0;
    std::int32_t entering = 0;
    std::int32_t interval = 0;
};
bool CellBoundaryLess(const SCellBoundaryEntry& a, const SCellBoundaryEntry& b);

// The test segment inside a cell that proved two covered pieces connected.
struct SWeaveLinkSegment
{
    Cxy<double> start{0, 0};
    Cxy<double> end{0, 0};
};

// (loop number, first crossing of the loop) for every loop of one group.
using WeaveLoopGroup = std::vector<std::pair<std::int32_t, std::int32_t>>;
using WeaveLoopGroups = std::vector<WeaveLoopGroup>;
using WeaveExtraSets = std::vector<ToolBoxSet*>;

// A planar region at one height sampled along two families of fibres: the
// first at constant x running along y, the second at constant y running
// along x, each fibre holding its sorted covered intervals. Reconciling the
// families and joining the interval ends gives the region's boundary loops,
// covered side on their left. Built, used and destroyed on one worker
// thread: every vector is on that thread's private heap.
class CWeave
{
public:
    CWeave();
    // Laid over an XY box (xmin, xmax, ymin, ymax of the box) grown by
    // spacing + max(offset, 0). A spacing that is not a finite number above
    // 0 raises "Generic algorithm failure.".
    CWeave(const FloatBox& xyBox, float offset, float spacing);
    // The same over the XY box of the set's region.
    CWeave(ToolBoxSet& set, float offset, float spacing);
    virtual ~CWeave() = default;
    CWeave(const CWeave&) = default;
    CWeave& operator=(const CWeave&) = default;

    const CFibreSet& FibreSet(bool first) const { return first ? xFibres : yFibres; }

    // The layout, cutter and settings of other; intervals stay as they are.
    void CopyLayout(const CWeave& other);
    // Other's intervals and loop marks with its height, kind, box and
    // layout ranges; both weaves must have the same layout.
    void CopyIntervals(const CWeave& other);

    // A fully covered top or right border becomes a covered border fibre,
    // and the four border fibres are made to agree with every crossing fibre.
    void CloseBorders();
    void MatchBorderCrossing(std::int32_t xIndex, std::int32_t yIndex);
    // Both sets from the set's segments (ComputeFromToolBoxSet), borders
    // closed. Mode 1 for a positive offset, 0 for none, -1 for a negative
    // one; the offset is taken by its size.
    void FillFromToolBoxSet(ToolBoxSet& set, float offset, std::int32_t mode, bool complement);

    // Intervals of collision with the facets of the set at height z.
    void SliceAtHeight(double z, EvaBoxSet& surfaces, LiveWorkUnit& unit);
    void AddFacetContacts(const Cxyz<float>& p0, const Cxyz<float>& p1, const Cxyz<float>& p2);
    void AddTriangle(const Cxyz<float>& p0, const Cxyz<float>& p1, const Cxyz<float>& p2)
    {
        AddFacetContacts(p0, p1, p2);
    }
    void AddEdgeContacts(const Cxyz<float>& p0, const Cxyz<float>& p1);
    // The same contacts on the Y fibres alone, for a caller that reads no X
    // fibre's intervals: half the work.
    void AddEdgeContactsToYFibres(const Cxyz<float>& p0, const Cxyz<float>& p1);
    // The arc in plan from start about centre to end (clockwise with sense),
    // its height linear from start to end, chorded within the tolerance.
    void AddArcContacts(const Cxyz<double>& start, const Cxyz<double>& centre,
                        const Cxyz<double>& end, bool sense, double tolerance);
    // The arc in the vertical plane through start and end over its upper half
    // (sense set) or lower half, chorded within the tolerance.
    void AddArc3DContacts(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
                          const Cxyz<double>& end, double tolerance);

    // How far the two weaves' contours lie apart; allowance is added to the
    // gap measure.
    float Deviation(const CWeave& other, float allowance) const;
    double MaxEndDeviation(const CFibreSet& s, const CFibreSet& t, std::int32_t mode) const;
    double NearestBoundaryDistance(const Cxy<float>& point, std::int32_t i, std::int32_t j,
                                   std::int32_t mode, bool inGaps) const;
    static double MaxGapDeviation(const CWeave& a, const CWeave& b, std::int32_t mode);

    // Makes the two sets agree; a weave still changing after ten passes
    // raises "Generic algorithm failure.".
    void Weave(bool mergeAll);
    void LinkCrossings(std::vector<SWeaveCrossing>& crossings, std::vector<std::int32_t>& ambiguous,
                       bool mergeAll);
    void CollectCellBoundary(const std::vector<SWeaveCrossing>& crossings, std::int32_t first,
                             std::vector<SCellBoundaryEntry>& out) const;
    // links is used only with surfaces.
    void ResolveCell(std::vector<SWeaveCrossing>& crossings, std::int32_t first,
                     std::vector<SWeaveLinkSegment>* links, EvaBoxSet* surfaces,
                     const WeaveExtraSets* extra, bool separate);
    // Numbers the loops into the intervals' loop marks and groups the loops
    // around each gap region; the number of loops.
    std::int32_t CollectLoops(WeaveLoopGroups& groups,
                              const std::vector<SWeaveCrossing>& crossings);
    // One closed pass of kind 13 per grouped loop.
    void ExtractLoops(CPipeThinToolpath& toolpath);
    // Walks every grouped loop once from its first crossing: visit(true, ...)
    // at that crossing, visit(false, ...) at each following one; the
    // contact is the one the crossing's interval end carries.
    void VisitLoops(
        const std::function<void(bool first, const Cxy<float>&, const SCutterContact&)>& visit);
    // The intervals this weave's cutter makes against every move of the
    // toolpath whose signal is positive; moves of a negative signal, vertical
    // arcs and pass ends are skipped. Plan arcs go in as chords within the
    // toolpath's chord tolerance.
    void AddPassEdges(const CPipeThinToolpath& toolpath);
    // The edges of one traced profile with every point lifted to height
    // (mm): straight steps and chorded arcs, border steps (flag part
    // 0x40000000 at the step's end) left out. A grid of fewer than two
    // positions adds nothing.
    void AddGridProfile(const FMsArray& points, const TGridC& grid, double height);

    // (fibre position, end value) on an X fibre, (end value, fibre position)
    // on a Y fibre.
    Cxy<float> CrossingPoint(const SWeaveCrossing& c) const;

    CFibreSet xFibres;
    CFibreSet yFibres;
    CCutter cutter;
    double sliceHeight = 0;  // of the cutter tip
    std::int32_t userKind = 0;
    float box[6] = {kUnsetRangeMin, kUnsetRangeMax, kUnsetRangeMin,
                    kUnsetRangeMax, kUnsetRangeMin, kUnsetRangeMax};
    std::pair<float, float> layoutX{kUnsetRangeMin, kUnsetRangeMax};
    std::pair<float, float> layoutY{kUnsetRangeMin, kUnsetRangeMax};
    float levelValue = 0;
    double chordTolerance = -1.0;
    bool upward = false;  // segment heights measured downward from the slice

protected:
    void LayOut(float xmin, float xmax, float ymin, float ymax, float offset, float spacing);
    // The edge's contacts on x (null: none) and on the Y fibres.
    void AddEdgeContactsTo(CFibreSet* x, const Cxyz<float>& p0, const Cxyz<float>& p1);
    void AddFibreFacet(CFibreSet& set, std::pair<float, float> posRange, double rho,
                       std::pair<float, float> runRange, const Cxyz<float>* p, bool edge);
    void SetBoxXY(float xmin, float xmax, float ymin, float ymax);
};
