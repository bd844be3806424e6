#pragma once
#include <algorithm>
#include <cmath>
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

inline std::int32_t EvaStockModel::DropCellsBelow(const CToolDropPos& drop, std::int32_t column,
                                                  std::int32_t columnOffset, std::int32_t row,
                                                  std::int32_t rowOffset, bool alongColumns,
                                                  std::int32_t dir, std::int32_t count,
                                                  const SProfileSpan& span) const
{
    using cell_ring_walk::AcrossSquared;
    const CBoxGrid& g = Grid;
    if (!span.rises || RowBlockTops.empty() || column < 0 || column >= g.nx || row < 0 ||
        row >= g.ny)
        return 0;
    const CCutter& cutter = *drop.Cutter;
    const std::int32_t homeColumn = column - columnOffset, homeRow = row - rowOffset;
    // Farther along the line the distance only grows and the profile falls
    // by less than half the slack: the threshold at a run's near end, less
    // the slack, is below every cell's of the run. The tip's own rounding
    // in the sum is far smaller.
    const double margin = span.slack + 1e-12 * std::fabs(drop.TipZ);
    const double fixed = alongColumns
                             ? AcrossSquared(g.yBounds, g.ny, homeRow, rowOffset, drop.Y)
                             : AcrossSquared(g.xBounds, g.nx, homeColumn, columnOffset, drop.X);
    const TArray<double>& bounds = alongColumns ? g.xBounds : g.yBounds;
    const std::int32_t lines = alongColumns ? g.nx : g.ny;
    const std::int32_t home = alongColumns ? homeColumn : homeRow;
    const double at = alongColumns ? drop.X : drop.Y;
    std::int32_t line = alongColumns ? column : row;
    const std::int32_t blocks = (lines + kTopBlock - 1) / kTopBlock;
    const float* blockTops =
        alongColumns ? RowBlockTops.data() + static_cast<std::size_t>(row) * blocks
                     : ColumnBlockTops.data() + static_cast<std::size_t>(column) * blocks;
    const std::size_t stride = alongColumns ? 1 : static_cast<std::size_t>(g.nx);
    const SStockCellZRange* cells =
        CellZRanges.data() +
        (alongColumns ? static_cast<std::size_t>(row) * g.nx : static_cast<std::size_t>(column));
    // The floor is first the lowest the profile stands anywhere, which
    // holds for every cell of the line, and is raised to the profile at the
    // cell reached only when a run or a cell does not pass below it: once
    // for a run's block, and for a cell when its top stands in the way.
    double floor = span.low + drop.TipZ - cutter.bulgeDepth - margin;
    std::int32_t passed = 0, floorLine = -1, floorBlock = -1;
    const auto raise = [&](std::int32_t block) {
        const double d2 = fixed + AcrossSquared(bounds, lines, home, line - home, at);
        floor = ProfileHeightAtRadiusSquared(cutter, d2) + drop.TipZ - cutter.bulgeDepth - margin;
        floorLine = line;
        floorBlock = block;
    };
    while (passed < count && line >= 0 && line < lines) {
        const std::int32_t block = line / kTopBlock;
        const std::int32_t end =
            dir > 0 ? std::min(lines, (block + 1) * kTopBlock) - 1 : block * kTopBlock;
        const std::int32_t run = (end - line) * dir + 1;
        const bool whole = run <= count - passed;
        if (whole && blockTops[block] < floor) {
            passed += run;
            line += dir * run;
            continue;
        }
        if (whole && floorBlock != block) {
            raise(block);
            continue;
        }
        const float top = cells[static_cast<std::size_t>(line) * stride].ZMax;
        if (!(top < floor)) {
            if (floorLine == line)
                break;
            raise(block);
            if (!(top < floor))
                break;
        }
        ++passed;
        line += dir;
    }
    return passed;
}

inline bool EvaStockModel::DropSideBelow(const CToolDropPos& drop, std::int32_t column,
                                         std::int32_t columnOffset, std::int32_t row,
                                         std::int32_t rowOffset, bool rowSide,
                                         const SProfileSpan& span) const
{
    using cell_ring_walk::AcrossSquared;
    const CBoxGrid& g = Grid;
    if (!span.rises || RowsUpTops.empty() || column < 0 || column >= g.nx || row < 0 || row >= g.ny)
        return false;
    const CCutter& cutter = *drop.Cutter;
    // Every cell of the side from here on lies at least as far off as the
    // middle, whose distance is across its rows (or columns) alone.
    const double d2 =
        rowSide ? AcrossSquared(g.yBounds, g.ny, row - rowOffset, rowOffset, drop.Y)
                : AcrossSquared(g.xBounds, g.nx, column - columnOffset, columnOffset, drop.X);
    const std::int32_t offset = rowSide ? rowOffset : columnOffset;
    const std::size_t line = static_cast<std::size_t>(rowSide ? row : column);
    const float top = rowSide ? (offset > 0 ? RowsUpTops : RowsDownTops)[line]
                              : (offset > 0 ? ColumnsUpTops : ColumnsDownTops)[line];
    const double margin = span.slack + 1e-12 * std::fabs(drop.TipZ);
    if (top < span.low + drop.TipZ - cutter.bulgeDepth - margin)
        return true;
    return top < ProfileHeightAtRadiusSquared(cutter, d2) + drop.TipZ - cutter.bulgeDepth - margin;
}
