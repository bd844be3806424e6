/*
 * Checks how a path cell is tied to its left and lower neighbours, divided into sub-cells by its
 * extra lines, and cut by a newly inserted scan. Each test fills rows of cells on a bench, then
 * builds a modifier from a row, an iterator to the cell in it, the row below and a position in
 * that lower row. Successive modifiers share the position variable, so it is set to the beginning
 * of the lower row before a new pass. Sub-cell sides are compared by the address of their series,
 * which shows that they refer to the cell's own data.
 */
#include <gtest/gtest.h>

#include <iterator>

#include "Machining/PlungeScan/CellModifier.h"
#include "Machining/PlungeScan/PlungeScanFixtures.h"

TEST(PScellMod, FindsOnlyAdjacentNeighbours)
{
    SHandCells cells;
    cells.Add(1, 0);
    cells.Add(2, 0);
    cells.Add(4, 0);
    cells.Add(2, 1);
    cells.Add(4, 1);
    PathCellRow& row0 = cells.Row(0);
    PathCellRow& row1 = cells.Row(1);

    // Row 0: no lower cell, the bottom side an empty placeholder.
    auto position = row0.begin();
    {
        PScellMod first(row0, row0.begin(), nullptr, position, cells.engine->weave);
        EXPECT_EQ(first.lowerCell, nullptr);
        EXPECT_EQ(first.leftCell, nullptr);
        EXPECT_EQ(first.frame.bottom.series, &first.emptyBottom);
        // Equal cursor ends make a walk over the missing bottom side stop at once, with no piece
        // visited.
        EXPECT_EQ(first.frame.bottom.cursor.first, first.frame.bottom.cursor.stop);
        PScellMod second(row0, std::next(row0.begin()), nullptr, position, cells.engine->weave);
        EXPECT_EQ(second.leftCell, &row0.front());
    }
    // Row 1 against row 0 in one pass; column 4's left cell is two columns away.
    position = row0.begin();
    PScellModNeigh two(row1, row1.begin(), &row0, position);
    // Both rows hold a column 2, so the match is the second cell of row 0, not its first in column
    // 1.
    EXPECT_EQ(two.lowerCell, &*std::next(row0.begin()));
    EXPECT_EQ(two.lowerSeries, &two.lowerCell->horizontal);
    PScellModNeigh four(row1, std::next(row1.begin()), &row0, position);
    // Row 1 holds columns 2 and 4 only; the cell before column 4 in the list is not its neighbour,
    // since column 3 is absent.
    EXPECT_EQ(four.leftCell, nullptr);
    EXPECT_EQ(four.leftSeries, nullptr);
    EXPECT_EQ(four.lowerCell, &row0.back());
}

TEST(PScellMod, SubCellsFollowTheExtraLines)
{
    SHandCells cells;
    PathCell& cell = cells.Add(3, 3);
    PathCellRow& row = cells.Row(3);
    auto position = cells.Row(2).begin();
    {
        PScellMod plain(row, row.begin(), &cells.Row(2), position, cells.engine->weave);
        // Without extra lines the single sub-cell has the bounds and sides of the whole cell:
        // column 3 runs from X(2) to X(3), row 3 from Y(2) to Y(3).
        plain.BuildSubCells(false);
        ASSERT_EQ(plain.subCells.size(), 1u);
        const CellFrame& only = plain.subCells[0];
        EXPECT_EQ(only.xLow, cells.X(2));
        EXPECT_EQ(only.xHigh, cells.X(3));
        EXPECT_EQ(only.yLow, cells.Y(2));
        EXPECT_EQ(only.yHigh, cells.Y(3));
        EXPECT_EQ(only.top.series, plain.frame.top.series);
        EXPECT_EQ(only.left.series, plain.frame.left.series);
        EXPECT_EQ(only.corner, plain.frame.corner);
    }
    // A fixed-y line, then a fixed-x line filed before it at position 0,
    // then another fixed-x line before the first.
    const double x0 = cells.X(2), y0 = cells.Y(2);
    BPseries a, b, c;
    cell.InsertExtraLine(y0 + 0.5, a, 0);
    cell.InsertExtraLine(x0 + 0.6, b, 0);
    // The count covers fixed-x lines only and is raised by hand here; it marks where the fixed-y
    // lines begin in the extras.
    ++cell.seriesCount;
    cell.InsertExtraLine(x0 + 0.3, c, 0);
    ++cell.seriesCount;
    // Filing at position 0 moves earlier entries back: first y0 + 0.5, then x0 + 0.6 before it,
    // then x0 + 0.3 before both. The fixed-x lines thus stand first, in rising order.
    ASSERT_EQ(cell.extras.size(), 3u);
    EXPECT_EQ(cell.extras[0].coordinate, x0 + 0.3);
    EXPECT_EQ(cell.extras[1].coordinate, x0 + 0.6);
    EXPECT_EQ(cell.extras[2].coordinate, y0 + 0.5);
    position = cells.Row(2).begin();
    PScellMod split(row, row.begin(), &cells.Row(2), position, cells.engine->weave);
    split.BuildSubCells(false);
    // Two fixed-x lines give three columns and one fixed-y line gives two rows.
    EXPECT_EQ(split.columns, 3);
    EXPECT_EQ(split.rows, 2);
    const CellFrame& middleTop = split.SubCell(1, 1);
    EXPECT_EQ(middleTop.xLow, x0 + 0.3);
    EXPECT_EQ(middleTop.xHigh, x0 + 0.6);
    EXPECT_EQ(middleTop.yLow, y0 + 0.5);
    EXPECT_EQ(middleTop.yHigh, cells.Y(3));
    EXPECT_EQ(middleTop.left.series, &cell.extras[0].series);
    EXPECT_EQ(middleTop.right.series, &cell.extras[1].series);
    EXPECT_EQ(middleTop.bottom.series, &cell.extras[2].series);
    EXPECT_EQ(middleTop.top.series, &cell.horizontal);
}

// A new line whose bottom crossing falls in the gap between two pieces of
// the lower cell starts pulled back: its first end is cut there.
TEST(PScellMod, SplitFromAGapStartsPulledBack)
{
    SHandCells cells;
    // A constant negative judgement leaves no contour along the new line, so a cut at its start
    // must come from the bottom crossing.
    cells.owner.judge = [](const Cxyz<double>&) { return -1.0; };
    PathCell& lower = cells.Add(3, 2);
    PathCell& cell = cells.Add(3, 3);
    const double x0 = cells.X(2), x1 = cells.X(3);
    const double yLow = cells.Y(2), yHigh = cells.Y(3);
    // The lower cell's horizontal series is the bottom side of the cell above; its two pieces
    // leave a gap from x0 + 0.1 to x1 - 0.1, around the middle.
    lower.horizontal.AppendTwoPointPiece(Sample(x0, yLow, 0, -1, false),
                                         Sample(x0 + 0.1, yLow, 0, 0, true), cells.pool, 0);
    lower.horizontal.AppendTwoPointPiece(Sample(x1 - 0.1, yLow, 0, 0, true),
                                         Sample(x1, yLow, 0, -1, false), cells.pool, 0);
    // The top side is one piece over the full width, so the new line ends on a piece there and its
    // finish stays open.
    cell.horizontal.AppendTwoPointPiece(Sample(x0, yHigh, 0, -1, false),
                                        Sample(x1, yHigh, 0, -1, false), cells.pool, 0);
    PlungeScanSettings settings = AreaSettings(0.01);
    PathCellRow& row = cells.Row(3);
    auto position = cells.Row(2).begin();
    PScellMod mod(row, row.begin(), &cells.Row(2), position, cells.engine->weave);
    ASSERT_EQ(mod.lowerCell, &lower);
    mod.BuildSubCells(true);
    const double middle = (x0 + x1) / 2;
    mod.InsertScan(true, 0, middle, *cells.engine, settings, nullptr);
    ASSERT_EQ(cell.extras.size(), 1u);
    EXPECT_EQ(cell.seriesCount, 1);
    EXPECT_EQ(cell.extras[0].coordinate, middle);
    const BPseries& line = cell.extras[0].series;
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.front().start.kind, ScanEndCut);
    EXPECT_TRUE(IsInside(line.front().front()));
    EXPECT_EQ(line.front().front().y, yLow);
    EXPECT_EQ(line.back().finish.kind, ScanEndOpen);
    EXPECT_EQ(line.back().back().y, yHigh);
    // The top side was cut at the crossing into two pieces meeting there.
    ASSERT_EQ(cell.horizontal.size(), 2u);
    EXPECT_EQ(cell.horizontal.front().back().x, middle);
}
