/*
 * Gives a triangulated surface its points, triangles and facet drawing, all from the facet groups
 * and vertices of the entity. ReadGroupBoxes has to run first, since it sets the surface pointer
 * that the visiting and drawing methods use without a check.
 */
#include "Display/EvaTriangulatedSurface.h"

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
    // Needs the surface pointer set by the call above. The constructor taking a rotation does not
    // compute these normals.
    ComputeSmoothVertexNormals(m_normals, m_surface->facetGroups, m_surface->vertices);
}

EvaTriangulatedSurface::~EvaTriangulatedSurface() = default;

void EvaTriangulatedSurface::ReadGroupBoxes()
{
    // A null entity and one of another type both end as null here and raise the exception.
    m_surface = dynamic_cast<const CTriangulatedSurface*>(GetEntity());
    if (!m_surface)
        ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
    CopyGroupBoxes(m_surface->facetGroups);
}

void EvaTriangulatedSurface::Reorient(const Quaternion& rotation)
{
    EvaTessArea::Reorient(rotation);
    // Read again after the base class has turned, so the pointer and boxes match the entity at
    // that point.
    ReadGroupBoxes();
}

void EvaTriangulatedSurface::VisitPoints(CPointVisitor& visitor)
{
    for (const FacetGroup& group : m_surface->facetGroups)
        VisitFacetGroup(visitor, m_surface->vertices, group);
}

void EvaTriangulatedSurface::PrepareVertices()
{
    UseVertices(m_surface->vertices, m_surface->facetGroups, m_surface->box, false);
}

void EvaTriangulatedSurface::AddAllTriangles()
{
    AddLoopTriangles(m_surface->facetGroups, false);
}

void EvaTriangulatedSurface::DrawFacets(CTessDisplayDrawBase& context, float)
{
    // Vertices are prepared at the first drawing and reused while they last; the active vertices
    // below depend on it.
    if (!HasPreparedPoints())
        PrepareVertices();
    DrawFacetLoops(context, m_surface->facetGroups, GetActiveVertices(), GetActiveVertexCount(),
                   m_normals);
}
