#pragma once
#include <cstdint>
#include <map>
#include <utility>

#include "Core/HeapContainers.h"
#include "Tessellation/Triangulator/PSMesh.h"
#include "Tessellation/Triangulator/TrimSegment.h"

class LiveWorkUnit;

// The lists of one grid triangle (region) of the region stage.
struct RegionLists
{
    // Trim-edge ends on one of the triangle's sides, once per end.
    TArray<std::int64_t> EdgePoints;
    TArray<std::int64_t> EdgePointEdges;  // the grid edge of each
    TArray<std::int64_t> Pieces;          // trim edges the triangle holds
    // The edge points that end no trim edge of the triangle, each once: they
    // divide its sides as its neighbours divide theirs.
    TArray<std::int64_t> ExtraPoints;
    TArray<std::int64_t> ExtraPointEdges;
};

// The region stage of a pass: every grid triangle is triangulated again with
// the trim-edge ends in it and on its sides into the trimmed mesh, and every
// trim edge (the loop pieces merged by vertex pair) becomes an edge of it,
// linked both ways. Made, run and dropped by one pass on its worker thread;
// its lists live on that thread's private heap.
class RegionTriangulator
{
public:
    using VertexPair = std::pair<std::uint64_t, std::uint64_t>;
    using PairMap = std::map<VertexPair, std::int64_t, std::less<>,
                             HeapAllocator<std::pair<const VertexPair, std::int64_t>>>;

    // Each loop's pieces in loop order; trimEdges is empty on entry.
    void Run(PSMesh& gridMesh, const TArray<TArray<LoopPiece>>& pieceLists, double tolerance,
             PSMesh& trimmedMesh, TArray<LoopPiece>& trimEdges, bool& gaveUp, LiveWorkUnit& unit);

    // The steps of Run, open for the stage's own tests. Prepare takes the
    // meshes over and copies the grid's vertices and flags.
    void Prepare(PSMesh& gridMesh, double tolerance, PSMesh& trimmedMesh);
    void TriangulateRegions(TArray<LoopPiece>& trimEdges, LiveWorkUnit& unit);
    void SplitAlongGridEdges(TArray<LoopPiece>& trimEdges);
    void TriangulateRegion(TArray<LoopPiece>& trimEdges, std::size_t region);
    // Drops the vertices beyond the grid's that no triangle uses.
    void CompactCrossingVertices(TArray<LoopPiece>& trimEdges);

    // The trim-edge list.
    void BuildTrimEdges(const TArray<TArray<LoopPiece>>& pieceLists, TArray<LoopPiece>& trimEdges);
    void BuildTrimEdgeKeys(TArray<LoopPiece>& trimEdges);
    void MergeTrimEdges(TArray<LoopPiece>& trimEdges, std::int64_t kept, std::int64_t dropped);
    std::int64_t SplitTrimEdge(TArray<LoopPiece>& trimEdges, std::int64_t i, std::int64_t p);
    void ReplaceTrimEdge(TArray<LoopPiece>& trimEdges, std::int64_t& i, std::int64_t p,
                         std::int64_t e1, std::int64_t e2);

    // Re-triangulation of one region.
    void InsertRegionPoints(TArray<LoopPiece>& trimEdges, std::size_t region);
    struct SLocation
    {
        std::int64_t triangle = kNoIndex;
        bool onSide = false;
        int side = 0;
    };
    SLocation LocatePoint(std::int64_t p, std::int64_t k0) const;
    bool InsideApexAngle(std::int64_t p, std::int64_t q, std::int64_t k0, int side) const;
    std::pair<std::int64_t, std::int64_t> FindNeighbour(std::int64_t q, std::int64_t k0,
                                                        int side) const;
    std::int64_t FindTriangleWithPointOnSide(std::int64_t p, std::int64_t k0, int side) const;
    std::int64_t SharedEdge(std::int64_t a, std::int64_t b);

    // Recovery of the trim edges as mesh edges.
    void RecoverTrimEdges(TArray<LoopPiece>& trimEdges, std::size_t region, std::int64_t first);
    void MatchEdge(TArray<LoopPiece>& trimEdges, std::int64_t e, bool withFlip);
    bool TryFlip(std::int64_t e);
    void FindCrossings(const TArray<LoopPiece>& trimEdges, std::int64_t t, std::int64_t first,
                       TArray<std::int64_t>& edges, TArray<std::int64_t>& points);
    bool SplitAtCrossing(TArray<LoopPiece>& trimEdges, std::int64_t& t, std::int64_t e,
                         std::int64_t p, bool& last);
    bool RerouteThroughNeighbour(TArray<LoopPiece>& trimEdges, std::int64_t t, std::int64_t first);
    void ImproveAngles(std::int64_t first);
    // Takes work from the budget left; false once too little is left.
    static bool Spend(std::int64_t& left, std::int64_t work);
    // A scan over that many edges of the region; false, giving up, once the
    // scan budget is spent.
    bool SpendScan(std::int64_t edges);

    static VertexPair PairOf(std::int64_t a, std::int64_t b);

    double Tolerance = 0;  // mm
    PSMesh* GridMesh = nullptr;
    PSMesh* TrimmedMesh = nullptr;
    TArray<RegionLists> Regions;
    bool Abandoned = false;
    PairMap PendingEdges;
    PairMap TrimEdgeKeys;
    // Work the regions may still do, negative for no limit. When the angle
    // improvement runs out, the remaining regions keep the angles that
    // recovery left. When the edge scans of recovery run out, the stage gives
    // up. Either sets WorkCut.
    std::int64_t AngleWorkLeft = -1;
    std::int64_t ScanWorkLeft = -1;
    bool WorkCut = false;

private:
    void Link(TArray<LoopPiece>& trimEdges, std::int64_t t, std::int64_t e);
    void Unlink(TArray<LoopPiece>& trimEdges, std::int64_t t);
    void LinkIfEndsMatch(TArray<LoopPiece>& trimEdges, std::int64_t t, std::int64_t e);
    bool EdgeCrossesTrimEdge(const LoopPiece& t, std::int64_t e, double& s) const;
    void SplitCrossings(TArray<LoopPiece>& trimEdges, std::int64_t t,
                        const TArray<std::int64_t>& edges, const TArray<std::int64_t>& points);
    void LinkPass(TArray<LoopPiece>& trimEdges, std::int64_t first);
    bool AnyOpen(const TArray<LoopPiece>& trimEdges, std::size_t region) const;
    PSEdge& EdgeAt(std::int64_t e) { return TrimmedMesh->Edges[static_cast<std::size_t>(e)]; }
    const PSVertex& VertexAt(std::int64_t v) const
    {
        return TrimmedMesh->Vertices[static_cast<std::size_t>(v)];
    }
};
