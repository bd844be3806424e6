#include "Core/ValueList.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <typeinfo>

#include "Support/FailureText.h"
#include "Support/ListMaker.h"

TEST(MList, EmptyListsPrintBracketsLetterAndColon)
{
    EXPECT_EQ(BoolList().ToText(), "[b: ]");
    EXPECT_EQ(IntList().ToText(), "[i: ]");
    EXPECT_EQ(RealList().ToText(), "[r: ]");
    EXPECT_EQ(EntityList(true).ToText(), "[e: ]");
    EXPECT_EQ(StringList().ToText(), "[s: ]");
    EXPECT_EQ(PointList().ToText(), "[p: ]");
}

TEST(MList, ListLiterals)
{
    EXPECT_EQ(MakeList<IntList>(false, {5}).ToText(), "[i: 5]");
    EXPECT_EQ(MakeList<IntList>(false, {1, 2, -3}).ToText(), "[i: 1, 2, -3]");
    EXPECT_EQ(MakeList<RealList>(false, {2.0, 0.5, 1.0 / 3.0}).ToText(),
              "[r: 2, 0.5, 0.333333333333333]");
    EXPECT_EQ(MakeList<StringList>(false, {"a", "b c"}).ToText(), "[s: a, b c]");
    EXPECT_EQ(MakeList<BoolList>(false, {true}).ToText(), "[b: true]");
    EXPECT_EQ(MakeList<BoolList>(false, {false, true}).ToText(), "[b: false, true]");
    EXPECT_EQ(MakeList<EntityList>(true, {17, 3}).ToText(), "[e: 3, 17]");
    EXPECT_EQ(MakeList<PointList>(false, {{1, 2, 3}}).ToText(), "[p: 1, 2, 3]");
    EXPECT_EQ(MakeList<PointList>(false, {{1, 2, 3}, {4.5, 0, -1}}).ToText(),
              "[p: 1, 2, 3, 4.5, 0, -1]");
}

TEST(MList, KeysPrintWhole)
{
    const CEntityKey big = (CEntityKey{1} << 40) + 5;
    EXPECT_EQ(MakeList<EntityList>(false, {big, ~CEntityKey{0}}).ToText(),
              "[e: 1099511627781, 18446744073709551615]");
}

TEST(MList, RealsPrintWithFifteenDecimalsTrimmed)
{
    struct Case
    {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {2.50, "[r: 2.5]"},
        {1e-16, "[r: 0]"},
        {-0.0, "[r: 0]"},
        {-1e-20, "[r: 0]"},
        {-1.25, "[r: -1.25]"},
        {123456789.125, "[r: 123456789.125]"},
        {1e47, "[r: 100000000000000004384584304507619735463404765184]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MakeList<RealList>(false, {c.value}).ToText(), c.text);
    }
}

TEST(MList, StringsPrintUnquotedAndUnescaped)
{
    EXPECT_EQ(MakeList<StringList>(false, {"x, y", "]", "\"q\""}).ToText(), "[s: x, y, ], \"q\"]");
}

TEST(MList, BareRealSetOfPointKindPrintsAsPoints)
{
    MSet<double> coordinates(kPointType, false);
    coordinates.Add(1.5);
    coordinates.Add(-2);
    EXPECT_EQ(coordinates.ToText(), "[p: 1.5, -2]");
    EXPECT_EQ(coordinates.Kind(), kPointType);
}

TEST(MList, KindsOfTheListClasses)
{
    const std::unique_ptr<MList> lists[] = {
        std::make_unique<BoolList>(),   std::make_unique<IntList>(),
        std::make_unique<RealList>(),   std::make_unique<EntityList>(),
        std::make_unique<StringList>(), std::make_unique<PointList>(),
    };
    std::uint32_t kind = kBoolType;
    for (const auto& list : lists)
        EXPECT_EQ(list->Kind(), kind++);
}

TEST(MList, DownCastsAnswerOnlyTheirOwnClass)
{
    IntList ints;
    RealList reals;
    MSet<int> bare(kIntType, false);
    MList* list = &ints;
    EXPECT_EQ(AsIntList(list), &ints);
    EXPECT_EQ(AsRealList(list), nullptr);
    EXPECT_EQ(AsIntList(static_cast<MList*>(&reals)), nullptr);
    EXPECT_EQ(AsRealList(static_cast<MList*>(&reals)), &reals);
    EXPECT_EQ(AsIntList(static_cast<MList*>(&bare)), nullptr);
    EXPECT_EQ(AsIntList(static_cast<MList*>(nullptr)), nullptr);

    const MList* constant = &reals;
    EXPECT_EQ(AsRealList(constant), &reals);
    EXPECT_EQ(AsEntityList(constant), nullptr);
    PointList points;
    EXPECT_EQ(AsPointList(static_cast<const MList*>(&points)), &points);
    EXPECT_EQ(AsBoolList(static_cast<const MList*>(&points)), nullptr);
    StringList strings;
    EXPECT_EQ(AsStringList(static_cast<MList*>(&strings)), &strings);
    BoolList bools;
    EXPECT_EQ(AsBoolList(static_cast<MList*>(&bools)), &bools);
}

TEST(MList, FromAnyCopiesOnlyTheExactClass)
{
    const RealList reals = MakeList<RealList>(true, {2.0, 1.0});
    const std::any holdsReals = reals;
    const RealList copy = RealList::FromAny(holdsReals);
    EXPECT_EQ(copy.Elements(), reals.Elements());
    EXPECT_TRUE(copy.IsSorted());

    const std::any holdsStrings = MakeList<StringList>(false, {"a"});
    EXPECT_EQ(StringList::FromAny(holdsStrings).ToText(), "[s: a]");

    EXPECT_THROW(StringList::FromAny(holdsReals), std::bad_cast);
    EXPECT_THROW(RealList::FromAny(holdsStrings), std::bad_cast);
    EXPECT_THROW(RealList::FromAny(std::any()), std::bad_cast);
    EXPECT_THROW(RealList::FromAny(std::any(MSet<double>(kRealType, false))), std::bad_cast);
}

TEST(MList, CopyHasItsOwnElements)
{
    const IntList original = MakeList<IntList>(true, {3, 1, 2});
    IntList copy(original);
    EXPECT_TRUE(copy.IsSorted());
    EXPECT_EQ(copy.Kind(), kIntType);
    EXPECT_EQ(copy.ToText(), "[i: 1, 2, 3]");
    copy.Add(0);
    EXPECT_EQ(original.ToText(), "[i: 1, 2, 3]");
    EXPECT_EQ(copy.ToText(), "[i: 0, 1, 2, 3]");
}

TEST(MList, AssignmentKeepsTheKind)
{
    MSet<double> points(kPointType, false);
    MSet<double> reals(kRealType, true);
    reals.Add(1);
    points = reals;
    EXPECT_EQ(points.Kind(), kPointType);
    EXPECT_TRUE(points.IsSorted());
    EXPECT_EQ(points.ToText(), "[p: 1]");
}

// Assign leaves the target's kind and order rule as they were: a sorted
// target sorts and drops repeats, an unsorted one takes the elements as they
// stand, and a longer target loses what the source does not have.
TEST(MList, AssignTakesTheSourceInTheTargetsOrder)
{
    struct Case
    {
        bool targetSorted, sourceSorted;
        const char* text;
    };
    const Case cases[] = {
        {false, false, "[s: b, a, b]"},
        {true, false, "[s: a, b]"},
        {false, true, "[s: a, b]"},
        {true, true, "[s: a, b]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.targetSorted) + std::to_string(c.sourceSorted));
        StringList target =
            MakeList<StringList>(c.targetSorted, {"a text too long to be short", "c", "d", "e"});
        const StringList source = MakeList<StringList>(c.sourceSorted, {"b", "a", "b"});
        MList& base = target;
        base.Assign(source);
        EXPECT_EQ(target.ToText(), c.text);
        EXPECT_EQ(target.IsSorted(), c.targetSorted);
        base.Assign(target);
        EXPECT_EQ(target.ToText(), c.text);
    }
}

TEST(MList, ClearKeepsStorageKindAndFlag)
{
    IntList list = MakeList<IntList>(true, {1, 2, 3});
    const std::size_t capacity = list.Elements().capacity();
    MList& base = list;
    base.Clear();
    EXPECT_TRUE(base.IsEmpty());
    EXPECT_EQ(base.Size(), 0u);
    EXPECT_EQ(list.Elements().capacity(), capacity);
    EXPECT_TRUE(list.IsSorted());
}

TEST(MList, OperationWithAListOfAnotherElementTypeRaises)
{
    IntList ints;
    const RealList reals = MakeList<RealList>(false, {1.0});
    EXPECT_EQ(FailureText([&] { ints.Unite(reals); }),
              "Record is not of the expected type. [exception thrown from Core\\ValueList, line "
              "112.]");
    EXPECT_TRUE(ints.IsEmpty());
}
