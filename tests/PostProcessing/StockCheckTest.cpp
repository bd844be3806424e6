#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "Support/CanonProgram.h"
#include "Support/ScratchFolder.h"
#include "Support/StockCheck.h"

// The in-process stock check on programs small enough to follow by hand: a
// 40 x 30 block 20 mm high, an end mill D10 with 25 mm flutes, a ball D6
// with 18 mm flutes that may take 3 mm, and a drill D8 with 50 mm flutes.

namespace {
using V = SCheckPoint;
constexpr int kFlat = 1;
constexpr int kBall = 2;
constexpr int kDrill = 3;
const SStockBlock kBlock{0, 0, 40, 30, 0, 20, 0.25};

StockToolTable Tools()
{
    StockToolTable tools = {
        {kFlat, DefaultHolderTool(ECheckCutterShape::kFlatEnd, 5, 25)},
        {kBall, DefaultHolderTool(ECheckCutterShape::kBallNose, 3, 18)},
        {kDrill, DefaultHolderTool(ECheckCutterShape::kFlatEnd, 4, 50)},
    };
    tools[kBall].maxEngagement = 3;
    return tools;
}
}  // namespace

TEST(CheckStock, FollowsTheStockAsTheProgramCutsIt)
{
    struct Case
    {
        const char* name;
        CCanonProgram program;
        std::size_t rapids, flutes, engagements, holders;
        SStockBlock block = kBlock;
    };
    // A block no whole number of cells across, whose last column and row of
    // cells reach 0.025 mm past its sides.
    const SStockBlock uneven{0, 0, 40.1, 30.1, 0, 20, 0.25};
    const Case cases[] = {
        {"a rapid through the block's top", CCanonProgram(kFlat, {-10, 15, 30}).Rapid({50, 15, 18}),
         1, 0, 0, 0},
        {"a rapid that grazes the top",
         CCanonProgram(kFlat, {-10, 15, 20.005}).Rapid({50, 15, 20.005}), 0, 0, 0, 0},
        // rs274's origin, inside the block, is no place the machine stands.
        {"a rise from rs274's origin, then a rapid over the top",
         CCanonProgram(kFlat, {20, 15, 5}).FromOrigin().Rapid({20, 15, 25}).Rapid({-10, 15, 25}), 0,
         0, 0, 0},
        {"a first rapid from rs274's origin that ends in the block",
         CCanonProgram(kFlat, {20, 15, 25}).FromOrigin().Rapid({20, 15, 10}), 1, 0, 0, 0},
        {"a drill down a drilled hole and back",
         CCanonProgram(kDrill, {20, 15, 25})
             .Feed({20, 15, -2})
             .Rapid({20, 15, 25})
             .Rapid({20, 15, 1})
             .Feed({20, 15, -2})
             .Rapid({20, 15, 25}),
         0, 0, 0, 0},
        {"a rapid into a hole narrower than the tool",
         CCanonProgram(kDrill, {20, 15, 25})
             .Feed({20, 15, -2})
             .Rapid({20, 15, 25})
             .Tool(kFlat)
             .Rapid({20, 15, 10}),
         1, 0, 0, 0},
        {"an end mill slots 2 mm deep across the block",
         CCanonProgram(kFlat, {-10, 15, 25}).Rapid({-10, 15, 18}).Feed({50, 15, 18}), 0, 0, 0, 0},
        // Past the flutes, the holder on their top is in the stock too.
        {"an end mill plunges 26 mm, past its flutes",
         CCanonProgram(kFlat, {20, 15, 25}).Feed({20, 15, -6}), 0, 1, 0, 1},
        {"a ball plunges 10 mm into solid stock",
         CCanonProgram(kBall, {20, 15, 25}).Feed({20, 15, 10}), 0, 0, 1, 0},
        {"a ball goes down a drilled hole deeper than its flutes",
         CCanonProgram(kDrill, {20, 15, 25})
             .Feed({20, 15, -2})
             .Rapid({20, 15, 25})
             .Tool(kBall)
             .Rapid({20, 15, 21})
             .Feed({20, 15, 1}),
         0, 0, 0, 1},
        {"a ball finishes 2.5 mm of stock",
         CCanonProgram(kBall, {-10, 15, 25}).Rapid({-10, 15, 17.5}).Feed({50, 15, 17.5}), 0, 0, 0,
         0},
        {"a rapid along the block's far side in y, 0.01 mm clear of it",
         CCanonProgram(kFlat, {-10, 35.11, 25}).Rapid({-10, 35.11, 18}).Rapid({50, 35.11, 18}), 0,
         0, 0, 0, uneven},
        {"a rapid along the block's far side in x, 0.01 mm clear of it",
         CCanonProgram(kFlat, {45.11, -10, 25}).Rapid({45.11, -10, 18}).Rapid({45.11, 40, 18}), 0,
         0, 0, 0, uneven},
        {"a rapid along the block's far side, 0.3 mm into it",
         CCanonProgram(kFlat, {-10, 34.8, 25}).Rapid({-10, 34.8, 18}).Rapid({50, 34.8, 18}), 1, 0,
         0, 0, uneven},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SStockReport report = CheckStock(c.program.Moves(), c.block, Tools());
        EXPECT_EQ(report.rapids.count > 0, c.rapids > 0) << report.Describe();
        EXPECT_EQ(report.flutes.count > 0, c.flutes > 0) << report.Describe();
        EXPECT_EQ(report.engagements.count > 0, c.engagements > 0) << report.Describe();
        EXPECT_EQ(report.holders.count > 0, c.holders > 0) << report.Describe();
        EXPECT_TRUE(report.errors.empty()) << report.Describe();
    }
}

// A tilted tool is judged along its own axis: beside the block's side,
// leaning away from it, it meets less stock than an upright one would at
// the same tip; leaning over it, more. Each program is judged both ways,
// its faults as rapids, flutes, engagements and holders.
TEST(CheckStock, JudgesATiltedToolAlongItsAxis)
{
    struct SFaults
    {
        bool rapids, flutes, engagements, holders;
    };
    struct Case
    {
        const char* name;
        V axis;
        CCanonProgram program;
        SFaults upright, tilted;
        SStockBlock block = kBlock;
    };
    const double c45 = std::numbers::sqrt2 / 2, s60 = std::numbers::sqrt3 / 2;
    // Leaning 45 degrees towards -y, away from the block's side at y = 0,
    // and 60 degrees towards +y, over the block.
    const V away{0, -c45, c45}, over{0, s60, 0.5};
    // Down to 40 mm below the top of kBlock.
    const SStockBlock tall{0, 0, 40, 30, -40, 20, 0.25};
    const auto along = [](const V& tip, const V& axis, double t) { return tip + axis * t; };
    const Case cases[] = {
        // Upright, 30 mm of the block stand over the tip; along the tool,
        // whose flutes leave the side 9.2 mm up, none above its flutes.
        {"down its axis beside the side, 30 mm under the top",
         away,
         CCanonProgram(kFlat, along({20, 3, -10}, away, 40)).Feed({20, 3, -10}),
         {false, true, false, true},
         {false, false, false, false},
         tall},
        {"a rapid along the side whose cutter leans off it",
         away,
         CCanonProgram(kFlat, {-10, -4, 10}).Rapid({50, -4, 10}),
         {true, false, false, false},
         {false, false, false, false}},
        // The ball's corner of the block lies within 2.7 mm of its underside
        // along its axis; upright, the block stands 20 mm over its tip, past
        // its 3 mm and its 18 mm flutes.
        {"a ball under the block's bottom edge, leaning off it",
         away,
         CCanonProgram(kBall, {-10, 1, -1}).Feed({50, 1, -1}),
         {false, true, true, true},
         {false, false, false, false}},
        // The flank cuts the block's edge; the holder on the flutes' top
        // leans over the block and dips 6.7 mm into it.
        {"beside the block, leaning over it",
         over,
         CCanonProgram(kFlat, {-10, -6, 15}).Feed({50, -6, 15}),
         {false, false, false, false},
         {false, false, false, true}},
        // Down its axis 30 mm into the block; upright it stands 20 mm under
        // the top.
        {"down its axis past its flutes",
         away,
         CCanonProgram(kFlat, along({20, 25, 0}, away, 40)).Feed({20, 25, 0}),
         {false, false, false, false},
         {false, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool tilted : {false, true}) {
            SCOPED_TRACE(tilted ? "tilted" : "upright");
            const SStockReport report = CheckStock(c.program.Moves(), c.block, Tools(), {}, 0,
                                                   tilted ? c.axis : V{0, 0, 1});
            const SFaults& faults = tilted ? c.tilted : c.upright;
            EXPECT_EQ(report.rapids.count > 0, faults.rapids) << report.Describe();
            EXPECT_EQ(report.flutes.count > 0, faults.flutes) << report.Describe();
            EXPECT_EQ(report.engagements.count > 0, faults.engagements) << report.Describe();
            EXPECT_EQ(report.holders.count > 0, faults.holders) << report.Describe();
            EXPECT_TRUE(report.errors.empty()) << report.Describe();
        }
    }
}

// A tilted program with a planted fault, as rs274 plays it: a plunge down
// the leaning tool's axis 30 mm into the block, past its flutes. The report
// names the tip where the program writes it, in the part's frame, and the
// file's line of the plunge, past the comment, the blank line and the tool
// change before it; the figure along the tool is given beside it.
TEST(CheckStock, ReportsATiltedFaultWhereTheProgramWritesIt)
{
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    const double c45 = std::numbers::sqrt2 / 2;
    const V away{0, -c45, c45};
    CScratchFolder folder;
    WriteRS274ToolTable(folder / "tools.tbl", {{kFlat, 10}});
    WriteWholeFile(folder / "tilted.ngc", "G21 G90 G17\n(leaning off the side at y 0)\n\n"
                                          "T1 M6\nG43 H1\nS1000 M3\n"
                                          "G0 X20 Y-3.2843 Z28.2843\nF300\n"
                                          "G1 X20 Y25 Z0\nG0 X20 Y-3.2843 Z28.2843\nM30\n");
    const SInterpretedProgram played =
        InterpretProgram(folder / "tilted.ngc", folder / "tools.tbl");
    ASSERT_EQ(played.errors, "");
    const SStockBlock tall{0, 0, 40, 30, -40, 20, 0.25};
    const SStockReport report = CheckStock(played.moves, tall, Tools(), {}, 1, away);
    const SStockViolation& flutes = report.flutes;
    ASSERT_GT(flutes.count, 0u) << report.Describe();
    EXPECT_EQ(flutes.fileLine, 9) << report.Describe();
    EXPECT_NE(report.Describe().find("worst line 9 "), std::string::npos) << report.Describe();
    // At the plunge's foot, within the program's four decimals.
    EXPECT_NEAR(flutes.tip.x, 20, 1e-3) << report.Describe();
    EXPECT_NEAR(flutes.tip.y, 25, 1e-3) << report.Describe();
    EXPECT_NEAR(flutes.tip.z, 0, 1e-3) << report.Describe();
    ASSERT_TRUE(flutes.alongTool.has_value()) << report.Describe();
    EXPECT_NEAR(Length(*flutes.alongTool - TurnedIntoToolFrame(V{20, 25, 0}, away)), 0, 1e-3)
        << report.Describe();
    EXPECT_NE(report.Describe().find("along the tool"), std::string::npos);
}

// The block a tilted tool cuts stands from its bottom to the top of the
// plan's Z range along the tool: beneath the block the tool cuts nothing,
// and over the block's edge, below its corner along the tool but above
// that top, it meets nothing either.
TEST(CheckStock, TiltedToolMeetsTheBlockBetweenItsBottomAndThePlansTop)
{
    const V away{0, -std::numbers::sqrt2 / 2, std::numbers::sqrt2 / 2};
    const CCanonProgram beneath = CCanonProgram(kFlat, {-10, 5, -30}).Feed({50, 5, -30});
    const SStockReport clear = CheckStock(beneath.Moves(), kBlock, Tools(), {}, 0, away);
    EXPECT_TRUE(clear.Passed()) << clear.Describe();
    EXPECT_FALSE(clear.deepestEngagement.contains(kFlat)) << clear.Describe();
    // 12 mm up the tool, whose corner of the block stands 14.1 mm up it.
    const CCanonProgram over = CCanonProgram(kFlat, {-10, 1, 17.97}).Rapid({50, 1, 17.97});
    EXPECT_GT(CheckStock(over.Moves(), kBlock, Tools(), {}, 0, away).rapids.count, 0u);
    SStockBlock topped = kBlock;
    topped.topAlongTool = 10;
    const SStockReport above = CheckStock(over.Moves(), topped, Tools(), {}, 0, away);
    EXPECT_TRUE(above.Passed()) << above.Describe();
}

// A tilted tool's plan that roughs what its boundary holds, the boundary's
// box taken in the tool's frame: past that box no stock stands for it,
// wherever the block's corners reach. A rapid through the block's middle
// meets the block inside the box, and nothing with the box beside it.
TEST(CheckStock, TiltedToolMeetsNoStockPastTheBoxAlongIt)
{
    const V away{0, -std::numbers::sqrt2 / 2, std::numbers::sqrt2 / 2};
    const CCanonProgram through = CCanonProgram(kFlat, {-10, 15, 10}).Rapid({50, 15, 10});
    const double y = TurnedIntoToolFrame(V{20, 15, 10}, away).y;
    struct SCase
    {
        const char* name;
        double y0, y1;  // the box's sides across the rapid, in the tool's frame
        bool fault;
    };
    const SCase cases[] = {
        {"the box about the rapid", y - 1, y + 1, true},
        {"the box 10 mm beside it, twice the cutter's radius", y + 10, y + 30, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SStockBlock block = kBlock;
        block.boxAlongTool = {-100, c.y0, 100, c.y1};
        const SStockReport report = CheckStock(through.Moves(), block, Tools(), {}, 0, away);
        EXPECT_EQ(report.rapids.count > 0, c.fault) << report.Describe();
    }
    EXPECT_GT(CheckStock(through.Moves(), kBlock, Tools(), {}, 0, away).rapids.count, 0u);
}

// A plan that roughs what its boundary holds: past the boundary's own
// outline no stock stands for it, inside its box or in a hole of it. A
// rapid plunges 10 into the block at each place.
TEST(CheckStock, MeetsNoStockPastTheBoundarysOutline)
{
    const std::vector<double> diamond{20, 0, 40, 15, 20, 30, 0, 15};
    const std::vector<double> hole{14, 9, 26, 9, 26, 21, 14, 21};
    struct SCase
    {
        const char* name;
        std::vector<std::vector<double>> outline;
        double x, y;
        bool fault;
    };
    const SCase cases[] = {
        {"inside the outline", {diamond}, 20, 15, true},
        // 7.8 from its side, past the cutter's radius of 5.
        {"in its box, outside it", {diamond}, 3, 3, false},
        {"in a hole of it, 1 from the hole's sides", {diamond, hole}, 20, 15, false},
        {"inside it beside the hole", {diamond, hole}, 20, 4, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SStockBlock block = kBlock;
        block.outline = c.outline;
        const CCanonProgram plunge = CCanonProgram(kFlat, {c.x, c.y, 30}).Rapid({c.x, c.y, 10});
        const SStockReport report = CheckStock(plunge.Moves(), block, Tools());
        EXPECT_EQ(report.rapids.count > 0, c.fault) << report.Describe();
    }
}

// A lead arc at the passes' feed in a plane along the tool dips into the
// block, which no lead may: upright, and with the tool leaning 45 degrees
// in that plane, where the arc stands across the levels along the tool as
// well. Taken as chords, its pieces were feeds of the passes' rate, passes
// to the check; above the block it meets nothing.
TEST(CheckStock, SamplesATiltedToolsArcAsALead)
{
    StockToolTable tools = Tools();
    tools[kBall].passFeed = 300;
    tools[kBall].leadEngagement = 0.005;
    const V leaning{std::numbers::sqrt2 / 2, 0, std::numbers::sqrt2 / 2};
    const auto lead = [](double centreZ) {
        return CCanonProgram(kBall, {9, 15, 40})
            .Rapid({9, 15, centreZ})
            .Rate(300)
            .Arc({15, 15, centreZ}, {12, 15, centreZ}, 1, -1)
            .Rapid({15, 15, 40});
    };
    struct SCase
    {
        const char* name;
        double centreZ;  // the arc's radius is 3, the block's top at 20
        bool fault;
    };
    const SCase cases[] = {
        {"1 mm into the block's top", 22, true},
        {"1 mm over it", 24, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const V& axis : {V{0, 0, 1}, leaning}) {
            SCOPED_TRACE(axis.z == 1 ? "upright" : "leaning");
            const SStockReport report =
                CheckStock(lead(c.centreZ).Moves(), kBlock, tools, {}, 0, axis);
            EXPECT_EQ(report.leads.count > 0, c.fault) << report.Describe();
            EXPECT_EQ(report.rapids.count, 0u) << report.Describe();
        }
    }
}

// A slot leaves no stock for what follows in it: a rapid back along it at
// its depth is safe, and a ball descending along it goes only through the
// stock under its floor.
TEST(CheckStock, MeasuresTheStockAboveTheTip)
{
    const CCanonProgram program = CCanonProgram(kFlat, {-10, 15, 25})
                                      .Rapid({-10, 15, 17})
                                      .Feed({50, 15, 17})
                                      .Rapid({-10, 15, 17.5})
                                      .Tool(kBall)
                                      .Feed({50, 15, 15.5});
    const SStockReport report = CheckStock(program.Moves(), kBlock, Tools());
    EXPECT_TRUE(report.Passed()) << report.Describe();
    EXPECT_NEAR(report.deepestEngagement.at(kFlat), 3, 1e-9);
    // Under the slot's floor the ball goes 7/6 mm deep where it leaves the
    // block at x = 40, a third of the way from its end.
    EXPECT_NEAR(report.deepestEngagement.at(kBall), 7.0 / 6, 0.05);
}

// A part of metres is followed as the same part at its own size: the block,
// its cells, the tools and the moves a hundred times as large find the
// same faults and depths. Its samples are a twentieth of a cell apart there,
// not 0.05 mm as at the small size, and still cut every cell they pass: a
// rapid across what the passes cleared, as high above its floor in mm at
// either size, meets no stock that they left.
TEST(CheckStock, FindsTheSameAtAHundredTimesTheSize)
{
    const auto tools = [](double k) {
        StockToolTable table = {
            {kFlat, DefaultHolderTool(ECheckCutterShape::kFlatEnd, 5 * k, 25 * k)},
            {kBall, DefaultHolderTool(ECheckCutterShape::kBallNose, 3 * k, 18 * k)},
        };
        table[kBall].maxEngagement = 3 * k;
        return table;
    };
    // Slots 6 mm apart with the end mill D10, 3 mm deep, clearing the
    // block's whole width between x = 0 and 40.
    CCanonProgram raster(kFlat, {-10, 3, 25});
    for (int row = 0; row < 6; ++row) {
        const double y = 3 + 6 * row;
        raster.Rapid({row % 2 ? 50.0 : -10.0, y, 17}).Feed({row % 2 ? -10.0 : 50.0, y, 17});
    }
    raster.Rapid({-10, 33, 25});
    constexpr double kNoRapid = -1;
    struct Case
    {
        const char* name;
        CCanonProgram program;
        std::size_t rapids, flutes, engagements, holders;
        double deepest = 0;  // mm at the small size, of the end mill's feeds; 0: none
        // mm at either size: the end mill then rapids from above from to to,
        // both in XY at the small size, so far above the slots' floor (below
        // it when negative).
        double across = kNoRapid;
        V from = {20, -10, 0}, to = {20, 40, 0};
    };
    // One slot whose side runs 0.005 mm, at a hundred times 0.5 mm, outside
    // a row of cell centres (y = 10.125), and the rapid back along it from
    // other ends, so that its samples fall between the slot's.
    const CCanonProgram slot = CCanonProgram(kFlat, {-10, 15.12, 25})
                                   .Rapid({-10, 15.12, 17})
                                   .Feed({50, 15.12, 17})
                                   .Rapid({50, 15.12, 25});
    const Case cases[] = {
        {"a rapid through the block's top", CCanonProgram(kFlat, {-10, 15, 30}).Rapid({50, 15, 18}),
         1, 0, 0, 0},
        {"a rapid across the cleared slots 0.02 mm over their floor", raster, 0, 0, 0, 0, 3, 0.02},
        {"a rapid across the cleared slots 0.02 mm under their floor", raster, 1, 0, 0, 0, 3,
         -0.02},
        {"a rapid back along a slot 0.02 mm over its floor",
         slot,
         0,
         0,
         0,
         0,
         3,
         0.02,
         {47, 15, 0},
         {-7, 15, 0}},
        {"a circle cut 3 mm deep and cut again",
         CCanonProgram(kFlat, {28, 15, 25})
             .Feed({28, 15, 17})
             .Arc({28, 15, 17}, {20, 15, 17}, 2, 1)
             .Arc({28, 15, 17}, {20, 15, 17}, 2, -1)
             .Rapid({28, 15, 25}),
         0, 0, 0, 0, 3},
        {"an end mill plunges 26 mm, past its flutes",
         CCanonProgram(kFlat, {20, 15, 25}).Feed({20, 15, -6}), 0, 1, 0, 1},
        {"a ball plunges 10 mm into solid stock",
         CCanonProgram(kBall, {20, 15, 25}).Feed({20, 15, 10}), 0, 0, 1, 0},
    };
    for (const Case& c : cases)
        for (const double k : {1.0, 100.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(k) + " times the size");
            std::vector<SCanonMove> moves = c.program.Moves();
            for (SCanonMove& move : moves) {
                move.start = move.start * k;
                move.end = move.end * k;
                move.centre = move.centre * k;
            }
            if (c.across != kNoRapid) {
                const double z = 17 * k + c.across;
                CCanonProgram rapid(kFlat, moves.back().end);
                rapid.Rapid({c.from.x * k, c.from.y * k, 25 * k})
                    .Rapid({c.from.x * k, c.from.y * k, z});
                rapid.Rapid({c.to.x * k, c.to.y * k, z});
                moves.insert(moves.end(), rapid.Moves().begin(), rapid.Moves().end());
            }
            SStockBlock block = kBlock;
            for (double* length : {&block.xLow, &block.yLow, &block.xHigh, &block.yHigh,
                                   &block.bottom, &block.top, &block.cell})
                *length *= k;
            const SStockReport report = CheckStock(moves, block, tools(k));
            EXPECT_EQ(report.rapids.count > 0, c.rapids > 0) << report.Describe();
            EXPECT_EQ(report.flutes.count > 0, c.flutes > 0) << report.Describe();
            EXPECT_EQ(report.engagements.count > 0, c.engagements > 0) << report.Describe();
            EXPECT_EQ(report.holders.count > 0, c.holders > 0) << report.Describe();
            if (c.deepest > 0) {
                ASSERT_EQ(report.deepestEngagement.count(kFlat), 1u);
                EXPECT_NEAR(report.deepestEngagement.at(kFlat), c.deepest * k, 1e-9 * k);
            }
        }
}

TEST(CheckStock, HoldersMissThePartAsWell)
{
    // A pillar of the part standing above the block's top, beside a ball
    // that feeds in the air 10 mm over the block.
    std::vector<SPartTriangle> part = {{{10, 10, 50}, {14, 10, 50}, {14, 14, 50}},
                                       {{10, 10, 50}, {14, 14, 50}, {10, 14, 50}}};
    const CCanonProgram program = CCanonProgram(kBall, {0, 12, 30}).Feed({30, 12, 30});
    EXPECT_TRUE(CheckStock(program.Moves(), kBlock, Tools()).Passed());
    const SStockReport report = CheckStock(program.Moves(), kBlock, Tools(), part);
    EXPECT_GT(report.holders.count, 0u) << report.Describe();
}

TEST(CheckStock, ReportsAToolItDoesNotKnow)
{
    const CCanonProgram program = CCanonProgram(7, {0, 12, 30}).Feed({30, 12, 30});
    const SStockReport report = CheckStock(program.Moves(), kBlock, Tools());
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_EQ(report.errors[0], "command 1: tool 7 is not in the table");
}

// A bull nose leaves its corners' fillets along the slot it cuts: a flat of
// its size that follows it at the same depth takes only those, the corner
// radius deep, where a ball's underside would have left its whole radius.
TEST(CheckStock, BullNoseLeavesItsCornersInTheSlot)
{
    constexpr int kBullNose = 4;
    StockToolTable tools = Tools();
    tools[kBullNose] = DefaultHolderTool(ECheckCutterShape::kBullNose, 5, 25);
    tools[kBullNose].corner = 1;
    const CCanonProgram program = CCanonProgram(kBullNose, {-10, 15, 25})
                                      .Rapid({-10, 15, 17})
                                      .Feed({50, 15, 17})
                                      .Rapid({-10, 15, 25})
                                      .Tool(kFlat)
                                      .Rapid({-10, 15, 17})
                                      .Feed({50, 15, 17});
    const SStockReport report = CheckStock(program.Moves(), kBlock, tools);
    EXPECT_TRUE(report.Passed()) << report.Describe();
    EXPECT_NEAR(report.deepestEngagement.at(kBullNose), 3, 1e-9);
    // The cell centres nearest the rim lie within a cell of it.
    EXPECT_NEAR(report.deepestEngagement.at(kFlat), 1, 0.5);
    EXPECT_GT(report.deepestEngagement.at(kFlat), 0.3);
}

// A tapered ball's flank cuts its slot wider than its tip, the more the
// higher: a narrow end mill that rapids along the slot 3 mm above the
// ball's tip meets no stock inside the flank's width there, and meets what
// the flank left standing just outside it.
TEST(CheckStock, TaperedFlankWidensItsSlot)
{
    constexpr int kTapered = 5;
    constexpr int kNarrow = 6;
    StockToolTable tools = Tools();
    tools[kTapered] = DefaultHolderTool(ECheckCutterShape::kBallNose, 1, 6);
    tools[kTapered].taper = 10;
    tools[kNarrow] = DefaultHolderTool(ECheckCutterShape::kFlatEnd, 0.2, 10);
    const double a = 10 * std::numbers::pi / 180;
    const double width = std::cos(a) + (3 - (1 - std::sin(a))) * std::tan(a);  // at 3 up
    for (const double off : {-0.3, 0.3}) {
        SCOPED_TRACE(off);
        const double y = 15 + width + off;
        const CCanonProgram program = CCanonProgram(kTapered, {-10, 15, 25})
                                          .Rapid({-10, 15, 15})
                                          .Feed({50, 15, 15})
                                          .Rapid({50, 15, 25})
                                          .Tool(kNarrow)
                                          .Rapid({-10, y, 25})
                                          .Rapid({-10, y, 18})
                                          .Rapid({50, y, 18});
        const SStockReport report = CheckStock(program.Moves(), kBlock, tools);
        EXPECT_EQ(report.rapids.count > 0, off > 0) << report.Describe();
        EXPECT_EQ(report.flutes.count, 0u) << report.Describe();
    }
}

// A finishing ball D6 whose passes feed at 300 and whose leads and
// approaches at 100, after an end mill D10 has slotted the block 5 mm deep
// along y = 15: its leads and approaches, from a rapid or up to one, come
// through air or the slot, and no deeper into the stock than the cuts they
// join stand in it; so do links that stay down between two cuts, level or
// not, no deeper than the deeper of the two.
TEST(CheckStock, LeadsAndApproachesKeepOutOfTheBlock)
{
    constexpr double kLeadFeed = 100;
    StockToolTable tools = Tools();
    tools[kBall].passFeed = 300;
    tools[kBall].leadEngagement = 0.005;
    const auto slotted = [] {
        return CCanonProgram(kFlat, {-10, 15, 25})
            .Rapid({-10, 15, 15})
            .Feed({50, 15, 15})
            .Rapid({50, 15, 25})
            .Tool(kBall);
    };
    // Down into the slot's end and along it at the pass feed.
    const auto passAlongSlot = [&] {
        return slotted()
            .Rapid({5, 15, 25})
            .Rapid({5, 15, 15.5})
            .Feed({5, 15, 15})
            .Feed({20, 15, 15});
    };
    // A pass 4 mm under the block's top, then the lead feed.
    const auto underTheBlock = [] {
        return CCanonProgram(kBall, {5, 5, 25}).Rapid({5, 5, 16}).Feed({20, 5, 16}).Rate(kLeadFeed);
    };
    struct Case
    {
        const char* name;
        CCanonProgram program;
        bool fault;
    };
    const Case cases[] = {
        {"an approach down the slot, a lead arc onto its floor and a pass along it",
         slotted()
             .Rapid({24, 15, 25})
             .Rate(kLeadFeed)
             .Feed({24, 15, 19})
             .Arc({20, 15, 15}, {20, 15, 19}, 1, 1)
             .Rate(300)
             .Feed({5, 15, 15}),
         false},
        {"a lead arc down beside the slot, through the wall",
         slotted()
             .Rapid({20, 19, 25})
             .Rate(kLeadFeed)
             .Feed({20, 19, 19})
             .Arc({20, 15, 15}, {20, 15, 19}, 0, -1)
             .Rate(300)
             .Feed({5, 15, 15}),
         true},
        {"an approach down through the block beside the slot",
         slotted()
             .Rapid({20, 24, 25})
             .Rate(kLeadFeed)
             .Feed({20, 24, 15})
             .Feed({20, 15, 15})
             .Rate(300)
             .Feed({5, 15, 15}),
         true},
        {"a pass that starts under the block, reached straight down through it",
         CCanonProgram(kBall, {20, 5, 25})
             .Rate(kLeadFeed)
             .Feed({20, 5, 16})
             .Rate(300)
             .Feed({5, 5, 16}),
         false},
        {"a lead-out that rises out of the block from a pass through it",
         CCanonProgram(kBall, {5, 5, 25})
             .Rapid({5, 5, 16})
             .Feed({20, 5, 16})
             .Rate(kLeadFeed)
             .Feed({20, 5, 25})
             .Rapid({20, 5, 30}),
         false},
        {"a lead-out that runs on from a pass into the block below it",
         CCanonProgram(kBall, {5, 5, 25})
             .Rapid({5, 5, 16})
             .Feed({20, 5, 16})
             .Rate(kLeadFeed)
             .Feed({21, 5, 14})
             .Feed({21, 5, 25})
             .Rapid({21, 5, 30}),
         true},
        {"a lead-out that runs on from a pass into the block below it and ends the program",
         CCanonProgram(kBall, {5, 5, 25})
             .Rapid({5, 5, 16})
             .Feed({20, 5, 16})
             .Rate(kLeadFeed)
             .Feed({21, 5, 14})
             .Feed({21, 5, 25}),
         true},
        {"a lead-out arc at the pass feed that swings out of the slot into the wall",
         passAlongSlot().Arc({20, 19, 19}, {20, 15, 19}, 0, 1), true},
        {"a stay-down link in the slot from one pass to the next beside it",
         passAlongSlot().Rate(kLeadFeed).Feed({20, 16, 15}).Rate(300).Feed({5, 16, 15}), false},
        {"a stay-down link that loops out of the slot into its wall and back",
         passAlongSlot()
             .Rate(kLeadFeed)
             .Feed({20, 18, 15})
             .Feed({15, 18, 15})
             .Feed({15, 16, 15})
             .Rate(300)
             .Feed({5, 16, 15}),
         true},
        {"a stay-down link that dips below the two passes under the block it joins",
         CCanonProgram(kBall, {5, 5, 25})
             .Rapid({5, 5, 16})
             .Feed({20, 5, 16})
             .Rate(kLeadFeed)
             .Feed({21, 5, 14})
             .Feed({22, 5, 16})
             .Rate(300)
             .Feed({35, 5, 16}),
         true},
        {"a stay-down link between two passes under the block, over it and down onto the next",
         underTheBlock()
             .Feed({20, 5, 25})
             .Feed({35, 5, 25})
             .Feed({35, 5, 16})
             .Rate(300)
             .Feed({38, 5, 16}),
         false},
        {"a stay-down link between two passes under the block that comes down into it between",
         underTheBlock()
             .Feed({20, 5, 25})
             .Feed({28, 20, 25})
             .Feed({28, 20, 17})
             .Feed({28, 20, 25})
             .Feed({35, 5, 25})
             .Feed({35, 5, 16})
             .Rate(300)
             .Feed({38, 5, 16}),
         true},
        {"a stay-down link over the block that ramps down through it onto the next pass",
         underTheBlock()
             .Feed({20, 5, 25})
             .Feed({28, 5, 25})
             .Feed({35, 5, 16})
             .Rate(300)
             .Feed({38, 5, 16}),
         false},
        {"a stay-down link over the block that dips into it a cutter radius from the next pass",
         underTheBlock()
             .Feed({20, 5, 25})
             .Feed({33, 5, 25})
             .Feed({33, 5, 19})
             .Feed({33, 5, 25})
             .Feed({35, 5, 25})
             .Feed({35, 5, 16})
             .Rate(300)
             .Feed({38, 5, 16}),
         false},
        {"a link down from one pass to the next, deeper one, no deeper than it",
         passAlongSlot()
             .Rate(kLeadFeed)
             .Feed({20, 22, 15})
             .Feed({20, 22, 14})
             .Rate(300)
             .Feed({5, 22, 14}),
         false},
        {"a level link at the lead feed that no pass follows",
         slotted()
             .Rapid({5, 15, 25})
             .Rapid({5, 15, 15.5})
             .Feed({5, 15, 15})
             .Rate(kLeadFeed)
             .Feed({5, 22, 15}),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SStockReport report = CheckStock(c.program.Moves(), kBlock, tools);
        EXPECT_EQ(report.leads.count > 0, c.fault) << report.Describe();
        EXPECT_TRUE(report.errors.empty()) << report.Describe();
    }
}

namespace {
// A program whose roughing tool comes down onto its level, and whether the
// stock check finds a lead through the stock in it.
struct SRampCase
{
    const char* name;
    CCanonProgram program;
    double rampAngle;  // degrees, 0 for a tool that has none
    bool fault;
    // The most a ramp along its pass may go through (SStockTool::rampDepth).
    double rampDepth = std::numeric_limits<double>::infinity();
};

// Each case judged with the tool of the number a roughing end mill D4 with
// 10 mm flutes, its passes at the feed, allowed 0.005 mm past the depth of
// the cut a lead joins: a lead through the stock as the case says, and no
// other fault.
template <std::size_t N>
void ExpectRampsJudged(const SRampCase (&cases)[N], int rougher, double passFeed)
{
    for (const SRampCase& c : cases) {
        SCOPED_TRACE(c.name);
        StockToolTable tools = Tools();
        tools[rougher] = DefaultHolderTool(ECheckCutterShape::kFlatEnd, 2, 10);
        tools[rougher].passFeed = passFeed;
        tools[rougher].leadEngagement = 0.005;
        tools[rougher].rampAngle = c.rampAngle;
        tools[rougher].rampDepth = c.rampDepth;
        const SStockReport report = CheckStock(c.program.Moves(), kBlock, tools);
        EXPECT_EQ(report.leads.count > 0, c.fault) << report.Describe();
        EXPECT_EQ(report.flutes.count + report.rapids.count + report.holders.count, 0u)
            << report.Describe();
        EXPECT_TRUE(report.errors.empty()) << report.Describe();
    }
}
}  // namespace

// A roughing end mill D4 with 10 mm flutes, that ramps at 2 degrees, comes
// down onto its level in the slot the D10 cut 5 mm deep: a helix of radius
// 1.9 about (20, 17.5) whose cutter reaches 1.4 mm into the slot's wall at
// y = 20, each turn cutting its drop out of the wall, then a pass along the
// slot's floor from the helix's foot, where no stock stands. Judged as a
// lead the helix may go through no more than that pass's start does; as
// the ramp it is, through what the wall holds, no steeper than 2 degrees.
TEST(CheckStock, ARoughingsHelixRampsDownNoSteeperThanItsAngle)
{
    constexpr int kRougher = 4;
    constexpr double kLeadFeed = 100;
    const V centre{20, 17.5, 0};
    constexpr double kRadius = 1.9, kTop = 20.5, kLevel = 15;
    const V foot{centre.x, centre.y - kRadius, kLevel};
    const auto slotted = [&] {
        return CCanonProgram(kFlat, {-10, 15, 25})
            .Rapid({-10, 15, kLevel})
            .Feed({50, 15, kLevel})
            .Rapid({50, 15, 25})
            .Tool(kRougher)
            .Rapid({foot.x, foot.y, 25})
            .Rate(kLeadFeed);
    };
    // From over the slot's floor down to the top, then down the helix in
    // thirds of a turn at no more than degrees, whole turns that end at its
    // foot, then the pass.
    const auto helix = [&](double degrees) {
        CCanonProgram program = slotted().Feed({foot.x, foot.y, kTop});
        const double third = 2 * std::numbers::pi / 3;
        const int steps =
            3 * static_cast<int>(
                    std::ceil((kTop - kLevel) /
                              (kRadius * 3 * third * std::tan(degrees * std::numbers::pi / 180))));
        for (int k = 1; k <= steps; ++k) {
            const double angle = -std::numbers::pi / 2 + k * third;
            program.Arc({centre.x + kRadius * std::cos(angle), centre.y + kRadius * std::sin(angle),
                         kTop - (kTop - kLevel) * k / steps},
                        {centre.x, centre.y, kTop - (kTop - kLevel) * (k - 1) / steps}, 2, 1);
        }
        return program.Rate(300).Feed({35, foot.y, kLevel});
    };
    const SRampCase cases[] = {
        {"a helix at 1.9 degrees", helix(1.9), 2, false},
        {"a helix at 1.9 degrees by a tool that has no ramp", helix(1.9), 0, true},
        {"a helix at 4 degrees", helix(4), 2, true},
        {"a plunge down the wall beside the helix's top, then along the floor to the pass",
         slotted()
             .Feed({centre.x, centre.y + kRadius, kTop})
             .Feed({centre.x, centre.y + kRadius, kLevel})
             .Feed(foot)
             .Rate(300)
             .Feed({35, foot.y, kLevel}),
         2, true},
    };
    ExpectRampsJudged(cases, kRougher, 300);
}

// A roughing end mill D4 with 10 mm flutes, that ramps at 2 degrees,
// enters a pass along the floor of the slot the D10 cut 5 mm deep, 0.5 mm
// below that floor, from the hole the D10 sank 0.5 mm deeper at the pass's
// start, where no stock stands over the pass. It comes down into the hole
// onto the slot's floor, ramps along the pass to and fro down to the
// level, the last 0.5 mm of its drop, through the floor's stock beside
// the hole, then cuts the pass. Judged as a lead the ramp may go through
// no more than the pass's start does, which is none; as the ramp it is,
// along its own pass no steeper than 2 degrees, through what it has come
// down by and no more than one of its plan's levels takes.
TEST(CheckStock, ARoughingsRampAlongItsPassComesDownNoSteeperThanItsAngle)
{
    constexpr int kRougher = 4;
    constexpr double kRampFeed = 100, kPassFeed = 300;
    constexpr double kFloor = 15, kLevel = 14.5;
    const V entry{5, 15, kLevel}, passEnd{35, 15, kLevel};
    const auto slotted = [&] {
        return CCanonProgram(kFlat, {-10, 15, 25})
            .Rapid({-10, 15, kFloor})
            .Feed({50, 15, kFloor})
            .Rapid({50, 15, 25})
            .Rapid({entry.x, entry.y, 25})
            .Feed(entry)
            .Rapid({entry.x, entry.y, 25})
            .Tool(kRougher)
            .Rapid({entry.x, entry.y, 25})
            .Rate(kRampFeed);
    };
    // Down onto the given top over the entry, then to and fro along y at
    // the given offset from the pass, in legs of the given degrees that
    // share the drop to the level, back onto the pass's start and along it.
    // With a lead's tail, the way down ends in a move 0.5 mm long across the
    // pass onto the top that comes down 0.01 mm, as the last chord of a lead
    // arc does.
    const auto ramp = [&](double top, double degrees, double offset, bool tail = false) {
        CCanonProgram program = slotted();
        if (tail)
            program.Feed({entry.x, entry.y + offset + 0.5, top + 0.01});
        program.Feed({entry.x, entry.y + offset, top});
        constexpr int kLegs = 2;
        const double leg = (top - kLevel) / kLegs / std::tan(degrees * std::numbers::pi / 180);
        for (int k = 1; k <= kLegs; ++k)
            program.Feed(
                {entry.x + (k % 2) * leg, entry.y + offset, top - (top - kLevel) * k / kLegs});
        if (offset != 0)
            program.Feed(entry);
        return program.Rate(kPassFeed).Feed(passEnd);
    };
    const SRampCase cases[] = {
        {"a ramp at 1.9 degrees", ramp(kFloor, 1.9, 0), 2, false},
        {"a ramp at 1.9 degrees by a tool that has no ramp", ramp(kFloor, 1.9, 0), 0, true},
        {"a ramp at 1.9 degrees after a lead's tail across the pass", ramp(kFloor, 1.9, 0, true), 2,
         false},
        {"a ramp at 4 degrees", ramp(kFloor, 4, 0), 2, true},
        {"a ramp at 4 degrees after a lead's tail across the pass", ramp(kFloor, 4, 0, true), 2,
         true},
        {"a ramp at 1.9 degrees 1 mm beside the pass", ramp(kFloor, 1.9, 1), 2, true},
        {"a ramp at 1.9 degrees 1 mm beside the pass after a lead's tail",
         ramp(kFloor, 1.9, 1, true), 2, true},
        {"a ramp at 1.9 degrees of a plan whose levels take 0.2 mm", ramp(kFloor, 1.9, 0), 2, true,
         0.2},
        {"a ramp at 1 degree from 0.25 mm under the floor's stock", ramp(kFloor - 0.25, 1, 0), 2,
         true},
        {"a plunge to the level over the floor's stock, then along the pass to its start",
         slotted()
             .Feed({12, 15, kFloor})
             .Feed({12, 15, kLevel})
             .Feed(entry)
             .Rate(kPassFeed)
             .Feed(passEnd),
         2, true},
    };
    ExpectRampsJudged(cases, kRougher, kPassFeed);
}

// An end mill D1 leaves a wall 0.025 thick across a block 2 x 1 of cells
// of 0.005, and a ball of 0.04 across goes at rapid through it along x, from
// 0.075 before it to 0.075 past: at half the wall's height it goes through
// the wall wherever the wall falls along the rapid, though positions
// kCheckSampleStep apart would stand 0.025 either side of the wall's middle,
// the wall beyond the ball's rim; 0.005 over the wall it goes through none.
TEST(CheckStock, SamplesASmallCutterCloseEnoughToMeetAThinWall)
{
    const SStockBlock block{-1, -0.5, 1, 0.5, -1, 0, 0.005};
    StockToolTable tools = {
        {kFlat, DefaultHolderTool(ECheckCutterShape::kFlatEnd, 0.5, 2)},
        {kBall, DefaultHolderTool(ECheckCutterShape::kBallNose, 0.02, 1)},
    };
    ASSERT_LT(std::max(RimSampleStep(0.02), block.cell / 20), 2 * 0.02);
    const struct
    {
        const char* name;
        double z;  // of the ball's tip
        bool through;
    } cases[] = {
        {"through the wall's middle", -0.25, true},
        {"0.005 over the wall", 0.005, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double from = -1.5 * kCheckSampleStep + 1e-4, to = 1.5 * kCheckSampleStep - 1e-4;
        const CCanonProgram program = CCanonProgram(kFlat, {-0.5125, -1.1, 1})
                                          .Rapid({-0.5125, -1.1, -0.5})
                                          .Feed({-0.5125, 1.1, -0.5})
                                          .Rapid({-0.5125, 1.1, 1})
                                          .Rapid({0.5125, 1.1, 1})
                                          .Rapid({0.5125, 1.1, -0.5})
                                          .Feed({0.5125, -1.1, -0.5})
                                          .Rapid({0.5125, -1.1, 1})
                                          .Tool(kBall)
                                          .Rapid({from, 0, 1})
                                          .Rapid({from, 0, c.z})
                                          .Rapid({to, 0, c.z});
        const SStockReport report = CheckStock(program.Moves(), block, tools);
        EXPECT_EQ(report.rapids.count > 0, c.through) << report.Describe();
        EXPECT_EQ(report.Passed(), !c.through) << report.Describe();
    }
}
