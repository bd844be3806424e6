#pragma once
#include <algorithm>
#include <cstdint>
#include <utility>

#include "Core/Cxyz.h"
#include "Geometry/Segment3D.h"
#include "Machining/BoxSet/BoxGrid.h"

// The footprint of a facet in the cell grid: the cells it covers, widened by
// a margin, and its highest point over each. The count and the fill of the
// triangle box set walk the same cells through ForEachTriangleCell.

// An x range grown by the pieces of a triangle inside a row strip; it
// starts as the empty sentinel pair of the grid.
struct SRowExtent
{
    double low = 99999.9921875;
    double high = -8.888880207560043e28;
    bool found = false;

    void Add(double x)
    {
        low = std::min(low, x);
        high = std::max(high, x);
        found = true;
    }
};

// Grows extent by the x range of the triangle inside the strip
// [ylo, yhi], widened by margin; whether it grew.
bool TriangleRowExtent(SRowExtent& extent, double ylo, double yhi, const Cxyz<double>& p1,
                       const Cxyz<double>& p2, const Cxyz<double>& p3, double margin);

// The highest z of the triangle over the closed rectangle, or, when it does
// not reach the rectangle, the z of its point nearest to it in XY.
double TriangleMaxZInRect(const Cxyz<double>& p1, const Cxyz<double>& p2, const Cxyz<double>& p3,
                          const SRange& x, const SRange& y);

// Calls cell(column, row) for every cell of the grid covered by the triangle
// widened by margin, rows outer; rows and columns are clamped to the grid.
// A triangle with a coordinate that is not finite covers none.
template <class F>
void ForEachTriangleCell(const CBoxGrid& grid, const Cxyz<double>& p1, const Cxyz<double>& p2,
                         const Cxyz<double>& p3, double margin, F&& cell)
{
    for (const Cxyz<double>* p : {&p1, &p2, &p3})
        if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->z))
            return;
    const double ylow = std::min({p1.y, p2.y, p3.y});
    const double yhigh = std::max({p1.y, p2.y, p3.y});
    const std::int32_t firstRow = std::max(0, grid.FillRow(ylow - margin));
    const std::int32_t lastRow = std::min(grid.ny - 1, grid.CellY(yhigh + margin));
    for (std::int32_t r = firstRow; r <= lastRow; ++r) {
        SRowExtent extent;
        const auto row = static_cast<std::size_t>(r);
        if (!TriangleRowExtent(extent, grid.yBounds[row], grid.yBounds[row + 1], p1, p2, p3,
                               margin))
            continue;
        const std::int32_t c0 = std::max(0, grid.FillColumn(extent.low));
        const std::int32_t c1 = std::min(grid.nx - 1, grid.CellX(extent.high));
        for (std::int32_t c = c0; c <= c1; ++c)
            cell(c, r);
    }
}
