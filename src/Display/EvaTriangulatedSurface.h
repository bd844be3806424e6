#pragma once
#include <cstdint>

#include "Core/HeapContainers.h"
#include "Display/EvaTessArea.h"

class CTriangulatedSurface;

// The evaluator of a triangulated surface (and of its broken variant): the
// box of each facet group in the view, the vertices the triangle box set
// reads, the facets drawn (with vertex normals in the display form) and the
// facet points for point visitors. Holds the surface for
// reading for its life; one thread.
class EvaTriangulatedSurface : public EvaTessArea
{
public:
    // An entity that is not a triangulated surface raises 5726.
    EvaTriangulatedSurface(CEntityDatabase& database, const CEntityKey& key,
                           const Quaternion& rotation, std::int32_t depth);
    EvaTriangulatedSurface(CEntityDatabase& database, const CEntityKey& key,
                           std::int32_t primaryMode, std::int32_t secondaryMode,
                           std::int32_t depth);
    ~EvaTriangulatedSurface() override;

    void VisitPoints(CPointVisitor& visitor) override;
    // With a rotation: a rotated copy of every vertex becomes the active
    // array and the group boxes and the area box are recomputed from it.
    // Without: the surface's own vertices, and the boxes of construction.
    void PrepareVertices() override;
    void AddAllTriangles() override;
    // The facet groups, smoothly shaded by the normals of the display form.
    void DrawFacets(CTessDisplayDrawBase& context, float scale) override;
    const VertexNormalMap& GetVertexNormals() const { return m_normals; }
    void Reorient(const Quaternion& rotation) override;

    const CTriangulatedSurface& GetSurface() const { return *m_surface; }

private:
    void ReadGroupBoxes();

    const CTriangulatedSurface* m_surface = nullptr;
    VertexNormalMap m_normals;  // the display form's
};
