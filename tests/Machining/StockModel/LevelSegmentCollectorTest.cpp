/*
 * Feeds arcs and pairs of heights to CLevelSegmentCollector and checks which heights it keeps and
 * how it counts segments. The later tests pass the kept heights on to ChooseStockZLevels, through
 * the Levels helper, and compare the list that comes back from the top down.
 */
#include "Machining/StockModel/LevelSegmentCollector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
// The default range is wide enough that no height in the tests relying on it is filtered out.
CLevelSegmentCollector Collector(float minZ = -100, float maxZ = 100)
{
    CLevelSegmentCollector c;
    c.MinZ = minZ;
    c.MaxZ = maxZ;
    return c;
}

// The levels as the 2D stock model chooses them, its extra level below.
std::vector<float> Levels(const std::vector<float>& flat, float corner, float low, float high,
                          float minStep, float maxStep)
{
    CLevelSegmentCollector c = Collector(low, high);
    // With both ends seeded, the result runs from top to bottom even when there are no flat moves.
    c.Levels = {low, high};
    c.LevelOffset = corner;
    for (const float z : flat)
        c.AddLevel(z, z);
    std::vector<float> levels =
        ChooseStockZLevels(c.Levels, c.OffsetLevels, high, minStep, maxStep);
    levels.push_back(levels.back() - minStep);
    return levels;
}

void ExpectFloats(const std::vector<float>& got, const std::vector<float>& want)
{
    // A fatal failure leaves only this helper, but that is enough to keep the loop from reading
    // past the end of got.
    ASSERT_EQ(got.size(), want.size()) << ::testing::PrintToString(got);
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5) << i;
}
}  // namespace

TEST(CLevelSegmentCollector, AVerticalQuarterArcOnlyCountsItsChordsAsSloped)
{
    CLevelSegmentCollector c = Collector();
    c.AddArc(true, {10, 0, 0}, {0, 0, 0}, {0, 0, 10});
    EXPECT_TRUE(c.Levels.empty());
    EXPECT_GT(c.SlopedCount, 1);
    EXPECT_EQ(c.SegmentCount, c.SlopedCount);
    // Each chord stays within 0.1 of the arc: the count of a quarter turn.
    const int n = c.SegmentCount;
    // With n chords each spans 90 / n degrees, and its middle lies 10 * (1 - cos(45 / n degrees))
    // off the arc. Six chords give 0.086 and five give 0.123, so n is 6, the fewest that keep
    // within 0.1.
    EXPECT_LE(10 * (1 - std::cos(M_PI / 4 / n)), 0.1 + 1e-9);
    EXPECT_GT(10 * (1 - std::cos(M_PI / 4 / (n - 1))), 0.1);
}

TEST(CLevelSegmentCollector, AHeightEqualToTheLastIsNotAppendedAgain)
{
    CLevelSegmentCollector c = Collector(0, 20);
    c.LevelOffset = 2;
    c.AddLevel(5, 5);
    c.AddLevel(5, 7);  // sloped in between
    c.AddLevel(5, 5);
    c.AddLevel(30, 30);  // above the range
    c.AddLevel(6, 6);
    EXPECT_EQ(c.Levels, (std::vector<float>{5, 6}));
    EXPECT_EQ(c.OffsetLevels, (std::vector<float>{7, 8}));
    EXPECT_EQ(c.SlopedCount, 1);
    // All five calls count as segments, including the repeated height and the one above the range.
    // Those two only fail to add a level.
    EXPECT_EQ(c.SegmentCount, 5);
}

TEST(CLevelSegmentCollector, ADegenerateArcIsItsChord)
{
    CLevelSegmentCollector c = Collector();
    // Start, end and centre coincide, so there is no radius to divide. What is left is one flat
    // segment at height 4.
    c.AddArc(true, {3, 3, 4}, {3, 3, 4}, {3, 3, 4});
    EXPECT_EQ(c.Levels, std::vector<float>{4});
    EXPECT_EQ(c.SegmentCount, 1);
}

TEST(ChooseStockZLevels, FlatMovesFirstThenStepsAtMostTheMaximumApart)
{
    struct SCase
    {
        const char* name;
        std::vector<float> flat;
        float low, high;
        std::vector<float> want;
    };
    // In the first case 10 is more than 1.4 below 12, so 10.6 goes in between; likewise 8.6 and
    // 7.2 before 7. 6.95 is only 0.05 below 7, less than the minimum step of 0.1, and is dropped.
    // The closing 4.9 is the extra level, 5 - 0.1.
    const SCase cases[] = {
        {"flat moves at 10, 7 and 6.95",
         {10, 7, 6.95f},
         5,
         12,
         {12, 10.6f, 10, 8.6f, 7.2f, 7, 5.6f, 5, 4.9f}},
        {"no flat moves", {}, 5, 12, {12, 10.6f, 9.2f, 7.8f, 6.4f, 5, 4.9f}},
        {"bottom equal to top", {}, 5, 5, {5, 4.9f}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectFloats(Levels(c.flat, 0, c.low, c.high, 0.1f, 1.4f), c.want);
    }
}
