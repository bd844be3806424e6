#include "Display/EvaTessArea.h"

#include "Tessellation/FacetGroup.h"
#include "Tessellation/TessGeometryBase.h"

EvaTessArea::EvaTessArea(CEntityDatabase& database, const CEntityKey& key,
                         const Quaternion& rotation, std::int32_t depth)
    : EvaTessBase(database, key, rotation, depth), m_areaBox(EmptyFloatRange())
{
}

EvaTessArea::EvaTessArea(CEntityDatabase& database, const CEntityKey& key, std::int32_t primaryMode,
                         std::int32_t secondaryMode, std::int32_t depth)
    : EvaTessBase(database, key, primaryMode, secondaryMode, depth), m_areaBox(EmptyFloatRange())
{
}

EvaTessArea::~EvaTessArea() = default;

void EvaTessArea::Draw(CTessDisplayDrawBase&, float) {}

void EvaTessArea::DrawEdges(CTessDisplayDrawBase&) {}

void EvaTessArea::SetActiveVertices(const Cxyz<float>* vertices, std::size_t count)
{
    m_activeVertices = vertices;
    m_activeVertexCount = count;
}

VertexNormalMap EvaTessArea::BuildVertexNormals(const std::vector<FacetGroup>& groups,
                                                const std::vector<Cxyz<float>>& vertices)
{
    std::map<std::uint32_t, std::pair<Cxyz<double>, int>> sums;
    const auto at = [&](std::uint32_t i) {
        const Cxyz<float>& p = vertices[i];
        return Cxyz<double>{p.x, p.y, p.z};
    };
    for (const FacetGroup& group : groups) {
        ForEachFacetTriangle(group.indexWords, vertices.size(),
                             [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                                 // n = (B - A) x (C - A), in the facet's own winding.
                                 const Cxyz<double> n = Cross(at(b) - at(a), at(c) - at(a));
                                 const double length = Length(n);
                                 if (length == 0.0)
                                     return;
                                 for (const std::uint32_t vertex : {a, b, c}) {
                                     auto& [sum, count] = sums[vertex];
                                     sum = sum + n / length;
                                     ++count;
                                 }
                             });
    }
    VertexNormalMap normals;
    for (const auto& [vertex, sum] : sums)
        normals.emplace(vertex, sum.first / static_cast<double>(sum.second));
    return normals;
}

void EvaTessArea::ExtendBoxByFacetGroup(FloatBox& box, const Cxyz<float>* vertices,
                                        std::size_t vertexCount, const FacetGroup& group)
{
    ExtendBoxByFacets(box, group, vertices, vertexCount);
}

void EvaTessArea::VisitFacetGroup(CPointVisitor& visitor, const std::vector<Cxyz<float>>& vertices,
                                  const FacetGroup& group)
{
    ForEachFacetVertex(group.indexWords, vertices.size(),
                       [&](std::uint32_t vertex) { visitor.AddPoint(vertices[vertex], 0); });
}
