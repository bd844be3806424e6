#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Machining/BoxSet/CellRingWalk.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/StockModel/EvaStockModel.h"
#include "Machining/Tools/Cutter.h"
#include "Machining/Tools/CutterCornerHeight.h"

// Inline in the drop's ring walk, which asks it of every cell in reach: most
// cells only pass its tests, and the call would cost as much as they do.
inline bool EvaStockModel::VisitDropCell(CToolDropPos& drop, std::int32_t column,
                                         std::int32_t columnOffset, std::int32_t row,
                                         std::int32_t rowOffset, const SProfileSpan& span)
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
    const float areaTop = GetAreaBox().count != 0 ? GetAreaBox().zmax : ZRange.second;
    const double top = std::max(ZRange.second, areaTop);
    if (column < 0 || column >= g.nx || row < 0 || row >= g.ny)
        return false;
    SStockCellZRange& range =
        CellZRanges[static_cast<std::size_t>(column) + static_cast<std::size_t>(row) * g.nx];
    // Most cells of a drop's reach lie wholly below its tip: the bounds of
    // the threshold, summed as it is, settle them without the profile's
    // height at their distance.
    if (!(top < span.high + drop.TipZ - cutter.bulgeDepth) &&
        range.ZMax < span.low + drop.TipZ - cutter.bulgeDepth) {
        range.Stamp = VisitStamp;
        return true;
    }
    const double threshold =
        ProfileHeightAtRadiusSquared(cutter, d2) + drop.TipZ - cutter.bulgeDepth;
    if (top < threshold)
        return false;
    if (!(range.ZMax < threshold))
        VisitDropCellElements(drop, column, row);
    range.Stamp = VisitStamp;
    return true;
}
