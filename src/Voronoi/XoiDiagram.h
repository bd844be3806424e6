#pragma once
#include <cstdint>

#include "Core/HeapContainers.h"
#include "Geometry/Cxy.h"

class VoiDiagram;
class XoiBEdge;
class XoiEdge;

// Vertex kinds of an offset diagram.
enum XoiVertexKind : std::int32_t
{
    kXoiMerge = 1,
    kXoiPeak = 2,
    kXoiBottleneck = 3,
    kXoiCorner = 4,
};

// Edge kinds of an offset diagram.
enum XoiEdgeKind : std::int32_t
{
    kXoiOther = 0,
    kXoiStraight = 1,
    kXoiSmoothRay = 2,  // where the two offsets meet tangentially
    kXoiParallelLines = 3,
    kXoiCurvedPlus = 4,
    kXoiCurvedMinus = 5,
    kXoiParallelArcs = 6,
};

// The range a vertex starts with before its flat neighbourhood is known:
// single-precision constants widened, so that it is empty.
inline constexpr double kXoiEmptyRangeLo = static_cast<double>(99999.99f);
inline constexpr double kXoiEmptyRangeHi = static_cast<double>(-8.88888e28f);

class XoiVertex
{
public:
    Cxy<double> Position() const { return {X, Y}; }

    double X = 0, Y = 0;
    double Clearance = 0;  // above the offset boundary
    std::int32_t Kind = 0;
    // Slots by kind: a merge uses E0, E1 (from below) and E3 (up); a peak E0
    // to E2; a bottleneck E0, E1 (rays down to its feet) and E3, E4 (up); a
    // corner E3.
    XoiEdge* E0 = nullptr;
    XoiEdge* E1 = nullptr;
    XoiEdge* E2 = nullptr;
    XoiEdge* E3 = nullptr;
    XoiEdge* E4 = nullptr;
    XoiVertex* Parent = nullptr;
    XoiVertex* Parent2 = nullptr;
    XoiVertex* Child = nullptr;
    XoiVertex* Child2 = nullptr;
    double RangeLo = kXoiEmptyRangeLo;
    double RangeHi = kXoiEmptyRangeHi;
};

// The offset of one boundary element: a circle (centre, radius) or a line
// (unit normal n, constant c of n.p = c), both pushed out by the offset, so a
// point at clearance t lies at Radius + t.
class XoiBEdge
{
public:
    // Outward unit directions of a circle at its corners.
    Cxy<double> StartNormal() const;
    Cxy<double> EndNormal() const;
    // 0 at the start corner, 1 at the end corner; on a circle a ratio of
    // pseudo-angles, -1 on a circle of negative radius.
    double Parameter(const Cxy<double>& q) const;
    Cxy<double> OffsetPoint(double clearance, double parameter) const;

    double X = 0, Y = 0;
    double Radius = 0;
    bool IsCircle = false;
    XoiVertex* StartCorner = nullptr;
    XoiVertex* EndCorner = nullptr;
    XoiVertex* Top = nullptr;
    std::int32_t Loop = -1;
    bool Marked = false;
};

class XoiEdge
{
public:
    // The point at a clearance; raises "Generic algorithm failure." on a
    // parallel edge or one of kind 0.
    Cxy<double> Eval(double clearance) const;
    // The clearance in [lo, hi] at which the point is d from p, assuming the
    // distance grows with the clearance; the fallback, with a warning line,
    // when the search does not meet the tolerance.
    double ReverseEval(const Cxy<double>& p, double d, double lo, double hi, double tolerance,
                       double fallback) const;
    // The lowest clearance, at most bound, at which the diagram point
    // climbing from this edge's point at g is d away from that point.
    double Reach(double g, double bound, double d, double tolerance) const;
    // The highest clearance at which a corner on this edge keeps its tangent
    // points short of a (on the left site) and b (on the right); -1 when
    // undecided.
    double NeighbourLimit(const Cxy<double>& a, const Cxy<double>& b, double epsilon) const;
    // The highest clearance at which the rounding arc stays within
    // limit - g of the sharp corner p.
    double DepthLimit(const Cxy<double>& p, double g, double limit, double fallback) const;

    std::int32_t Kind = kXoiOther;
    XoiBEdge* Left = nullptr;
    XoiBEdge* Right = nullptr;
    XoiVertex* Start = nullptr;  // lower end
    XoiVertex* End = nullptr;    // upper end
};

// A compact copy of one offset region of a Voronoi diagram at one offset:
// the offset boundary, the vertices above it with their clearances from it,
// the edges between them, and the loop tree over its loops and bottlenecks.
// Built once and read-only afterwards; the vectors are sized once, so the
// pointers between elements stay valid for the diagram's life. Its storage is
// on the building thread's heap, and only that thread may use it.
class XoiDiagram
{
public:
    XoiDiagram(double polyEpsilon, double radialPrecision, double avoidBottleneck);
    XoiDiagram(const XoiDiagram&) = delete;
    XoiDiagram& operator=(const XoiDiagram&) = delete;

    // Index of a bottleneck in Bottlenecks, for ties broken by index; any
    // other vertex comes after every bottleneck.
    std::size_t BottleneckIndex(const XoiVertex* v) const;
    // Whether p is below q, or level with it and earlier in Bottlenecks.
    bool Precedes(const XoiVertex* p, const XoiVertex* q) const;

    TArray<XoiVertex> Corners;
    TArray<XoiBEdge> BEdges;
    TArray<XoiVertex*> LoopSeeds;
    double PeakPoint[2] = {0, 0};
    double PolyEpsilon;
    double RadialPrecision;
    double AvoidBottleneck;
    TArray<XoiVertex> Peaks;
    TArray<XoiVertex> Bottlenecks;
    TArray<XoiVertex> Merges;
    TArray<XoiEdge> Edges;
};

// Fills a freshly constructed diagram from region r of a built and labelled
// Voronoi diagram at the offset x the regions were labelled at. Numbers the
// region's elements in the Voronoi diagram as it goes. A loop that does not
// close raises "Unspecified exception."; a vertex without a place in the
// diagram, or a loop-tree walk that does not end, raises "Generic algorithm
// failure.".
void BuildXoiDiagram(XoiDiagram& diagram, VoiDiagram& voronoi, int region, double x);

// Raises "Generic algorithm failure." from one of the offset diagram's sources.
[[noreturn]] void ThrowXoiFailure(const char* source, int line);
inline constexpr const char* kXoiEdgeSource = "Voronoi\\xoiEdge";
inline constexpr const char* kXoiDiagramSource = "Voronoi\\xoiDiagram";
inline constexpr const char* kXoiOffsetsSource = "voronoi\\xoipositionoffsets";
