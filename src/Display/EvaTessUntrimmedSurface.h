#pragma once
#include <cstdint>

#include "Core/HeapContainers.h"
#include "Display/EvaTessArea.h"
#include "Tessellation/SurfaceTessellation.h"

// The corners of one cell of a facet grid, the cell of columns c - 1, c and
// rows r, r + 1: the codes (vertex index in the low 24 bits) of the lower
// left, lower right, upper left and upper right nodes.
struct SGridQuad
{
    std::uint32_t ll, lr, ul, ur;
};

// Whether the cell whose lower-left node carries the code is drawn and
// walked: cell code 4 (an inside cell).
inline bool IsInsideGridCell(std::uint32_t lowerLeft)
{
    return GridCellCode(lowerLeft) == kGridCellInside;
}

inline std::uint32_t GridEntry(const TriangleGridGroup& group, std::int32_t c, std::int32_t r)
{
    return group.indices[static_cast<std::size_t>(c) +
                         static_cast<std::size_t>(r) * static_cast<std::size_t>(group.columns)];
}

// Whether cell (c, r) lies in the grid and is an inside cell.
inline bool GridQuadPresent(const TriangleGridGroup& group, std::int32_t c, std::int32_t r)
{
    return c >= 1 && r >= 0 && c < group.columns && r + 1 < group.rows &&
           IsInsideGridCell(GridEntry(group, c - 1, r));
}

inline SGridQuad GridQuadAt(const TriangleGridGroup& group, std::int32_t c, std::int32_t r)
{
    return {GridEntry(group, c - 1, r), GridEntry(group, c, r), GridEntry(group, c - 1, r + 1),
            GridEntry(group, c, r + 1)};
}

// Whether a grid's cells are split along (UL, LR) and walked rows outer,
// which a grid with fewer rows than columns is; otherwise along (LL, UR),
// columns outer.
inline bool GridRunsAlongRows(const TriangleGridGroup& group)
{
    return group.rows < group.columns;
}

// The triangles of a grid's inside cells as vertex codes, in the order the
// grid is drawn: along rows (LL, UL, LR), (LR, UL, UR), else along columns
// (LR, LL, UR), (UR, LL, UL). gap() is called at every cell that is not
// walked and at the end of every grid line.
template <class T, class G>
void ForEachGridTriangle(const TriangleGridGroup& group, T&& triangle, G&& gap)
{
    const auto cell = [&](std::int32_t c, std::int32_t r, bool alongRows) {
        if (!GridQuadPresent(group, c, r)) {
            gap();
            return;
        }
        const SGridQuad q = GridQuadAt(group, c, r);
        if (alongRows) {
            triangle(q.ll, q.ul, q.lr);
            triangle(q.lr, q.ul, q.ur);
        } else {
            triangle(q.lr, q.ll, q.ur);
            triangle(q.ur, q.ll, q.ul);
        }
    };
    if (GridRunsAlongRows(group)) {
        for (std::int32_t r = 0; r + 1 < group.rows; ++r) {
            for (std::int32_t c = 1; c < group.columns; ++c)
                cell(c, r, true);
            gap();
        }
        return;
    }
    for (std::int32_t c = 1; c < group.columns; ++c) {
        for (std::int32_t r = 0; r + 1 < group.rows; ++r)
            cell(c, r, false);
        gap();
    }
}

// The evaluator of an untrimmed surface tessellation (and of the fillet
// kinds without parameters): the surface's grids with one box per grid in
// the view, and the vertices in use under the view rotation. The walks of
// the triangle box set read them; the surface is held for reading for the
// evaluator's life; one thread. Modes 8 and 10 outline the inside cells in
// parameter space and 16 fills them; every other mode draws as an area.
class EvaTessUntrimmedSurface : public EvaTessArea
{
public:
    // An entity that is not an untrimmed surface tessellation raises 5726;
    // a grid past the vertices "Bad input data.".
    EvaTessUntrimmedSurface(CEntityDatabase& database, const CEntityKey& key,
                            const Quaternion& rotation, std::int32_t depth);
    EvaTessUntrimmedSurface(CEntityDatabase& database, const CEntityKey& key,
                            std::int32_t primaryMode, std::int32_t secondaryMode,
                            std::int32_t depth);
    ~EvaTessUntrimmedSurface() override;

    // 13 (smooth shading) is 11 for a surface without vertex normals.
    std::int32_t GetDisplayMode(float scale) const override;
    void Draw(CTessDisplayDrawBase& context, float scale) override;
    // The grids in view, shaded with the vertex normals under smooth shading
    // or while "DrawSurfaceNormals" is set (which also shows them), else
    // flat in element 0.
    void DrawFacets(CTessDisplayDrawBase& context, float scale) override;
    // Each vertex of the inside cells of every grid the visitor has not yet
    // covered, once a grid.
    void VisitPoints(CPointVisitor& visitor) override;
    // With a rotation a rotated copy of the vertices, and each grid's box and
    // the area box over the rotated vertices of its inside cells.
    void PrepareVertices() override;
    // The grids' triangles, in drawing order.
    void AddAllTriangles() override;
    void Reorient(const Quaternion& rotation) override;

    const CTessUntrimmedSurface& GetSurface() const { return *m_surface; }
    // One box per grid, in grid order, in the view.
    const TArray<FloatBox>& GetGridBoxes() const { return m_gridBoxes; }

protected:
    void PrepareGrids(const std::vector<FacetGroup>& loops);
    // The grids' facets in view in the shaded form (vertex normals when
    // useNormals, else the facet normal) or flat.
    void DrawGridFacets(CTessDisplayDrawBase& context, bool shaded, bool useNormals,
                        bool showNormals);
    // Whether the surface has a normal for every vertex.
    bool HasVertexNormals() const;
    // Whether every vertex has its (u, v) point.
    bool HasParameterPoints() const;
    // The inside cells of every grid filled over (u, v, 0) in the element.
    void FillGridCells(CTessDisplayDrawBase& context, std::int32_t element);
    // The outlines over (u, v, 0) of every grid's cells of the cell code, in
    // the element; each shared edge once.
    void OutlineGridCells(CTessDisplayDrawBase& context, std::uint32_t cellCode,
                          std::int32_t element);
    void VisitGridVertices(CPointVisitor& visitor);
    // Mode 8, 10 or 16 over (u, v, 0); every vertex has its point.
    virtual void DrawParameterView(CTessDisplayDrawBase& context, std::int32_t mode);

private:
    void ReadSurface();

    const CTessUntrimmedSurface* m_surface = nullptr;
    TArray<FloatBox> m_gridBoxes;
};

// The evaluator of a trimmed surface tessellation: the untrimmed grids, then
// the trimming strips (the cells the trims cut), each with its box in the
// view. Holds the surface for reading for its life; one thread.
class EvaTessTrimmedSurface : public EvaTessUntrimmedSurface
{
public:
    // An entity that is not a trimmed surface tessellation raises 5726; a
    // strip index past the vertices "Bad input data.".
    EvaTessTrimmedSurface(CEntityDatabase& database, const CEntityKey& key,
                          const Quaternion& rotation, std::int32_t depth);
    EvaTessTrimmedSurface(CEntityDatabase& database, const CEntityKey& key,
                          std::int32_t primaryMode, std::int32_t secondaryMode, std::int32_t depth);
    ~EvaTessTrimmedSurface() override;

    // The untrimmed preparation, then each strip's box over the vertices in
    // use, merged into the area box.
    void PrepareVertices() override;
    // The grids, then the strips in view, in the same form.
    void DrawFacets(CTessDisplayDrawBase& context, float scale) override;
    // Primary mode 10 or 16: the outline points over (u, v, 0) of the grids'
    // inside cells and of the strips; otherwise the grids' vertices, then
    // each vertex of every strip the visitor has not yet covered, once a
    // strip.
    void VisitPoints(CPointVisitor& visitor) override;
    // The grids' triangles, then the strips'.
    void AddAllTriangles() override;
    void Reorient(const Quaternion& rotation) override;

    const CTessTrimmedSurface& GetTrimmedSurface() const { return *m_trimmed; }
    // The strips' boxes are the area's facet group boxes.
    const TArray<FloatBox>& GetStripBoxes() const { return GetGroupBoxes(); }

protected:
    // Modes 8 and 10 outline the grids' inside and boundary cells and the
    // strips (10 with their inner edges); 16 fills the strips by kind and
    // the inside cells, then outlines strips and boundary cells, and leaves
    // the polygon mode filled.
    void DrawParameterView(CTessDisplayDrawBase& context, std::int32_t mode) override;

private:
    void ReadTrimmedSurface();

    const CTessTrimmedSurface* m_trimmed = nullptr;
};
