/*
 * Supplies the facets of a raw mesh to drawing, to the triangle set and to point visitors.
 * ReadMesh runs first in both constructors, since everything else reads through m_mesh, a pointer
 * into the entity the base holds. Only the display-mode constructor fills the normals that
 * DrawFacets hands on.
 */
#include "Display/EvaTessRawSurface.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Display/TessDisplayDrawBase.h"
#include "Tessellation/TessRawSurface.h"

EvaTessRawSurface::EvaTessRawSurface(CEntityDatabase& database, const CEntityKey& key,
                                     const Quaternion& rotation, std::int32_t depth)
    : EvaTessArea(database, key, rotation, depth)
{
    ReadMesh();
}

EvaTessRawSurface::EvaTessRawSurface(CEntityDatabase& database, const CEntityKey& key,
                                     std::int32_t primaryMode, std::int32_t secondaryMode,
                                     std::int32_t depth)
    : EvaTessArea(database, key, primaryMode, secondaryMode, depth)
{
    ReadMesh();
    ComputeSmoothVertexNormals(m_normals, m_mesh->facetGroups, m_mesh->vertices);
}

EvaTessRawSurface::~EvaTessRawSurface() = default;

void EvaTessRawSurface::ReadMesh()
{
    m_mesh = dynamic_cast<const CTessRawSurface*>(GetEntity());
    if (!m_mesh)
        ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
    CopyGroupBoxes(m_mesh->facetGroups);
}

// The base turns first, so the group boxes are copied again only after it has taken the new
// rotation. The vertex normals are not rebuilt.
void EvaTessRawSurface::Reorient(const Quaternion& rotation)
{
    EvaTessArea::Reorient(rotation);
    ReadMesh();
}

void EvaTessRawSurface::VisitPoints(CPointVisitor& visitor)
{
    if (m_mesh->facetGroups.empty()) {
        for (const Cxyz<float>& p : m_mesh->vertices)
            visitor.AddPoint(p, 0);
        return;
    }
    for (const FacetGroup& group : m_mesh->facetGroups)
        VisitFacetGroup(visitor, m_mesh->vertices, group);
}

void EvaTessRawSurface::UpdateRotatedVertices()
{
    UseVertices(m_mesh->vertices, m_mesh->facetGroups, m_mesh->box, true);
}

void EvaTessRawSurface::AddAllTriangles()
{
    AddLoopTriangles(m_mesh->facetGroups, true);
}

void EvaTessRawSurface::DrawFacets(CTessDisplayDrawBase& context, float)
{
    if (!HasPreparedPoints())
        PrepareVertices();
    const Cxyz<float>* vertices = GetActiveVertices();
    // A null vertex pointer also goes to DrawFacetLoops, so the loop below never indexes it.
    if (!m_mesh->facetGroups.empty() || !vertices) {
        DrawFacetLoops(context, m_mesh->facetGroups, vertices, GetActiveVertexCount(), m_normals);
        return;
    }
    // Adding 2 to i instead of subtracting it from the unsigned count keeps 0 or 1 vertices from
    // wrapping round. 8 vertices give triangles at 0 and 3, and the last two are left out.
    for (std::size_t i = 0; i + 2 < GetActiveVertexCount(); i += 3)
        context.DrawTriangle(vertices[i], vertices[i + 1], vertices[i + 2], kGLTriangles, 0);
    context.EndPrimitive();
}
