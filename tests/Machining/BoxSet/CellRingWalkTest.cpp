/*
 * Walks outwards from a home cell in rings and checks which cells are visited, how often and in
 * what order, mostly against a plain distance test over the cells. The disc visitor gives the walk
 * its profile and threshold and records the visits, while the unit grid lends it boundaries and
 * cell tops. The listed ring order is compared with the walk it stands for. The stock form takes a
 * callback over column and row offsets instead of a grid, and runs again with a pass object that
 * steps over cells while both write to one shared tally.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "Machining/BoxSet/CellRingWalk.h"

namespace {
// A disc of radius r at height 0 above a base, visiting cells into a count.
struct SDiscVisitor
{
    explicit SDiscVisitor(double r, double b = 0) : radius(r), base(b) {}

    double radius;
    double base;
    std::map<std::int32_t, int> visits;

    // Takes the squared distance. The edge itself counts as inside, as it does in the tests' own
    // reach checks, so a cell touched at exactly the radius is expected.
    double ProfileHeight(double d2) const { return d2 <= radius * radius ? 0.0 : -1.0; }
    double ThresholdBase() const { return base; }
    // A second visit raises the count to 2, so repeats show as well as gaps.
    void VisitCell(std::int32_t cell, double) { ++visits[cell]; }
};

struct SUnitGrid
{
    // n x n cells of side 1 from the origin, from n + 1 boundaries on each axis. The tops are
    // sized by grid.count, so the grid has to be set up first.
    explicit SUnitGrid(std::int32_t n)
    {
        std::vector<float> bounds;
        for (std::int32_t i = 0; i <= n; ++i)
            bounds.push_back(static_cast<float>(i));
        grid.InitFromBoundaries(bounds, bounds, {0, 1});
        tops.assign(static_cast<std::size_t>(grid.count), 0.0f);
    }
    // The result points into this object: the grid must outlive it, and tops must not be
    // reallocated while it is in use. It carries no skip runs; a test that wants them sets
    // skipRuns and topMargin on its copy.
    SCellRingGrid Walkable(double top) const { return {&grid, tops.data(), nullptr, 0, top}; }

    CBoxGrid grid;
    std::vector<float> tops;
};

// Squared distance from the point to the nearest point of the cell, 0 inside it. It holds for unit
// cells from the origin only. From (5.5, 5.5) to column 8, row 5: dx = 8 - 5.5 = 2.5, dy = 0,
// giving 6.25, within a radius of 2.7 (7.29).
double CellDistanceSquared(const CBoxGrid& g, std::int32_t cell, double x, double y)
{
    const std::int32_t c = cell % g.nx, r = cell / g.nx;
    const double dx = std::max({0.0, c - x, x - (c + 1)});
    const double dy = std::max({0.0, r - y, y - (r + 1)});
    return dx * dx + dy * dy;
}
}  // namespace

TEST(CellRingWalk, VisitsEveryCellInReachOnceAndFlagsTheSidesItLeaves)
{
    const struct
    {
        double x, y, radius;
        // The sides the disc leaves by, plus kRingCellOffGrid where a side still open reaches a
        // cell outside. At (5.5, 9.9) with radius 0.5 the corner cells above the grid are 0.5² +
        // 0.1² = 0.26 away, over 0.25, so that flag stays out.
        std::uint32_t flags;
    } cases[] = {
        {5.5, 5.5, 2.7, 0},
        {5.2, 4.9, 3.4, 0},
        {0.5, 5.5, 1.2, kRingLeftMinusX},
        {9.5, 5.5, 1.2, kRingLeftPlusX},
        // The column sides reach their corner cells below the grid.
        {5.5, 0.3, 0.8, kRingLeftMinusY | kRingCellOffGrid},
        {5.5, 9.9, 0.5, kRingLeftPlusY},
        // Row +2 still reaches column -1 after the column side closed.
        {0.2, 5.9, 1.2, kRingLeftMinusX | kRingCellOffGrid},
        {0.5, 0.5, 1.0, kRingLeftMinusX | kRingLeftMinusY | kRingCellOffGrid},
    };
    SUnitGrid unit(10);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " r " << c.radius);
        SDiscVisitor disc(c.radius);
        std::uint32_t flags = 0;
        const std::int32_t column = unit.grid.CellX(c.x), row = unit.grid.CellY(c.y);
        WalkCellRings(unit.Walkable(1), column, row, c.x, c.y, disc, flags);
        EXPECT_EQ(flags, c.flags);
        for (std::int32_t cell = 0; cell < unit.grid.count; ++cell) {
            // The walk leaves the home cell to its caller, so no visit is expected there although
            // its distance is 0.
            const bool home = cell == column + row * unit.grid.nx;
            const bool inReach =
                CellDistanceSquared(unit.grid, cell, c.x, c.y) <= c.radius * c.radius;
            EXPECT_EQ(disc.visits.count(cell) ? disc.visits[cell] : 0, inReach && !home ? 1 : 0)
                << "cell " << cell;
        }
    }
}

TEST(CellRingWalk, StopsAtTheSetTopAndJumpsLowRunsOnly)
{
    SUnitGrid unit(12);
    // A set whose top lies below the threshold: nothing beyond the home cell.
    SDiscVisitor high(5, 2);
    std::uint32_t flags = 0;
    WalkCellRings(unit.Walkable(1), 6, 6, 6.5, 6.5, high, flags);
    EXPECT_TRUE(high.visits.empty());

    // Low cells everywhere but one tall cell: the skip runs may leave low
    // cells out, never the tall one, and the walk visits fewer cells.
    unit.tops.assign(unit.tops.size(), -30.0f);
    // Column 9, row 6: three columns right of the home cell and 9 - 6.5 = 2.5 from the point, so
    // within the radius of 4.
    const std::int32_t tall = 9 + 6 * 12;
    unit.tops[static_cast<std::size_t>(tall)] = 0.5f;
    // For each cell, the run lengths towards +x, -x, +y and -y, in that order.
    std::vector<std::array<std::int32_t, 4>> runs(unit.tops.size());
    for (std::int32_t cell = 0; cell < unit.grid.count; ++cell) {
        const std::int32_t c = cell % 12, r = cell / 12;
        // Runs as the set builds them: up to the next cell above top + margin.
        const auto run = [&](std::int32_t dc, std::int32_t dr) {
            // A run is at least 1, so a step along it always moves on. From column 6 of row 6
            // towards +x, columns 7 and 8 are low and column 9 has 0.5 > -30 + 10, so the run is 3
            // and lands on the tall cell.
            std::int32_t n = 1;
            while (true) {
                const std::int32_t cc = c + n * dc, rr = r + n * dr;
                // The bounds come first, as the top of a cell outside the grid cannot be read.
                if (cc < 0 || cc >= 12 || rr < 0 || rr >= 12 ||
                    unit.tops[static_cast<std::size_t>(cc + rr * 12)] >
                        unit.tops[static_cast<std::size_t>(cell)] + 10)
                    return n;
                ++n;
            }
        };
        runs[static_cast<std::size_t>(cell)] = {run(1, 0), run(-1, 0), run(0, 1), run(0, -1)};
    }
    SDiscVisitor plain(4), skipping(4);
    WalkCellRings(unit.Walkable(1), 6, 6, 6.5, 6.5, plain, flags);
    SCellRingGrid withRuns = unit.Walkable(1);
    withRuns.skipRuns = runs.data();
    // The same margin the runs were built with above.
    withRuns.topMargin = 10;
    WalkCellRings(withRuns, 6, 6, 6.5, 6.5, skipping, flags);
    // The disc spans 2.5 to 10.5 on both axes of a grid of 12, so no side is left.
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(skipping.visits.count(tall), 1u);
    // Strictly fewer, which shows that the runs were used at all.
    EXPECT_LT(skipping.visits.size(), plain.visits.size());
}

TEST(CellRingWalk, RingOrderListsTheWindowInTheWalksOrder)
{
    // A disc the window holds whole: the walk's cells, in its order, are
    // the window's cells in reach, in the window's order.
    const struct
    {
        std::int32_t columns, rows;
        double x, y, radius;
    } cases[] = {
        {4, 4, 10.5, 10.5, 3.0}, {4, 4, 10.2, 10.9, 2.9}, {3, 5, 10.7, 10.1, 2.0},
        {5, 2, 10.3, 10.6, 1.0}, {1, 1, 10.5, 10.5, 0.4}, {7, 7, 10.1, 10.2, 5.9},
    };
    // The home cell is column 10, row 10, so even the window of 7 each way stays within 3 to 17
    // and index offsets never wrap into another row.
    SUnitGrid unit(21);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows << " r " << c.radius);
        const SCellRingOrder order = CellRingOrderOf(c.columns, c.rows, unit.grid.nx);
        ASSERT_EQ(order.ringEnds.size(), static_cast<std::size_t>(std::max(c.columns, c.rows)));
        // The whole window less its home cell: 5 x 2 gives 11 * 5 - 1 = 54 steps, in max(5, 2) = 5
        // rings.
        ASSERT_EQ(order.steps.size(),
                  static_cast<std::size_t>((2 * c.columns + 1) * (2 * c.rows + 1) - 1));
        const std::int32_t column = unit.grid.CellX(c.x), row = unit.grid.CellY(c.y);
        const std::int32_t home = column + row * unit.grid.nx;
        // VisitCell hides the base's rather than overriding it, which is enough because the walk
        // is a template and calls it on the visitor's own type.
        struct SOrderVisitor : SDiscVisitor
        {
            using SDiscVisitor::SDiscVisitor;
            std::vector<std::int32_t> cells;
            void VisitCell(std::int32_t cell, double) { cells.push_back(cell); }
        } walk(c.radius);
        std::uint32_t flags = 0;
        WalkCellRings(unit.Walkable(1), column, row, c.x, c.y, walk, flags);
        std::vector<std::int32_t> listed;
        for (const SCellRingStep& step : order.steps) {
            const std::int32_t cell = home + step.cell;
            // step.cell is an index offset from the home cell, while step.column and step.row
            // count from the window's low corner: with 4 columns, step.column 0 is offset -4.
            EXPECT_EQ(cell % unit.grid.nx - column, step.column - c.columns);
            EXPECT_EQ(cell / unit.grid.nx - row, step.row - c.rows);
            if (CellDistanceSquared(unit.grid, cell, c.x, c.y) <= c.radius * c.radius)
                listed.push_back(cell);
        }
        EXPECT_EQ(listed, walk.cells);
    }
    // 8 columns get no list, where 7 did above; neither does a window of 0 columns.
    EXPECT_TRUE(CellRingOrderOf(8, 2, 21).steps.empty());
    EXPECT_TRUE(CellRingOrderOf(0, 2, 21).steps.empty());
}

TEST(CellRingWalk, StockFormVisitsTheDiscOnceAndClosesOnFalse)
{
    // Unlike the grid walk, this one visits the home cell too: radius 0 expects just (0, 0), and
    // radius 1 expects 5 cells.
    for (const double r : {0.0, 1.0, 2.5, 4.2}) {
        std::map<std::pair<int, int>, int> seen;
        WalkStockCellRings([&](std::int32_t dc, std::int32_t dr) {
            if (dc * dc + dr * dr > r * r)
                return false;
            ++seen[{dc, dr}];
            return true;
        });
        std::size_t expected = 0;
        for (int dc = -5; dc <= 5; ++dc)
            for (int dr = -5; dr <= 5; ++dr)
                if (dc * dc + dr * dr <= r * r) {
                    ++expected;
                    // A cell the walk left out reads as 0 here and fails.
                    const int visits = seen[{dc, dr}];
                    EXPECT_EQ(visits, 1) << dc << ", " << dr << " r " << r;
                }
        EXPECT_EQ(seen.size(), expected);
    }
}

TEST(CellRingWalk, StockFormStepsOverPassedCellsAndKeepsTheOrderOfTheRest)
{
    // Passing runs of cells leaves the other visits as the plain walk makes
    // them, in its order, and never a cell of the disc out.
    for (const double r : {2.5, 3.5, 6.2}) {
        std::vector<std::pair<int, int>> plain;
        WalkStockCellRings([&](std::int32_t dc, std::int32_t dr) {
            if (dc * dc + dr * dr > r * r)
                return false;
            plain.push_back({dc, dr});
            return true;
        });
        std::vector<std::pair<int, int>> visited;
        std::map<std::pair<int, int>, int> covered;
        // Passes runs of up to two cells here and there, and ends a side at
        // the ring before the disc's edge: every cell of it from there out
        // counts as covered.
        struct SPass
        {
            double r;
            // The same map the visit callback below counts into, so a cell both passed and visited
            // comes to 2.
            std::map<std::pair<int, int>, int>& covered;
            void Cover(int c, int w)
            {
                // Cells outside the disc are dropped, so the covered cells can be compared with
                // the plain walk's.
                if (c * c + w * w <= r * r)
                    ++covered[{c, w}];
            }
            bool SideEnds(std::int32_t dc, std::int32_t dr, bool rowSide)
            {
                const int ring = std::abs(rowSide ? dr : dc);
                // With r = 2.5, ring 1 goes on (2 < 2.5) and ring 2 ends the side (3 >= 2.5), its
                // own cells included.
                if (ring + 1 < r)
                    return false;
                for (int k = ring; k <= ring + 8; ++k)
                    for (int a = -k; a <= k; ++a) {
                        // The corners belong to the column sides: in ring 2 a column side spans -2
                        // to 2 and a row side -1 to 1. Otherwise corners would be counted twice.
                        const int along = rowSide ? k - 1 : k;
                        if (std::abs(a) > along)
                            continue;
                        const int sign = (rowSide ? dr : dc) > 0 ? 1 : -1;
                        if (rowSide)
                            Cover(a, sign * k);
                        else
                            Cover(sign * k, a);
                    }
                return true;
            }
            // Returns how many cells are passed from this one on in direction dir, 0 to have the
            // cell visited.
            std::int32_t Cells(std::int32_t dc, std::int32_t dr, bool alongColumns,
                               std::int32_t dir, std::int32_t count)
            {
                // An arbitrary but repeatable choice: (1, 1) gives 60 and is passed, (1, 0) gives
                // 57 and is not.
                if ((dc * 7 + dr * 3 + 50) % 4 != 0)
                    return 0;
                // Near the end of a side fewer than two cells may be left, and a run must not go
                // past count.
                const std::int32_t run = std::min(count, 2);
                for (std::int32_t k = 0; k < run; ++k)
                    Cover(alongColumns ? dc + dir * k : dc, alongColumns ? dr : dr + dir * k);
                return run;
            }
        } pass{r, covered};
        WalkStockCellRings(
            [&](std::int32_t dc, std::int32_t dr) {
                if (dc * dc + dr * dr > r * r)
                    return false;
                visited.push_back({dc, dr});
                ++covered[{dc, dr}];
                return true;
            },
            pass);
        // The plain walk cut down to the visited cells. Equality with visited rules out a changed
        // order, a repeat and a cell the plain walk never made.
        std::vector<std::pair<int, int>> kept;
        for (const auto& cell : plain)
            if (std::find(visited.begin(), visited.end(), cell) != visited.end())
                kept.push_back(cell);
        EXPECT_EQ(visited, kept) << "r " << r;
        EXPECT_LT(visited.size(), plain.size()) << "r " << r;
        // With the counts of 1 below, each cell of the disc was either visited or passed, and not
        // both.
        EXPECT_EQ(covered.size(), plain.size()) << "r " << r;
        for (const auto& [cell, times] : covered)
            EXPECT_EQ(times, 1) << cell.first << ", " << cell.second << " r " << r;
    }
}
