#include "Display/EvaTessRawSurface.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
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
    m_normals = BuildVertexNormals(m_mesh->facetGroups, m_mesh->vertices);
}

EvaTessRawSurface::~EvaTessRawSurface() = default;

void EvaTessRawSurface::ReadMesh()
{
    m_mesh = dynamic_cast<const CTessRawSurface*>(GetEntity());
    if (!m_mesh)
        ThrowSourceLocationException("Tessellation\\EvaTessRawSurface", 29,
                                     kMsgRecordNotOfTheExpectedType);
    CopyGroupBoxes(m_mesh->facetGroups);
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
    PrepareVertices(m_mesh->vertices, m_mesh->facetGroups, m_mesh->box, true);
}
