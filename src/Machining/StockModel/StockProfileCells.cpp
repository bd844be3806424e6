#include <algorithm>

#include "Machining/BoxSet/BoxSetFuncs.h"
#include "Machining/BoxSet/CellRingWalk.h"
#include "Machining/BoxSet/ShaftProfiler.h"
#include "Machining/Fibre/SideProfileSegment.h"
#include "Machining/StockModel/EvaStockModel.h"

namespace {
// The cell at (column, row), which lies at the offsets from the home cell of
// the axis (x, y): its index, its squared distance from the axis, or none
// off the grid.
struct SStockGridCell
{
    bool onGrid = false;
    std::size_t index = 0;
    double distanceSquared = 0;
};

SStockGridCell GridCell(const CBoxGrid& grid, double x, double y, std::int32_t column,
                        std::int32_t columnOffset, std::int32_t row, std::int32_t rowOffset)
{
    SStockGridCell cell;
    cell.distanceSquared =
        cell_ring_walk::AcrossSquared(grid.xBounds, grid.nx, column - columnOffset, columnOffset,
                                      x) +
        cell_ring_walk::AcrossSquared(grid.yBounds, grid.ny, row - rowOffset, rowOffset, y);
    cell.onGrid = column >= 0 && column < grid.nx && row >= 0 && row < grid.ny;
    if (cell.onGrid)
        cell.index = static_cast<std::size_t>(column) +
                     static_cast<std::size_t>(row) * static_cast<std::size_t>(grid.nx);
    return cell;
}

// The stock's highest point: its cells' range, or its box when that is
// higher.
double StockTop(const EvaStockModel& stock)
{
    const FloatBox& box = stock.GetAreaBox();
    const double top = stock.GetZRange().second;
    return box.count != 0 && box.zmax > top ? box.zmax : top;
}

// The kernels' common part: whether the cell is in reach at the threshold
// h + base, and the walk of its elements when its top reaches it.
template <class Visit>
bool VisitProfileCell(EvaStockModel& stock, const SStockGridCell& cell, double h, double base,
                      Visit&& visit)
{
    if (h == -1 || StockTop(stock) < h + base || !cell.onGrid)
        return false;
    std::span<SStockCellZRange> ranges = stock.GetCellZRanges();
    if (cell.index >= ranges.size())
        return false;
    if (ranges[cell.index].ZMax >= h + base)
        visit();
    ranges[cell.index].Stamp = stock.GetVisitStamp();
    return true;
}
}  // namespace

bool EvaStockModel::VisitSideProfileCell(SSideProfileSegment& segment, std::int32_t column,
                                         std::int32_t columnOffset, std::int32_t row,
                                         std::int32_t rowOffset)
{
    const SStockGridCell cell = GridCell(Grid, segment.chordMid.x, segment.chordMid.y, column,
                                         columnOffset, row, rowOffset);
    return VisitProfileCell(*this, cell, segment.ProfileHeight(cell.distanceSquared),
                            segment.sliceHeight, [&] {
                                box_set_walk::VisitStockGridCell(segment, *this, column, row,
                                                                 SWalkParts{false, true, true});
                            });
}

bool EvaStockModel::VisitShaftCell(CShaftProfiler& profiler, std::int32_t column,
                                   std::int32_t columnOffset, std::int32_t row,
                                   std::int32_t rowOffset)
{
    const SStockGridCell cell =
        GridCell(Grid, profiler.X, profiler.Y, column, columnOffset, row, rowOffset);
    return VisitProfileCell(
        *this, cell, profiler.PruneHeight(cell.distanceSquared), profiler.BaseZ,
        [&] { box_set_walk::VisitStockGridCell(profiler, *this, column, row, {}); });
}
