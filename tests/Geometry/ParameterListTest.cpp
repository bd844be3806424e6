/*
 * Checks a sorted set of doubles and the helpers that fill a list with the ends of an interval and
 * the round values between them. The set finds positions by lower bound and picks a split point
 * far from its samples. The append helpers keep what the list already holds, unless the interval
 * has equal ends, in which case they replace it.
 */
#include "Geometry/ParameterList.h"

#include <gtest/gtest.h>

#include <vector>

#include "Core/MathConstants.h"

namespace {
void ExpectValues(const RealVector& list, const std::vector<double>& expected)
{
    // Stops this helper when the counts differ, so that the loop does not read past the end of the
    // list.
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(list[i], expected[i]) << i;
}
}  // namespace

TEST(SortedReals, InsertKeepsOrderWithoutDuplicates)
{
    SortedReals set;
    for (double x : {5.0, 1.0, 3.0, 1.0, 7.0, 3.0, -2.0})
        set.Insert(x);
    EXPECT_EQ(std::vector<double>(set.begin(), set.end()), (std::vector<double>{-2, 1, 3, 5, 7}));
    EXPECT_EQ(set.LowerBound(3), 2u);
    // The result is an index: 3.5 is absent, so it gives the position of 5, the next larger value.
    // Past the largest value it equals the size.
    EXPECT_EQ(set.LowerBound(3.5), 3u);
    EXPECT_EQ(set.LowerBound(8), 5u);
}

TEST(SortedReals, BestSplitFarthestFromSamples)
{
    SortedReals set;
    for (double x : {0.0, 1.0, 2.0, 6.0, 7.0, 10.0})
        set.Insert(x);
    struct Case
    {
        double a, b, split;
    };
    // In 0.5..9.5 the widest gap is 2 to 6, so its middle 4 wins. In 3..3.5 that middle is out of
    // reach and the nearer end is taken. In 0.2..1.9 the candidates 0.5 and 1.5 tie and the first
    // is kept. An interval lying wholly at or beyond the outermost sample, such as 10..14, is
    // halved.
    const Case cases[] = {
        {0.5, 9.5, 4}, {3, 3.5, 3.5}, {6.2, 6.8, 6.5}, {0.2, 1.9, 0.5},
        {6.5, 12, 12}, {-5, -1, -3},  {10, 14, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        EXPECT_EQ(set.BestSplit(c.a, c.b), c.split);
    }
    EXPECT_EQ(SortedReals().BestSplit(1, 2), 1.5);
}

TEST(RealVector, UnitSteps)
{
    struct Case
    {
        double t0, t1;
        std::vector<double> appended;
    };
    const Case cases[] = {
        {0.5, 3.5, {0.5, 1, 2, 3, 3.5}}, {1, 3, {1, 2, 3}}, {-1.5, 0.2, {-1.5, -1, 0, 0.2}},
        {0.2, 0.7, {0.2, 0.7}},          {3, 1, {3, 1}},  // backwards: both ends still there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t0 << ", " << c.t1);
        RealVector list;
        list.PushBack(-9);
        std::vector<double> expected{-9};
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        // The return value is the length of the whole list, not the number added: 0.5..3.5 appends
        // five values after the -9 and returns 6.
        EXPECT_EQ(AppendUnitSteps(list, {c.t0, c.t1}), int(expected.size()));
        ExpectValues(list, expected);
    }
}

TEST(RealVector, EqualEndsReplaceTheList)
{
    for (auto append : {AppendUnitSteps, AppendQuarterTurnSteps, AppendQuarterTurnStepsDegrees}) {
        RealVector list;
        list.PushBack(4);
        list.PushBack(5);
        // Two entries remain, not four: the old 4 and 5 are dropped for all three helpers.
        EXPECT_EQ(append(list, {1, 1}), 2);
        ExpectValues(list, {1, 1});
    }
    RealVector line;
    line.PushBack(7);
    EXPECT_EQ(line.SetInterval({0, 2}), 2);
    ExpectValues(line, {0, 2});
}

TEST(RealVector, QuarterTurnSteps)
{
    RealVector full;
    EXPECT_EQ(AppendQuarterTurnSteps(full, {0, TwoPi}), 5);
    ExpectValues(full, {0, HalfPi, Pi, 3 * HalfPi, TwoPi});
    RealVector margin;
    // Multiples very near an end are left out: 0 is 0.05 from the start and pi about 0.058 from
    // the end, so just the quarter turn between them is added.
    AppendQuarterTurnSteps(margin, {-0.05, 3.2});
    ExpectValues(margin, {-0.05, HalfPi, 3.2});
    RealVector negative;
    AppendQuarterTurnSteps(negative, {-Pi, 0.5});
    ExpectValues(negative, {-Pi, -HalfPi, 0, 0.5});

    RealVector degrees;
    AppendQuarterTurnStepsDegrees(degrees, {-10, 200});
    ExpectValues(degrees, {-10, 0, 90, 180, 200});
    RealVector narrow;
    AppendQuarterTurnStepsDegrees(narrow, {45, 46});
    ExpectValues(narrow, {45, 46});
    RealVector nearEnd;
    AppendQuarterTurnStepsDegrees(nearEnd, {0.5, 179.5});
    ExpectValues(nearEnd, {0.5, 90, 179.5});
}
