#include <algorithm>

#include "Machining/BoxSet/BoxSetFuncs.h"
#include "Machining/BoxSet/CellRingWalk.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/StockModel/EvaStockModel.h"

bool EvaStockModel::VisitDropCell(CToolDropPos& drop, std::int32_t column,
                                  std::int32_t columnOffset, std::int32_t row,
                                  std::int32_t rowOffset)
{
    const CCutter& cutter = *drop.Cutter;
    const CBoxGrid& g = Grid;
    const std::int32_t homeColumn = column - columnOffset, homeRow = row - rowOffset;
    const double d2 =
        cell_ring_walk::AcrossSquared(g.xBounds, g.nx, homeColumn, columnOffset, drop.X) +
        cell_ring_walk::AcrossSquared(g.yBounds, g.ny, homeRow, rowOffset, drop.Y);
    const double reach = cutter.profile.empty() ? 0.0 : cutter.profile.back().radius;
    if (d2 > reach * reach)
        return false;
    const double threshold = cutter.HeightAtRadiusSquared(d2) + drop.TipZ - cutter.bulgeDepth;
    const float areaTop = GetAreaBox().count != 0 ? GetAreaBox().zmax : ZRange.second;
    const double top = std::max(ZRange.second, areaTop);
    if (top < threshold)
        return false;
    if (column < 0 || column >= g.nx || row < 0 || row >= g.ny)
        return false;
    SStockCellZRange& range =
        CellZRanges[static_cast<std::size_t>(column) + static_cast<std::size_t>(row) * g.nx];
    // Vertices as well: an edge's contact stops at its ends, and only the
    // cell's own corners stand in for them here.
    if (!(range.ZMax < threshold) && Model)
        box_set_walk::VisitStockGridCell(drop, *this, column, row, SWalkParts{});
    range.Stamp = VisitStamp;
    return true;
}
