/*
 * Checks how the patches of a graph are joined into strips and regions, and which passes, in which
 * order and with which points, come out of them. Most tests fill the boundaries and call
 * SMorphRun::Run, then compare the strips, the pass records and the points of the pass grids. A
 * strip's passes come as side 0, the interior ones, then side 1, and the records link each to its
 * neighbours. Grids and records share their numbering only while no pass is lost to the clip. The
 * other tests call the ordering, chord and stepping functions directly.
 */
#include "plans/Pattern/MorphStrips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "Support/FailureText.h"
#include "plans/Pattern/MorphFixture.h"

namespace {
constexpr double kPi = 3.141592653589793;

std::vector<std::int32_t> List(const TArray<std::int32_t>& list)
{
    // A plain vector can be compared with the expected literals and printed by the test library
    // when they differ.
    return {list.begin(), list.end()};
}

TEST(MorphStrip, TwoLinesGiveSideInteriorAndSidePassesInOrder)
{
    SMorphRun run;
    run.boundaries.push_back(MorphPolyline({{0, 0}, {100, 0}}, false));
    run.boundaries.push_back(MorphPolyline({{0, 20}, {100, 20}}, false));
    // With sides of 20 and a stepover of 6, 20 / 6 = 3.33 gives 4 gaps of 5, hence three interior
    // passes between the two side passes.
    run.Run(6, 0.01, true);
    ASSERT_EQ(run.strips.size(), 1u);
    ASSERT_EQ(run.regions.size(), 1u);
    EXPECT_EQ(run.strips[0].PassCount().first, 4);
    EXPECT_EQ(run.Kinds(), (std::vector<std::int32_t>{kSide0Pass, kInteriorPass, kInteriorPass,
                                                      kInteriorPass, kSide1Pass}));
    const float heights[] = {0, 5, 10, 15, 20};
    for (std::size_t g = 0; g < 5; ++g) {
        SCOPED_TRACE(g);
        const std::vector<Cxy<float>> pass = run.Pass(g);
        ASSERT_GE(pass.size(), 2u);
        EXPECT_EQ(pass.front().x, 0);
        EXPECT_EQ(pass.back().x, 100);
        for (const Cxy<float>& p : pass)
            EXPECT_NEAR(p.y, heights[g], 1e-5);
        // The side passes follow the points of their boundary, so the spacing below holds for
        // interior passes alone.
        if (g == 0 || g == 4)
            continue;
        // Without a maximum the points lie 10 apart.
        ASSERT_EQ(pass.size(), 11u);
        for (std::size_t i = 1; i < pass.size(); ++i)
            EXPECT_NEAR(pass[i].x - pass[i - 1].x, 10, 1e-4);
    }
    // Each pass follows the one before it.
    EXPECT_EQ(List(run.records[1].Before), (std::vector<std::int32_t>{0}));
    for (std::int32_t i = 2; i < 5; ++i)
        EXPECT_EQ(List(run.records[static_cast<std::size_t>(i)].Before),
                  (std::vector<std::int32_t>{i - 1}));
    // After mirrors Before: record 1 names 0 as the one before it, and 0 names 1 as the one after.
    EXPECT_EQ(List(run.records[0].After), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(List(run.records[3].After), (std::vector<std::int32_t>{4}));
}

TEST(MorphStrip, PassCountFollowsTheWidestPerpendicularSide)
{
    struct SCase
    {
        float width;
        double stepover;
        int n;
    };
    // The count is the whole part of width / stepover plus one: 10 / 3 gives 3 + 1 = 4, 6 / 6
    // gives 1 + 1 = 2 although it divides evenly, and 5 / 6 gives 0 + 1 = 1.
    const SCase cases[] = {{10, 3, 4}, {6, 6, 2}, {5, 6, 1}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.width);
        SMorphRun run;
        AddMorphRectangle(run.boundaries, 0, 30, c.width);
        run.Run(c.stepover);
        ASSERT_EQ(run.strips.size(), 1u);
        EXPECT_EQ(run.strips[0].PassCount().first, c.n);
        // n gaps have n - 1 interior passes and two side passes; with n = 1 just the sides remain.
        EXPECT_EQ(run.records.size(), static_cast<std::size_t>(c.n + 1));
    }
}

TEST(MorphStrip, TwoPatchesInARowMakeOneStripWhosePassesRunThroughBoth)
{
    SMorphRun run;
    run.boundaries.push_back(MorphPolyline({{0, 0}, {100, 0}, {200, 0}}, false));
    run.boundaries.push_back(MorphPolyline({{0, 20}, {100, 20}, {200, 20}}, false));
    // The sides are added out of order along x, so the strip cannot lean on the order of input to
    // put its patch at x = 0 first.
    for (const float x : {200.0f, 0.0f, 100.0f})
        run.boundaries.push_back(MorphPolyline({{x, 0}, {x, 20}}, true));
    run.Run(6);
    ASSERT_EQ(run.strips.size(), 1u);
    ASSERT_EQ(run.strips[0].Patches.size(), 2u);
    EXPECT_EQ(run.graph->Patches[static_cast<std::size_t>(run.strips[0].Patches[0])].CornerA.x, 0);
    ASSERT_EQ(run.records.size(), 5u);
    for (std::size_t g = 1; g < 4; ++g) {
        const std::vector<Cxy<float>> pass = run.Pass(g);
        // Each patch gives 11 points 10 apart, and the one at x = 100 counts once: 11 + 11 - 1 =
        // 21.
        ASSERT_EQ(pass.size(), 21u);
        for (std::size_t i = 1; i < pass.size(); ++i)
            EXPECT_GT(pass[i].x, pass[i - 1].x) << "no point repeated at the shared side";
    }
    // The side passes follow both edges of their boundary as one pass.
    EXPECT_EQ(run.Pass(0).size(), 3u);
    EXPECT_EQ(run.Pass(4).size(), 3u);
}

TEST(MorphStrip, SeparateRectanglesAreTwoRegionsAndStackedOnesOne)
{
    SMorphRun apart;
    AddMorphRectangle(apart.boundaries, 0, 10, 10);
    AddMorphRectangle(apart.boundaries, 20, 30, 10);
    apart.Run(3);
    EXPECT_EQ(apart.strips.size(), 2u);
    EXPECT_EQ(apart.regions.size(), 2u);

    // Two strips stacked: the shared boundary gives one pass, the lower
    // strip's side-1 pass, and the upper strip's side 0 gives none.
    SMorphRun stacked;
    for (const float y : {0.0f, 10.0f, 20.0f})
        stacked.boundaries.push_back(MorphPolyline({{0, y}, {30, y}}, false));
    // The perpendicular sides are split at y = 10, so each strip has its own pair.
    for (const float x : {0.0f, 30.0f}) {
        stacked.boundaries.push_back(MorphPolyline({{x, 0}, {x, 10}}, true));
        stacked.boundaries.push_back(MorphPolyline({{x, 10}, {x, 20}}, true));
    }
    // A height of 10 at a stepover of 5 gives 2 + 1 = 3 gaps, so two interior passes in each strip
    // and seven passes in all.
    stacked.Run(5);
    ASSERT_EQ(stacked.strips.size(), 2u);
    ASSERT_EQ(stacked.regions.size(), 1u);
    EXPECT_EQ(List(stacked.regions[0].StripOrder), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(stacked.Kinds(),
              (std::vector<std::int32_t>{kSide0Pass, kInteriorPass, kInteriorPass, kSide1Pass,
                                         kInteriorPass, kInteriorPass, kSide1Pass}));
    // The upper strip's first interior pass follows the shared boundary's
    // pass.
    EXPECT_EQ(List(stacked.records[4].Before), (std::vector<std::int32_t>{3}));
}

TEST(MorphRegion, ACycleIsBrokenAtTheStripHeldByTheFewest)
{
    MorphBoundaryList none;
    MorphGraph graph(none, nullptr);
    TArray<MorphStrip> strips;
    // The strips hold no patches; their order depends solely on the PrecedingStrips set by hand
    // below.
    for (int s = 0; s < 3; ++s) {
        TArray<std::int32_t> chain;
        strips.emplace_back(chain, graph, MorphPassSettings{});
    }
    // No strip is free to start. Strip 1 waits for one other, strips 0 and 2 for two, so 1 goes
    // first. Then 0 and 2 wait for each other alone, and the tie goes to 0.
    strips[0].PrecedingStrips = {1, 2};
    strips[1].PrecedingStrips = {2};
    strips[2].PrecedingStrips = {0, 1};
    MorphRegion region;
    region.Strips = {0, 1, 2};
    region.StripList = &strips;
    region.OrderStrips();
    EXPECT_EQ(List(region.StripOrder), (std::vector<std::int32_t>{1, 0, 2}));
}

TEST(MorphStrip, SidePassesChordArcsAndWrapTheSeam)
{
    SMorphRun run;
    run.boundaries.push_back(MorphCircle(0, 0, 10));
    run.boundaries.push_back(MorphCircle(0, 0, 30));
    run.Run(5, 0.01, true);
    // One bridge suffices for two closed circles: it cuts the ring open, and both ends of the
    // single patch lie on it.
    ASSERT_EQ(run.boundaries.size(), 3u);
    EXPECT_TRUE(run.boundaries[2].perpendicular);
    ASSERT_EQ(run.graph->Patches.size(), 1u);
    ASSERT_FALSE(run.records.empty());
    EXPECT_EQ(run.records.front().Kind, kSide0Pass);
    EXPECT_EQ(run.records.back().Kind, kSide1Pass);
    // The first and last grids are the side passes, which follow the circles themselves.
    for (const std::size_t g : {std::size_t{0}, run.work.grids.size() - 1}) {
        const std::vector<Cxy<float>> pass = run.Pass(g);
        const double r = std::hypot(pass.front().x, pass.front().y);
        SCOPED_TRACE(r);
        // A quarter of radius 10 takes 18 chords at 0.01; one of 30 takes 31.
        EXPECT_EQ(pass.size(), (r < 20 ? 4 * 18 : 4 * 31) + 1u);
        // Compared exactly: the closing point must repeat the first one, not merely come near it.
        EXPECT_EQ(pass.front().x, pass.back().x);
        EXPECT_EQ(pass.front().y, pass.back().y);
        for (std::size_t i = 1; i < pass.size(); ++i) {
            EXPECT_NEAR(std::hypot(pass[i].x, pass[i].y), r, 1e-4);
            // A chord strays furthest from its arc at its midpoint, so r minus the midpoint's
            // radius is the error to hold within 0.01; the 1e-5 allows for float rounding.
            const double mx = (pass[i].x + pass[i - 1].x) / 2.0;
            const double my = (pass[i].y + pass[i - 1].y) / 2.0;
            EXPECT_LE(r - std::hypot(mx, my), 0.01 + 1e-5);
        }
    }
    // The interior passes run around the ring between the circles.
    for (std::size_t g = 1; g + 1 < run.work.grids.size(); ++g)
        for (const Cxy<float>& p : run.Pass(g)) {
            const double r = std::hypot(p.x, p.y);
            EXPECT_GT(r, 10.0);
            EXPECT_LT(r, 30.0);
        }
}

TEST(MorphStrip, LargestChordSweepAndItsRefusal)
{
    // Half the sweep is the angle whose cosine is (10 - 0.01) / 10, where the chord's middle lies
    // exactly the tolerance inside the arc.
    EXPECT_NEAR(LargestChordSweep(10, 0.01), 2 * std::atan2(std::sqrt(100 - 9.99 * 9.99), 9.99),
                1e-15);
    EXPECT_NEAR(LargestChordSweep(10, 0.01), 0.0894, 1e-4);
    // 1.5708 / 0.0894 = 17.56, cut to 17 and raised by one, gives the 18 chords of a quarter.
    EXPECT_EQ(static_cast<int>((kPi / 2) / LargestChordSweep(10, 0.01)) + 1, 18);
    // A radius below the tolerance has no such angle, so the sweep stops at a quarter turn.
    EXPECT_EQ(LargestChordSweep(0.005, 0.01), kPi / 2);
    const char* refused = "The curve tolerance (SpiralLinearisationTolerance) of morphed passes "
                          "must be a number greater than 0; the passes were not made.";
    // NaN is a case of its own because every ordered comparison with it is false.
    for (const double tolerance : {0.0, -1.0, std::nan("")}) {
        EXPECT_EQ(FailureText([&] { LargestChordSweep(10, tolerance); }), refused);
        SMorphRun run;
        // The rectangle has no arcs, so the tolerance is refused even where no curve needs it.
        AddMorphRectangle(run.boundaries, 0, 10, 10);
        EXPECT_EQ(FailureText([&] { run.Run(3, tolerance); }), refused);
    }
}

TEST(MorphStrip, EveryPassIsClippedOnceAndAnEmptyOneGetsNoRecord)
{
    // Run takes a copy of the clip, but the copies share the counter behind calls, so it can be
    // read here afterwards.
    SKeepAllClip clip;
    clip.drop = {2};  // the second interior pass
    SMorphRun run;
    AddMorphRectangle(run.boundaries, 0, 30, 10);
    run.Run(3, 0.01, false, clip);
    // Side 0, three interior passes and side 1, the second interior lost.
    EXPECT_EQ(run.work.grids.size(), 5u);
    EXPECT_EQ(*clip.calls, 5);
    EXPECT_EQ(run.records.size(), 4u);
    // These are record numbers, not grid numbers: with grid 2 dropped, the interior passes at
    // grids 1 and 3 become records 1 and 2, and side 1 moves from 4 to 3.
    EXPECT_EQ(run.strips[0].FirstInteriorPass, 1);
    EXPECT_EQ(run.strips[0].LastInteriorPass, 2);
    EXPECT_EQ(List(run.strips[0].Side1Passes), (std::vector<std::int32_t>{3}));
}

TEST(MorphStrip, SideRunsTakeOuterAndUnusedEdges)
{
    SMorphRun run;
    AddMorphRectangle(run.boundaries, 0, 30, 10);
    run.Run(3);
    TArray<TArray<std::int32_t>> runs;
    run.strips[0].Side0Runs(runs);
    ASSERT_EQ(runs.size(), 1u) << "side 0 faces no patch";
    // The same array still holds side 0's run, so the call must also clear what it is given.
    run.strips[0].Side1Runs(runs);
    EXPECT_TRUE(runs.empty()) << "side 1 was followed already";
}

TEST(MorphStrip, NextPassPointAlwaysAdvances)
{
    SMorphRun run;
    AddMorphRectangle(run.boundaries, 0, 30, 10);
    run.Run(3);
    MorphStrip& strip = run.strips[0];
    // Set after Run, which refuses a tolerance of 0. With all three at 0 no setting supplies a
    // step length, yet the position must still grow, or a walk along the pass would never end.
    strip.Settings.ThinSegmentLengthMax = 0;
    strip.Settings.ThinSegmentLengthMin = 0;
    strip.Settings.SpiralLinearisationTolerance = 0;
    const MorphPatch& patch = run.graph->Patches[0];
    Cxy<double> next;
    const double a = strip.NextPassPoint(0.5, 0.5, patch, patch.PointAt(0.5, 0.5), next);
    EXPECT_GT(a, 0.5);
    // The step must stay tiny as well: less than a thousandth of the patch's length, 0.03 of 30.
    EXPECT_LT(a, 0.5 + 1e-3);
}
}  // namespace
