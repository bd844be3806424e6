#include <algorithm>
#include <array>
#include <map>

#include "Geometry/Segment2D.h"
#include "Geometry/Segment3D.h"
#include "Tessellation/Triangulator/FacetChecker.h"
#include "Tessellation/Triangulator/RegionTriangulator.h"

namespace {
// Reroutes tried in one region before it gives up.
constexpr int kMaxReroutes = 100;
// Sweeps of the angle improvement of one region.
constexpr int kMaxAngleSweeps = 99;
// Work of measuring an edge's angles against looking at its corners.
constexpr std::int64_t kMeasureWork = 8;

double Cross(double au, double av, double bu, double bv)
{
    return au * bv - av * bu;
}

Segment2D SegmentOf(const PSVertex& a, const PSVertex& b)
{
    return {a.U, a.V, b.U, b.V};
}

Cxyz<double> PointOf(const PSVertex& v)
{
    return {v.X, v.Y, v.Z};
}

bool Open(const LoopPiece& t)
{
    return !t.removed && t.meshEdge == kNoIndex;
}

bool Joins(const PSEdge& e, std::int64_t a, std::int64_t b)
{
    return (e.Vertices[0] == a && e.Vertices[1] == b) || (e.Vertices[0] == b && e.Vertices[1] == a);
}
}  // namespace

bool RegionTriangulator::AnyOpen(const TArray<LoopPiece>& trimEdges, std::size_t region) const
{
    const TArray<std::int64_t>& pieces = Regions[region].Pieces;
    return std::any_of(pieces.begin(), pieces.end(), [&](std::int64_t k) {
        return Open(trimEdges[static_cast<std::size_t>(k)]);
    });
}

void RegionTriangulator::LinkPass(TArray<LoopPiece>& trimEdges, std::int64_t first)
{
    for (auto e = static_cast<std::size_t>(first); e < TrimmedMesh->Edges.size(); ++e) {
        const PSEdge& edge = TrimmedMesh->Edges[e];
        if (edge.TrimEdge != kNoIndex)
            continue;
        const auto found = TrimEdgeKeys.find(PairOf(edge.Vertices[0], edge.Vertices[1]));
        if (found != TrimEdgeKeys.end())
            Link(trimEdges, found->second, static_cast<std::int64_t>(e));
    }
}

void RegionTriangulator::SplitCrossings(TArray<LoopPiece>& trimEdges, std::int64_t t,
                                        const TArray<std::int64_t>& edges,
                                        const TArray<std::int64_t>& points)
{
    for (std::size_t j = 0; j < edges.size(); ++j) {
        bool last = j + 1 == edges.size();
        const bool ok = SplitAtCrossing(trimEdges, t, edges[j], points[j], last);
        if (!ok || last)
            break;
    }
}

void RegionTriangulator::RecoverTrimEdges(TArray<LoopPiece>& trimEdges, std::size_t region,
                                          std::int64_t first)
{
    const auto pieces = [&]() -> const TArray<std::int64_t>& { return Regions[region].Pieces; };
    const auto edgeCount = [&] { return static_cast<std::int64_t>(TrimmedMesh->Edges.size()); };
    for (std::int64_t e = first; e < edgeCount(); ++e)
        MatchEdge(trimEdges, e, true);

    for (std::size_t k = 0; k < pieces().size(); ++k) {
        const LoopPiece t = trimEdges[static_cast<std::size_t>(pieces()[k])];
        if (t.meshEdge != kNoIndex)
            continue;
        const Segment2D chord = SegmentOf(VertexAt(t.startVertex), VertexAt(t.endVertex));
        TArray<std::int64_t> crossed;
        if (!SpendScan(edgeCount() - first))
            return;
        for (std::int64_t e = first; e < edgeCount(); ++e) {
            const PSEdge& edge = EdgeAt(e);
            if (edge.Vertices[0] == t.startVertex || edge.Vertices[0] == t.endVertex ||
                edge.Vertices[1] == t.startVertex || edge.Vertices[1] == t.endVertex)
                continue;
            if (chord.Intersects(SegmentOf(VertexAt(edge.Vertices[0]), VertexAt(edge.Vertices[1]))))
                crossed.push_back(e);
        }
        for (const std::int64_t e : crossed)
            TryFlip(e);
        for (std::int64_t e = first; e < edgeCount(); ++e)
            if (EdgeAt(e).TrimEdge == kNoIndex)
                MatchEdge(trimEdges, e, true);
    }

    TArray<std::int64_t> edges, points;
    for (std::size_t k = 0; k < pieces().size(); ++k) {
        const std::int64_t t = pieces()[k];
        if (!Open(trimEdges[static_cast<std::size_t>(t)]))
            continue;
        FindCrossings(trimEdges, t, first, edges, points);
        SplitCrossings(trimEdges, t, edges, points);
    }
    LinkPass(trimEdges, first);

    for (std::size_t k = 0; k < pieces().size(); ++k) {
        const std::int64_t t = pieces()[k];
        if (!Open(trimEdges[static_cast<std::size_t>(t)]))
            continue;
        TArray<std::size_t> counts;
        for (;;) {
            FindCrossings(trimEdges, t, first, edges, points);
            bool flipped = false;
            for (const std::int64_t e : edges)
                if (!TryFlip(e)) {
                    flipped = true;
                    MatchEdge(trimEdges, e, false);
                }
            counts.push_back(edges.size());
            const std::size_t n = counts.size();
            if (!flipped || (n >= 3 && counts[n - 1] >= counts[n - 3]))
                break;
        }
        if (Open(trimEdges[static_cast<std::size_t>(t)]))
            SplitCrossings(trimEdges, t, edges, points);
    }
    if (AnyOpen(trimEdges, region))
        LinkPass(trimEdges, first);

    int tries = 0;
    for (std::size_t k = 0; k < pieces().size() && tries < kMaxReroutes; ++k) {
        const std::int64_t t = pieces()[k];
        if (!Open(trimEdges[static_cast<std::size_t>(t)]))
            continue;
        ++tries;
        if (!RerouteThroughNeighbour(trimEdges, t, first))
            break;
    }
    if (AnyOpen(trimEdges, region))
        Abandoned = true;
}

void RegionTriangulator::MatchEdge(TArray<LoopPiece>& trimEdges, std::int64_t e, bool withFlip)
{
    {
        const PSEdge& edge = EdgeAt(e);
        const auto found = TrimEdgeKeys.find(PairOf(edge.Vertices[0], edge.Vertices[1]));
        if (found != TrimEdgeKeys.end())
            Link(trimEdges, found->second, e);
    }
    if (!withFlip)
        return;
    const PSEdge& edge = EdgeAt(e);
    if (edge.Opposite[0] == kNoIndex || edge.Opposite[1] == kNoIndex)
        return;
    const auto found = TrimEdgeKeys.find(PairOf(edge.Opposite[0], edge.Opposite[1]));
    if (found != TrimEdgeKeys.end() && !TryFlip(e))
        Link(trimEdges, found->second, e);
}

bool RegionTriangulator::TryFlip(std::int64_t e)
{
    PSMesh& mesh = *TrimmedMesh;
    {
        const PSEdge& edge = EdgeAt(e);
        if (edge.Opposite[0] == kNoIndex || edge.Opposite[1] == kNoIndex ||
            edge.TrimEdge != kNoIndex)
            return true;
    }
    const std::int64_t t0 = EdgeAt(e).Triangles[0], a0 = EdgeAt(e).Opposite[0];
    const std::int64_t t1 = EdgeAt(e).Triangles[1], a1 = EdgeAt(e).Opposite[1];
    const auto arrange = [&](std::int64_t t, std::int64_t apex) {
        mesh.RotateTriangleToLast(t, apex);
        const PSTriangle& tri = mesh.Triangles[static_cast<std::size_t>(t)];
        for (const std::size_t k : {1u, 2u}) {
            PSEdge& side = EdgeAt(tri.Edges[k]);
            if (side.Triangles[1] == t) {
                std::swap(side.Triangles[0], side.Triangles[1]);
                std::swap(side.Opposite[0], side.Opposite[1]);
            }
        }
    };
    arrange(t0, a0);
    arrange(t1, a1);
    const PSTriangle& first = mesh.Triangles[static_cast<std::size_t>(t0)];
    if (EdgeAt(first.Edges[1]).Opposite[1] == a1 || EdgeAt(first.Edges[2]).Opposite[1] == a1)
        return true;
    const std::int64_t x = first.Vertices[0], y = first.Vertices[1];
    const PSVertex &px = VertexAt(x), &py = VertexAt(y), &p0 = VertexAt(a0), &p1 = VertexAt(a1);
    if (!SegmentOf(px, py).Intersects(SegmentOf(p0, p1)))
        return true;
    if (!(Cross(p0.U - p1.U, p0.V - p1.V, px.U - p1.U, px.V - p1.V) > 0 &&
          Cross(p1.U - p0.U, p1.V - p0.V, py.U - p0.U, py.V - p0.V) > 0))
        return true;
    mesh.FlipEdge(e);
    return false;
}

bool RegionTriangulator::EdgeCrossesTrimEdge(const LoopPiece& t, std::int64_t e, double& s) const
{
    const PSEdge& edge = TrimmedMesh->Edges[static_cast<std::size_t>(e)];
    const std::int64_t c = edge.Vertices[0], d = edge.Vertices[1];
    if (d == t.startVertex || c == t.endVertex || d == t.endVertex)
        return false;
    const PSVertex &a = VertexAt(t.startVertex), &b = VertexAt(t.endVertex);
    const PSVertex &pc = VertexAt(c), &pd = VertexAt(d);
    const auto apart = [](double a0, double a1, double c0, double c1) {
        return (a0 < c0 && a0 < c1 && a1 < c0 && a1 < c1) ||
               (a0 > c0 && a0 > c1 && a1 > c0 && a1 > c1);
    };
    if (apart(a.U, b.U, pc.U, pd.U) || apart(a.V, b.V, pc.V, pd.V))
        return false;
    return SegmentOf(a, b).Intersects(SegmentOf(pc, pd), &s);
}

void RegionTriangulator::FindCrossings(const TArray<LoopPiece>& trimEdges, std::int64_t t,
                                       std::int64_t first, TArray<std::int64_t>& edges,
                                       TArray<std::int64_t>& points)
{
    edges.clear();
    points.clear();
    const LoopPiece trim = trimEdges[static_cast<std::size_t>(t)];
    std::multimap<double, std::int64_t, std::less<>,
                  HeapAllocator<std::pair<const double, std::int64_t>>>
        crossings;
    if (!SpendScan(static_cast<std::int64_t>(TrimmedMesh->Edges.size()) - first))
        return;
    for (auto e = static_cast<std::size_t>(first); e < TrimmedMesh->Edges.size(); ++e) {
        if (TrimmedMesh->Edges[e].Vertices[0] == trim.startVertex)
            continue;
        double s = 0;
        if (EdgeCrossesTrimEdge(trim, static_cast<std::int64_t>(e), s))
            crossings.emplace(s, static_cast<std::int64_t>(e));
    }
    for (const auto& [s, e] : crossings) {
        const PSVertex a = VertexAt(trim.startVertex), b = VertexAt(trim.endVertex);
        PSVertex crossing = a;
        if (!(a.U == b.U && a.V == b.V)) {
            crossing.U = (1 - s) * a.U + s * b.U;
            crossing.V = (1 - s) * a.V + s * b.V;
        }
        if (!(a.X == b.X && a.Y == b.Y && a.Z == b.Z)) {
            crossing.X = (1 - s) * a.X + s * b.X;
            crossing.Y = (1 - s) * a.Y + s * b.Y;
            crossing.Z = (1 - s) * a.Z + s * b.Z;
        }
        edges.push_back(e);
        points.push_back(TrimmedMesh->FindOrAddVertex(crossing, Tolerance));
    }
}

bool RegionTriangulator::SplitAtCrossing(TArray<LoopPiece>& trimEdges, std::int64_t& t,
                                         std::int64_t e, std::int64_t p, bool& last)
{
    PSMesh& mesh = *TrimmedMesh;
    const LoopPiece trim = trimEdges[static_cast<std::size_t>(t)];
    if (TrimEdgeKeys.find(PairOf(trim.startVertex, trim.endVertex)) == TrimEdgeKeys.end())
        return false;
    {
        PSEdge& edge = EdgeAt(e);
        if (edge.Opposite[1] == trim.startVertex) {
            std::swap(edge.Triangles[0], edge.Triangles[1]);
            std::swap(edge.Opposite[0], edge.Opposite[1]);
        }
        if (edge.Opposite[1] == trim.endVertex)
            last = true;
    }
    const std::int64_t x = EdgeAt(e).Vertices[0], y = EdgeAt(e).Vertices[1];
    if (p != x && p != y) {
        const PSVertex &a = VertexAt(trim.startVertex), &b = VertexAt(trim.endVertex);
        const auto onLine = [&](std::int64_t w) {
            const PSVertex& q = VertexAt(w);
            return Cross(b.U - a.U, b.V - a.V, q.U - a.U, q.V - a.V) == 0;
        };
        if (onLine(x))
            p = x;
        if (onLine(y))
            p = y;
    }
    if (p == x || p == y) {
        if (p == trim.startVertex || p == trim.endVertex)
            return true;
        const PSEdge edge = EdgeAt(e);
        if (edge.Triangles[0] == kNoIndex || edge.Triangles[1] == kNoIndex)
            return false;
        mesh.RotateTriangleToLast(edge.Triangles[0], edge.Opposite[0]);
        mesh.RotateTriangleToLast(edge.Triangles[1], edge.Opposite[1]);
        const PSTriangle& first = mesh.Triangles[static_cast<std::size_t>(edge.Triangles[0])];
        const PSTriangle& second = mesh.Triangles[static_cast<std::size_t>(edge.Triangles[1])];
        const bool atFirstVertex = first.Vertices[0] == p;
        const std::int64_t f = atFirstVertex ? first.Edges[2] : first.Edges[1];
        const std::int64_t g = atFirstVertex ? second.Edges[1] : second.Edges[2];
        ReplaceTrimEdge(trimEdges, t, p, f, last ? g : kNoIndex);
        return true;
    }
    const std::int64_t v = EdgeAt(e).TrimEdge;
    if (v != kNoIndex)
        Unlink(trimEdges, v);
    const auto replaceOther = [&](std::int64_t f, std::int64_t g) {
        std::int64_t other = v;
        const LoopPiece& o = trimEdges[static_cast<std::size_t>(v)];
        if (Joins(EdgeAt(f), o.startVertex, p))
            ReplaceTrimEdge(trimEdges, other, p, f, g);
        else
            ReplaceTrimEdge(trimEdges, other, p, g, f);
    };
    const PSEdge edge = EdgeAt(e);
    if (p == edge.Opposite[0] || p == edge.Opposite[1]) {
        const std::int64_t triangle = p == edge.Opposite[0] ? edge.Triangles[0] : edge.Triangles[1];
        mesh.RotateTriangleToLast(triangle, p);
        const PSTriangle& tri = mesh.Triangles[static_cast<std::size_t>(triangle)];
        const std::int64_t f = tri.Edges[1], g = tri.Edges[2];
        if (TryFlip(e))
            return false;
        if (Joins(EdgeAt(e), trim.startVertex, trim.endVertex))
            Link(trimEdges, t, e);
        if (v != kNoIndex)
            replaceOther(f, g);
        return true;
    }
    PSSplitEdges halves;
    if (!mesh.SplitEdge(e, p, &halves))
        return false;
    ReplaceTrimEdge(trimEdges, t, p, halves.c0, last ? halves.c1 : kNoIndex);
    if (v != kNoIndex)
        replaceOther(halves.h0, halves.h1);
    return true;
}

bool RegionTriangulator::RerouteThroughNeighbour(TArray<LoopPiece>& trimEdges, std::int64_t t,
                                                 std::int64_t first)
{
    const LoopPiece trim = trimEdges[static_cast<std::size_t>(t)];
    const std::int64_t s = trim.startVertex, e = trim.endVertex;
    TArray<std::int64_t> fromStart, fromEnd;
    for (auto k = static_cast<std::size_t>(first); k < TrimmedMesh->Edges.size(); ++k) {
        const PSEdge& edge = TrimmedMesh->Edges[k];
        if (edge.Vertices[0] == s || edge.Vertices[1] == s)
            fromStart.push_back(static_cast<std::int64_t>(k));
        if (edge.Vertices[0] == e || edge.Vertices[1] == e)
            fromEnd.push_back(static_cast<std::int64_t>(k));
    }
    const auto other = [&](std::int64_t k, std::int64_t v) {
        const PSEdge& edge = EdgeAt(k);
        return edge.Vertices[0] == v ? edge.Vertices[1] : edge.Vertices[0];
    };
    const Segment3D chord = MakeSegment3D(PointOf(VertexAt(s)), PointOf(VertexAt(e)));
    bool found = false;
    std::int64_t via = kNoIndex, a = kNoIndex, b = kNoIndex;
    double best = 0;
    for (const std::int64_t ka : fromStart)
        for (const std::int64_t kb : fromEnd) {
            const std::int64_t x = other(ka, s);
            if (x != other(kb, e))
                continue;
            const double d =
                ClosestPointOnSegmentClamped(chord, PointOf(VertexAt(x))).distanceSquared;
            if (d < Tolerance * Tolerance && (!found || d < best)) {
                found = true;
                best = d;
                via = x;
                a = ka;
                b = kb;
            }
        }
    if (!found)
        return false;
    std::int64_t index = t;
    ReplaceTrimEdge(trimEdges, index, via, a, b);
    return true;
}

bool RegionTriangulator::SpendScan(std::int64_t edges)
{
    if (Spend(ScanWorkLeft, edges))
        return true;
    WorkCut = Abandoned = true;
    return false;
}

bool RegionTriangulator::Spend(std::int64_t& left, std::int64_t work)
{
    if (left < 0)
        return true;
    if (left < work) {
        left = 0;
        return false;
    }
    left -= work;
    return true;
}

void RegionTriangulator::ImproveAngles(std::int64_t first)
{
    // The angles of an edge's two triangles depend only on its two vertices
    // and its two apexes, and an edge whose angles would not grow is never
    // handed to the flip. So an edge that a sweep left alone, and whose
    // vertices and apexes are still the same, is left alone again without
    // measuring: a sweep then costs little more than the edges that changed.
    // Regions holding tens of thousands of trim points otherwise measured
    // every edge in every one of the sweeps.
    using Corners = std::array<std::int64_t, 4>;
    const auto cornersOf = [](const PSEdge& edge) -> Corners {
        return {std::min(edge.Vertices[0], edge.Vertices[1]),
                std::max(edge.Vertices[0], edge.Vertices[1]),
                std::min(edge.Opposite[0], edge.Opposite[1]),
                std::max(edge.Opposite[0], edge.Opposite[1])};
    };
    constexpr Corners kUnmeasured = {kNoIndex, kNoIndex, kNoIndex, kNoIndex};
    TArray<Corners> leftAlone;
    if (AngleWorkLeft == 0)
        return;
    for (int sweep = 0; sweep < kMaxAngleSweeps; ++sweep) {
        bool flipped = false;
        for (auto e = static_cast<std::size_t>(first); e < TrimmedMesh->Edges.size(); ++e) {
            const PSEdge& edge = TrimmedMesh->Edges[e];
            if (edge.Opposite[0] == kNoIndex || edge.Opposite[1] == kNoIndex)
                continue;
            const std::size_t k = e - static_cast<std::size_t>(first);
            if (k >= leftAlone.size())
                leftAlone.resize(TrimmedMesh->Edges.size() - static_cast<std::size_t>(first),
                                 kUnmeasured);
            const Corners corners = cornersOf(edge);
            if (!Spend(AngleWorkLeft, 1)) {
                WorkCut = true;
                return;
            }
            if (leftAlone[k] == corners)
                continue;
            if (!Spend(AngleWorkLeft, kMeasureWork)) {
                WorkCut = true;
                return;
            }
            const Cxyz<double> p = PointOf(VertexAt(edge.Vertices[0]));
            const Cxyz<double> q = PointOf(VertexAt(edge.Vertices[1]));
            const Cxyz<double> a = PointOf(VertexAt(edge.Opposite[0]));
            const Cxyz<double> b = PointOf(VertexAt(edge.Opposite[1]));
            const auto smallest = [](const Cxyz<double>& x, const Cxyz<double>& y,
                                     const Cxyz<double>& z) {
                return std::min({CornerAngle(x, y, z), CornerAngle(y, z, x), CornerAngle(z, x, y)});
            };
            const double now = std::min(smallest(p, q, a), smallest(p, q, b));
            const double then = std::min(smallest(p, a, b), smallest(q, a, b));
            if (!(then > now)) {
                leftAlone[k] = corners;
                continue;
            }
            leftAlone[k] = kUnmeasured;
            if (!TryFlip(static_cast<std::int64_t>(e)))
                flipped = true;
        }
        if (!flipped)
            break;
    }
}
