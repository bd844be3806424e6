#pragma once
#include <cstddef>
#include <cstdint>

#include "Core/HeapContainers.h"
#include "Geometry/Cxy.h"
#include "Voronoi/VoiChunks.h"

// The Voronoi diagram of one pocket: an outer loop and its islands, the
// region on the left of every boundary element. Elements are appended and
// never erased while a diagram lives, deletion being a mark (Type 0, Kind 0,
// Live false), so every pointer between them stays valid until Reset. One
// worker thread owns a diagram; its storage is on that thread's heap.

class VoiBEdge;
class VoiEdge;
class VoiVertex;

struct VoiSiteSlot
{
    VoiBEdge* Site = nullptr;
    double Param = 0;
};

// Vertex types, one numbering for diagram and boundary vertices.
enum VoiVertexType : std::int32_t
{
    kVoiDeleted = 0,
    kVoiOutOfRange = 1,
    kVoiPeak = 2,
    kVoiOrdinary = 3,
    kVoiBridge = 4,
    kVoiBottleneck = 5,
    kVoiBottleneckCandidate = 6,
    kVoiCorner = 7,
    kVoiRayVertex = 8,
    kVoiJunction = 9,
    kVoiFoot = 10,
    kVoiSplit = 11,
};

// Bisector kinds of diagram edges.
enum VoiEdgeKind : std::int32_t
{
    kVoiNoBisector = 0,
    kVoiLinesBisector = 1,
    kVoiParallelBisector = 2,
    kVoiRayBisector = 3,
    kVoiConicBisector = 4,
    kVoiCircleBisector = 5,
};

class VoiVertex
{
public:
    virtual ~VoiVertex() = default;

    Cxy<double> Position() const { return {X, Y}; }
    // The parameter of the slot (0 to 2) that holds the site, -1 when none does.
    double ParamOf(const VoiBEdge* site) const;

    double X = 0, Y = 0;
    double Clearance = -1;
    std::int32_t Type = kVoiDeleted;
    VoiSiteSlot Site[4];
    VoiEdge* Edge[4] = {nullptr, nullptr, nullptr, nullptr};
    std::int32_t Number = 0;
    std::int32_t Region = -1;
};

class VoiBVertex : public VoiVertex
{
public:
    VoiBEdge* Incoming() const { return Site[0].Site; }
    VoiBEdge* Outgoing() const { return Site[1].Site; }

    VoiBVertex* OutHalf = nullptr;
    VoiBVertex* InHalf = nullptr;
    double DirX = 0, DirY = 0;
};

// The vertex that stands for v as the start of its outgoing element, and as
// the end of its incoming one.
inline VoiBVertex* ResolvedStart(VoiBVertex* v)
{
    return v && v->Type == kVoiSplit ? v->OutHalf : v;
}
inline VoiBVertex* ResolvedEnd(VoiBVertex* v)
{
    return v && v->Type == kVoiSplit ? v->InHalf : v;
}

class VoiBEdge
{
public:
    VoiBVertex* StartVertex() const { return ResolvedStart(Start); }
    VoiBVertex* EndVertex() const { return ResolvedEnd(End); }
    Cxy<double> Normal() const { return {GeomX, GeomY}; }

    VoiBVertex* Start = nullptr;
    VoiBVertex* End = nullptr;
    bool Live = false;
    bool IsArc = false;
    double GeomX = 0, GeomY = 0, GeomR = 0;
    std::int32_t Number = 0;
    VoiVertex* FaceTop = nullptr;
    VoiVertex* BranchTop = nullptr;
    VoiEdge* CrossB = nullptr;
    VoiEdge* CrossA = nullptr;
    std::int32_t Region = -1;
    bool Marked = false;
};

class VoiEdge
{
public:
    // The point at an absolute clearance; (0, 0) on an edge of no bisector.
    Cxy<double> PointAt(double clearance) const;

    std::int32_t Kind = kVoiNoBisector;
    double OriginX = 0, OriginY = 0, DirX = 0, DirY = 0;
    VoiBEdge* SiteA = nullptr;
    VoiBEdge* SiteB = nullptr;
    VoiVertex* Upper = nullptr;
    VoiVertex* Lower = nullptr;
    std::int32_t Split = -1;
    double BottleneckClearance = 0;
    std::int32_t Region = -1;
    bool Side = false;
};

// A straight bisector P + t D whose point at t has clearance t (kinds 1 and
// 3), or the stored geometry of another kind.
struct VoiBisector
{
    std::int32_t Kind = kVoiNoBisector;
    Cxy<double> Origin{0, 0};
    Cxy<double> Dir{0, 0};
};

// Told of every change of an edge's Upper that AddVertex makes, capping or
// invalidating, so that an index kept over the edges can follow.
class VoiUpperWatch
{
public:
    virtual void UpperChanged(VoiEdge* edge) = 0;

protected:
    ~VoiUpperWatch() = default;
};

class VoiBLoop
{
public:
    VoiBVertex* AddVertex(const Cxy<double>& point);
    VoiBEdge* AddEdge(VoiBVertex* from, VoiBVertex* to, bool marked);
    VoiBEdge* AddLine(VoiBVertex* from, VoiBVertex* to, bool marked);
    // A foot on the element at its closest point to p, the element replaced by
    // its two halves.
    VoiBVertex* SplitEdge(VoiBEdge* element, const Cxy<double>& p);
    // A bridge junction at p with clearance h.
    VoiBVertex* AddJunction(const Cxy<double>& p, double h, VoiBVertex* a, VoiBVertex* b);
    // Removes v, a foot on a straight continuation, by merging its elements.
    VoiBEdge* MergeEdges(VoiBVertex* v);

    TVoiChunks<VoiBVertex> Vertices;
    TVoiChunks<VoiBEdge> Edges;
    bool IsIsland = false;
    VoiBEdge* StartEdge = nullptr;
    double ExtremeX = 0, ExtremeY = 0;
    double ExtremeProjection = 0;
};

class VoiDiagram
{
public:
    VoiDiagram(double parallelDistance, double smallBisectorLength, double smallBisectorSplit);
    VoiDiagram(const VoiDiagram&) = delete;
    VoiDiagram& operator=(const VoiDiagram&) = delete;

    void Reset();
    VoiBLoop& Spare() { return Loops.back(); }

    // Stores a copy of a candidate and caps its two lower edges with it,
    // invalidating what was built on an earlier cap.
    VoiVertex* AddVertex(const VoiVertex& candidate);
    VoiEdge* AddEdge();
    // The ray edge of a boundary vertex, as its Edge[0].
    VoiEdge* AddRay(VoiBVertex* v);

    // Make every edge and vertex slot along one side of a site's face refer
    // to the site, walking from the ray of its end (or start) vertex up to
    // the stop edge. A walk that cannot place an edge or does not arrive
    // raises the Voronoi failure.
    void RepointFaceFromEnd(VoiBEdge* site, const VoiEdge* stop);
    void RepointFaceFromStart(VoiBEdge* site, const VoiEdge* stop);

    // Live edges and boundary elements: the bound of every walk.
    std::size_t WalkBound() const;

    // While one lives, only the spare loop gains elements, so that the many
    // face walks of a batch count the other loops' elements once.
    class SpareOnly
    {
    public:
        explicit SpareOnly(VoiDiagram& diagram);
        ~SpareOnly();
        SpareOnly(const SpareOnly&) = delete;
        SpareOnly& operator=(const SpareOnly&) = delete;

    private:
        VoiDiagram& m_diagram;
    };

    TArray<VoiBLoop> Loops;
    std::int32_t LoopCount = -1;
    TArray<VoiBVertex*> BridgeOuterFeet;
    TArray<VoiBVertex*> BridgeIslandFeet;
    VoiBVertex* StartVertex = nullptr;
    TVoiChunks<VoiVertex> Vertices;
    TVoiChunks<VoiEdge> Edges;
    double Span = 0;
    double ParallelDistance;
    double SmallBisectorLength;
    double SmallBisectorSplit;
    double Perturbation = 0;
    TVoiChunks<VoiVertex> Bottlenecks;
    // Walks every element of the loops already linked for each island's
    // bridge, and climbs every face edge by edge, instead of searching with
    // an index; the two choose the same element and the same candidate.
    bool PlainSearch = false;
    // While set, told of the Upper changes of AddVertex; not owned.
    VoiUpperWatch* UpperWatch = nullptr;

private:
    void RepointFace(VoiBEdge* site, const VoiEdge* stop, bool fromEnd);

    int m_spareOnly = 0;
    std::size_t m_fixedElements = 0;  // of every loop but the spare, while m_spareOnly
};

// Raises "Voronoi failure - please perturb the input profile and retry." from
// the construction's source.
[[noreturn]] void ThrowVoronoiFailure(int line);

// Site geometry.
double SiteParameter(const VoiBEdge& site, const Cxy<double>& q);
Cxy<double> SiteClosestPoint(const VoiBEdge& site, const Cxy<double>& q);
double SiteDistance(const VoiBEdge& site, const Cxy<double>& q, int clampEnd);

struct VoiRayPoint
{
    bool Valid = false;
    Cxy<double> Point{0, 0};
    double H = 0;
    double Param = 0;
};
VoiRayPoint RayEquidistantPoint(const VoiBEdge& site, const Cxy<double>& origin,
                                const Cxy<double>& dir);

VoiBisector VertexRay(const VoiBVertex& v);
