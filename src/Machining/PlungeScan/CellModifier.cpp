#include "Machining/PlungeScan/CellModifier.h"

#include <iterator>

#include "Machining/Fibre/Weave.h"
#include "Machining/PlungeScan/PlungeScanClassConstStep.h"

namespace {
CellSide WholeSide(BPseries& series)
{
    return {&series, {series.begin(), series.end()}};
}

// The cursor from first on up to the first piece whose last point lies
// beyond high along the side.
BPseries::PieceCursor CursorUpTo(BPseries& series, BPseries::iterator first, bool alongY,
                                 double high)
{
    auto stop = first;
    while (stop != series.end() && !(!stop->empty() && ScanCoordinate(stop->back(), alongY) > high))
        ++stop;
    return {first, stop};
}
}  // namespace

PScellModNeigh::PScellModNeigh(PathCellRow& row, PathCellRow::iterator node,
                               PathCellRow* previousRow, PathCellRow::iterator& previousPosition)
    : cellNode(node), cell(&*node)
{
    if (node != row.begin()) {
        PathCell& before = *std::prev(node);
        if (before.column == cell->column - 1)
            leftCell = &before;
    }
    if (previousRow && cell->row != 0) {
        while (previousPosition != previousRow->end() && previousPosition->column < cell->column)
            ++previousPosition;
        if (previousPosition != previousRow->end() && previousPosition->column == cell->column)
            lowerCell = &*previousPosition;
    }
    lowerSeries = lowerCell ? &lowerCell->horizontal : nullptr;
    leftSeries = leftCell ? &leftCell->vertical : nullptr;
}

PScellModNeigh::~PScellModNeigh()
{
    cell = nullptr;
    leftCell = nullptr;
    lowerCell = nullptr;
    lowerSeries = nullptr;
    leftSeries = nullptr;
}

PScellMod::PScellMod(PathCellRow& row, PathCellRow::iterator node, PathCellRow* previousRow,
                     PathCellRow::iterator& previousPosition, const CWeave& weave)
    : PScellModNeigh(row, node, previousRow, previousPosition)
{
    const CFibreSet& xs = weave.xFibres;
    const CFibreSet& ys = weave.yFibres;
    const std::int32_t c = cell->column, r = cell->row;
    frame.column = c;
    frame.row = r;
    frame.xLow = xs.Position(c == 0 ? 0 : c - 1);
    frame.xHigh = xs.Position(c);
    frame.yLow = ys.Position(r == 0 ? 0 : r - 1);
    frame.yHigh = ys.Position(r);
    frame.top = WholeSide(cell->horizontal);
    frame.right = WholeSide(cell->vertical);
    frame.bottom = WholeSide(lowerSeries ? *lowerSeries : emptyBottom);
    frame.left = WholeSide(leftSeries ? *leftSeries : emptyLeft);
    frame.corner = !IsInside(cell->corner);
}

void PScellMod::BuildSubCells(bool collectEnds)
{
    TArray<PathCellExtraSeries>& lines = cell->extras;
    const std::int32_t fixedX = cell->seriesCount;
    columns = fixedX + 1;
    rows = static_cast<std::int32_t>(lines.size()) - fixedX + 1;
    subCells.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows),
                    CellFrame{});
    auto line = [&](std::int32_t k) -> PathCellExtraSeries& {
        return lines[static_cast<std::size_t>(k)];
    };
    for (std::int32_t i = 0; i < rows; ++i) {
        for (std::int32_t k = 0; k < columns; ++k) {
            CellFrame& f = SubCell(k, i);
            f.ends.clear();
            f.column = k;
            f.row = i;
            f.xLow = k == 0 ? frame.xLow : line(k - 1).coordinate;
            f.xHigh = k == columns - 1 ? frame.xHigh : line(k).coordinate;
            f.yLow = i == 0 ? frame.yLow : line(fixedX + i - 1).coordinate;
            f.yHigh = i == rows - 1 ? frame.yHigh : line(fixedX + i).coordinate;
            BPseries* leftSeriesOf = k == 0 ? frame.left.series : &line(k - 1).series;
            BPseries* rightSeriesOf = k == columns - 1 ? frame.right.series : &line(k).series;
            BPseries* bottomSeriesOf = i == 0 ? frame.bottom.series : &line(fixedX + i - 1).series;
            BPseries* topSeriesOf = i == rows - 1 ? frame.top.series : &line(fixedX + i).series;
            auto along = [&](BPseries* series, const CellSide* before, bool alongY, double high) {
                const auto first = before ? before->cursor.stop : series->begin();
                return CellSide{series, CursorUpTo(*series, first, alongY, high)};
            };
            f.bottom =
                along(bottomSeriesOf, k == 0 ? nullptr : &SubCell(k - 1, i).bottom, false, f.xHigh);
            f.top = along(topSeriesOf, k == 0 ? nullptr : &SubCell(k - 1, i).top, false, f.xHigh);
            f.left = along(leftSeriesOf, i == 0 ? nullptr : &SubCell(k, i - 1).left, true, f.yHigh);
            f.right =
                along(rightSeriesOf, i == 0 ? nullptr : &SubCell(k, i - 1).right, true, f.yHigh);
            if (f.right.cursor.first == f.right.cursor.stop)
                f.corner = false;
            else
                f.corner = std::prev(f.right.cursor.stop)->finish.kind == ScanEndOpen;
            if (rows == 1 && k == columns - 1 && rightSeriesOf->empty())
                f.corner = frame.corner;
            if (collectEnds)
                f.CollectEnds();
        }
    }
}

void PScellMod::InsertScan(bool alongY, std::int32_t index, double coordinate,
                           PlungeScanClassConstStep& engine, const PlungeScanSettings& settings,
                           ToolBoxSet* reference)
{
    BPseries line;
    BPseries::CrossingSample from;
    const std::int32_t count = alongY ? rows : columns;
    for (std::int32_t i = 0; i < count; ++i) {
        CellFrame& f = alongY ? SubCell(index, i) : SubCell(i, index);
        // A line at fixed x crosses the bottom and top sides, scanned along
        // X at their y; one at fixed y the left and right sides.
        CellSide& startSide = alongY ? f.bottom : f.left;
        CellSide& endSide = alongY ? f.top : f.right;
        const double startFixed = alongY ? f.yLow : f.xLow;
        const double endFixed = alongY ? f.yHigh : f.xHigh;
        if (i == 0)
            from = startSide.series->SampleCrossing(startSide.cursor, !alongY, coordinate,
                                                    startFixed, engine, settings, reference);
        const BPseries::CrossingSample to = endSide.series->SampleCrossing(
            endSide.cursor, !alongY, coordinate, endFixed, engine, settings, reference);
        line.ScanBetween(alongY, coordinate, from.point, to.point, from.cut, to.cut, engine,
                         settings, reference);
        from = to;
    }
    for (BetweenScanPieces& piece : line) {
        if (piece.start.kind != ScanEndOpen)
            piece.start.partner = nullptr;
        if (piece.finish.kind != ScanEndOpen)
            piece.finish.partner = nullptr;
    }
    const auto position = static_cast<std::size_t>(alongY ? index : index + cell->seriesCount);
    cell->InsertExtraLine(coordinate, line, position);
    if (alongY)
        ++cell->seriesCount;
}
