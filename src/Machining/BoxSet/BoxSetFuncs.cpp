#include "Machining/BoxSet/BoxSetFuncs.h"

#include <algorithm>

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
