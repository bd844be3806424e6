#include "Tessellation/Triangulator/PSMesh.h"

#include <algorithm>

namespace {
// The nearest-vertex search takes only vertices nearer than this in the
// parameter plane (squared distance).
constexpr double kFarthestParameterMatch = 1e10;

// A red-black tree node: colour and three links before the value.
constexpr std::size_t kTreeNodeLinks = 4 * sizeof(void*);
}  // namespace

PSMesh::PSMesh()
{
    Init();
}

void PSMesh::Init()
{
    // The containers were bound to the constructing thread's heap; Init
    // gives their storage back to it.
    Reset();
    ReleaseSpareStorage();
}

void PSMesh::Reset()
{
    Vertices.clear();
    Triangles.clear();
    Edges.clear();
    ClosedInU = ClosedInV = false;
    Box = PSBox{};
    OpenSidesExhausted = false;
    CollapsedAtUMin = CollapsedAtUMax = CollapsedAtVMin = CollapsedAtVMax = false;
    PositionIndex.clear();
    ParameterIndex.clear();
}

void PSMesh::FitBoxToInside(PSRange& u, PSRange& v) const
{
    u = PSRange{};
    v = PSRange{};
    bool first = true;
    for (const PSTriangle& triangle : Triangles) {
        if (triangle.Inside != kInsideTrimmed)
            continue;
        for (const std::int64_t index : triangle.Vertices) {
            const PSVertex& p = Vertices[static_cast<std::size_t>(index)];
            if (first) {
                u.low = u.high = p.U;
                v.low = v.high = p.V;
                first = false;
            }
            u.low = std::min(u.low, p.U);
            u.high = std::max(u.high, p.U);
            v.low = std::min(v.low, p.V);
            v.high = std::max(v.high, p.V);
        }
    }
}

std::int64_t PSMesh::FindVertexByParameter(double u, double v) const
{
    for (std::size_t i = 0; i < Vertices.size(); ++i)
        if (Vertices[i].U == u && Vertices[i].V == v)
            return static_cast<std::int64_t>(i);
    double best = kFarthestParameterMatch;
    std::int64_t found = kNoIndex;
    for (std::size_t i = 0; i < Vertices.size(); ++i) {
        const double du = Vertices[i].U - u;
        const double dv = Vertices[i].V - v;
        const double d = du * du + dv * dv;
        if (d < best) {
            best = d;
            found = static_cast<std::int64_t>(i);
        }
    }
    return found;
}

double PSMesh::TwiceArea(std::int64_t p, std::int64_t q, std::int64_t r) const
{
    const PSVertex& a = Vertices[static_cast<std::size_t>(p)];
    const PSVertex& b = Vertices[static_cast<std::size_t>(q)];
    const PSVertex& c = Vertices[static_cast<std::size_t>(r)];
    return (b.U - a.U) * (c.V - a.V) - (b.V - a.V) * (c.U - a.U);
}

void PSMesh::ReleaseSpareStorage()
{
    Vertices.shrink_to_fit();
    Triangles.shrink_to_fit();
    Edges.shrink_to_fit();
}

std::size_t PSMesh::MemoryBytes() const
{
    return Vertices.capacity() * sizeof(PSVertex) + Triangles.capacity() * sizeof(PSTriangle) +
           Edges.capacity() * sizeof(PSEdge) +
           PositionIndex.size() * (kTreeNodeLinks + sizeof(PositionMap::value_type)) +
           ParameterIndex.size() * (kTreeNodeLinks + sizeof(ParameterMap::value_type));
}
