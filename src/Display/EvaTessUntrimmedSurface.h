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
// evaluator's life; one thread.
// Placeholder: the drawing (flat, shaded and parameter-space views) and the
// point visits are not built; Draw draws what the area base draws.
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
    // The grids' triangles, then the strips'.
    void AddAllTriangles() override;
    void Reorient(const Quaternion& rotation) override;

    const CTessTrimmedSurface& GetTrimmedSurface() const { return *m_trimmed; }
    // The strips' boxes are the area's facet group boxes.
    const TArray<FloatBox>& GetStripBoxes() const { return GetGroupBoxes(); }

private:
    void ReadTrimmedSurface();

    const CTessTrimmedSurface* m_trimmed = nullptr;
};
