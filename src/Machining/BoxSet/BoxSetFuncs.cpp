#include "Machining/BoxSet/BoxSetFuncs.h"

#include <algorithm>
#include <cmath>

#include "Core/Exceptions.h"
#include "Core/Messages.h"

void ThrowUnknownAreaKind()
{
    ThrowSourceLocationException("machining\\BoxSetFuncs", 300, kMsgUnspecifiedException);
}

bool box_set_walk::StockCellIsInteriorEven(const CStockModel& model, std::int32_t column,
                                           std::int32_t row)
{
    return column > 1 && column < model.XCount() - 1 && row > 1 && row < model.YCount() - 1 &&
           (column + row) % 2 == 0;
}

bool box_set_walk::StockCellIsFilledPlain(const CStockModel& model, std::int32_t column,
                                          std::int32_t row)
{
    if (column < 1 || column >= model.XCount() || row < 1 || row >= model.YCount())
        return false;
    SStockCell cell;
    FillStockCell(cell, column - 1, column, row - 1, row, model);
    return cell.IsPlain() && cell.Node00->Attribute.ToolClass() != NoStockClass;
}

void box_set_walk::PrepareStockGeometry(EvaStockModel& stock)
{
    const CStockModel& model = stock.GetModel();
    const bool hasCells = model.XCount() > 1 && model.YCount() > 1;
    if (stock.GetPoints().empty() || (hasCells && stock.GetCellZRanges().empty()))
        stock.PrepareGeometry();
}

namespace {
// A turned cell's walls no longer stand vertical: what the cell holds may
// lie in plan beyond its top corners, by as much as its heights differ
// times the turn's lean. Every point of the cell lies within its plan in
// the model's own frame and, in the turned frame, within the cell's range
// of heights (the whole model's for a run of cells); the lines along the
// model's own vertical through the plan's corners, cut at those heights,
// bound it. The box is widened by the float rounding of the turned points;
// a model turned so far that its own vertical lies level gives its whole
// box.
void TurnedCellPlan(EvaStockModel& stock, std::int32_t column, std::int32_t row0, std::int32_t row1,
                    FloatBox& box)
{
    const CStockModel& model = stock.GetModel();
    std::pair<float, float> z = stock.GetZRange();
    const std::span<SStockCellZRange> ranges = stock.GetCellZRanges();
    const auto at = static_cast<std::size_t>((column - 1) + row0 * (model.XCount() - 1));
    if (row1 == row0 + 1 && at < ranges.size())
        z = {ranges[at].ZMin, ranges[at].ZMax};
    const Quaternion& q = stock.GetOrientation();
    const Cxyz<double> up = QuaternionRotate(q, {0, 0, 1});
    if (!(std::fabs(up.z) > 1e-6) || !(z.first <= z.second)) {
        const FloatBox& whole = stock.GetAreaBox();
        if (whole.count > 0) {
            box.Extend({whole.xmin, whole.ymin, whole.zmin});
            box.Extend({whole.xmax, whole.ymax, whole.zmax});
        }
        return;
    }
    const auto& xs = model.XSamples;
    const auto& ys = model.YSamples;
    double low[2] = {box.xmin, box.ymin}, high[2] = {box.xmax, box.ymax};
    for (const double x :
         {xs[static_cast<std::size_t>(column - 1)], xs[static_cast<std::size_t>(column)]})
        for (const double y :
             {ys[static_cast<std::size_t>(row0)], ys[static_cast<std::size_t>(row1)]}) {
            const Cxyz<double> foot = QuaternionRotate(q, {x, y, 0});
            for (const double height :
                 {static_cast<double>(z.first), static_cast<double>(z.second)}) {
                const double t = (height - foot.z) / up.z;
                const double px = foot.x + t * up.x, py = foot.y + t * up.y;
                low[0] = std::min(low[0], px);
                low[1] = std::min(low[1], py);
                high[0] = std::max(high[0], px);
                high[1] = std::max(high[1], py);
            }
        }
    const auto slack = [](double v) { return 1e-5 * (1 + std::fabs(v)); };
    box.xmin = static_cast<float>(low[0] - slack(low[0]));
    box.ymin = static_cast<float>(low[1] - slack(low[1]));
    box.xmax = static_cast<float>(high[0] + slack(high[0]));
    box.ymax = static_cast<float>(high[1] + slack(high[1]));
}
}  // namespace

FloatBox box_set_walk::StockCellsPlanBox(EvaStockModel& stock, std::int32_t column,
                                         std::int32_t row0, std::int32_t row1)
{
    const CStockModel& model = stock.GetModel();
    const SStockPoints src{stock, stock.GetPoints(), stock.GetPointOfNode()};
    const Cxyz<float>& c00 = src.Node(model, column - 1, row0);
    const Cxyz<float>& c01 = src.Node(model, column - 1, row1);
    const Cxyz<float>& c10 = src.Node(model, column, row0);
    FloatBox box;
    if (stock.GetOrientation().w != 1.0) {
        for (const Cxyz<float>* p : {&c00, &c01, &c10, &src.Node(model, column, row1)})
            box.Extend(*p);
        TurnedCellPlan(stock, column, row0, row1, box);
        return box;
    }
    box.count = 2;
    box.xmin = std::min(c00.x, c10.x);
    box.xmax = std::max(c00.x, c10.x);
    box.ymin = std::min(c00.y, c01.y);
    box.ymax = std::max(c00.y, c01.y);
    box.zmin = box.zmax = c00.z;
    return box;
}

FloatBox box_set_walk::StockCellBox(EvaStockModel& stock, const SStockCell& cell)
{
    const CStockModel& model = stock.GetModel();
    const std::int32_t k = cell.Col1, r = cell.Row1;
    FloatBox box = StockCellsPlanBox(stock, k, r - 1, r);
    std::pair<float, float> z = stock.GetZRange();
    const std::span<SStockCellZRange> ranges = stock.GetCellZRanges();
    const auto at = static_cast<std::size_t>((k - 1) + (r - 1) * (model.XCount() - 1));
    if (at < ranges.size())
        z = {ranges[at].ZMin, ranges[at].ZMax};
    box.zmin = z.first;
    box.zmax = z.second;
    return box;
}

Cxyz<float> RotateFacetPoint(const Cxyz<float>& p, const Quaternion* rotation)
{
    if (!rotation || rotation->w == 1.0)
        return p;
    const Cxyz<double> r = QuaternionRotate(*rotation, {p.x, p.y, p.z});
    return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.z)};
}
