/*
 * Checks how a stock block is cut into flat slices at falling heights, from the choice of heights
 * to the loops written at each one. A case builds a plan from a boundary, a folder of toolpaths
 * and its settings, then constructs an evaluator on that plan. Some tests call single stages,
 * where the tool sets are prepared before the levels are computed. Others run the whole
 * evaluation, let the evaluator go out of scope and then read the slices back from the database.
 */
#include "plans/StockModel/Eva2DStockModelPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Machining/StockModel/StockModelMessages.h"
#include "Support/LogCapture.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/StockModel/StockModelPlanFixture.h"

using namespace MachParam;

namespace {
struct SSliceCase : SStockPlans
{
    // The sink is handed the address of the log member, so text logged through the database can be
    // searched after a run.
    SSliceCase()
    {
        database.SetLogSink(std::make_unique<LogSink>("t", LogSink::kWindowMode, &log));
    }

    // The block 0..100 x 0..100 from 5 to 12, resolution 1, steps 0.1 to
    // 1.4, over the plans.
    CEntityKey Block(const std::vector<CEntityKey>& toolpathPlans)
    {
        return MakeStockPlan(kType2DStockModelPlan, Box(0, 100, 0, 100), MakeFolder(toolpathPlans),
                             {{MachWeaveResolution, "1"},
                              {PosZLo, "5"},
                              {PosZHi, "12"},
                              {StockModelMinZStep, "0.1"},
                              {StockModelMaxZStep, "1.4"}});
    }

    // A flat cutter of radius 5 along y = 50 across the block at height z.
    CEntityKey Line(float z) { return MakeToolpathPlan(MakeLines(5, 0, {50}, -10, 110, z)); }

    // The tool sets carry the flat moves that the levels are chosen from, so PrepareToolSets comes
    // before ComputeZLevels. The list is returned by value because the evaluator ends with this
    // method.
    std::vector<float> Levels(CEntityKey plan)
    {
        Eva2DStockModelPlan evaluator(database, plan);
        LiveWorkUnit unit;
        EXPECT_TRUE(evaluator.PrepareToolSets(unit));
        evaluator.ComputeZLevels();
        return evaluator.ZLevels;
    }

    // The slices the plan wrote, counted by their height.
    std::map<float, int> SlicesByHeight(CEntityKey plan)
    {
        std::map<float, int> counts;
        for (const CEntityKey key : Results(plan)) {
            CEntityHolderR<CTessToolpath> slice(&database, key);
            EXPECT_EQ(slice->GetTypeNumber(),
                      static_cast<std::uint32_t>(kTypeTess2DStockModelSlice));
            EXPECT_NEAR(slice->box.zmin, slice->box.zmax, 1e-4);
            // The height is rounded to a tenth so that slices of one level share a map key.
            // Dividing a whole number by 10 gives the same float as a literal such as 10.6f, so
            // the maps can be compared exactly.
            ++counts[std::round(slice->box.zmin * 10) / 10];
        }
        return counts;
    }

    CCollectingLogWindow log;
};

// Rounds to hundredths, because levels reached by steps of 1.4 need not equal the float literals
// bit for bit.
std::vector<float> Rounded(const std::vector<float>& levels)
{
    std::vector<float> out;
    for (const float z : levels)
        out.push_back(std::round(z * 100) / 100);
    return out;
}
}  // namespace

TEST(Eva2DStockModelPlan, LevelsPreferFlatMovesAndDropThoseCloserThanTheMinimumStep)
{
    SSliceCase c;
    const CEntityKey plan = c.Block({c.Line(10), c.Line(7), c.Line(6.95f)});
    // From 12 a full step of 1.4 gives 10.6. The next would give 9.2 and pass the flat move at 10,
    // so 10 is taken instead. Then come 8.6 and 7.2, and the flat move at 7, which is 0.2 lower.
    // The one at 6.95 is only 0.05 below 7, under the minimum step of 0.1, and is dropped. After
    // 5.6 a full step would pass the bottom, so the last level is 5.
    EXPECT_EQ(Rounded(c.Levels(plan)), (std::vector<float>{12, 10.6f, 10, 8.6f, 7.2f, 7, 5.6f, 5}));
}

TEST(Eva2DStockModelPlan, WithoutFlatMovesLevelsStepByTheMaximumDownToTheBottom)
{
    SSliceCase c;
    // A line above the range moves flat outside it.
    const CEntityKey plan = c.Block({c.Line(15)});
    // Five steps of 1.4 make up the whole range of 7, so the last full step lands on the bottom
    // with no shorter step after it.
    EXPECT_EQ(Rounded(c.Levels(plan)), (std::vector<float>{12, 10.6f, 9.2f, 7.8f, 6.4f, 5}));
}

TEST(Eva2DStockModelPlan, EachLevelWritesItsLoopGroupsAsSlicesAtTheLevelAbove)
{
    SSliceCase c;
    const CEntityKey plan = c.Block({c.Line(10)});
    {
        Eva2DStockModelPlan evaluator(c.database, plan);
        ASSERT_TRUE(evaluator.Evaluate(nullptr));
        // Evaluate uses up the level list as it goes, so the levels can't be read from the
        // evaluator afterwards.
        EXPECT_TRUE(evaluator.ZLevels.size() <= 1);
    }
    // Levels 12, 10.6, 10, 8.6, 7.2, 5.8, 5 and 4.9: the cut at 10 splits
    // the block in two from the slice at 10 upward; below it one outline.
    const std::map<float, int> counts = c.SlicesByHeight(plan);
    // The cutter of radius 5 along y = 50 clears a slot from y = 45 to 55 over the full width,
    // which is why the upper slices have two outlines. The level at 4.9 has no entry, since a band
    // is written at the height of its upper level.
    EXPECT_EQ(counts,
              (std::map<float, int>{
                  {5.0f, 1}, {5.8f, 1}, {7.2f, 1}, {8.6f, 1}, {10.0f, 1}, {10.6f, 2}, {12.0f, 2}}));
}

TEST(Eva2DStockModelPlan, EqualHeightsGiveOneBandOfSlices)
{
    SSliceCase c;
    const CEntityKey plan = c.Block({c.Line(15)});
    // With top and bottom both at 8 there is no range to step through, yet one slice is still
    // expected. The line at 15 passes above it and leaves the outline whole.
    c.SetText(plan, PosZLo, "8");
    c.SetText(plan, PosZHi, "8");
    {
        Eva2DStockModelPlan evaluator(c.database, plan);
        ASSERT_TRUE(evaluator.Evaluate(nullptr));
    }
    EXPECT_EQ(c.SlicesByHeight(plan), (std::map<float, int>{{8.0f, 1}}));
}

TEST(Eva2DStockModelPlan, NoLinkedToolpathsFinishWithoutSlices)
{
    SSliceCase c;
    const CEntityKey plan = c.Block({});
    {
        Eva2DStockModelPlan evaluator(c.database, plan);
        ASSERT_TRUE(evaluator.Evaluate(nullptr));
    }
    EXPECT_TRUE(c.Results(plan).empty());
    // An empty folder counts as a finished run, so the warning in the log is the only sign of it.
    // Each comparison adds 1 for a line that holds the message text.
    std::size_t warned = 0;
    for (const std::string& line : c.log.Texts())
        warned += line.find(MessageText(kMsgStockNoToolSets)) != std::string::npos;
    EXPECT_EQ(warned, 1u);
}

TEST(Eva2DStockModelPlan, AOneCrossingSpikeLeavesItsTipOutOfTheSlice)
{
    SSliceCase c;
    const CEntityKey plan = c.Block({c.Line(10)});
    // Evaluate isn't called here. The weave, its crossings and the thinning settings are filled by
    // hand, so that TraceLoopGroup meets exactly this loop.
    Eva2DStockModelPlan evaluator(c.database, plan);
    CCutter cutter;
    cutter.InitFromRadii(1, 0);
    CZProfileWeave weave(FloatBox{6, 0, 10, 0, 10, 0, 0}, 0, 1, 0, 0, cutter);
    for (const std::int32_t i : {1, 3, 4}) {
        SFibreInterval iv;
        iv.low = 2;
        iv.high = 8;
        weave.xFibres.Fibre(i).Add(iv);
    }
    // Makes one corner of the loop: an end of the fibre's interval, at 8 when high and at 2
    // otherwise, with the index of the crossing that follows it.
    const auto end = [](std::int32_t fibre, bool high, std::int32_t next) {
        SWeaveCrossing crossing;
        crossing.onFirstSet = true;
        crossing.fibre = fibre;
        crossing.atHigh = high;
        crossing.next = next;
        return crossing;
    };
    // Round (x1, 2), (x3, 2), out to the tip (x4, 8), back to (x3, 2), then
    // (x1, 8).
    weave.crossings = {end(1, false, 1), end(3, false, 2), end(4, true, 3), end(3, false, 4),
                       end(1, true, 0)};
    evaluator.ThinSettings.mode = 1;
    evaluator.ThinSettings.tolerance = 0.002;
    evaluator.ThinSettings.minCosine = std::cos(0.5);
    evaluator.TraceLoopGroup(weave, {{0, 0}}, 7);
    ASSERT_EQ(evaluator.Passes.passes.size(), 1u);
    EXPECT_EQ(evaluator.Passes.passKinds.front(), Eva2DStockModelPlan::kFirstLoopPassKind);
    // Starts as no entity, so the check after the write proves that a slice was made.
    CEntityKey key = kNoEntity;
    EntityList frags;
    LiveWorkUnit unit;
    evaluator.Passes.WriteToolpath(key, c.database, frags, nullptr, kTypeTess2DStockModelSlice,
                                   unit, 0);
    ASSERT_NE(key, kNoEntity);
    CEntityHolderR<CTessToolpath> slice(&c.database, key);
    EXPECT_FLOAT_EQ(slice->box.xmin, weave.xFibres.Position(1));
    // The right edge is what shows that the tip is gone, as it would otherwise lie at fibre 4. The
    // top of 8 proves nothing about the tip, because the corner (x1, 8) reaches it too.
    EXPECT_FLOAT_EQ(slice->box.xmax, weave.xFibres.Position(3));
    EXPECT_FLOAT_EQ(slice->box.ymin, 2);
    EXPECT_FLOAT_EQ(slice->box.ymax, 8);
    EXPECT_FLOAT_EQ(slice->box.zmin, 7);
}

TEST(Eva2DStockModelPlan, AZeroAreaBoundaryFailsWithAMessage)
{
    SSliceCase c;
    // Both y limits are 5, so the boundary has a width of 100 but no height.
    const CEntityKey plan = c.MakeStockPlan(kType2DStockModelPlan, SStockPlans::Box(0, 100, 5, 5),
                                            c.MakeFolder({c.Line(10)}), {});
    EXPECT_EQ(AbortMessage([&] {
                  Eva2DStockModelPlan evaluator(c.database, plan);
                  evaluator.Evaluate(nullptr);
              }),
              kMsgStockBoundaryInvalid);
}
