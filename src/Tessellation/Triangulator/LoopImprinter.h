#pragma once
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "Core/Cxyz.h"
#include "Core/HeapContainers.h"
#include "Evaluator/EvaSurface.h"
#include "Geometry/GridC.h"
#include "Tessellation/Triangulator/PSMesh.h"
#include "Tessellation/Triangulator/TrimSegment.h"

class FacetChecker;
class LiveWorkUnit;

// One loop point located in the grid mesh: in a triangle with the weights of
// its second and third vertex, on an edge, or on a vertex (always also on an
// edge, which may stay -1 until the point is snapped).
struct LocatedPoint
{
    double U = 0, V = 0;
    double X = 0, Y = 0, Z = 0;
    std::int64_t GridTriangle = kNoIndex;
    double Weight1 = 0, Weight2 = 0;
    bool OnEdge = false;
    std::int64_t GridEdge = kNoIndex;
    double EdgeParameter = 0;  // 0 at the edge's first vertex, 1 at its second
    bool OnVertex = false;
    std::int64_t GridVertex = kNoIndex;
    // The loop point it was made from; -1 for corners and re-located points.
    std::int64_t SourceIndex = kNoIndex;
};

struct FacetHit;

// Where a facet query put the point: its triangle, weights and on-side flag.
void TakeFacetHit(LocatedPoint& p, const FacetHit& hit);

// The u (or v) jump limit of a parameter range: a step changing u by more
// counts as a jump across the box.
double ImprintJumpLimit(double range);

// One boundary loop handed to the imprinting stage with the tolerances it is
// imprinted at. It refers to the pass's lists and lives no longer than they.
struct SImprintLoop
{
    const TArray<Cxyz<double>>& Points3D;    // the loop's sampled points
    const TArray<SParameterPair>& PointsUV;  // one per 3-D point, or none
    double SnapTolerance;                    // mm: onto grid edges and vertices
    double Tolerance;                        // mm: the pass's
};

// What the imprinting stage tells its pass besides the pieces and chains.
struct SImprintOutcome
{
    bool Winds = false;   // the loop winds round a closed parameter direction
    bool OnBox = false;   // every segment runs along a side of the box
    bool GaveUp = false;  // no pieces and no chains were made
};

// Cuts one boundary loop into pieces between grid-mesh vertices, each inside
// one grid triangle or along one grid edge, appending vertices to the mesh
// where the loop crosses an edge or stops inside a triangle (no triangle or
// edge changes), and builds the loop's chains of vertex indices. One
// imprinter serves one call on the worker thread that owns the mesh; its
// lists live on that thread's private heap.
class LoopImprinter
{
public:
    // Pieces one segment may add in one attempt.
    static constexpr std::size_t kMaxPiecesPerSegment = 10000;
    // Halvings of one chord between two loop points: 2^-32 of a chord is
    // below any tolerance the settings allow.
    static constexpr int kMaxChordSplits = 32;

    // Pieces must be empty; the loop's chains are appended to chains.
    SImprintOutcome Imprint(PSMesh& mesh, EvaSurface& surface, const SImprintLoop& input,
                            TArray<LoopPiece>& pieces, TArray<TGridC>& chains, LiveWorkUnit& unit);

    // The steps of Imprint, open for the stage's own tests. Prepare sets the
    // fields and the mesh's look-up tables; the mesh's edges and triangles
    // must not change afterwards.
    void Prepare(PSMesh& mesh, EvaSurface* surface, double snapTolerance, double tolerance,
                 bool hasLoopPoints);
    // Locates the loop's points on the mesh. Between two points of a loop
    // without (u, v) points the chord is split at its middle, and its halves
    // in turn, while the mesh point at the parameters' middle lies farther
    // from the chord's middle than the nearest mesh point does, by more than
    // the tolerance: the walk follows the straight way in (u, v), and a chord
    // that strays from the surface (by a cone's tip) projects elsewhere. A
    // chord back along an earlier one takes that one's points, reversed.
    void Locate(const FacetChecker& checker, const TArray<Cxyz<double>>& points3D,
                const TArray<SParameterPair>& pointsUV, TArray<LocatedPoint>& loop);
    void AppendLocated(const FacetChecker& checker, TArray<LocatedPoint>& loop,
                       const LocatedPoint& c);
    bool LocateNearest(const FacetChecker& checker, const Cxyz<double>& point, LocatedPoint& c);
    void FollowChord(const FacetChecker& checker, const Cxyz<double>& a, const Cxyz<double>& b,
                     const LocatedPoint& la, const LocatedPoint& lb, int splitsLeft,
                     TArray<LocatedPoint>& loop);
    // The middle of two located points in (u, v), the nearer way round a
    // closed direction.
    SParameterPair ParameterMiddle(const LocatedPoint& a, const LocatedPoint& b) const;
    bool OnBoxSides(const TArray<LocatedPoint>& loop) const;
    void RotateStart(TArray<LocatedPoint>& loop) const;

    void Snap(LocatedPoint& p, bool parameterTieBreak);
    void SnapToSideOrVertex(LocatedPoint& p, bool parameterTieBreak);
    // A point on an edge of the triangle a b c takes exactly the u or v that
    // both ends of that edge have.
    void KeepSharedParameters(LocatedPoint& p, const PSVertex& a, const PSVertex& b,
                              const PSVertex& c);
    void PlaceOnEdge(LocatedPoint& p, std::int64_t edge);
    void Reevaluate(LocatedPoint& p);
    void PlaceOnSeamEdge(LocatedPoint& p, bool alongU);
    std::pair<bool, bool> SpikeTest(const LocatedPoint& r, const LocatedPoint& p,
                                    const LocatedPoint& n) const;
    void RelocateSpikes(const FacetChecker& checker, const TArray<Cxyz<double>>& points3D,
                        TArray<LocatedPoint>& loop);
    bool ChooseSeamSides(TArray<LocatedPoint>& loop);
    void HoldSeamRun(const LoopPiece& piece, TArray<LocatedPoint>& loop, std::size_t i);

    bool TraceSegment(const FacetChecker& checker, TArray<LoopPiece>& pieces, const LocatedPoint& a,
                      const LocatedPoint& b, bool secondAttempt);
    bool WalkSegment(TArray<LoopPiece>& pieces, const LocatedPoint& a, const LocatedPoint& b,
                     bool checkDeviation);
    bool SamePosition(const LocatedPoint& a, const LocatedPoint& b) const;
    void SwitchSeamCopies(LocatedPoint& q, LocatedPoint& r);
    bool InSameCell(const LocatedPoint& q, const LocatedPoint& r) const;
    std::int64_t FindExitEdge(const LocatedPoint& q, const LocatedPoint& r) const;
    void CrossExitEdge(TArray<LoopPiece>& pieces, const LocatedPoint& q, const LocatedPoint& r,
                       bool inParameterSpace, LocatedPoint& crossing);
    void AddPiece(TArray<LoopPiece>& pieces, const LocatedPoint& q, const LocatedPoint& r);
    void FixEndEdges(LoopPiece& piece) const;
    double ExcessLength(const TArray<LoopPiece>& pieces, std::size_t first, const LocatedPoint& a,
                        const LocatedPoint& b) const;

    // Appends the pieces [first, end) of the list once more, last first and
    // each turned round: a segment that runs back along an earlier one.
    void AppendReversed(TArray<LoopPiece>& pieces, std::size_t first, std::size_t end) const;
    // Whether the emitted pieces that do not cancel out (a vertex pair used
    // an odd number of times) all run along sides of the box, and some do.
    bool CancelledOntoBoxSides(const TArray<LoopPiece>& emitted) const;

    void MergeAndEmitPieces(TArray<LoopPiece>& working, TArray<LoopPiece>& emitted);
    void BuildChains(const TArray<LoopPiece>& emitted, TArray<TGridC>& chains, bool& winds);

    PSMesh* Mesh = nullptr;
    double SnapTolerance = 0;             // mm
    double RelocateToleranceSquared = 0;  // mm²
    EvaSurface* Surface = nullptr;
    bool GaveUp = false;
    bool HasLoopPoints = false;
    double UJumpLimit = 0, VJumpLimit = 0;

private:
    struct SSegmentUV
    {
        double u0, v0, u1, v1;
    };
    // The grid edges lying on one seam line, by their low end along it.
    struct SSeamEdge
    {
        double low, high;
        std::int64_t edge;
    };
    using SeamLine = TArray<SSeamEdge>;
    struct SPairHash
    {
        std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& k) const noexcept;
    };
    using EdgeMap = std::unordered_map<
        std::pair<std::int64_t, std::int64_t>, std::int64_t, SPairHash, std::equal_to<>,
        HeapAllocator<std::pair<const std::pair<std::int64_t, std::int64_t>, std::int64_t>>>;

    const PSVertex& Vertex(std::int64_t v) const;
    const PSEdge& Edge(std::int64_t e) const;
    const PSTriangle& Triangle(std::int64_t t) const;
    void BuildIndexes();
    void BuildSeamLines(bool alongU);
    // The first grid edge (in index order) joining the two vertices, or -1.
    std::int64_t JoiningEdge(std::int64_t a, std::int64_t b) const;
    // The first grid edge (in index order) on the line u = value (alongU) or
    // v = value whose span from its first to its second vertex holds at.
    std::int64_t SeamEdgeAt(bool alongU, double value, double at) const;
    bool OnCollapsedV(const LocatedPoint& p) const;
    bool OnCollapsedU(const LocatedPoint& p) const;
    bool SideCrosses(std::int64_t edge, const SSegmentUV& s) const;
    double SideDistance(std::int64_t edge, const SSegmentUV& s) const;
    std::int64_t CrossedOtherSide(std::int64_t edge, std::int64_t triangle,
                                  const SSegmentUV& s) const;
    std::pair<std::int64_t, double> NearestOtherSide(std::int64_t edge, std::int64_t triangle,
                                                     const SSegmentUV& s) const;
    void SeamPart(TArray<LocatedPoint>& loop, bool alongU, bool& applied);
    void HoldSeamPart(const LoopPiece& piece, TArray<LocatedPoint>& loop, std::size_t i,
                      bool alongU);
    void SwitchSeamPart(LocatedPoint& q, LocatedPoint& r, bool alongU);
    void Tick();

    // Triangles by vertex (ascending), as offsets into one list.
    TArray<std::int64_t> m_vertexTriangleStart;
    TArray<std::int64_t> m_vertexTriangles;
    EdgeMap m_edgeByVertices;
    std::unordered_map<double, SeamLine, std::hash<double>, std::equal_to<>,
                       HeapAllocator<std::pair<const double, SeamLine>>>
        m_seamLinesU, m_seamLinesV;
    std::size_t m_indexedVertices = 0;
    LiveWorkUnit* m_unit = nullptr;
    std::uint32_t m_ticks = 0;
};
