#include <algorithm>
#include <cmath>

#include "Machining/BoxSet/BoxSetFuncs.h"
#include "Machining/BoxSet/CellRingWalk.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/StockModel/EvaStockModel.h"
#include "Machining/Tools/Cutter.h"

namespace {
// Relative to the profile's size: far more than the rounding of any of its
// heights, far less than anything a cell's top could show.
constexpr double kProfileSpanSlack = 1e-9;
}  // namespace

SProfileSpan ProfileSpanOf(const CCutter& cutter)
{
    // The profile's height is 0 at the axis, the corner's between 0 and its
    // radius, and beyond the corner between the heights of two rows or the
    // last row's.
    SProfileSpan span{0, std::max(0.0, cutter.cornerRadius)};
    double size = span.high;
    for (const CCutterProfileRow& row : cutter.profile) {
        span.low = std::min(span.low, row.height);
        span.high = std::max(span.high, row.height);
        size = std::max(size, std::fabs(row.height));
    }
    const double slack = kProfileSpanSlack * (1 + size);
    return {span.low - slack, span.high + slack};
}

bool EvaStockModel::VisitDropCell(CToolDropPos& drop, std::int32_t column,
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
    const double threshold = cutter.HeightAtRadiusSquared(d2) + drop.TipZ - cutter.bulgeDepth;
    if (top < threshold)
        return false;
    // Vertices as well: an edge's contact stops at its ends, and only the
    // cell's own corners stand in for them here.
    if (!(range.ZMax < threshold) && Model)
        box_set_walk::VisitStockGridCell(drop, *this, column, row, SWalkParts{});
    range.Stamp = VisitStamp;
    return true;
}
