#include <algorithm>
#include <cmath>

#include "Machining/BoxSet/BoxSetFuncs.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/StockModel/StockDropCell.h"
#include "Machining/Tools/CutterCornerHeight.h"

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
    // Rising: from 0 at the axis up the analytic corner, then along the rows,
    // each fall summed. An outline cutter's rows reach back to the axis by
    // their first two, and a profile without its radius table is read as
    // its last row beyond the axis: neither is taken as rising.
    const auto& rows = cutter.profile;
    bool rises = cutter.kind != kCutterOutline && !rows.empty() &&
                 cutter.profileRadiusSquared.size() == rows.size();
    if (rises) {
        const double cornerTop =
            CornerHeightAtRadiusSquared(cutter, cutter.profileRadiusSquared.front());
        double falls = std::max(0.0, cornerTop - rows.front().height);
        for (std::size_t k = 1; k < rows.size(); ++k)
            falls += std::max(0.0, rows[k - 1].height - rows[k].height);
        rises = !(falls > slack / 2);
    }
    return {span.low - slack, span.high + slack, rises, slack};
}

void EvaStockModel::VisitDropCellElements(CToolDropPos& drop, std::int32_t column, std::int32_t row)
{
    // Vertices as well: an edge's contact stops at its ends, and only the
    // cell's own corners stand in for them here.
    if (Model)
        box_set_walk::VisitStockGridCell(drop, *this, column, row, SWalkParts{});
}
