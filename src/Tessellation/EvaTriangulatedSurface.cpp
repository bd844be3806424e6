#include "Tessellation/EvaTriangulatedSurface.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Tessellation/TriangulatedSurface.h"

EvaTriangulatedSurface::EvaTriangulatedSurface(CEntityDatabase& database, const CEntityKey& key,
                                               const Quaternion& rotation, std::int32_t depth)
    : EvaTessArea(database, key, rotation, depth)
{
    ReadGroupBoxes();
}

EvaTriangulatedSurface::EvaTriangulatedSurface(CEntityDatabase& database, const CEntityKey& key,
                                               std::int32_t primaryMode, std::int32_t secondaryMode,
                                               std::int32_t depth)
    : EvaTessArea(database, key, primaryMode, secondaryMode, depth)
{
    ReadGroupBoxes();
}

EvaTriangulatedSurface::~EvaTriangulatedSurface() = default;

void EvaTriangulatedSurface::ReadGroupBoxes()
{
    m_surface = dynamic_cast<const CTriangulatedSurface*>(GetEntity());
    if (!m_surface)
        ThrowSourceLocationException("Tessellation\\EvaTriangulatedSurface", 31,
                                     kMsgRecordNotOfTheExpectedType);
    for (const FacetGroup& group : m_surface->facetGroups)
        m_groupBoxes.push_back(HasRotation() ? QuaternionRotateBox(GetRotation(), group.box)
                                             : group.box);
}

void EvaTriangulatedSurface::VisitPoints(CPointVisitor& visitor)
{
    for (const FacetGroup& group : m_surface->facetGroups)
        VisitFacetGroup(visitor, m_surface->vertices, group);
}

void EvaTriangulatedSurface::DrawEdges(CTessDisplayDrawBase&) {}

void EvaTriangulatedSurface::PrepareFacets()
{
    const std::vector<Cxyz<float>>& vertices = m_surface->vertices;
    if (!HasRotation()) {
        AreaBox() = m_surface->box;
        SetActiveVertices(vertices.data(), vertices.size());
        return;
    }
    TArray<Cxyz<float>>& rotated = OwnVertices();
    rotated.clear();
    rotated.reserve(vertices.size());
    for (const Cxyz<float>& p : vertices) {
        const Cxyz<double> r = QuaternionRotate(GetRotation(), {p.x, p.y, p.z});
        rotated.push_back(
            {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.z)});
    }
    FloatBox& areaBox = AreaBox();
    areaBox = EmptyFloatRange();
    for (std::size_t i = 0; i < m_surface->facetGroups.size(); ++i) {
        m_groupBoxes[i] = EmptyFloatRange();
        ExtendBoxByFacetGroup(m_groupBoxes[i], rotated.data(), rotated.size(),
                              m_surface->facetGroups[i]);
        areaBox.Merge(m_groupBoxes[i]);
    }
    SetActiveVertices(rotated.data(), rotated.size());
}
