/*
 * Checks how CBoxGrid lays out its cells, from given boundaries or from a wanted cell size, and
 * how it turns coordinates and swept segments into cells and spans of cells. The layout tests work
 * from tables of expected counts and tolerances. The cell lookup and LineSkipRuns are instead
 * compared with slow, direct versions written here, so a faster method must give exactly the same
 * answers.
 */
#include "Machining/BoxSet/BoxGrid.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

TEST(CBoxGrid, InitFromBoundariesTakesUnevenCells)
{
    // The expected tolerance is 0.02 of the cell diagonal, at most 0.01. Cells of 1 by 2 have the
    // diagonal 2.236, whose 0.0447 is capped; cells of 0.1 by 0.1 give 0.02 * 0.1414 = 0.0028.
    const struct
    {
        std::vector<float> x, y;
        std::int32_t nx, ny;
        double diagonal, tolerance;
    } cases[] = {
        {{0, 1, 2}, {0, 2}, 2, 1, std::sqrt(5.0), 0.01},
        {{0, 0.1f}, {0, 0.1f}, 1, 1, 0.1414213, 0.0028284},
    };
    for (const auto& c : cases) {
        CBoxGrid grid;
        grid.InitFromBoundaries(c.x, c.y, {-1, 3});
        EXPECT_EQ(grid.nx, c.nx);
        EXPECT_EQ(grid.ny, c.ny);
        EXPECT_EQ(grid.count, c.nx * c.ny);
        EXPECT_NEAR(grid.cellDiagonal, c.diagonal, 1e-6);
        EXPECT_NEAR(grid.tolerance, c.tolerance, 1e-6);
        EXPECT_EQ(grid.xBounds.size(), c.x.size());
        EXPECT_EQ(grid.xmax, c.x.back());
        EXPECT_EQ(grid.box.count, 6);
        EXPECT_EQ(grid.box.zmin, -1.0f);
        EXPECT_EQ(grid.box.zmax, 3.0f);
    }

    // One boundary, or none, gives no cells: only the counts are written.
    for (const std::vector<float>& x : {std::vector<float>{5}, std::vector<float>{}}) {
        CBoxGrid grid;
        grid.InitFromBoundaries(x, {0, 1}, {0, 1});
        // The size is made signed before the subtraction, so no boundaries give -1 rather than a
        // huge unsigned number. The count must still be 0, not the product -1 * 1.
        EXPECT_EQ(grid.nx, static_cast<std::int32_t>(x.size()) - 1);
        EXPECT_EQ(grid.ny, 1);
        EXPECT_EQ(grid.count, 0);
        EXPECT_EQ(grid.box.count, 0);
        EXPECT_TRUE(grid.xBounds.empty());
        EXPECT_EQ(grid.xmin, 99999.9921875);
    }
}

TEST(CBoxGrid, InitCapsTheCellsAndCountsWholeCellsOnly)
{
    // cell is the size the grid keeps, not the width of its cells: 100 at size 10 gives 9 cells
    // 11.1 wide while cellSize stays 10. In the last row 1.7677669 squared is 3.125, the area 1e8
    // shared among 32 million cells, and 10000 / 1.7677669 = 5656.85 is cut to 5656.
    const struct
    {
        float width, height, size;
        std::int32_t nx, ny;
        double cell, tolerance;
    } cases[] = {
        {100, 5, 10, 9, 1, 10, 0.01},        // an exact multiple gives one cell fewer
        {3, 3, 10, 1, 1, 10, 0.01},          // narrower than a cell: one
        {1, 1, 0.2f, 4, 4, 0.2, 0.0070711},  // cells of 0.25
        {10000, 10000, 0.1f, 5656, 5656, 1.7677669, 0.01},
    };
    for (const auto& c : cases) {
        CBoxGrid grid;
        grid.Init({0, c.width}, {0, c.height}, c.size, {-1, 2}, 1, 0);
        EXPECT_EQ(grid.nx, c.nx) << c.width;
        EXPECT_EQ(grid.ny, c.ny) << c.width;
        EXPECT_EQ(grid.count, c.nx * c.ny);
        EXPECT_NEAR(grid.cellSize, c.cell, 1e-6);
        EXPECT_NEAR(grid.tolerance, c.tolerance, 1e-6);
        EXPECT_EQ(grid.xBounds.size(), static_cast<std::size_t>(c.nx) + 1);
        EXPECT_EQ(grid.xBounds.front(), 0.0);
        // The last bound has to be the end of the range exactly, not a sum of cell widths that
        // rounding could move.
        EXPECT_EQ(grid.xBounds.back(), c.width);
        EXPECT_EQ(grid.box.count, 6);
        EXPECT_EQ(grid.flagA, 1);
    }
    CBoxGrid fine;
    // 0.6 / 0.1999 is just over 3, so three cells of 0.2. The tolerance follows this real width:
    // the wanted 0.1999 would give about 0.005654, which the 1e-6 margin tells from 0.005657.
    fine.Init({0, 0.6f}, {0, 0.6f}, 0.1999f, {0, 1}, 0, 0);     // cells of 0.2
    EXPECT_NEAR(fine.tolerance, 0.02 * std::sqrt(0.08), 1e-6);  // about 0.00566
}

// A model with a point far out along one axis and none across it: a strip
// of little area whose length alone would give a row of a billion cells.
TEST(CBoxGrid, AStripLongInOneDirectionKeepsToTheCellCap)
{
    // Each axis takes its turn as the long one, so a cap applied to one of them alone would fail.
    for (const bool alongX : {true, false}) {
        SCOPED_TRACE(alongX ? "along x" : "along y");
        const std::pair<float, float> strip{0, 1.2e10f}, across{0, 1};
        CBoxGrid grid;
        grid.Init(alongX ? strip : across, alongX ? across : strip, 1, {0, 1}, 0, 0);
        EXPECT_LE(grid.nx, CBoxGrid::kMaxCells);
        EXPECT_LE(grid.ny, CBoxGrid::kMaxCells);
        EXPECT_LE(static_cast<double>(grid.count), CBoxGrid::kMaxCells);
        EXPECT_EQ(grid.xBounds.size(), static_cast<std::size_t>(grid.nx) + 1);
        EXPECT_EQ(grid.yBounds.size(), static_cast<std::size_t>(grid.ny) + 1);
    }
}

TEST(CBoxGrid, CellsAndRangesOfCoordinates)
{
    CBoxGrid grid;
    grid.Init({0, 100}, {-50, 50}, 10, {0, 1}, 0, 0);
    ASSERT_EQ(grid.nx, 9);
    // Nine cells of 11.11. A cell holds its lower bound but not its upper one, so xBounds[4] is in
    // cell 4 and the next value below it in cell 3. Below the range, and for NaN, the answer is
    // -1; from the upper end on it is nx.
    const struct
    {
        double x;
        std::int32_t cell;
    } cells[] = {
        {0, 0},
        {100, 9},
        {std::nextafter(0.0, -1.0), -1},
        {-1e30, -1},
        {1e30, 9},
        {std::nan(""), -1},
        {grid.xBounds[4], 4},
        {std::nextafter(grid.xBounds[4], 0.0), 3},
        {99.99, 8},
    };
    for (const auto& c : cells)
        EXPECT_EQ(grid.CellX(c.x), c.cell) << c.x;
    EXPECT_EQ(grid.CellY(-50), 0);
    EXPECT_EQ(grid.CellY(50), 9);

    const auto expectSpan = [](SCellSpan span, std::int32_t first, std::int32_t count) {
        EXPECT_EQ(span.first, first);
        EXPECT_EQ(span.count, count);
    };
    // A negative radius sets no limit and gives all nine columns.
    expectSpan(grid.ColumnsWithin(37, -1), 0, 9);
    // 36 to 38 lies inside column 3, which runs from 33.3 to 44.4.
    expectSpan(grid.ColumnsWithin(37, 1), 3, 1);
    // 40 to 60 touches columns 3, 4 and 5.
    expectSpan(grid.ColumnsWithin(50, 10), 3, 3);
    // Widened to -31..-19 the interval is still left of the grid and gives an empty span; the next
    // one, -31..6, is clipped to column 0.
    expectSpan(grid.ColumnsOfInterval(-30, -20, 1), 0, 0);
    expectSpan(grid.ColumnsOfInterval(-30, 5, 1), 0, 1);
    expectSpan(grid.RowsOfSweptSegment(4, {45, 0}, {55, 0}, 0, 1, -1), 0, 9);
    // A level segment across the column widened by 3: rows of y in [-3, 3].
    expectSpan(grid.RowsOfSweptSegment(4, {40, 0}, {60, 0}, 0, 3, 3), 4, 1);
    // Column 4 spans x 44.4 to 55.6, where this segment of slope 2 runs over y -11.1 to 11.1: rows
    // 3 to 5.
    expectSpan(grid.RowsOfSweptSegment(4, {40, -20}, {60, 20}, 0, 0, 0), 3, 3);
}

namespace {
// The lookup by the quotient alone, with its correction by the bounds.
std::int32_t CellByQuotient(double v, double low, double high, std::int32_t n,
                            const TArray<double>& bounds)
{
    // Written as a negation so that NaN, which fails every comparison, also gives -1.
    if (!(v >= low))
        return -1;
    if (v >= high)
        return n;
    const double d = (v - low) / (high - low) * n;
    // For v just under high the quotient can round up to n, which would be an index past the last
    // cell.
    if (!(d < n))
        return n;
    auto i = static_cast<std::int32_t>(d);
    // Rounding can put the truncated quotient one cell off, so the stored bounds decide: a v equal
    // to bounds[4] whose quotient came out as 3.999 is moved from 3 to 4. The index tests keep the
    // result within 0..n-1.
    if (i >= 1 && v < bounds[static_cast<std::size_t>(i)])
        --i;
    if (i < n - 1 && v >= bounds[static_cast<std::size_t>(i) + 1])
        ++i;
    return i;
}
}  // namespace

// The lookup multiplies by the cells per unit; on every bound, a step
// either side of it, the top of the range and random points it answers
// as the quotient does, over grids far from the origin and of many cells.
TEST(CBoxGrid, CellLookupAnswersAsTheQuotient)
{
    const struct
    {
        std::pair<float, float> x;
        float size;
    } grids[] = {{{0, 100}, 10},
                 {{-1.3f, 1017.7f}, 3.3f},
                 {{123456.7f, 124987.1f}, 0.7f},
                 {{-5e4f, 5e4f}, 1},
                 {{-0.001f, 0.002f}, 0.0001f}};
    std::mt19937 random(11);
    for (const auto& g : grids) {
        CBoxGrid grid;
        // Both axes get the same range, so one list of values serves CellX and CellY.
        grid.Init(g.x, g.x, g.size, {0, 1}, 0, 0);
        std::vector<double> values;
        for (const double b : grid.xBounds)
            for (const double v : {b, std::nextafter(b, -1e300), std::nextafter(b, 1e300)})
                values.push_back(v);
        std::uniform_real_distribution<double> u(grid.xmin, grid.xmax);
        for (int k = 0; k < 10000; ++k)
            values.push_back(u(random));
        // The steps beside the first and last bounds lie outside the range, so the answers -1 and
        // n are compared too.
        for (const double v : values) {
            ASSERT_EQ(grid.CellX(v), CellByQuotient(v, grid.xmin, grid.xmax, grid.nx, grid.xBounds))
                << v << " over " << g.x.first << ".." << g.x.second;
            ASSERT_EQ(grid.CellY(v), CellByQuotient(v, grid.ymin, grid.ymax, grid.ny, grid.yBounds))
                << v;
        }
    }
}

TEST(SweptSegmentYRange, EndsBandsAndCaps)
{
    // In the vertical case the ends 1 and 4 grow by r = 1 to 0..5. In the diagonal one the line is
    // at y 5 for x 5, and yOffset 1 gives 4..6.
    const struct
    {
        double x;
        std::pair<float, float> p0, p1;
        double tOffset, yOffset, r;
        float low, high;
    } cases[] = {
        {-5, {0, 1}, {10, 2}, 0, 0.5, 1, 1, 1},  // left of the widened start
        {15, {0, 1}, {10, 2}, 0, 0.5, 1, 2, 2},  // right of the widened end
        {0, {0, 1}, {0, 4}, 0, 0, 1, 0, 5},      // vertical: the round ends
        {5, {0, 0}, {10, 10}, 0, 1, 1, 4, 6},    // inside: the band
        {0, {0, 0}, {10, 0}, 0.1, 1, 1, -1, 1},  // low side before the start: the cap
    };
    for (const auto& c : cases) {
        const auto [low, high] = SweptSegmentYRange(c.x, c.p0, c.p1, c.tOffset, c.yOffset, c.r);
        EXPECT_FLOAT_EQ(low, c.low) << c.x;
        EXPECT_FLOAT_EQ(high, c.high) << c.x;
    }
}

// Each cell's runs are those of their definition, walked cell by cell, for
// lines of every kind of order, and for a column read with a stride.
TEST(LineSkipRuns, AnswerAsWalkingTheLine)
{
    constexpr float kMargin = 10;
    std::mt19937 random(7);
    // Heights spread over three margins, so some neighbours stop a run and others do not.
    std::uniform_real_distribution<float> within(0, 3 * kMargin);
    const auto line = [&](int n, auto top) {
        std::vector<float> tops(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k)
            tops[static_cast<std::size_t>(k)] = top(k);
        return tops;
    };
    // On the rising line of 3 per cell a forward run is 4, as 3 * 4 = 12 is the first rise above
    // 10, while backward runs reach the start. The -HUGE_VALF cell stays infinitely low with the
    // margin added, so both its runs are 1.
    const std::vector<std::vector<float>> lines = {
        {},
        {5},
        line(50, [](int) { return 1.0f; }),
        line(50, [](int k) { return 3.0f * k; }),
        line(50, [](int k) { return -3.0f * k; }),
        line(50, [](int k) { return k % 2 ? 100.0f : 0.0f; }),
        line(200, [&](int) { return within(random); }),
        line(200, [&](int) { return within(random) * 1e-3f; }),
        line(200, [&](int k) { return (k % 7) * 4.0f - std::abs(k - 100) * 0.5f; }),
        line(5, [](int k) { return k == 2 ? -HUGE_VALF : 0.0f; }),
    };
    for (std::size_t stride : {std::size_t{1}, std::size_t{3}}) {
        for (const std::vector<float>& tops : lines) {
            SCOPED_TRACE(::testing::Message() << tops.size() << " cells, stride " << stride);
            const auto n = static_cast<std::int32_t>(tops.size());
            // The gaps between strided cells hold 1e30, so reading one by mistake would cut a run
            // short. The extra element keeps the buffer from being empty for the empty line.
            std::vector<float> spread(tops.size() * stride + 1, 1e30f);
            for (std::size_t k = 0; k < tops.size(); ++k)
                spread[k * stride] = tops[k];
            std::vector<std::array<std::int32_t, 4>> runs(spread.size(), {-1, -1, -1, -1});
            // The last argument picks the first slot written: forward runs go to slot 2 and
            // backward ones to slot 3, and slots 0 and 1 must keep their -1.
            LineSkipRuns(spread.data(), runs.data(), stride, n, kMargin, 2);
            for (std::int32_t l = 0; l < n; ++l) {
                const float height = tops[static_cast<std::size_t>(l)] + kMargin;
                // A run is the distance to the first cell higher than this one plus the margin, or
                // to just past the line's end; it is at least 1, so a walk that skips by it moves
                // on.
                std::int32_t f = 1, b = 1;
                while (l + f < n && tops[static_cast<std::size_t>(l + f)] <= height)
                    ++f;
                while (l - b >= 0 && tops[static_cast<std::size_t>(l - b)] <= height)
                    ++b;
                const auto& got = runs[static_cast<std::size_t>(l) * stride];
                ASSERT_EQ(got[2], f) << "forward from " << l;
                ASSERT_EQ(got[3], b) << "backward from " << l;
                ASSERT_EQ(got[0], -1);
                ASSERT_EQ(got[1], -1);
            }
        }
    }
}
