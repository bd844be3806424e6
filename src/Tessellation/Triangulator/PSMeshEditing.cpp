#include <algorithm>
#include <utility>

#include "Tessellation/Triangulator/PSMesh.h"

namespace {
// Parameters nearer than this (squared) on the same 3-D point are one vertex
// that rounding moved; farther apart they are a seam or a pole.
constexpr double kSameParameterSquared = 1e-18;

bool SameVertex(const PSVertex& a, const PSVertex& b)
{
    return a.U == b.U && a.V == b.V && a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}
}  // namespace

void PSMesh::EnterVertex(std::int64_t index)
{
    const PSVertex& p = Vertices[static_cast<std::size_t>(index)];
    PositionIndex.emplace(PositionKey{p.X, p.Y, p.Z}, index);
    ParameterIndex.emplace(ParameterKey{p.U, p.V}, index);
}

std::int64_t PSMesh::FindOrAddVertex(PSVertex& p, double tolerance)
{
    if (PositionIndex.empty())
        for (std::size_t i = 0; i < Vertices.size(); ++i) {
            const PSVertex& v = Vertices[i];
            PositionIndex.emplace(PositionKey{v.X, v.Y, v.Z}, static_cast<std::int64_t>(i));
        }
    if (ParameterIndex.empty())
        for (std::size_t i = 0; i < Vertices.size(); ++i)
            ParameterIndex.emplace(ParameterKey{Vertices[i].U, Vertices[i].V},
                                   static_cast<std::int64_t>(i));
    if (!Vertices.empty() && SameVertex(Vertices.back(), p))
        return static_cast<std::int64_t>(Vertices.size()) - 1;

    const auto samePoint = PositionIndex.equal_range(PositionKey{p.X, p.Y, p.Z});
    for (auto it = samePoint.first; it != samePoint.second; ++it) {
        const PSVertex& v = Vertices[static_cast<std::size_t>(it->second)];
        if (v.U == p.U && v.V == p.V)
            return it->second;
        const double du = v.U - p.U;
        const double dv = v.V - p.V;
        if (du * du + dv * dv < kSameParameterSquared) {
            p.U = v.U;
            p.V = v.V;
            return it->second;
        }
    }
    const auto sameParameter = ParameterIndex.equal_range(ParameterKey{p.U, p.V});
    for (auto it = sameParameter.first; it != sameParameter.second; ++it) {
        const PSVertex& v = Vertices[static_cast<std::size_t>(it->second)];
        const double dx = v.X - p.X, dy = v.Y - p.Y, dz = v.Z - p.Z;
        if (dx * dx + dy * dy + dz * dz < tolerance * tolerance)
            return it->second;
    }
    Vertices.push_back(p);
    const std::int64_t index = static_cast<std::int64_t>(Vertices.size()) - 1;
    EnterVertex(index);
    return index;
}

std::int64_t PSMesh::AddEdge(std::int64_t a, std::int64_t b)
{
    PSEdge edge;
    edge.Vertices = {std::min(a, b), std::max(a, b)};
    Edges.push_back(edge);
    return static_cast<std::int64_t>(Edges.size()) - 1;
}

void PSMesh::EnterOnEdge(std::int64_t e, std::int64_t t, std::int64_t apex)
{
    PSEdge& edge = EdgeAt(e);
    const int slot = edge.Triangles[0] == kNoIndex ? 0 : 1;
    edge.Triangles[slot] = t;
    edge.Opposite[slot] = apex;
    if (edge.Opposite[0] != kNoIndex && edge.Opposite[1] != kNoIndex &&
        edge.Opposite[1] < edge.Opposite[0]) {
        std::swap(edge.Triangles[0], edge.Triangles[1]);
        std::swap(edge.Opposite[0], edge.Opposite[1]);
    }
}

void PSMesh::WriteTriangle(std::int64_t t, std::int64_t a, std::int64_t b, std::int64_t c,
                           std::int64_t e0, std::int64_t e1, std::int64_t e2)
{
    PSTriangle& triangle = TriangleAt(t);
    triangle = PSTriangle{};
    triangle.Vertices = {a, b, c};
    triangle.Edges = {e0, e1, e2};
}

std::int64_t PSMesh::AppendTriangle(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t e0,
                                    std::int64_t e1, std::int64_t e2)
{
    Triangles.emplace_back();
    const std::int64_t t = static_cast<std::int64_t>(Triangles.size()) - 1;
    WriteTriangle(t, a, b, c, e0, e1, e2);
    return t;
}

void PSMesh::AddTriangle(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t e0,
                         std::int64_t e1, std::int64_t e2)
{
    const std::int64_t t = AppendTriangle(a, b, c, e0, e1, e2);
    EnterOnEdge(e1, t, a);
    EnterOnEdge(e2, t, b);
    EnterOnEdge(e0, t, c);
}

void PSMesh::RotateTriangleToLast(std::int64_t t, std::int64_t w)
{
    PSTriangle& triangle = TriangleAt(t);
    int shift = 0;
    if (triangle.Vertices[0] == w)
        shift = 1;
    else if (triangle.Vertices[1] == w)
        shift = 2;
    else
        return;
    std::rotate(triangle.Vertices.begin(), triangle.Vertices.begin() + shift,
                triangle.Vertices.end());
    std::rotate(triangle.Edges.begin(), triangle.Edges.begin() + shift, triangle.Edges.end());
    std::rotate(triangle.SourceEdges.begin(), triangle.SourceEdges.begin() + shift,
                triangle.SourceEdges.end());
}

void PSMesh::MoveToFirstSlot(std::int64_t e, std::int64_t t)
{
    PSEdge& edge = EdgeAt(e);
    if (edge.Triangles[1] == t) {
        std::swap(edge.Triangles[0], edge.Triangles[1]);
        std::swap(edge.Opposite[0], edge.Opposite[1]);
    }
}

void PSMesh::SetFirstSlot(std::int64_t e, std::int64_t t, std::int64_t apex)
{
    PSEdge& edge = EdgeAt(e);
    edge.Triangles[0] = t;
    edge.Opposite[0] = apex;
}

PSOpenedTriangle PSMesh::OpenAt(std::int64_t t, std::int64_t apex)
{
    RotateTriangleToLast(t, apex);
    const PSTriangle& triangle = TriangleAt(t);
    const PSOpenedTriangle opened{triangle.Vertices[0], triangle.Vertices[1], triangle.Edges[1],
                                  triangle.Edges[2]};
    MoveToFirstSlot(opened.toApex, t);
    MoveToFirstSlot(opened.fromApex, t);
    return opened;
}

bool PSMesh::ApexInSecondSlot(std::int64_t e, std::int64_t w) const
{
    return Edges[static_cast<std::size_t>(e)].Opposite[1] == w;
}

void PSMesh::FlipEdge(std::int64_t k)
{
    const PSEdge edge = EdgeAt(k);
    if (edge.Opposite[0] == kNoIndex || edge.Opposite[1] == kNoIndex)
        return;
    const std::int64_t t0 = edge.Triangles[0], p = edge.Opposite[0];
    const std::int64_t t1 = edge.Triangles[1], q = edge.Opposite[1];
    const PSOpenedTriangle first = OpenAt(t0, p), second = OpenAt(t1, q);
    const std::int64_t x = first.x, y = first.y;
    const std::int64_t b = first.fromApex, e = first.toApex;
    const std::int64_t c = second.toApex, d = second.fromApex;
    PSEdge& flipped = EdgeAt(k);
    flipped.Vertices = {std::min(p, q), std::max(p, q)};
    flipped.Opposite = {x, y};
    WriteTriangle(t0, q, p, x, k, b, c);
    WriteTriangle(t1, p, q, y, k, d, e);
    SetFirstSlot(b, t0, q);
    SetFirstSlot(c, t0, p);
    SetFirstSlot(d, t1, p);
    SetFirstSlot(e, t1, q);
}

bool PSMesh::SplitEdge(std::int64_t k, std::int64_t w, PSSplitEdges* out)
{
    {
        PSEdge& edge = EdgeAt(k);
        if (edge.Triangles[0] == kNoIndex && edge.Triangles[1] != kNoIndex) {
            std::swap(edge.Triangles[0], edge.Triangles[1]);
            std::swap(edge.Opposite[0], edge.Opposite[1]);
            return false;
        }
        if (edge.Triangles[0] == kNoIndex)
            return false;
        if (edge.Triangles[1] == kNoIndex)
            return SplitBoundaryEdge(k, w, out);
    }
    const std::int64_t t0 = EdgeAt(k).Triangles[0], p = EdgeAt(k).Opposite[0];
    const std::int64_t t1 = EdgeAt(k).Triangles[1], q = EdgeAt(k).Opposite[1];
    const PSOpenedTriangle first = OpenAt(t0, p), second = OpenAt(t1, q);
    const std::int64_t x = first.x, y = first.y;
    const std::int64_t e = first.toApex, b = first.fromApex;
    const std::int64_t c = second.toApex, d = second.fromApex;
    if (ApexInSecondSlot(e, w) || ApexInSecondSlot(b, w) || ApexInSecondSlot(c, w) ||
        ApexInSecondSlot(d, w))
        return false;
    if (!(TwiceArea(y, p, w) > 0 && TwiceArea(p, x, w) > 0 && TwiceArea(x, q, w) > 0 &&
          TwiceArea(q, y, w) > 0))
        return false;
    const std::int64_t h0 = AddEdge(x, w);
    const std::int64_t c1 = AddEdge(q, w);
    const std::int64_t h1 = AddEdge(y, w);
    EdgeAt(k).Vertices = {std::min(p, w), std::max(p, w)};
    WriteTriangle(t0, y, p, w, e, k, h1);
    WriteTriangle(t1, p, x, w, b, h0, k);
    const std::int64_t n1 = AppendTriangle(x, q, w, c, c1, h0);
    const std::int64_t n2 = AppendTriangle(q, y, w, d, h1, c1);
    EdgeAt(k).Triangles = {t0, t1};
    EdgeAt(k).Opposite = {y, x};
    EdgeAt(h0).Triangles = {t1, n1};
    EdgeAt(h0).Opposite = {p, q};
    EdgeAt(c1).Triangles = {n1, n2};
    EdgeAt(c1).Opposite = {x, y};
    EdgeAt(h1).Triangles = {n2, t0};
    EdgeAt(h1).Opposite = {q, p};
    SetFirstSlot(e, t0, w);
    SetFirstSlot(b, t1, w);
    SetFirstSlot(c, n1, w);
    SetFirstSlot(d, n2, w);
    if (out)
        *out = {h0, h1, k, c1};
    return true;
}

bool PSMesh::SplitBoundaryEdge(std::int64_t k, std::int64_t w, PSSplitEdges* out)
{
    const std::int64_t t0 = EdgeAt(k).Triangles[0], p = EdgeAt(k).Opposite[0];
    if (t0 == kNoIndex)
        return false;
    const PSOpenedTriangle opened = OpenAt(t0, p);
    const std::int64_t x = opened.x, y = opened.y;
    const std::int64_t e = opened.toApex, b = opened.fromApex;
    if (ApexInSecondSlot(e, w) || ApexInSecondSlot(b, w))
        return false;
    if (!(TwiceArea(y, p, w) > 0 && TwiceArea(p, x, w) > 0))
        return false;
    const std::int64_t h0 = AddEdge(x, w);
    const std::int64_t h1 = AddEdge(y, w);
    EdgeAt(k).Vertices = {std::min(p, w), std::max(p, w)};
    WriteTriangle(t0, y, p, w, e, k, h1);
    const std::int64_t n = AppendTriangle(p, x, w, b, h0, k);
    EdgeAt(k).Triangles = {t0, n};
    EdgeAt(k).Opposite = {y, x};
    EdgeAt(h0).Triangles = {n, kNoIndex};
    EdgeAt(h0).Opposite = {p, kNoIndex};
    EdgeAt(h1).Triangles = {t0, kNoIndex};
    EdgeAt(h1).Opposite = {p, kNoIndex};
    SetFirstSlot(e, t0, w);
    SetFirstSlot(b, n, w);
    if (out)
        *out = {h0, h1, k, kNoIndex};
    return true;
}

bool PSMesh::InsertVertexInTriangle(std::int64_t t, std::int64_t w)
{
    const PSTriangle triangle = TriangleAt(t);
    const std::int64_t a = triangle.Vertices[0], b = triangle.Vertices[1], c = triangle.Vertices[2];
    const std::int64_t e0 = triangle.Edges[0], e1 = triangle.Edges[1], e2 = triangle.Edges[2];
    MoveToFirstSlot(e0, t);
    MoveToFirstSlot(e1, t);
    MoveToFirstSlot(e2, t);
    if (ApexInSecondSlot(e0, w) || ApexInSecondSlot(e1, w) || ApexInSecondSlot(e2, w))
        return false;
    if (!(TwiceArea(a, b, w) > 0 && TwiceArea(w, b, c) > 0 && TwiceArea(a, w, c) > 0))
        return false;
    const std::int64_t f = AddEdge(a, w);
    const std::int64_t g = AddEdge(b, w);
    const std::int64_t h = AddEdge(c, w);
    WriteTriangle(t, a, b, w, e0, g, f);
    const std::int64_t n1 = AppendTriangle(w, b, c, g, e1, h);
    const std::int64_t n2 = AppendTriangle(a, w, c, f, h, e2);
    EdgeAt(f).Triangles = {t, n2};
    EdgeAt(f).Opposite = {b, c};
    EdgeAt(g).Triangles = {t, n1};
    EdgeAt(g).Opposite = {a, c};
    EdgeAt(h).Triangles = {n1, n2};
    EdgeAt(h).Opposite = {b, a};
    SetFirstSlot(e0, t, w);
    SetFirstSlot(e1, n1, w);
    SetFirstSlot(e2, n2, w);
    return true;
}

namespace {
struct SSideSplit
{
    int keep[3];         // vertices of the rewritten triangle: 0..2 old corners, 3 the new vertex
    int append[3];       // the same for the appended one
    int keepSources[3];  // old side carried to each side, -1 inside the old triangle
    int appendSources[3];
};

void SplitByTable(PSMesh& mesh, std::int64_t t, std::int64_t w, const SSideSplit* splits,
                  std::size_t count)
{
    const PSTriangle old = mesh.Triangles[static_cast<std::size_t>(t)];
    const std::int64_t corners[4] = {old.Vertices[0], old.Vertices[1], old.Vertices[2], w};
    auto make = [&](const int(&vertices)[3], const int(&sources)[3]) {
        PSTriangle triangle;
        for (int k = 0; k < 3; ++k) {
            triangle.Vertices[static_cast<std::size_t>(k)] = corners[vertices[k]];
            triangle.SourceEdges[static_cast<std::size_t>(k)] =
                sources[k] < 0 ? kNoIndex : old.SourceEdges[static_cast<std::size_t>(sources[k])];
        }
        return triangle;
    };
    mesh.Triangles[static_cast<std::size_t>(t)] = make(splits[0].keep, splits[0].keepSources);
    for (std::size_t i = 0; i < count; ++i)
        mesh.Triangles.push_back(make(splits[i].append, splits[i].appendSources));
}
}  // namespace

void PSMesh::SplitTriangleSide0(std::int64_t t, std::int64_t w)
{
    static constexpr SSideSplit kSplit = {{3, 1, 2}, {0, 3, 2}, {0, 1, -1}, {0, -1, 2}};
    SplitByTable(*this, t, w, &kSplit, 1);
}

void PSMesh::SplitTriangleSide1(std::int64_t t, std::int64_t w)
{
    static constexpr SSideSplit kSplit = {{0, 3, 2}, {0, 1, 3}, {-1, 1, 2}, {0, 1, -1}};
    SplitByTable(*this, t, w, &kSplit, 1);
}

void PSMesh::SplitTriangleSide2(std::int64_t t, std::int64_t w)
{
    static constexpr SSideSplit kSplit = {{0, 1, 3}, {3, 1, 2}, {0, -1, 2}, {-1, 1, 2}};
    SplitByTable(*this, t, w, &kSplit, 1);
}

void PSMesh::SplitTriangleInThree(std::int64_t t, std::int64_t w)
{
    static constexpr SSideSplit kSplits[2] = {
        {{0, 1, 3}, {3, 1, 2}, {0, -1, -1}, {-1, 1, -1}},
        {{0, 1, 3}, {0, 3, 2}, {0, -1, -1}, {-1, -1, 2}},
    };
    SplitByTable(*this, t, w, kSplits, 2);
}
