#pragma once
#include <cstddef>
#include <cstdint>

#include "Core/HeapContainers.h"
#include "Geometry/Cxy.h"
#include "Geometry/GridVal.h"
#include "Platform/CString.h"

class CTessBoundary;
class ILogContext;

// The arc from start about centre to end, of the radius at its start.
struct MorphArc
{
    Cxy<double> start;
    Cxy<double> centre;
    Cxy<double> end;
    bool clockwise = false;

    double Radius() const;
    double Sweep() const;                        // [0, 2 pi)
    Cxy<double> PointAt(double fraction) const;  // of the sweep
};

// The unit vector of v; v itself when it has no length.
Cxy<double> MorphUnit(const Cxy<double>& v);
// "(x, y)" with six decimals, as the warning lines give points.
CString MorphPointText(const Cxy<double>& p);

// One position of a drive boundary: its XY and the code's kind and flag bits
// (bits 20 and up; the point index is dropped).
struct MorphPosition
{
    float x = 0;
    float y = 0;
    std::uint64_t bits = 0;
};

// The run's own copy of one drive boundary's first pass, or a bridge the run
// made: its positions in order (a closed one repeating its first point at its
// last position), whether it is closed and its edge type. Copies keep the
// boundaries out of the store, so a run adds no entities of its own.
struct MorphBoundary
{
    TArray<MorphPosition> positions;
    bool closed = false;
    bool perpendicular = false;

    std::size_t Count() const { return positions.size(); }
    Cxy<double> Point(std::size_t p) const { return {positions[p].x, positions[p].y}; }
    // A code of kind 4 (clockwise) or 5 (counter-clockwise).
    bool IsArcCentre(std::size_t p) const;
    bool Clockwise(std::size_t p) const;
};
using MorphBoundaryList = TArray<MorphBoundary>;

// The first pass of a stored boundary as the run's copy; an empty copy when
// the boundary has no pass.
MorphBoundary CopyMorphBoundary(const CTessBoundary& boundary);
// A straight two-point boundary from a to b.
MorphBoundary MakeMorphLine(const Cxy<float>& a, const Cxy<float>& b, bool perpendicular);

struct MorphEdgeEnd
{
    std::int32_t Edge = -1;
    bool AtStart = false;
};

struct MorphSortedEnd
{
    double Angle = 0;
    std::int32_t EndIndex = 0;
};

// A point where two or more boundaries meet exactly, with the edge ends
// leaving it sorted by direction for the face walk.
struct MorphNode
{
    Cxy<float> Point;
    TArray<MorphEdgeEnd> EdgeEnds;
    TArray<MorphSortedEnd> SortedEnds;
    TArray<bool> Visited;  // one per edge end
    // Sorted (edge, position in SortedEnds) pairs, so that a walk finds the
    // arriving edge without a scan of every end.
    TArray<std::pair<std::int32_t, std::int32_t>> EdgeLookup;

    // The end by which a face walk that arrived along the edge leaves: the
    // next end anticlockwise after the arriving one; -1 when used already.
    std::int32_t NextEnd(std::int32_t arrivingEdge);
};

// A boundary section between two consecutive nodes, in the boundary's own
// direction; on a closed boundary EndPos may lie at or below StartPos, the
// section then running over the seam.
struct MorphEdge
{
    std::int32_t StartNode = -1;
    std::int32_t EndNode = -1;
    std::int32_t Boundary = -1;
    std::int32_t StartPos = 0;
    std::int32_t EndPos = 0;
    std::int32_t PatchForward = -1;
    std::int32_t PatchReverse = -1;
    bool Used = false;
};

// A three- or four-sided face: parallel sides 0 and 1 running from side 2 to
// side 3, perpendicular sides 2 and 3 running from side 0 to side 1, one of
// them possibly empty. Coordinates in double.
struct MorphPatch
{
    bool Valid = false;
    bool Orientation = false;
    TArray<Cxy<double>> Points;
    TArray<CGridVal> SideGrids[4];  // codes indexing Points, with the boundary flag bits
    TArray<double> SideParams[4];   // normalised length per position, -1 at arc centres
    double SideLengths[4] = {0, 0, 0, 0};
    TArray<std::int32_t> SideEdges[4];
    std::int32_t Strip = 0;
    Cxy<double> CornerA, CornerB, CornerC, CornerD;

    void ComputeSideParameters();
    // The point of the side at normalised length t.
    Cxy<double> PointOnSide(int side, double t) const;
    // The blended (Coons) point: a along the parallel sides, b across them.
    Cxy<double> PointAt(double a, double b) const;
};

// The positions an edge covers in its boundary's direction: StartPos up to
// EndPos, over the seam of a closed boundary (whose last position, the
// repeat of the first, is passed over).
void EdgePositions(const MorphEdge& edge, const MorphBoundary& boundary, TArray<std::int32_t>& out);

// The boundary graph and the patches of one run. Rejections are warning
// lines of the log context and the run goes on. One thread.
class MorphGraph
{
public:
    MorphGraph(const MorphBoundaryList& boundaries, const ILogContext* log);

    void BuildBoundaryGraph();
    void BuildPatches();

    void SortEdgeEnds(MorphNode& node);
    // Appends "Edge{(x, y), (x, y)}" for each edge, ", " between them.
    void FormatEdges(CString& text, const TArray<std::int32_t>& edges) const;

    bool IsBoundedFace(const TArray<std::int32_t>& edges, const TArray<std::int32_t>& nodes) const;
    bool MakePatchFromFace(TArray<std::int32_t> edges, TArray<std::int32_t> nodes);

    bool Perpendicular(std::int32_t edge) const;

    TArray<MorphNode> Nodes;
    TArray<MorphEdge> Edges;
    TArray<MorphPatch> Patches;

private:
    struct SSide
    {
        TArray<std::int32_t> edges;
        bool forward = true;
        int code = -1;
    };

    void Warn(const CString& text) const;
    void WarnWithEdges(const char* text, const TArray<std::int32_t>& edges) const;
    void AddEdge(std::int32_t boundary, std::int32_t from, std::int32_t to);
    void DropUndirectedEdges();
    void RemoveDanglingChains();
    void RemoveEnd(MorphNode& node, std::int32_t edge);
    // Nodes of other parts of the graph inside the face: a hole the patch
    // would cover.
    bool FaceHasHole(const TArray<std::int32_t>& edges, const TArray<std::int32_t>& nodes) const;
    void FaceOutline(const TArray<std::int32_t>& edges, const TArray<std::int32_t>& nodes,
                     TArray<Cxy<double>>& points, TArray<CGridVal>& codes) const;
    void BuildPatch(TArray<SSide>& sides, bool orientation);
    void AddSideGrid(const SSide& side, MorphPatch& patch);

    const MorphBoundaryList& m_boundaries;
    const ILogContext* m_log;
    TArray<std::int32_t> m_component;  // per node, after the graph is built
};
