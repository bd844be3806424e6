#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "Core/Cxyz.h"
#include "Core/HeapContainers.h"

class EvaSurface;
class LiveWorkUnit;
struct TrimSegment;

// A vertex of a parameter-space mesh: its surface parameters and the 3-D
// point of the surface there, in output space.
struct PSVertex
{
    double U = 0, V = 0;
    double X = 0, Y = 0, Z = 0;
};

// Inside values of a triangle.
inline constexpr std::int32_t kInsideUnlabelled = 0;
inline constexpr std::int32_t kInsideTrimmed = 1;
inline constexpr std::int32_t kOutsideTrimmed = 2;

inline constexpr std::int64_t kNoIndex = -1;

// Side k runs from vertex k to vertex k + 1 (side 2 back to vertex 0).
// Inside and Settled stand last so that the record packs into 80 bytes.
struct PSTriangle
{
    std::array<std::int64_t, 3> Vertices{kNoIndex, kNoIndex, kNoIndex};
    std::array<std::int64_t, 3> Edges{kNoIndex, kNoIndex, kNoIndex};
    std::array<std::int64_t, 3> SourceEdges{kNoIndex, kNoIndex,
                                            kNoIndex};  // grid edges, trimmed mesh only
    std::int32_t Inside = kInsideUnlabelled;
    bool Settled = false;
};

// Both slots (triangle s, its apex Opposite s) form a pair; a free slot
// holds -1 in both. Vertices hold the smaller index first.
struct PSEdge
{
    std::array<std::int64_t, 2> Vertices{kNoIndex, kNoIndex};
    std::array<std::int64_t, 2> Triangles{kNoIndex, kNoIndex};
    std::array<std::int64_t, 2> Opposite{kNoIndex, kNoIndex};
    std::int64_t TrimEdge = kNoIndex;
    bool Settled = false;
    bool Passable = true;
};

struct PSBox
{
    double UMin = 0, UMax = 0, VMin = 0, VMax = 0;
};

// A closed parameter interval; unset while low exceeds high.
struct PSRange
{
    static constexpr double kUnsetLow = 99999.9921875;
    static constexpr double kUnsetHigh = -8.888880207560043e28;

    double low = kUnsetLow, high = kUnsetHigh;
    bool IsUnset() const { return low == kUnsetLow && high == kUnsetHigh; }
};

// Out edges of the splitting operations: the two halves of the split edge
// and the edges that join the new vertex to the apexes.
struct PSSplitEdges
{
    std::int64_t h0 = kNoIndex, h1 = kNoIndex, c0 = kNoIndex, c1 = kNoIndex;
};

// A triangle turned so that its apex is last, (x, y, apex): its side from y
// to the apex and its side from the apex to x.
struct PSOpenedTriangle
{
    std::int64_t x, y, toApex, fromApex;
};

// The mesh every stage of the triangulator edits: flat vectors of vertices,
// triangles and edges that refer to each other by index (-1 none), triangles
// counter-clockwise in (u, v). Records are appended or rewritten in place,
// never removed. Every container lives on the private heap of the thread
// that made the mesh, so only that thread may use it.
class PSMesh
{
public:
    using PositionKey = std::array<double, 3>;
    using ParameterKey = std::pair<double, double>;
    using PositionMap = std::multimap<PositionKey, std::int64_t, std::less<PositionKey>,
                                      HeapAllocator<std::pair<const PositionKey, std::int64_t>>>;
    using ParameterMap = std::multimap<ParameterKey, std::int64_t, std::less<ParameterKey>,
                                       HeapAllocator<std::pair<const ParameterKey, std::int64_t>>>;

    PSMesh();
    PSMesh(const PSMesh&) = delete;
    PSMesh& operator=(const PSMesh&) = delete;

    // Empty records with no storage (on the constructing thread's heap), flags and box zero.
    void Init();
    // Empties the records keeping their storage, zeroes flags and box.
    void Reset();

    // The (u, v) extent of the triangles marked inside; unset without any.
    void FitBoxToInside(PSRange& u, PSRange& v) const;
    // The exact (u, v) match, else the nearest vertex closer than 1e5 in the
    // parameter plane, else -1.
    std::int64_t FindVertexByParameter(double u, double v) const;

    // Orientation. Labels every triangle inside or outside by floods from
    // the box sides across the trim edges; false when a triangle of real
    // height (tolerance, mm) stays unlabelled. The unit, when given, is asked
    // at every seed and every few thousand flood steps whether to go on.
    bool LabelRegions(const TArray<TrimSegment>& trimEdges, bool boundaryOrientation,
                      double tolerance, LiveWorkUnit* unit = nullptr);
    // The multiplicity of each trim edge, a seed and its label (true inside);
    // how many more triangles are labelled than before (a conflict takes one
    // label back).
    std::int64_t FloodRegion(const TArray<std::int64_t>& multiplicities, std::int64_t seed,
                             bool label, LiveWorkUnit* unit = nullptr);
    // Whether the labels are to be reversed by the box sides the inside and
    // the outside triangles touch; undecided when they tell nothing.
    bool VoteByBoxSides(bool boundaryOrientation, bool& undecided) const;
    bool TrimAgreesWithLabels(const TArray<TrimSegment>& trimEdges) const;
    void ReverseRegions();

    // The result of the pass, moved along the surface normals by distance
    // (mm), their sense set by the help direction when asked; false, with no
    // vertex moved, when the normals cannot be found or oriented.
    bool OffsetAlongNormals(EvaSurface& surface, bool useHelpDirection,
                            const Cxyz<double>& helpDirection, double distance);
    bool OrientNormals(TArray<Cxyz<double>>& normals, TArray<bool>& oriented,
                       TArray<bool>& visited) const;
    // The seed triangle, -1 without one, and whether its normals all agree.
    std::pair<std::int64_t, bool> FindNormalSeed(const TArray<Cxyz<double>>& normals) const;
    void PropagateNormals(std::int64_t vertex, std::int64_t triangle, std::int64_t reference,
                          TArray<Cxyz<double>>& normals, TArray<bool>& oriented,
                          TArray<bool>& visited) const;
    // The largest deviation (mm) of the facets from the surface, the points
    // beyond the tolerance and the (u, v) area of the facets measured; on an
    // oriented mesh only inside triangles are measured.
    struct SAnalysis
    {
        double deviation = 0;
        std::int64_t beyond = 0;
        double parameterArea = 0;
    };
    SAnalysis Analyse(EvaSurface& surface, double tolerance, bool oriented, bool offset,
                      double offsetDistance) const;

    // Editing. Geometric tests are exact sign tests in (u, v).
    // An existing vertex at p's point and parameters (p's (u, v) snapped to
    // it when 1e-9 apart), or at p's parameters within tolerance in 3-D;
    // else p appended. Fills the maps from all vertices when empty.
    std::int64_t FindOrAddVertex(PSVertex& p, double tolerance);
    std::int64_t AddEdge(std::int64_t a, std::int64_t b);
    void AddTriangle(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t e0,
                     std::int64_t e1, std::int64_t e2);
    void RotateTriangleToLast(std::int64_t t, std::int64_t w);
    void FlipEdge(std::int64_t k);
    bool SplitEdge(std::int64_t k, std::int64_t w, PSSplitEdges* out = nullptr);
    bool SplitBoundaryEdge(std::int64_t k, std::int64_t w, PSSplitEdges* out = nullptr);
    bool InsertVertexInTriangle(std::int64_t t, std::int64_t w);
    // These edit the triangle list alone: edges are made afterwards.
    void SplitTriangleSide0(std::int64_t t, std::int64_t w);
    void SplitTriangleSide1(std::int64_t t, std::int64_t w);
    void SplitTriangleSide2(std::int64_t t, std::int64_t w);
    void SplitTriangleInThree(std::int64_t t, std::int64_t w);

    // Twice the signed (u, v) area of the three vertices: positive when
    // counter-clockwise.
    double TwiceArea(std::int64_t p, std::int64_t q, std::int64_t r) const;
    // Gives back the storage the vectors hold beyond their records.
    void ReleaseSpareStorage();
    // Bytes held by the records and both maps, storage reserved included.
    std::size_t MemoryBytes() const;

    TArray<PSVertex> Vertices;
    TArray<PSTriangle> Triangles;
    TArray<PSEdge> Edges;
    bool ClosedInU = false, ClosedInV = false;
    PSBox Box;
    PositionMap PositionIndex;
    ParameterMap ParameterIndex;
    bool OpenSidesExhausted = false;
    bool CollapsedAtUMin = false, CollapsedAtUMax = false;
    bool CollapsedAtVMin = false, CollapsedAtVMax = false;

private:
    PSEdge& EdgeAt(std::int64_t k) { return Edges[static_cast<std::size_t>(k)]; }
    PSTriangle& TriangleAt(std::int64_t t) { return Triangles[static_cast<std::size_t>(t)]; }
    void EnterOnEdge(std::int64_t e, std::int64_t t, std::int64_t apex);
    void MoveToFirstSlot(std::int64_t e, std::int64_t t);
    void SetFirstSlot(std::int64_t e, std::int64_t t, std::int64_t apex);
    // Rotates t to (x, y, apex) and makes it the first slot of its two sides
    // at the apex.
    PSOpenedTriangle OpenAt(std::int64_t t, std::int64_t apex);
    bool ApexInSecondSlot(std::int64_t e, std::int64_t w) const;
    void WriteTriangle(std::int64_t t, std::int64_t a, std::int64_t b, std::int64_t c,
                       std::int64_t e0, std::int64_t e1, std::int64_t e2);
    std::int64_t AppendTriangle(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t e0,
                                std::int64_t e1, std::int64_t e2);
    void EnterVertex(std::int64_t index);
};
