#include "Machining/ZLevel/FlatBands.h"

#include <gtest/gtest.h>

#include <vector>

TEST(FlatBands, CloseBandsMergeWithTheirSummedArea)
{
    struct Case
    {
        const char* name;
        std::vector<SFlatBand> bands;
        double merge;
        std::vector<SFlatBand> merged;
    };
    const Case cases[] = {
        {"a gap of exactly the merge distance keeps them apart",
         {{10, 10, 5}, {10.5, 10.5, 7}},
         0.5,
         {{10, 10, 5}, {10.5, 10.5, 7}}},
        {"a smaller gap merges them", {{10, 10, 5}, {10.25, 10.5, 7}}, 0.5, {{10, 10.5, 12}}},
        {"overlapping bands merge whatever the distance",
         {{10, 11, 5}, {10.5, 12, 7}},
         0,
         {{10, 12, 12}}},
        {"gaps 0.2 and 0.1 under 0.3: all three become one",
         {{0, 0, 1}, {0.2, 0.2, 2}, {0.3, 0.3, 4}},
         0.3,
         {{0, 0.3, 7}}},
        {"far apart", {{0, 0, 1}, {5, 5, 2}}, 0.3, {{0, 0, 1}, {5, 5, 2}}},
        {"no bands", {}, 0.3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SFlatBand> bands = c.bands;
        MergeFlatBands(bands, c.merge);
        EXPECT_EQ(bands, c.merged);
    }
}

TEST(FlatBands, TheSmallestGapMergesFirstAndTouchingBandsAtOnce)
{
    struct Case
    {
        const char* name;
        std::vector<SFlatBand> bands;
        double merge;
        std::int64_t chosen;
    };
    const Case cases[] = {
        {"gap 0.1 above gap 0.2", {{0, 0, 1}, {0.2, 0.2, 1}, {0.3, 0.3, 1}}, 0.3, 2},
        {"gap 0.1 below gap 0.2", {{0, 0, 1}, {0.1, 0.1, 1}, {0.3, 0.3, 1}}, 0.3, 1},
        // Walking down from the top, the first of equal gaps stays chosen.
        {"equal gaps: the higher pair", {{0, 0, 1}, {0.25, 0.25, 1}, {0.5, 0.5, 1}}, 0.3, 2},
        {"touching pair at the top", {{0, 0, 1}, {0.1, 0.1, 1}, {0.1, 0.2, 1}}, 0.3, 2},
        {"touching pair below wins over a smaller gap above it",
         {{0, 1, 1}, {1, 1, 1}, {1.05, 1.05, 1}},
         0.3,
         1},
        {"nothing within the distance", {{0, 0, 1}, {1, 1, 1}}, 0.3, -1},
        {"one band", {{0, 0, 1}}, 0.3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseFlatBandMerge(c.bands, c.merge), c.chosen);
    }
}

TEST(FlatBands, EdgeOffsetStepsInvertAnOddNumberOfTimes)
{
    using S = EFlatEdgeStep;
    struct Case
    {
        const char* name;
        double wall, tip;
        std::vector<S> steps;
    };
    const std::vector<Case> cases = {
        {"no offsets: one inversion and no edges", 0, 0, {S::Invert}},
        {"wall only", 2, 0, {S::Invert, S::WallEdges}},
        {"wall and a positive tip: three inversions",
         2,
         1,
         {S::Invert, S::WallEdges, S::Invert, S::TipEdges, S::Invert}},
        {"wall and a negative tip: once", 2, -1, {S::Invert, S::WallEdges, S::TipEdges}},
        {"a negative tip alone: once, before its edges", 0, -1, {S::Invert, S::TipEdges}},
        {"a positive tip alone: edges first", 0, 1, {S::TipEdges, S::Invert}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FlatEdgeOffsetSteps(c.wall, c.tip), c.steps);
    }
}
