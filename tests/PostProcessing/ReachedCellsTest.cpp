#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Support/CanonProgram.h"
#include "Support/GeneratedParts.h"
#include "Support/ReachedCells.h"

namespace {
using V = SCheckPoint;
constexpr int kBall = 2;
constexpr double kCell = 0.5;  // mm
constexpr double kGap = 0.1;   // mm

// A block 20 x 10 with its top at z = 0: 41 x 21 cell middles over it.
std::vector<SPartTriangle> Block()
{
    return BoxPart({0, 0, -5}, {20, 10, 0});
}

// The cell rows of a ball of radius 3 resting on the top along y = 5: the
// middles within the gap of the ball lie within sqrt((3 + gap)^2 - 9) of
// its line, a band of rows 2 * 0.77 wide, on each of the 41 columns.
TEST(ReachedCells, ABallOnTheTopReachesTheBandWithinTheGapOfItsLine)
{
    const CheckToolTable tools{{kBall, {ECheckCutterShape::kBallNose, 3, -0.01}}};
    const SReachedCells found = ReachedCells(
        CCanonProgram(kBall, {-5, 5, 0}).Feed({25, 5, 0}).Moves(), Block(), tools, kCell, kGap);
    EXPECT_EQ(found.cells, 41u * 21u);
    const double half = std::sqrt((3 + kGap) * (3 + kGap) - 9);
    const std::size_t rows = 2 * static_cast<std::size_t>(half / kCell) + 1;
    EXPECT_EQ(found.reached, 41u * rows);
}

// The same line lifted clear of the gap, as a traverse, or cut by a tool
// the table lacks reaches nothing; a flat end resting on the top reaches
// every middle under it.
TEST(ReachedCells, CountsOnlyFeedsOfItsToolsThatComeWithinTheGap)
{
    const CheckToolTable tools{{kBall, {ECheckCutterShape::kBallNose, 3, -0.01}},
                               {1, {ECheckCutterShape::kFlatEnd, 2, 0.2}}};
    const std::vector<SPartTriangle> block = Block();
    for (const CCanonProgram& away :
         {CCanonProgram(kBall, {-5, 5, 1.5 * kGap}).Feed({25, 5, 1.5 * kGap}),
          CCanonProgram(kBall, {-5, 5, 0}).Rapid({25, 5, 0}),
          CCanonProgram(7, {-5, 5, 0}).Feed({25, 5, 0})})
        EXPECT_EQ(ReachedCells(away.Moves(), block, tools, kCell, kGap).reached, 0u);
    // A flat end of radius 2 with a stock of 0.2, held 0.25 above the top:
    // within the gap beyond the stock of every middle within 2.17 of its
    // axis, the 61 of i^2 + j^2 <= 18 in cells.
    const SReachedCells flat = ReachedCells(
        CCanonProgram(1, {10, 5, 0.25}).Feed({10, 5, 0.25}).Moves(), block, tools, kCell, kGap);
    EXPECT_EQ(flat.reached, 61u);
}

// The top over a cell is the highest surface there, and a cell with no
// part under its middle is not counted: two blocks 4 wide, 2 apart, the
// right one over a plate 7 below it.
TEST(ReachedCells, TakesThePartsTopOverEachCell)
{
    const CheckToolTable tools{{kBall, {ECheckCutterShape::kBallNose, 1, -0.01}}};
    std::vector<SPartTriangle> part = BoxPart({0, 0, -5}, {4, 10, 0});
    for (const std::vector<SPartTriangle>& more :
         {BoxPart({6, 0, -5}, {10, 10, 0}), BoxPart({6, 0, -8}, {10, 10, -7})})
        part.insert(part.end(), more.begin(), more.end());
    const SReachedCells found = ReachedCells(
        CCanonProgram(kBall, {7, 5, 0}).Feed({9, 5, 0}).Moves(), part, tools, kCell, kGap);
    EXPECT_EQ(found.cells, (21u - 3u) * 21u);
    // The middles within sqrt(1.1^2 - 1) = 0.46 of the line: one row.
    EXPECT_EQ(found.reached, 5u);
}
}  // namespace

// A ball of 0.01 across resting on the top along the row of middles at
// y = 5, from 0.075 before the middle at x = 10 to 0.075 past it: it reaches
// that middle, which positions kCheckSampleStep apart would pass 0.025 either
// side of, 0.017 from the ball; 0.005 over the top it reaches none.
TEST(ReachedCells, SamplesASmallCutterCloseEnoughToReachTheMiddleItPasses)
{
    const CheckToolTable tools{{kBall, {ECheckCutterShape::kBallNose, 0.01, 0}}};
    ASSERT_LT(CheckSampleStep(tools.at(kBall)), 2 * 0.01);
    const std::vector<SPartTriangle> block = Block();
    const struct
    {
        const char* name;
        double z;  // of the tip
        std::size_t reached;
    } cases[] = {
        {"resting on the top", 0, 1},
        {"0.005 over the top", 0.005, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<SCanonMove> moves =
            CCanonProgram(kBall, {10 - 1.5 * kCheckSampleStep + 1e-4, 5, c.z})
                .Feed({10 + 1.5 * kCheckSampleStep - 1e-4, 5, c.z})
                .Moves();
        EXPECT_EQ(ReachedCells(moves, block, tools, kCell, 0.002).reached, c.reached);
    }
}
