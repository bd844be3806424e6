/*
 * Checks that a list of closed intervals stays sorted, disjoint and free of touching neighbours as
 * intervals are added, and that lookup, the search for the longest interval and the symmetric
 * difference work on such lists. List builds the inputs from literals and ExpectIntervals compares
 * a result end by end. The table tests build fresh lists for every case, so one case can't affect
 * the next. The random test compares the list with a plain table of covered positions, and the
 * last test merges records that carry extra data for their two ends.
 */
#include "Geometry/IntervalList.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {
IntervalList List(std::initializer_list<SInterval> intervals)
{
    // Filled through assign, not Add, so a test of Add doesn't rest on Add for its input. The
    // literals passed in are already sorted and disjoint.
    IntervalList list;
    list.assign(intervals.begin(), intervals.end());
    return list;
}

void ExpectIntervals(const IntervalList& list, std::initializer_list<SInterval> expected)
{
    // A failed ASSERT_EQ returns from this helper alone, which keeps list[i] in range below; the
    // calling test goes on.
    ASSERT_EQ(list.size(), expected.size());
    std::size_t i = 0;
    for (const SInterval& e : expected) {
        EXPECT_EQ(list[i].low, e.low) << i;
        EXPECT_EQ(list[i].high, e.high) << i;
        ++i;
    }
}
}  // namespace

TEST(IntervalList, AddMergesOverlappingAndTouching)
{
    // Stays an aggregate: brace initialization then keeps the arrays behind the initializer_list
    // members alive as long as the table itself.
    struct Case
    {
        const char* name;
        SInterval added;
        bool changed;
        std::initializer_list<SInterval> result;
    };
    // Ends are inclusive, so equal ends are enough to merge: {1, 3} meets {0, 1} at 1 and {3, 4}
    // at 3, which leaves {0, 4}. Add returns false when the list already covers the interval.
    const Case cases[] = {
        {"inside one", {3.5, 3.8}, false, {{0, 1}, {3, 4}, {6, 7}}},
        {"bridges two", {1, 3}, true, {{0, 4}, {6, 7}}},
        {"covers all", {-1, 10}, true, {{-1, 10}}},
        {"before all", {-3, -2}, true, {{-3, -2}, {0, 1}, {3, 4}, {6, 7}}},
        {"after all", {8, 9}, true, {{0, 1}, {3, 4}, {6, 7}, {8, 9}}},
        {"touches the end", {4, 5}, true, {{0, 1}, {3, 5}, {6, 7}}},
        {"touches the start", {2, 3}, true, {{0, 1}, {2, 4}, {6, 7}}},
        {"in a gap", {1.5, 2.5}, true, {{0, 1}, {1.5, 2.5}, {3, 4}, {6, 7}}},
        {"equal to one", {3, 4}, false, {{0, 1}, {3, 4}, {6, 7}}},
        {"fills a gap exactly", {4, 6}, true, {{0, 1}, {3, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntervalList list = List({{0, 1}, {3, 4}, {6, 7}});
        EXPECT_EQ(list.Add(c.added), c.changed);
        ExpectIntervals(list, c.result);
    }
    IntervalList empty;
    // A single point is a valid interval and counts as a change.
    EXPECT_TRUE(empty.Add({2, 2}));
    ExpectIntervals(empty, {{2, 2}});
}

TEST(IntervalList, AddKeepsSortedDisjointCover)
{
    // Property: after random additions the list is sorted, disjoint, not
    // touching, and covers exactly the union of what was added.
    std::mt19937 random(17);
    std::uniform_int_distribution<int> cell(0, 199);
    std::uniform_int_distribution<int> width(0, 6);
    for (int round = 0; round < 20; ++round) {
        IntervalList list;
        std::vector<bool> covered(400, false);  // half-unit cells, ends on whole units
        for (int k = 0; k < 30; ++k) {
            const int lo = cell(random);
            const int hi = lo + width(random);
            list.Add({double(lo), double(hi)});
            for (int c = 2 * lo; c <= 2 * hi; ++c)
                covered[c] = true;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Equality is allowed because a width of 0 adds a single point.
            EXPECT_LE(list[i].low, list[i].high);
            if (i > 0) {
                EXPECT_LT(list[i - 1].high, list[i].low);
            }
        }
        for (int c = 0; c < 400; ++c) {
            const double x = c / 2.0;
            // LowerBound gives the first interval whose high end is not below x, so x is covered
            // exactly when that interval exists and starts at or before x.
            const std::size_t i = list.LowerBound(x);
            const bool inside = i < list.size() && list[i].low <= x;
            EXPECT_EQ(inside, bool(covered[c])) << x;
        }
    }
}

TEST(IntervalList, LowerBoundAndLongest)
{
    const IntervalList list = List({{0, 1}, {2, 5}, {6, 9}, {10, 11}});
    EXPECT_EQ(list.LowerBound(-1), 0u);
    EXPECT_EQ(list.LowerBound(1), 0u);
    EXPECT_EQ(list.LowerBound(1.5), 1u);
    EXPECT_EQ(list.LowerBound(12), 4u);
    EXPECT_EQ(list.LongestIndex(), 1);  // the earlier of two equal lengths
    EXPECT_EQ(IntervalList().LongestIndex(), -1);
}

TEST(IntervalListXor, SymmetricDifference)
{
    struct Case
    {
        const char* name;
        std::initializer_list<SInterval> a, b, result;
    };
    const Case cases[] = {
        {"holes in one", {{0, 10}}, {{1, 2}, {3, 4}}, {{0, 1}, {2, 3}, {4, 10}}},
        {"meeting ends join", {{0, 2}}, {{2, 3}}, {{0, 3}}},
        {"interleaved", {{0, 2}, {5, 7}}, {{1, 3}, {6, 9}}, {{0, 1}, {2, 3}, {5, 6}, {7, 9}}},
        {"equal lists", {{0, 2}, {5, 7}}, {{0, 2}, {5, 7}}, {}},
        {"empty first", {}, {{1, 2}, {4, 5}}, {{1, 2}, {4, 5}}},
        {"shared start", {{0, 4}}, {{0, 1}}, {{1, 4}}},
        {"shared end", {{0, 4}}, {{3, 4}}, {{0, 3}}},
        {"point interval alone", {{1, 1}}, {{3, 4}}, {{1, 1}, {3, 4}}},
        {"apart", {{0, 1}}, {{2, 3}}, {{0, 1}, {2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IntervalList a = List(c.a);
        const IntervalList b = List(c.b);
        // Starts with an unrelated interval, and later holds the first result, to show that the
        // function replaces what the output held.
        IntervalList out = List({{-5, -4}});
        IntervalListXor(out, a, b);
        ExpectIntervals(out, c.result);
        IntervalListXor(out, b, a);
        ExpectIntervals(out, c.result);
    }
}

TEST(FloatIntervalList, MergingKeepsEndDataOfEachEnd)
{
    FloatIntervalList list;
    const auto record = [](float lo, float hi, float lowTag, float highTag, int extra) {
        // The two tags and the extra value go into the first element of their arrays, which is
        // what the checks below read.
        SFloatInterval r{lo, hi, {lowTag, 0}, {highTag, 0}, {extra, 0, 0, 0}};
        return r;
    };
    EXPECT_TRUE(list.Add(record(0, 1, 10, 11, 1)));
    EXPECT_TRUE(list.Add(record(3, 4, 30, 31, 3)));
    EXPECT_TRUE(list.Add(record(6, 7, 60, 61, 6)));
    // Spans the first two from below: its low end, the second's high end.
    EXPECT_TRUE(list.Add(record(-1, 3.5f, 90, 91, 9)));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].low, -1);
    EXPECT_EQ(list[0].lowContact.first, 90);
    EXPECT_EQ(list[0].high, 4);
    EXPECT_EQ(list[0].highContact.first, 31);
    EXPECT_EQ(list[0].extra[0], 1);  // the record that stays keeps its bytes
    // Reaching past the end brings its own high end data.
    EXPECT_TRUE(list.Add(record(6.5f, 8, 70, 71, 7)));
    EXPECT_EQ(list[1].high, 8);
    EXPECT_EQ(list[1].highContact.first, 71);
    EXPECT_EQ(list[1].lowContact.first, 60);
    EXPECT_FALSE(list.Add(record(6.5f, 7, 0, 0, 0)));
    // 4.5 lies past the high end 4 of the first record, so the answer is the second one, now 6 to
    // 8.
    EXPECT_EQ(list.LowerBound(4.5f), 1u);
}
