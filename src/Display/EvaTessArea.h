#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Core/HeapContainers.h"
#include "Display/EvaTessBase.h"

struct FacetGroup;

// The vertex normals of facets: per vertex index the average of the unit
// normals of the triangles that use it. Triangles without area have no
// normal and add nothing.
using VertexNormalMap = std::map<std::uint32_t, Cxyz<double>>;

// The evaluator base of the triangulated areas: the vertex array that the
// triangle box set and the drawing read (the entity's own or a rotated copy
// on the thread's private heap) and the box of the prepared facets. One
// thread; the private heap is that of the thread that builds it.
// Placeholder: drawing (by display mode and edges) needs the display back
// end, so both do nothing.
class EvaTessArea : public EvaTessBase
{
public:
    EvaTessArea(CEntityDatabase& database, const CEntityKey& key, const Quaternion& rotation,
                std::int32_t depth);
    EvaTessArea(CEntityDatabase& database, const CEntityKey& key, std::int32_t primaryMode,
                std::int32_t secondaryMode, std::int32_t depth);
    ~EvaTessArea() override;

    void Draw(CTessDisplayDrawBase& context, float scale) override;  // placeholder: draws nothing
    virtual void DrawEdges(CTessDisplayDrawBase& context);           // placeholder: draws nothing
    // Makes the active vertex array and the boxes the box set reads; runs
    // once on a new evaluator.
    virtual void PrepareFacets() = 0;

    // Null before the facets are prepared. Prepared points carry no rotation.
    const Cxyz<float>* GetActiveVertices() const { return m_activeVertices; }
    std::size_t GetActiveVertexCount() const { return m_activeVertexCount; }
    bool HasPreparedPoints() const { return m_activeVertices != nullptr; }
    const FloatBox& GetAreaBox() const { return m_areaBox; }
    // One box per facet group, in group order, in the view.
    const TArray<FloatBox>& GetGroupBoxes() const { return m_groupBoxes; }

    static VertexNormalMap BuildVertexNormals(const std::vector<FacetGroup>& groups,
                                              const std::vector<Cxyz<float>>& vertices);
    static void ExtendBoxByFacetGroup(FloatBox& box, const Cxyz<float>* vertices,
                                      std::size_t vertexCount, const FacetGroup& group);
    // Every vertex of the group's facets in facet-vertex order, repeats
    // included.
    static void VisitFacetGroup(CPointVisitor& visitor, const std::vector<Cxyz<float>>& vertices,
                                const FacetGroup& group);

protected:
    // Each group's stored box, or with a rotation the box of its eight
    // corners rotated (an empty box stays empty).
    void CopyGroupBoxes(const std::vector<FacetGroup>& groups);
    // With a rotation a rotated copy of the vertices becomes the active
    // array, and the group boxes and the area box are recomputed over it
    // (without groups the area box holds every rotated vertex when
    // allVerticesWithoutGroups is set, else nothing). Without a rotation
    // the vertices themselves, with the area box given.
    void PrepareVertices(const std::vector<Cxyz<float>>& vertices,
                         const std::vector<FacetGroup>& groups, const FloatBox& unrotatedBox,
                         bool allVerticesWithoutGroups);

private:
    const Cxyz<float>* m_activeVertices = nullptr;
    std::size_t m_activeVertexCount = 0;
    TArray<Cxyz<float>> m_ownVertices;
    FloatBox m_areaBox;
    TArray<FloatBox> m_groupBoxes;
};
