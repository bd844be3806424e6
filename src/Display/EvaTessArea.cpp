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

void EvaTessArea::CopyGroupBoxes(const std::vector<FacetGroup>& groups)
{
    m_groupBoxes.clear();
    for (const FacetGroup& group : groups)
        m_groupBoxes.push_back(HasRotation() ? QuaternionRotateBox(GetRotation(), group.box)
                                             : group.box);
}

void EvaTessArea::PrepareVertices(const std::vector<Cxyz<float>>& vertices,
                                  const std::vector<FacetGroup>& groups,
                                  const FloatBox& unrotatedBox, bool allVerticesWithoutGroups)
{
    if (!HasRotation()) {
        m_areaBox = unrotatedBox;
        m_activeVertices = vertices.data();
        m_activeVertexCount = vertices.size();
        return;
    }
    m_ownVertices.clear();
    m_ownVertices.reserve(vertices.size());
    for (const Cxyz<float>& p : vertices) {
        const Cxyz<double> r = QuaternionRotate(GetRotation(), {p.x, p.y, p.z});
        m_ownVertices.push_back(
            {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.z)});
    }
    m_areaBox = EmptyFloatRange();
    if (groups.empty() && allVerticesWithoutGroups)
        for (const Cxyz<float>& p : m_ownVertices)
            m_areaBox.Extend(p);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        m_groupBoxes[i] = EmptyFloatRange();
        ExtendBoxByFacetGroup(m_groupBoxes[i], m_ownVertices.data(), m_ownVertices.size(),
                              groups[i]);
        m_areaBox.Merge(m_groupBoxes[i]);
    }
    m_activeVertices = m_ownVertices.data();
    m_activeVertexCount = m_ownVertices.size();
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
