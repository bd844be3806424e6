#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Core/HeapContainers.h"
#include "Display/EvaTessBaseCollection.h"
#include "Display/SmoothingParameters.h"
#include "Display/TessEdge.h"

struct FacetGroup;
class LiveWorkUnit;

// The vertex normals of facets: per vertex index the average of the unit
// normals of the triangles that use it. Triangles without area have no
// normal and add nothing.
using VertexNormalMap = std::map<std::uint32_t, Cxyz<double>>;

// The display evaluator base of the triangulated areas: the vertex array in
// use (the entity's own, or a copy turned by the view rotation), the edge
// table of the mesh with per-edge flags, smoothed midpoints and face
// normals, the area's extents in the view, drawing in the area display
// modes, and the data of the cutter-position smoothing, which the triangle
// box set reads. The vectors live on the private heap of the building
// thread: destroy the evaluator on that thread. The vertex array must stay
// as it is while the edge table exists (edges point into it).
class EvaTessArea : public EvaTessBaseCollection
{
public:
    // Neither tessellated geometry nor a surface collection raises 5715.
    EvaTessArea(CEntityDatabase& database, const CEntityKey& key, const Quaternion& rotation,
                std::int32_t depth);
    EvaTessArea(CEntityDatabase& database, const CEntityKey& key, std::int32_t primaryMode,
                std::int32_t secondaryMode, std::int32_t depth);
    ~EvaTessArea() override;

    // A switch of the primary mode between 12 and 14 or 15 empties the edge
    // table; neither culling nor the members are touched.
    bool SetDisplayModes(std::int32_t primaryMode, std::int32_t secondaryMode) override;
    void Draw(CTessDisplayDrawBase& context, float scale) override;
    // Its own extents while it has no members.
    const FloatBox& GetExtents() const override;
    // The area's triangles; the base has none.
    virtual void DrawFacets(CTessDisplayDrawBase& context, float scale);
    // Sets the vertex array in use (with a rotation a rotated copy, and the
    // extents and per-loop boxes over it).
    virtual void PrepareVertices() = 0;
    // Hands every triangle of the area to AddTriangle, with pointers into the
    // vertex array in use, in the entity's winding; the base has none.
    virtual void AddAllTriangles() {}

    // Answers the table's size in bytes, 40 an edge; 0 without vertices. A
    // table built before is replaced, its flags with it.
    std::int32_t BuildEdgeTable();
    void AddTriangle(const Cxyz<float>* a, const Cxyz<float>* b, const Cxyz<float>* c);
    void ComputeEdgeNormals();
    // Border edges, and with silhouettes the edges between facets facing
    // either way along the view direction, from the edge table.
    virtual void DrawEdges(CTessDisplayDrawBase& context, bool silhouettes, bool lift,
                           const Cxyz<float>& viewDirection);
    // The sum of the members' table sizes; stock models unrotated are left.
    std::int32_t BuildMemberEdgeTables(LiveWorkUnit& progress);
    // Empties the edges, their flags, midpoints and normals.
    void ClearEdgeTable();
    // Re-seats the area in a new view rotation: its extents and boxes are
    // turned from the entity's again, and the vertices and edge table must
    // be prepared anew. The entity must be tessellated geometry or a
    // surface collection.
    virtual void Reorient(const Quaternion& rotation);

    // Cutter-position smoothing: answers whether the area was accepted and
    // its smoothed triangles marked. The edge table must exist.
    bool SmoothPositions(const SmoothingParameters& parameters);
    void SmoothMemberPositions(const SmoothingParameters& parameters, LiveWorkUnit& progress);
    void DrawSmoothedTriangles(CTessDisplayDrawBase& context);
    SmoothingParameters& GetSmoothingParameters() { return m_smoothing; }

    // Draws facet loops (two-sided when the context asks), smoothly shaded
    // where the map has all three normals of a triangle.
    static void DrawFacetLoops(CTessDisplayDrawBase& context, const std::vector<FacetGroup>& loops,
                               const Cxyz<float>* vertices, std::size_t vertexCount,
                               const VertexNormalMap& normals);
    static void ComputeSmoothVertexNormals(VertexNormalMap& normals,
                                           const std::vector<FacetGroup>& loops,
                                           const std::vector<Cxyz<float>>& vertices);
    static void ExtendBoxByFacetGroup(FloatBox& box, const Cxyz<float>* vertices,
                                      std::size_t vertexCount, const FacetGroup& group);
    // Every vertex of the group's facets in facet-vertex order, repeats
    // included.
    static void VisitFacetGroup(CPointVisitor& visitor, const std::vector<Cxyz<float>>& vertices,
                                const FacetGroup& group);

    // Null before the vertices are prepared. Prepared points carry no
    // rotation.
    const Cxyz<float>* GetActiveVertices() const { return m_vertices; }
    std::size_t GetActiveVertexCount() const { return m_vertexCount; }
    bool HasPreparedPoints() const { return m_vertices != nullptr; }
    const FloatBox& GetAreaBox() const { return m_areaExtents; }
    // One box per facet group, in group order, in the view.
    const TArray<FloatBox>& GetGroupBoxes() const { return m_groupBoxes; }
    const TArray<TessEdge>& GetEdges() const { return m_edges; }
    TArray<std::uint32_t>& GetEdgeFlags() { return m_edgeFlags; }
    const TArray<std::array<float, 2>>& GetEdgeMidpoints() const { return m_edgeMidpoints; }
    const TArray<Cxyz<float>>& GetEdgeNormals() const { return m_edgeNormals; }
    const TArray<Cxyz<float>>& GetTipPositions() const { return m_tipPositions; }
    const CCutter& GetCutter() const { return m_cutter; }
    std::size_t EdgeIndex(const TessEdge* edge) const
    {
        return static_cast<std::size_t>(edge - m_edges.data());
    }
    std::size_t VertexIndex(const Cxyz<float>* vertex) const
    {
        return static_cast<std::size_t>(vertex - m_vertices);
    }

protected:
    // Each group's stored box, or with a rotation the box of its eight
    // corners rotated (an empty box stays empty).
    void CopyGroupBoxes(const std::vector<FacetGroup>& groups);
    // With a rotation a rotated copy of the vertices becomes the array in
    // use, and the group boxes and the area box are recomputed over it
    // (without groups the area box holds every rotated vertex when
    // allVerticesWithoutGroups is set, else nothing). Without a rotation
    // the vertices themselves, with the area box given.
    void UseVertices(const std::vector<Cxyz<float>>& vertices,
                     const std::vector<FacetGroup>& groups, const FloatBox& unrotatedBox,
                     bool allVerticesWithoutGroups);
    // Makes points the array in use as they are (already in the view), with
    // the area box over them; the caller keeps the points alive.
    void SetActiveVertices(const Cxyz<float>* points, std::size_t count, const FloatBox& areaBox)
    {
        m_vertices = count == 0 ? nullptr : points;
        m_vertexCount = count;
        m_areaExtents = areaBox;
    }
    // AddTriangle for every triangle of the loops over the array in use;
    // without loops and with triples set, consecutive triples of vertices.
    void AddLoopTriangles(const std::vector<FacetGroup>& loops, bool triplesWithoutLoops);
    // Grows the area box by a box of the vertices in use (a grid's, say).
    void MergeAreaExtents(const FloatBox& box) { m_areaExtents.Merge(box); }

private:
    struct SHalfEdge
    {
        const Cxyz<float>* lower;
        const Cxyz<float>* upper;
        std::int32_t down;
        std::int32_t up;
        std::int32_t own;
    };

    void TakeExtents(bool optionForm);
    void EnsureEdgeTable();
    void EnsureEdgeNormals();

    SmoothingParameters m_smoothing;
    TArray<Cxyz<float>> m_rotatedVertices;
    const Cxyz<float>* m_vertices = nullptr;
    std::size_t m_vertexCount = 0;
    TArray<Cxyz<float>> m_tipPositions;
    CCutter m_cutter;
    TArray<TessEdge> m_edges;
    TArray<std::uint32_t> m_edgeFlags;
    TArray<std::array<float, 2>> m_edgeMidpoints;
    TArray<Cxyz<float>> m_edgeNormals;
    FloatBox m_areaExtents;
    TArray<FloatBox> m_groupBoxes;
    TArray<SHalfEdge> m_halfEdges;
    // While set, AddTriangle only counts (the edge table's sizing pass).
    bool m_countingTriangles = false;
    std::size_t m_countedTriangles = 0;
};
