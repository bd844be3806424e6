/*
 * Checks the stock model left when toolpaths cut a block: the heights and tool classes of its
 * nodes, the extra samples along grid edges, and how it is saved and drawn in blocks. A case puts
 * toolpath plans in a folder, builds a stock plan over it and runs the evaluator, then reads the
 * model from the plan's results. Expected heights come from the shape of a ball cutter moved along
 * evenly spaced lines. Failures are told apart by how they show: a false return with a log text,
 * an abort with a message number, or an exception. A stopped or refused run must leave no model
 * behind.
 */
#include "plans/StockModel/EvaStockModelPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Database/MemoryArchive.h"
#include "Machining/StockModel/StockModelMessages.h"
#include "Support/LogCapture.h"
#include "plans/StockModel/StockModelPlanFixture.h"

using namespace MachParam;

namespace {
constexpr float kBallRadius = 5;

// The 21 line positions 0, 5, 10 up to 100. Their spacing equals the ball radius, so neighbouring
// passes overlap and leave cusps between them.
std::vector<float> EveryFive()
{
    std::vector<float> ys;
    for (int k = 0; k <= 20; ++k)
        ys.push_back(5.0f * k);
    return ys;
}

// Runs stock plans over one standard block and keeps what they log, so a test can check the
// wording and the number of messages.
struct SBlockCase : SStockPlans
{
    SBlockCase()
    {
        database.SetLogSink(std::make_unique<LogSink>("t", LogSink::kWindowMode, &log));
    }

    // The block 0..100 x 0..100 x 0..20 at resolution 1 over the plans.
    CEntityKey Block(const std::vector<CEntityKey>& toolpathPlans,
                     const std::vector<std::pair<std::int32_t, CString>>& texts = {})
    {
        // The default resolution goes first and the caller's texts after it, so a case can name
        // the same setting again with its own value.
        std::vector<std::pair<std::int32_t, CString>> all = {{MachWeaveResolution, "1"}};
        all.insert(all.end(), texts.begin(), texts.end());
        return MakeStockPlan(kTypeStockModelPlan, Box(0, 100, 0, 100), MakeFolder(toolpathPlans),
                             all);
    }

    // With the defaults this is a ball cutter whose lowest point runs at z = 10 along X. The kind
    // says which type of plan holds the toolpath; the default is a raster linking plan.
    CEntityKey Raster(double radius = kBallRadius, double corner = kBallRadius, double a = 0,
                      std::int32_t kind = kTypeRasterLinkingPlan)
    {
        return MakeToolpathPlan(MakeLines(radius, corner, EveryFive(), 0, 100, 10, a), kind);
    }

    // Runs the plan's evaluation; the stock model it made, if any.
    bool Run(CEntityKey plan)
    {
        // The evaluator ends with this method, so callers read the results when it no longer
        // exists.
        EvaStockModelPlan evaluator(database, plan);
        return evaluator.Evaluate(nullptr);
    }

    std::vector<std::string> Lines() { return log.Texts(); }
    std::size_t Count(const std::string& text)
    {
        // Counts the lines that contain the text, so a line holding it twice still adds 1.
        std::size_t n = 0;
        for (const std::string& line : Lines())
            n += line.find(text) != std::string::npos;
        return n;
    }

    CCollectingLogWindow log;
};

// Inside and Outside both leave a thin band along the block's edge. A node there meets neither
// test, so its class is not checked.
bool Inside(float x, float y, float margin = 0.01f)
{
    return x > margin && x < 100 - margin && y > margin && y < 100 - margin;
}
bool Outside(float x, float y)
{
    return x < -0.01f || x > 100.01f || y < -0.01f || y > 100.01f;
}

// The ball's height over a node at distance d from the nearest line.
double BallHeight(float y)
{
    const double d = std::fabs(y - 5 * std::round(y / 5));
    // The ball's centre is at 15 and d is the distance to the nearest line. On a line d is 0 and
    // the height is 10. Midway, at y = 2.5, it is 15 minus the root of 18.75, about 10.67, which
    // is the top of the cusp.
    return 15 - std::sqrt(25 - d * d);
}
}  // namespace

TEST(EvaStockModelPlan, ABallRasterLeavesItsScallopsAndClassesTheStock)
{
    SBlockCase f;
    const CEntityKey plan = f.Block({f.Raster()});
    ASSERT_TRUE(f.Run(plan));
    const std::vector<CEntityKey> results = f.Results(plan);
    ASSERT_EQ(results.size(), 1u);
    CEntityHolderR<CStockModel> model(&f.database, results[0]);
    EXPECT_TRUE(model->IsComplete);
    std::size_t checked = 0;
    for (std::int32_t j = 0; j < model->YCount(); ++j)
        for (std::int32_t i = 0; i < model->XCount(); ++i) {
            const float x = model->XSamples[i], y = model->YSamples[j];
            const SStockNode& node = model->Node(i, j);
            if (Outside(x, y)) {
                EXPECT_EQ(node.Attribute.ToolClass(), NoStockClass) << x << " " << y;
            } else if (Inside(x, y, 5.01f)) {
                EXPECT_EQ(node.Attribute.ToolClass(), 1) << x << " " << y;
                EXPECT_NEAR(node.Z, BallHeight(y), 1e-3) << x << " " << y;
                ++checked;
            }
        }
    // At a spacing of 1 the margin leaves the nodes from 6 to 94 each way, 89 by 89 or 7921 in
    // all.
    EXPECT_GT(checked, 7000u);
    // Cusps between the passes carry samples on the Y edges.
    EXPECT_GT(model->SampleLists.size(), 0u);
    // The passes run along X, so the cusps are crossed along Y. The one at y = 2.5 falls between
    // nodes at 2 and 3, which both lie at about 10.42, so the nodes alone would miss its top.
    for (const SStockSampleLists& lists : model->SampleLists)
        for (const SStockEdgeSample& s : lists.YEdgeSamples)
            if (s.Attribute.ToolClass() == 1) {
                // Stock touched by the lower half of the ball can't stand above the ball's centre
                // at 15.
                EXPECT_LE(s.Z, 15.0f);
            }
}

TEST(EvaStockModelPlan, ToolsOfEqualCuttersShareAClassAndOthersTakeTheNext)
{
    SBlockCase f;
    const CEntityKey plan =
        f.Block({f.Raster(), f.Raster(3, 0), f.Raster(), f.Raster(3, 1), f.Raster(3, 0)});
    // Only the tool sets are prepared, because the classes are already given out at that stage.
    EvaStockModelPlan evaluator(f.database, plan);
    LiveWorkUnit unit;
    ASSERT_TRUE(evaluator.PrepareToolSets(unit));
    std::vector<std::int32_t> classes;
    for (const auto& set : evaluator.ToolSets)
        classes.push_back(set.Get()->toolClass);
    // Classes count up from 1 in the order in which new cutters appear. The third raster repeats
    // the first cutter and the fifth repeats the second. The fourth has the same radius of 3 as
    // the second but a corner of 1 instead of 0, so it takes a new class.
    EXPECT_EQ(classes, (std::vector<std::int32_t>{1, 2, 1, 3, 2}));
}

TEST(EvaStockModelPlan, AToolpathOfAnotherAxisFailsWithNoStockModel)
{
    SBlockCase f;
    const CEntityKey plan = f.Block({f.Raster(kBallRadius, kBallRadius, M_PI / 2)});
    // The toolpath is turned by 90 degrees while the boundary stays at 0. This mismatch is
    // reported in the log and by a false return, not by an abort.
    EXPECT_FALSE(f.Run(plan));
    EXPECT_EQ(f.Count("Mismatch between toolpath toolaxis and boundary toolaxis"), 1u);
    // And says which axes differ and what to give it instead.
    EXPECT_EQ(f.Count("stands along the tool rotations A 90, B 0, C 0 and its boundaries "
                      "(ConstraintBoundaries) along A 0, B 0, C 0"),
              1u);
    EXPECT_EQ(f.Count("Give it boundaries made at the toolpaths' rotations"), 1u);
    EXPECT_TRUE(f.Results(plan).empty());
}

TEST(EvaStockModelPlan, UnlinkedMembersWarnOnceAndStillCut)
{
    SBlockCase f;
    // A kind of 0 stands in place of the raster linking plan. Two such members are given, so a
    // warning made for each of them would be counted twice.
    const CEntityKey plan = f.Block(
        {f.Raster(kBallRadius, kBallRadius, 0, 0), f.Raster(kBallRadius, kBallRadius, 0, 0)});
    ASSERT_TRUE(f.Run(plan));
    EXPECT_EQ(f.Count("Unlinked passes supplied to construct stock model"), 1u);
    CEntityHolderR<CStockModel> model(&f.database, f.Results(plan).at(0));
    // One column is enough, since the passes run along X and the height depends only on y. The
    // second raster repeats the first and cuts nothing deeper.
    const std::int32_t mid = model->XCount() / 2;
    for (std::int32_t j = 0; j < model->YCount(); ++j)
        if (Inside(model->XSamples[mid], model->YSamples[j])) {
            EXPECT_NEAR(model->Node(mid, j).Z, BallHeight(model->YSamples[j]), 1e-3);
        }
}

TEST(EvaStockModelPlan, NoToolpathsLeaveTheUncutBlockAndOneDrawBlockWhenLarger)
{
    SBlockCase f;
    const CEntityKey plan = f.Block({}, {{StockModelDrawBlockSize, "500"}});
    ASSERT_TRUE(f.Run(plan));
    CEntityHolderR<CStockModel> model(&f.database, f.Results(plan).at(0));
    for (std::int32_t j = 0; j < model->YCount(); ++j)
        for (std::int32_t i = 0; i < model->XCount(); ++i) {
            const SStockNode& node = model->Node(i, j);
            if (Inside(model->XSamples[i], model->YSamples[j])) {
                EXPECT_EQ(node.Z, 20);
                EXPECT_EQ(node.Attribute.ToolClass(), kUncutStockClass);
            }
        }
    // A single draw block is described by its first and last node in each direction, so two bounds
    // go with one extent. A block size of 500 is larger than the whole grid here.
    EXPECT_EQ(model->XBlockBounds, (std::vector<std::int32_t>{0, model->XCount() - 1}));
    EXPECT_EQ(model->YBlockBounds, (std::vector<std::int32_t>{0, model->YCount() - 1}));
    EXPECT_EQ(model->BlockExtents.size(), 1u);
}

TEST(EvaStockModelPlan, ABaseModelGivesTheStartingHeightsWithinTheZRange)
{
    SBlockCase f;
    const CEntityKey base = f.Block({f.Raster()});
    // The base plan has to be run first, because the second plan starts from the model it
    // produced.
    ASSERT_TRUE(f.Run(base));
    const CEntityKey plan =
        f.Block({}, {{PosZLo, "10.3"}, {PosZHi, "14"}, {MachWeaveResolution, "2"}});
    // No toolpaths are given to this plan, so its heights can only come from the base model,
    // limited to its own range.
    f.BindInput(plan, kParamStockModelIn, base);
    ASSERT_TRUE(f.Run(plan));
    CEntityHolderR<CStockModel> model(&f.database, f.Results(plan).at(0));
    std::size_t checked = 0;
    for (std::int32_t j = 0; j < model->YCount(); ++j)
        for (std::int32_t i = 0; i < model->XCount(); ++i) {
            const float x = model->XSamples[i], y = model->YSamples[j];
            if (!Inside(x, y, 5.01f))
                continue;
            const SStockNode& node = model->Node(i, j);
            // The base model had class 1 here, but stock taken over from it counts as uncut in the
            // new model.
            EXPECT_EQ(node.Attribute.ToolClass(), kUncutStockClass);
            // The base model's triangles lie within their cusps of the balls.
            const double want = std::min(std::max(BallHeight(y), 10.3), 14.0);
            EXPECT_NEAR(node.Z, want, 0.1) << x << " " << y;
            EXPECT_GE(node.Z, 10.3f);
            ++checked;
        }
    EXPECT_GT(checked, 1000u);
}

TEST(EvaStockModelPlan, TheModelSavesAndReloadsEqual)
{
    SBlockCase f;
    const CEntityKey plan = f.Block({f.Raster()});
    ASSERT_TRUE(f.Run(plan));
    CEntityHolderR<CStockModel> model(&f.database, f.Results(plan).at(0));
    CMemoryEntityArchive archive;
    // Save is not a const method, while the holder gives read access only, hence the cast.
    const_cast<CStockModel&>(*model).Save(archive);
    CStockModel loaded;
    CMemoryEntityArchive copy;
    // The bytes are copied into a second archive, so the load depends on what was saved and on
    // nothing else kept by the first one.
    copy.Write(archive.Bytes().data(), archive.Bytes().size());
    loaded.Load(copy);
    EXPECT_EQ(loaded.XSamples, model->XSamples);
    EXPECT_EQ(loaded.YSamples, model->YSamples);
    EXPECT_EQ(loaded.Nodes, model->Nodes);
    EXPECT_EQ(loaded.SampleLists, model->SampleLists);
    EXPECT_EQ(loaded.SampleListCount, model->SampleListCount);
    EXPECT_EQ(loaded.XBlockBounds, model->XBlockBounds);
    EXPECT_TRUE(loaded.IsComplete);
}

TEST(EvaStockModelPlan, BadInputFailsWithAMessage)
{
    struct SCase
    {
        const char* name;
        std::vector<std::pair<std::int32_t, CString>> texts;
        int message;
    };
    // The settings are evaluated as expressions. acos(2) and log(-1) have no real value, and
    // 1e308*10 overflows to infinity, so the difference of two such terms is not a number either.
    // A resolution like that must give the message about numbers, not the one for a resolution
    // that isn't positive.
    const SCase cases[] = {
        {"a grid over the budget", {{MachWeaveResolution, "0.0001"}}, kMsgStockGridOverBudget},
        {"a resolution of 0", {{MachWeaveResolution, "0"}}, kMsgStockResolutionNotPositive},
        {"a top that is not a number", {{PosZHi, "acos(2)"}}, kMsgStockHeightsNotNumbers},
        {"a bottom that is not a number", {{PosZLo, "log(-1)"}}, kMsgStockHeightsNotNumbers},
        {"an infinite less an infinite resolution",
         {{MachWeaveResolution, "1e308*10-1e308*10"}},
         kMsgStockHeightsNotNumbers},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SBlockCase f;
        const CEntityKey plan = f.Block({f.Raster()}, c.texts);
        EXPECT_EQ(AbortMessage([&] { f.Run(plan); }), c.message);
        if (c.message == kMsgStockGridOverBudget) {
            // A side of 100 at a resolution of 0.0001 needs a million steps. Only the leading
            // digits are matched, so the exact node count can differ a little.
            EXPECT_EQ(f.Count("A stock model grid of 100000"), 1u)
                << ::testing::PrintToString(f.Lines());
        }
    }
    // A passes plan naming no plan: the typed reference refuses it.
    SBlockCase f;
    const CEntityKey plan = f.Block({f.Raster()});
    // This case ends in an exception of type CException, so it is checked apart from the table,
    // whose cases are compared by message number.
    f.BindInput(plan, MachiningPassesIn, kNoEntity);
    EXPECT_THROW(f.Run(plan), CException);
    // A zero-area boundary.
    SBlockCase g;
    const CEntityKey flat = g.MakeStockPlan(kTypeStockModelPlan, SStockPlans::Box(0, 100, 5, 5),
                                            g.MakeFolder({g.Raster()}), {});
    EXPECT_EQ(AbortMessage([&] { g.Run(flat); }), kMsgStockBoundaryInvalid);
}

TEST(EvaStockModelPlan, AStoppedRunLeavesNoHalfMadeModel)
{
    // During the chop (5% to 50%), the sampling (to 95%) and the side
    // classification.
    for (const std::int32_t percent : {20, 70, 96}) {
        SCOPED_TRACE(percent);
        SBlockCase f;
        // A new fixture and plan for each percentage, so no run sees what an earlier stopped run
        // left behind.
        const CEntityKey plan = f.Block({f.Raster()});
        f.ExpectStopLeavesNoModel<EvaStockModelPlan>(plan, percent);
    }
}
