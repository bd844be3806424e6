/*
 * Describes stock surfaces as functions of position and checks the samples placed along an edge
 * between two grid nodes. SampleStockEdge compares the two ends, calls back for the surface in
 * between and keeps a few of the samples it gets. SampleStockEdges does this for a whole grid,
 * stores the results in the model's sample lists and logs the counts. The tests share one set of
 * limits, and mostly choose surfaces that exceed a single one of them.
 */
#include "Machining/StockModel/StockEdgeSampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Machining/StockModel/StockFixtures.h"
#include "Support/LogCapture.h"

namespace {
using StockFixtures::Attribute;

// A stock surface along an edge: height, shaft height, class and normal at
// a position.
struct SPoint
{
    float z;
    float top;
    std::uint8_t toolClass;
    Cxyz<double> normal{0, 0, 1};
};
using Surface = std::function<SPoint(float)>;

SStockNode NodeOf(const SPoint& p)
{
    SStockNode node;
    node.Z = p.z;
    node.TopZ = p.top;
    node.Attribute = Attribute(p.toolClass, p.normal);
    return node;
}

// Uses the same heights and class as NodeOf, so a sample taken at an end would agree with that
// node. Fraction is left alone, as SampleStockEdge fills it in.
SStockEdgeSample SampleOf(const SPoint& p)
{
    SStockEdgeSample s;
    s.Z = p.z;
    s.TopZ = p.top;
    s.Attribute = Attribute(p.toolClass, p.normal);
    return s;
}

// Only the horizontal step varies between tests. Heights may differ by 2, shaft heights by 0.4 and
// normals by 30 degrees before an edge needs samples.
SStockEdgeLimits Limits(float h = 0.005f)
{
    SStockEdgeLimits limits;
    limits.horizontalStep = h;
    limits.verticalStep = 2;
    limits.shaftStep = 0.4f;
    limits.normalLimit = StockNormalChangeLimit(30 * M_PI / 180);
    return limits;
}

struct SResult
{
    std::vector<SStockEdgeSample> samples;
    int made = 0;
};

SResult Sample(const Surface& surface, float a, float b, const SStockEdgeLimits& limits)
{
    SResult result;
    const std::int32_t n = SampleStockEdge(result.samples, NodeOf(surface(a)), a,
                                           NodeOf(surface(b)), b, limits, [&](float q) {
                                               ++result.made;
                                               return SampleOf(surface(q));
                                           });
    EXPECT_EQ(n, static_cast<std::int32_t>(result.samples.size()));
    // Strictly rising fractions mean that the samples are in order along the edge and no position
    // is kept twice.
    for (std::size_t k = 1; k < result.samples.size(); ++k)
        EXPECT_LT(result.samples[k - 1].Fraction, result.samples[k].Fraction) << "rising, once";
    return result;
}

float PositionOf(const SStockEdgeSample& s, float a, float b)
{
    return StockEdgePosition(a, b, s.Fraction);
}

// Flat stock of class 1 below a wall at 0.3 that stands 5 higher.
SPoint Wall(float x)
{
    const float z = x < 0.3f ? 0.0f : 5.0f;
    return {z, z, 1};
}
}  // namespace

TEST(SampleStockEdge, NoSamplesWhereTheEndsAgreeOrCannotBeSplit)
{
    struct SCase
    {
        const char* name;
        Surface surface;
        float a, b;
    };
    const SCase cases[] = {
        {"two outside neighbours at any heights",
         [](float x) {
             // The heights differ by 40, far over the vertical step of 2, so only the class of the
             // two ends keeps the edge from being split.
             return SPoint{x * 40, x * 40, NoStockClass};
         },
         0, 1},
        {"a groove between agreeing ends",
         [](float x) {
             // The groove is 3 deep, which is more than the vertical step, but both ends are at
             // height 0. The ends alone decide whether to look further, so a feature between them
             // goes unnoticed.
             return SPoint{std::fabs(x - 0.5f) < 0.1f ? -3.0f : 0.0f, 0, 1};
         },
         0, 1},
        {"a flat uncut top",
         [](float) {
             return SPoint{20, 20, 0};
         },
         0, 1},
        {"zero spacing",
         [](float x) {
             // Both ends are the same point, so they agree here even though the surface jumps at
             // that very position.
             return SPoint{x == 2 ? 9.0f : 0.0f, 0, 1};
         },
         2, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SResult r = Sample(c.surface, c.a, c.b, Limits());
        EXPECT_TRUE(r.samples.empty());
    }
    // Zero spacing with ends that disagree: nothing to split, nothing made.
    SStockNode low = NodeOf({0, 0, 1}), high = NodeOf({9, 9, 1});
    std::vector<SStockEdgeSample> out;
    int made = 0;
    EXPECT_EQ(SampleStockEdge(out, low, 2, high, 2, Limits(),
                              [&](float) {
                                  ++made;
                                  return SStockEdgeSample{};
                              }),
              0);
    EXPECT_EQ(made, 0);
}

TEST(SampleStockEdge, AWallIsBisectedToTheStepAndKeepsTheTwoSamplesBesideIt)
{
    struct SCase
    {
        float h;
        float a, b;
    };
    // A step of 0.005 and no step at all, which bisects to 1/65536 of the edge.
    for (const SCase& c : {SCase{0.005f, 0, 1}, SCase{0, 0, 1}, SCase{0.005f, 10, 14}}) {
        SCOPED_TRACE(c.h);
        const float wallAt = c.a + 0.3f * (c.b - c.a);
        // Maps the position back to 0..1, which puts the wall at 0.3 of any edge, for example at
        // 11.2 between 10 and 14.
        const Surface wall = [&](float x) { return Wall((x - c.a) / (c.b - c.a)); };
        const SResult r = Sample(wall, c.a, c.b, Limits(c.h));
        ASSERT_EQ(r.samples.size(), 2u);
        const SStockEdgeSample& before = r.samples[0];
        const SStockEdgeSample& after = r.samples[1];
        EXPECT_EQ(before.Z, 0);
        EXPECT_EQ(after.Z, 5);
        // The jump is marked on both samples, on the sides that face each other. The outer sides
        // stay 0 because there the surface is level with the nodes.
        EXPECT_EQ(before.CrossingToNext, 1);
        EXPECT_EQ(before.CrossingFromPrevious, 0);
        EXPECT_EQ(after.CrossingToNext, 0);
        EXPECT_EQ(after.CrossingFromPrevious, 1);
        const float p0 = PositionOf(before, c.a, c.b), p1 = PositionOf(after, c.a, c.b);
        EXPECT_LE(p0, wallAt);
        EXPECT_GE(p1, wallAt);
        if (c.h > 0)
            EXPECT_LE(p1 - p0, c.h);
        else
            EXPECT_EQ(after.Fraction - before.Fraction, 1);
    }
}

TEST(SampleStockEdge, ARampGetsDriftSamplesAboutEveryVerticalStep)
{
    const Surface ramp = [](float x) { return SPoint{10 * x, 10 * x + 100, 1}; };
    const SStockEdgeLimits limits = Limits();
    const SResult r = Sample(ramp, 0, 1, limits);
    // Gaps of at most 2 over a rise of 10 need at least five, and so at least four samples between
    // the nodes.
    ASSERT_GE(r.samples.size(), 4u) << "a rise of 10 at most 2 apart";
    float last = 0;
    for (const SStockEdgeSample& s : r.samples) {
        // A gradual rise is not a jump: these samples only follow the surface and mark no
        // crossing.
        EXPECT_EQ(s.CrossingToNext, 0);
        EXPECT_EQ(s.CrossingFromPrevious, 0);
        EXPECT_LE(s.Z - last, limits.verticalStep);
        EXPECT_NEAR(s.Z, 10 * PositionOf(s, 0, 1), 1e-4);
        last = s.Z;
    }
    // The loop checks each gap back to the sample before it, which leaves the last one, up to the
    // far node at height 10.
    EXPECT_LE(10 - last, limits.verticalStep);
}

TEST(SampleStockEdge, ACuspBetweenRasterPassesCarriesSamples)
{
    // Two passes meet at 0.5 along a ridge whose normals turn by 40 degrees
    // there, while height and shaft stay within their steps.
    const double slope = std::tan(20 * M_PI / 180);
    const Surface cusp = [slope](float x) {
        // Left of the ridge the surface climbs towards +X, so its normal leans to -X; right of it
        // the signs swap.
        const double side = x < 0.5f ? 1 : -1;
        const double z = slope * (0.5 - std::fabs(x - 0.5));
        return SPoint{
            static_cast<float>(z), static_cast<float>(z + 0.1), 1,
            Cxyz<double>{-side * std::sin(20 * M_PI / 180), 0, std::cos(20 * M_PI / 180)}};
    };
    const SResult r = Sample(cusp, 0, 1, Limits());
    // The ridge rises only 0.18, within both the vertical step and the shaft step. The normals
    // turn by 40 degrees against a limit of 30, so they alone cause the split.
    ASSERT_EQ(r.samples.size(), 2u);
    EXPECT_EQ(r.samples[0].CrossingToNext, 1);
    EXPECT_EQ(r.samples[1].CrossingFromPrevious, 1);
    EXPECT_NEAR(PositionOf(r.samples[0], 0, 1), 0.5, 0.005);
    EXPECT_NEAR(PositionOf(r.samples[1], 0, 1), 0.5, 0.005);
}

TEST(SampleStockEdges, FillsListsAndSlotsAndLogsTheCounts)
{
    struct SCase
    {
        const char* name;
        bool wall;
        std::string line;
    };
    const SCase cases[] = {
        // A flat top has no samples: the count of lists is 0, not -1.
        {"flat", false, "Total cells: 16  Complex cells: 0  Split Cells 0  Sharpen samples: 0"},
        // The wall at x = 1.3 crosses the four X edges from column 1 to 2.
        {"wall", true, "Total cells: 16  Complex cells: 4  Split Cells 4  Sharpen samples: 8"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = StockFixtures::Grid(4, 4);
        const auto height = [&](float x) { return c.wall && x >= 1.3f ? 5.0f : 0.0f; };
        for (std::int32_t t = 0; t < 4; ++t)
            for (std::int32_t m = 0; m < 4; ++m) {
                SStockNode& node = model->Node(m, t);
                // Columns 0 and 1 stay at 0 and columns 2 and 3 go to 5, so in each of the four
                // rows one X edge has ends that disagree. Two samples on each of them make the 8
                // in the log line.
                node.Z = node.TopZ = height(static_cast<float>(m));
            }
        SCapturedLogDatabase log;
        LiveWorkUnit unit;
        const SStockSamplingCounts counts = SampleStockEdges(
            *model, Limits(),
            [&](bool, std::int32_t, float x, float) {
                // Uses only x, so the surface is the same in every row and Y edges never need
                // samples.
                SStockEdgeSample s;
                s.Z = s.TopZ = height(x);
                s.Attribute = Attribute(1);
                return s;
            },
            1 << 20, unit, &log.database);
        EXPECT_EQ(log.window.Texts(), std::vector<std::string>{"information: " + c.line + "\n"});
        EXPECT_EQ(counts.lists, static_cast<std::int64_t>(model->SampleLists.size()));
        for (std::int32_t t = 0; t < 4; ++t) {
            // The samples of an X edge belong to the node at its higher end, here column 2. A
            // negative index means that a node has no lists.
            const SStockNode& node = model->Node(2, t);
            EXPECT_EQ(node.SampleListIndex >= 0, c.wall);
            if (c.wall) {
                const SStockSampleLists& lists = model->SampleLists[node.SampleListIndex];
                EXPECT_EQ(lists.XEdgeSamples.size(), 2u);
                EXPECT_TRUE(lists.YEdgeSamples.empty());
            }
        }
    }
}

TEST(SampleStockEdges, ListsOverTheBudgetFailNamingTheGrid)
{
    auto model = StockFixtures::Grid(4, 4);
    // Puts a wall between columns 2 and 3, which again gives four X edges to sample, but with a
    // budget of 10 instead of 1 << 20.
    for (std::int32_t t = 0; t < 4; ++t)
        model->Node(3, t).Z = model->Node(3, t).TopZ = 9;
    SCapturedLogDatabase log;
    LiveWorkUnit unit;
    EXPECT_THROW(SampleStockEdges(
                     *model, Limits(),
                     [](bool, std::int32_t, float x, float) {
                         SStockEdgeSample s;
                         s.Z = s.TopZ = x > 2.5f ? 9.0f : 0.0f;
                         s.Attribute = Attribute(1);
                         return s;
                     },
                     10, unit, &log.database),
                 CPlanAbortException);
    // The message has to reach the log although the call ends in an exception, because it tells
    // the user which grid was too large.
    ASSERT_EQ(log.window.Texts().size(), 1u);
    EXPECT_NE(log.window.Texts()[0].find("4 x 4 nodes"), std::string::npos);
}
