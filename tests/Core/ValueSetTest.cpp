/*
 * Checks the typed value lists against contents written out by hand and, for integers and entity
 * keys, against a plain recomputation. A sorted list is ascending and free of repeats, an unsorted
 * one keeps the order and repeats of its Adds, and the target's mode decides the shape of a
 * result. The integer tests build lists with FromInts, run an operation and read the list back
 * with Ints, so one table serves both element types. The tests of other element types mostly
 * compare ToText, which shows order and repeats together.
 */
#include "Core/ValueList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Support/FloatingPointTraps.h"
#include "Support/ListMaker.h"

namespace {
// Goes through Add one value at a time, so {7, 7, 2} becomes {2, 7} in a sorted list and stays {7,
// 7, 2} in an unsorted one.
template <class List> List FromInts(bool sorted, const std::vector<int>& values)
{
    List list(sorted);
    for (int value : values)
        list.Add(static_cast<ListElement<List>>(value));
    return list;
}

// Returns the elements in stored order without sorting them, so a comparison also checks order and
// repeats. The narrowing to int suits the small values used here.
template <class List> std::vector<int> Ints(const List& list)
{
    std::vector<int> values;
    for (const auto& value : list.Elements())
        values.push_back(static_cast<int>(value));
    return values;
}

struct SOperandCase
{
    const char* name;
    bool targetSorted;
    std::vector<int> target;
    bool otherSorted;
    std::vector<int> other;
    std::vector<int> result;
};

// The operands as lists of one class. Unsorted operands keep the given order;
// sorted ones are built through Add, so they are ascending and unique.
template <class List>
void RunCases(const std::vector<SOperandCase>& cases, void (MList::*operation)(const MList&))
{
    for (const SOperandCase& c : cases) {
        SCOPED_TRACE(c.name);
        List target = FromInts<List>(c.targetSorted, c.target);
        const List other = FromInts<List>(c.otherSorted, c.other);
        (target.*operation)(other);
        EXPECT_EQ(Ints(target), c.result);
        // The mode belongs to the target and must survive the operation, even when the other list
        // has the opposite one.
        EXPECT_EQ(target.IsSorted(), c.targetSorted);
    }
}

// Ten values in which 9 and 3 occur twice and 6 is absent. Subtracting 1 to 6 and 1 to 5 must
// therefore give the same result, although one operand has more than half as many entries as this
// list and the other exactly half.
const std::vector<int> kTen = {9, 3, 7, 3, 1, 8, 2, 9, 5, 4};
}  // namespace

// Integer and entity-key lists share one algebra.
template <class List> class IntegerAlgebra : public testing::Test
{
};
using IntegerLists = testing::Types<IntList, EntityList>;
TYPED_TEST_SUITE(IntegerAlgebra, IntegerLists);

// A sorted target takes in just the values it lacks: {1, 5} with {7, 1, 7, 2} gives {1, 2, 5, 7}.
// An unsorted target appends the whole other list without looking for values it already holds: {3,
// 1} with {1} gives {3, 1, 1}.
TYPED_TEST(IntegerAlgebra, Unite)
{
    RunCases<TypeParam>(
        {
            {"sorted with unsorted repeats", true, {1, 3, 5}, false, {4, 1, 4, 2}, {1, 2, 3, 4, 5}},
            {"unsorted target appends", false, {3, 1}, false, {1}, {3, 1, 1}},
            {"unsorted target keeps repeats", false, {4}, true, {3, 4}, {4, 3, 4}},
            {"one value inserted", true, {2, 4}, true, {3}, {2, 3, 4}},
            {"one value present", true, {2, 4}, true, {4}, {2, 4}},
            {"empty sorted target", true, {}, false, {7, 7, 2}, {2, 7}},
            {"sorted with sorted", true, {1, 5}, true, {0, 5, 9}, {0, 1, 5, 9}},
            {"sorted with unsorted", true, {1, 5}, false, {7, 1, 7, 2}, {1, 2, 5, 7}},
            {"nothing missing", true, {1, 2, 3}, false, {3, 1}, {1, 2, 3}},
            {"empty other", true, {1, 2}, false, {}, {1, 2}},
        },
        &MList::Unite);
}

// Subtract removes all occurrences of a value, not just the first, and keeps the rest in order:
// {5, 1, 5, 2} minus {5} is {1, 2}.
TYPED_TEST(IntegerAlgebra, Subtract)
{
    RunCases<TypeParam>(
        {
            {"unsorted minus one value", false, {5, 1, 5, 2}, true, {5}, {1, 2}},
            {"sorted minus one value", true, {1, 5}, true, {5}, {1}},
            {"unsorted minus a set holding 3", false, {3, 5, 3, 7}, false, {3}, {5, 7}},
            {"sorted minus sorted", true, {1, 2, 3, 4}, true, {2, 4, 6}, {1, 3}},
            {"sorted minus sorted beyond", true, {5, 6}, true, {1, 2}, {5, 6}},
            {"sorted minus unsorted", true, {1, 2, 3, 4}, false, {4, 2, 9}, {1, 3}},
            {"unsorted minus unsorted", false, {2, 1, 2, 3}, false, {2, 9, 2}, {1, 3}},
            {"unsorted minus larger sorted", false, kTen, true, {1, 2, 3, 4, 5, 6}, {9, 7, 8, 9}},
            {"unsorted minus smaller sorted", false, kTen, true, {1, 2, 3, 4, 5}, {9, 7, 8, 9}},
            {"minus empty", false, {2, 1}, true, {}, {2, 1}},
        },
        &MList::Subtract);
}

// Membership in the other list decides, not its count: {5, 2, 5} with {5, 9} keeps both fives. The
// target's order is kept too, so kTen gives {3, 3, 1, 2, 5, 4}.
TYPED_TEST(IntegerAlgebra, Intersect)
{
    RunCases<TypeParam>(
        {
            {"unsorted with one value", false, {5, 1, 5, 2}, true, {5}, {5, 5}},
            {"with one absent value", false, {5, 2}, true, {8}, {}},
            {"sorted with sorted", true, {1, 2, 3, 4}, true, {2, 4, 6}, {2, 4}},
            {"sorted with unsorted", true, {1, 2, 3, 4}, false, {4, 2, 9}, {2, 4}},
            {"unsorted with unsorted", false, {5, 2, 5}, false, {5, 9}, {5, 5}},
            {"unsorted with larger sorted",
             false,
             kTen,
             true,
             {1, 2, 3, 4, 5, 6},
             {3, 3, 1, 2, 5, 4}},
            {"unsorted with smaller sorted",
             false,
             kTen,
             true,
             {1, 2, 3, 4, 5},
             {3, 3, 1, 2, 5, 4}},
            {"with empty", true, {1, 2}, true, {}, {}},
        },
        &MList::Intersect);
}

// Assign replaces the contents but not the mode. The sorted target loses its 9 and has to sort and
// reduce the incoming {7, 7, 2} itself.
TYPED_TEST(IntegerAlgebra, AssignSortsIntoASortedTarget)
{
    TypeParam sorted = FromInts<TypeParam>(true, {9});
    sorted.Assign(FromInts<TypeParam>(false, {7, 7, 2}));
    EXPECT_EQ(Ints(sorted), (std::vector<int>{2, 7}));
    EXPECT_TRUE(sorted.IsSorted());

    TypeParam unsorted = FromInts<TypeParam>(false, {1});
    unsorted.Assign(FromInts<TypeParam>(false, {7, 7, 2}));
    EXPECT_EQ(Ints(unsorted), (std::vector<int>{7, 7, 2}));
}

// Target and operand are the same object, so the operand changes while it is in use. Unite has to
// stop after the two original elements instead of chasing the ones it appends, and Subtract must
// not lose sight of values it has already removed.
TYPED_TEST(IntegerAlgebra, OperationsWithTheListItself)
{
    TypeParam unsorted = FromInts<TypeParam>(false, {2, 1});
    unsorted.Unite(unsorted);
    EXPECT_EQ(Ints(unsorted), (std::vector<int>{2, 1, 2, 1}));
    unsorted.Intersect(unsorted);
    EXPECT_EQ(Ints(unsorted), (std::vector<int>{2, 1, 2, 1}));
    unsorted.Assign(unsorted);
    EXPECT_EQ(Ints(unsorted), (std::vector<int>{2, 1, 2, 1}));
    unsorted.Subtract(unsorted);
    EXPECT_TRUE(unsorted.IsEmpty());

    TypeParam sorted = FromInts<TypeParam>(true, {1, 2});
    sorted.Unite(sorted);
    EXPECT_EQ(Ints(sorted), (std::vector<int>{1, 2}));
}

// Every method of Subtract and Intersect against the plain definition, over
// lists of small values with repeats, each target with each other list.
TYPED_TEST(IntegerAlgebra, SetOperationsMatchTheirDefinition)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 9);
    std::uniform_int_distribution<int> length(0, 14);
    for (int round = 0; round < 300; ++round) {
        std::vector<int> target(static_cast<std::size_t>(length(random)));
        std::vector<int> other(static_cast<std::size_t>(length(random)));
        for (int& v : target)
            v = value(random);
        for (int& v : other)
            v = value(random);
        for (const bool targetSorted : {false, true}) {
            for (const bool otherSorted : {false, true}) {
                // Packs round and modes into one number for the failure message: 13 is round 3
                // with an unsorted target and a sorted other list, 3 * 4 + 0 * 2 + 1.
                SCOPED_TRACE(round * 4 + targetSorted * 2 + otherSorted);
                const TypeParam theirs = FromInts<TypeParam>(otherSorted, other);
                const TypeParam mine = FromInts<TypeParam>(targetSorted, target);
                // Searches the raw vector rather than the list, so the expected result does not
                // lean on the search code under test.
                const auto held = [&](int v) {
                    return std::find(other.begin(), other.end(), v) != other.end();
                };
                std::vector<int> difference;
                std::vector<int> intersection;
                // Walking the target's stored elements gives both expected lists its order and its
                // repeats.
                for (int v : Ints(mine))
                    (held(v) ? intersection : difference).push_back(v);

                TypeParam subtracted(mine);
                subtracted.Subtract(theirs);
                EXPECT_EQ(Ints(subtracted), difference);
                TypeParam intersected(mine);
                intersected.Intersect(theirs);
                EXPECT_EQ(Ints(intersected), intersection);

                TypeParam united(mine);
                united.Unite(theirs);
                std::vector<int> union_ = Ints(mine);
                // For a sorted target the raw values can be joined, but std::unique drops only
                // neighbours and so needs the sort first. An unsorted target appends what theirs
                // really stores, which has lost its repeats if that list is sorted.
                if (targetSorted) {
                    union_.insert(union_.end(), other.begin(), other.end());
                    std::sort(union_.begin(), union_.end());
                    union_.erase(std::unique(union_.begin(), union_.end()), union_.end());
                } else {
                    const std::vector<int> appended = Ints(theirs);
                    union_.insert(union_.end(), appended.begin(), appended.end());
                }
                EXPECT_EQ(Ints(united), union_);
            }
        }
    }
}

// RemoveSorted is used on a sorted list and RemoveUnsorted on an unsorted one, where it takes out
// both threes of {9, 3, 3}. KeepOnly leaves all occurrences of its key, or nothing when the key is
// absent.
TEST(EntityList, SingleKeyOperations)
{
    EntityList sorted = FromInts<EntityList>(true, {3, 9});
    sorted.Add(5);
    EXPECT_EQ(sorted.ToText(), "[e: 3, 5, 9]");
    sorted.Add(5);
    EXPECT_EQ(sorted.ToText(), "[e: 3, 5, 9]");
    EXPECT_TRUE(sorted.Contains(5));
    sorted.RemoveSorted(5);
    EXPECT_FALSE(sorted.Contains(5));

    EntityList unsorted = FromInts<EntityList>(false, {9, 3});
    unsorted.Add(3);
    EXPECT_EQ(unsorted.ToText(), "[e: 9, 3, 3]");
    EXPECT_TRUE(unsorted.Contains(3));
    unsorted.RemoveUnsorted(3);
    EXPECT_EQ(unsorted.ToText(), "[e: 9]");

    EntityList repeats = FromInts<EntityList>(false, {5, 2, 5});
    repeats.KeepOnly(5);
    EXPECT_EQ(repeats.ToText(), "[e: 5, 5]");
    repeats.KeepOnly(8);
    EXPECT_TRUE(repeats.IsEmpty());
}

TEST(EntityList, KeysOrderAsUnsigned)
{
    // All bits set is the largest unsigned key, but a signed comparison would read it as -1 and
    // sort it before 0.
    const CEntityKey allOnes = ~CEntityKey{0};
    EntityList keys(true);
    keys.Add(allOnes);
    keys.Add(1);
    keys.Add(0);
    EXPECT_EQ(keys.Elements(), (std::vector<CEntityKey>{0, 1, allOnes}));
    EntityList other(false);
    other.Add(allOnes);
    other.Add(7);
    keys.Subtract(other);
    EXPECT_EQ(keys.Elements(), (std::vector<CEntityKey>{0, 1}));
}

// Switching the mode off again does not bring back {3, 1, 3}. It affects later Adds, which then
// append even the 3 already held.
TEST(MSet, TurningSortedOnSortsAndRemovesRepeats)
{
    IntList list = FromInts<IntList>(false, {3, 1, 3});
    list.SetSorted(true);
    EXPECT_EQ(list.ToText(), "[i: 1, 3]");
    list.SetSorted(false);
    EXPECT_EQ(list.ToText(), "[i: 1, 3]");
    list.Add(0);
    list.Add(3);
    EXPECT_EQ(list.ToText(), "[i: 1, 3, 0, 3]");
}

TEST(RealList, RealsCompareExactly)
{
    RealList list(true);
    // In doubles 0.1 + 0.2 is slightly above 0.3, so the two are separate entries, with 0.3 at
    // index 0 and the sum at index 1.
    list.Add(0.1 + 0.2);
    EXPECT_FALSE(list.Contains(0.3));
    list.Add(0.3);
    EXPECT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.IndexOf(0.3), 0);
    EXPECT_EQ(list.IndexOf(0.1 + 0.2), 1);
    // The two zeros compare equal, so together they add one entry.
    list.Add(-0.0);
    list.Add(0.0);
    EXPECT_EQ(list.Size(), 3u);
}

// FindOrAdd returns the index where the value stands afterwards: 2.0 lands at index 1 between 1
// and 3 in the sorted list, and at index 2, the end, in the unsorted one. IndexOf answers -1 for
// an absent value.
TEST(RealList, IndexOfAndFindOrAdd)
{
    RealList sorted = MakeList<RealList>(true, {1.0, 3.0});
    EXPECT_EQ(sorted.IndexOf(2.0), -1);
    EXPECT_EQ(sorted.FindOrAdd(2.0), 1);
    EXPECT_EQ(sorted.ToText(), "[r: 1, 2, 3]");
    EXPECT_EQ(sorted.FindOrAdd(3.0), 2);

    RealList unsorted = MakeList<RealList>(false, {3.0, 1.0});
    EXPECT_EQ(unsorted.IndexOf(1.0), 1);
    EXPECT_EQ(unsorted.FindOrAdd(2.0), 2);
    EXPECT_EQ(unsorted.ToText(), "[r: 3, 1, 2]");
}

TEST(RealList, SetOperations)
{
    RealList sorted = MakeList<RealList>(true, {1.5, 3.0});
    sorted.Unite(MakeList<RealList>(false, {2.0, 1.5, 2.0}));
    EXPECT_EQ(sorted.ToText(), "[r: 1.5, 2, 3]");
    sorted.Subtract(MakeList<RealList>(false, {3.0, 9.0}));
    EXPECT_EQ(sorted.ToText(), "[r: 1.5, 2]");

    RealList unsorted = MakeList<RealList>(false, {2.0, 1.0, 2.0, 4.0});
    unsorted.Subtract(MakeList<RealList>(true, {4.0}));
    EXPECT_EQ(unsorted.ToText(), "[r: 2, 1, 2]");
    unsorted.Intersect(MakeList<RealList>(false, {2.0, 7.0}));
    EXPECT_EQ(unsorted.ToText(), "[r: 2, 2]");
    unsorted.Unite(MakeList<RealList>(true, {2.0}));
    EXPECT_EQ(unsorted.ToText(), "[r: 2, 2, 2]");
    unsorted.Intersect(RealList());
    EXPECT_TRUE(unsorted.IsEmpty());
}

// NaN stands after every number and equals NaN, so it never breaks the order
// of a sorted list and no comparison with it raises the invalid trap.
TEST(RealList, NanKeepsASortedListOrdered)
{
    const CFloatingPointTraps traps;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    RealList sorted(true);
    // NaN goes in first, so later values must find their place in front of it; a plain < is false
    // for NaN and could not order them. The second NaN is a repeat, which leaves five entries.
    for (double v : {nan, 1.0, nan, inf, -inf, 0.0})
        sorted.Add(v);
    EXPECT_EQ(sorted.ToText(), "[r: -inf, 0, 1, inf, nan]");
    EXPECT_TRUE(sorted.Contains(nan));
    EXPECT_EQ(sorted.IndexOf(nan), 4);
    EXPECT_EQ(sorted.IndexOf(2.0), -1);

    RealList unsorted = MakeList<RealList>(false, {nan, 2.0, nan, 1.0});
    EXPECT_TRUE(unsorted.Contains(nan));
    unsorted.SetSorted(true);
    EXPECT_EQ(unsorted.ToText(), "[r: 1, 2, nan]");

    // NaN has to match NaN here although == denies it, or Subtract would leave it in and Intersect
    // below would drop it.
    sorted.Subtract(MakeList<RealList>(false, {nan}));
    EXPECT_EQ(sorted.ToText(), "[r: -inf, 0, 1, inf]");
    unsorted.Intersect(MakeList<RealList>(false, {nan, 1.0}));
    EXPECT_EQ(unsorted.ToText(), "[r: 1, nan]");
}

// Capitals sort before small letters, so Tool stands in front of a and b while tool comes last.
TEST(StringList, StringsCompareCaseSensitively)
{
    StringList list(true);
    list.Add("tool");
    list.Add("Tool");
    list.Add("tool");
    EXPECT_EQ(list.ToText(), "[s: Tool, tool]");
    EXPECT_FALSE(list.Contains("TOOL"));
    list.Unite(MakeList<StringList>(false, {"b", "a"}));
    EXPECT_EQ(list.ToText(), "[s: Tool, a, b, tool]");
    list.Subtract(MakeList<StringList>(true, {"a", "tool"}));
    EXPECT_EQ(list.ToText(), "[s: Tool, b]");
    list.Intersect(MakeList<StringList>(false, {"b", "z"}));
    EXPECT_EQ(list.ToText(), "[s: b]");
}

TEST(BoolList, FalseSortsBeforeTrue)
{
    BoolList sorted(true);
    sorted.Add(true);
    sorted.Add(false);
    sorted.Add(true);
    EXPECT_EQ(sorted.ToText(), "[b: false, true]");
    sorted.Subtract(MakeList<BoolList>(false, {false}));
    EXPECT_EQ(sorted.ToText(), "[b: true]");

    BoolList unsorted = MakeList<BoolList>(false, {true, false, true});
    BoolList kept(unsorted);
    kept.Intersect(MakeList<BoolList>(false, {true}));
    EXPECT_EQ(kept.ToText(), "[b: true, true]");
    unsorted.SetSorted(true);
    EXPECT_EQ(unsorted.ToText(), "[b: false, true]");
}

// A later coordinate counts only when the earlier ones are equal: {1, 0, 9} stands before {1, 2,
// -1} because y settles it. ToText does not group coordinates, so four points appear as twelve
// numbers.
TEST(PointList, PointsOrderByXThenYThenZ)
{
    PointList sorted(true);
    for (const Cxyz<double>& p :
         {Cxyz<double>{1, 2, 3}, Cxyz<double>{1, 0, 9}, Cxyz<double>{0, 5, 5},
          Cxyz<double>{1, 2, 3}, Cxyz<double>{1, 2, -1}})
        sorted.Add(p);
    EXPECT_EQ(sorted.ToText(), "[p: 0, 5, 5, 1, 0, 9, 1, 2, -1, 1, 2, 3]");
    EXPECT_TRUE(sorted.Contains({1, 0, 9}));
    sorted.Subtract(MakeList<PointList>(false, {{1, 0, 9}, {7, 7, 7}}));
    EXPECT_EQ(sorted.Size(), 3u);
    sorted.Intersect(MakeList<PointList>(false, {{1, 2, 3}}));
    EXPECT_EQ(sorted.ToText(), "[p: 1, 2, 3]");
}
