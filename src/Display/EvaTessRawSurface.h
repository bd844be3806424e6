#pragma once
#include <cstdint>

#include "Display/EvaTessArea.h"

class CTessRawSurface;

// The evaluator of a raw mesh (and of stereolithography data): the box of
// each facet group in the view, the vertices the triangle box set reads,
// the vertex normals of the display form and the facet points for point
// visitors. Holds the mesh for reading for its life; one thread.
class EvaTessRawSurface : public EvaTessArea
{
public:
    // An entity that is not a raw mesh raises 5726.
    EvaTessRawSurface(CEntityDatabase& database, const CEntityKey& key, const Quaternion& rotation,
                      std::int32_t depth);
    // Also builds the vertex normals.
    EvaTessRawSurface(CEntityDatabase& database, const CEntityKey& key, std::int32_t primaryMode,
                      std::int32_t secondaryMode, std::int32_t depth);
    ~EvaTessRawSurface() override;

    // Every vertex of every facet, group by group; without groups every
    // vertex in order.
    void VisitPoints(CPointVisitor& visitor) override;
    void PrepareVertices() override { UpdateRotatedVertices(); }
    // Without groups, consecutive triples of vertices.
    void AddAllTriangles() override;
    void DrawFacets(CTessDisplayDrawBase& context, float scale) override;
    // With a rotation a rotated copy of the vertices and the boxes over it;
    // without groups the area box holds every rotated vertex.
    virtual void UpdateRotatedVertices();

    const CTessRawSurface& GetMesh() const { return *m_mesh; }
    const VertexNormalMap& GetVertexNormals() const { return m_normals; }
    void Reorient(const Quaternion& rotation) override;

private:
    void ReadMesh();

    const CTessRawSurface* m_mesh = nullptr;
    VertexNormalMap m_normals;
};
