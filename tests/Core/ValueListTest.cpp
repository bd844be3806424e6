/*
 * Pins down what the typed value lists share through their base class MList: printed form, kind,
 * casts, copying, moving and errors. Most checks compare the printed text, where a letter names
 * the kind and the elements follow in stored order. Three properties are followed separately: the
 * elements, the kind and the sorted flag. Operators, Assign and Take treat the flag differently,
 * so they can't be swapped for one another.
 */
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
    // Whole reals print without a decimal point, and a third is cut off at fifteen decimals.
    EXPECT_EQ(MakeList<RealList>(false, {2.0, 0.5, 1.0 / 3.0}).ToText(),
              "[r: 2, 0.5, 0.333333333333333]");
    EXPECT_EQ(MakeList<StringList>(false, {"a", "b c"}).ToText(), "[s: a, b c]");
    EXPECT_EQ(MakeList<BoolList>(false, {true}).ToText(), "[b: true]");
    EXPECT_EQ(MakeList<BoolList>(false, {false, true}).ToText(), "[b: false, true]");
    EXPECT_EQ(MakeList<EntityList>(true, {17, 3}).ToText(), "[e: 3, 17]");
    // Points print as a flat run of coordinates with nothing between one point and the next, so
    // two points read as six numbers.
    EXPECT_EQ(MakeList<PointList>(false, {{1, 2, 3}}).ToText(), "[p: 1, 2, 3]");
    EXPECT_EQ(MakeList<PointList>(false, {{1, 2, 3}, {4.5, 0, -1}}).ToText(),
              "[p: 1, 2, 3, 4.5, 0, -1]");
}

TEST(MList, KeysPrintWhole)
{
    // The first key is 2^40 + 5, which doesn't fit 32 bits; the second is 2^64 - 1, which would
    // print as -1 if it were treated as signed.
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
    // Values that round to nothing at fifteen decimals print as 0, and the minus sign goes with
    // them. Large values never switch to an exponent: 1e47 prints all 48 digits of the nearest
    // double.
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
    // Elements may hold the separator or the closing bracket, so the printed text can't be split
    // back into elements reliably.
    EXPECT_EQ(MakeList<StringList>(false, {"x, y", "]", "\"q\""}).ToText(), "[s: x, y, ], \"q\"]");
}

TEST(MList, BareRealSetOfPointKindPrintsAsPoints)
{
    // The letter comes from the kind passed to the constructor, not from the element type. Nor
    // does a bare set insist on whole points: two coordinates are accepted.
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
    // The kinds are consecutive numbers in the order of the array above, so adding or moving a
    // kind means changing both together.
    std::uint32_t kind = kBoolType;
    for (const auto& list : lists)
        EXPECT_EQ(list->Kind(), kind++);
}

TEST(MList, DownCastsAnswerOnlyTheirOwnClass)
{
    IntList ints;
    RealList reals;
    // This set has the element type and kind of an IntList but not its class. The cast below
    // answers null for it, so equal kinds don't guarantee that a cast succeeds.
    MSet<int> bare(kIntType, false);
    MList* list = &ints;
    EXPECT_EQ(AsIntList(list), &ints);
    EXPECT_EQ(AsRealList(list), nullptr);
    EXPECT_EQ(AsIntList(static_cast<MList*>(&reals)), nullptr);
    EXPECT_EQ(AsRealList(static_cast<MList*>(&reals)), &reals);
    EXPECT_EQ(AsIntList(static_cast<MList*>(&bare)), nullptr);
    // A null list is allowed and gives null back.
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
    // std::any matches only the exact stored type, so a bare set of the right element type and
    // kind is still refused.
    EXPECT_THROW(RealList::FromAny(std::any(MSet<double>(kRealType, false))), std::bad_cast);
}

TEST(MList, CopyHasItsOwnElements)
{
    const IntList original = MakeList<IntList>(true, {3, 1, 2});
    IntList copy(original);
    EXPECT_TRUE(copy.IsSorted());
    EXPECT_EQ(copy.Kind(), kIntType);
    EXPECT_EQ(copy.ToText(), "[i: 1, 2, 3]");
    // The copy also took over the sorted flag, so 0 goes to the front; the original must not see
    // it.
    copy.Add(0);
    EXPECT_EQ(original.ToText(), "[i: 1, 2, 3]");
    EXPECT_EQ(copy.ToText(), "[i: 0, 1, 2, 3]");
}

TEST(MList, AssignmentKeepsTheKind)
{
    MSet<double> points(kPointType, false);
    MSet<double> reals(kRealType, true);
    reals.Add(1);
    // Operator = copies the elements and the sorted flag but not the kind: the target was unsorted
    // and becomes sorted, yet still prints as points. Assign, by contrast, leaves the flag alone.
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
        // The target starts with more elements than the source has, so leftovers would show in the
        // text.
        StringList target =
            MakeList<StringList>(c.targetSorted, {"a text too long to be short", "c", "d", "e"});
        const StringList source = MakeList<StringList>(c.sourceSorted, {"b", "a", "b"});
        MList& base = target;
        base.Assign(source);
        EXPECT_EQ(target.ToText(), c.text);
        EXPECT_EQ(target.IsSorted(), c.targetSorted);
        // Assigning a list to itself must keep its elements; clearing the target before reading
        // the source would lose them.
        base.Assign(target);
        EXPECT_EQ(target.ToText(), c.text);
    }
}

// Take hands the source's elements over in the target's order and gives the
// source the target's former elements, unless that would leave a sorted
// source out of order: then the source is left empty.
TEST(MList, TakeHandsTheElementsOverInTheTargetsOrder)
{
    struct Case
    {
        bool targetSorted, sourceSorted;
        const char* text;
        const char* sourceAfter;
    };
    // In the third case the target's former elements stand as "a text...", d, c. A sorted source
    // can't hold them in that order, so it ends up empty. In the fourth the target was sorted
    // already, and its c, d can be handed back.
    const Case cases[] = {
        {false, false, "[s: b, a, b]", "[s: a text too long to be short, d, c]"},
        {true, false, "[s: a, b]", "[s: a text too long to be short, c, d]"},
        {false, true, "[s: a, b]", "[s: ]"},
        {true, true, "[s: a, b]", "[s: a text too long to be short, c, d]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.targetSorted) + std::to_string(c.sourceSorted));
        StringList target =
            MakeList<StringList>(c.targetSorted, {"a text too long to be short", "d", "c"});
        StringList source = MakeList<StringList>(c.sourceSorted, {"b", "a", "b"});
        // Noted before the exchange so that the address can be compared afterwards. The long text
        // stands first whether or not the target is sorted, since it sorts before "c".
        const char* const storage = target.Elements().front().data();
        MList& base = target;
        base.Take(source);
        EXPECT_EQ(target.ToText(), c.text);
        EXPECT_EQ(target.IsSorted(), c.targetSorted);
        EXPECT_EQ(source.IsSorted(), c.sourceSorted);
        EXPECT_EQ(source.ToText(), c.sourceAfter);
        // The long text went over whole, not copied.
        if (!source.IsEmpty()) {
            EXPECT_EQ(source.Elements().front().data(), storage);
        }
        // Taking from itself must change nothing, although source and target are the same
        // elements.
        base.Take(target);
        EXPECT_EQ(target.ToText(), c.text);
    }
    IntList ints;
    RealList reals = MakeList<RealList>(false, {1.0});
    EXPECT_NE(FailureText([&] { ints.Take(reals); }).find("Record is not of the expected type."),
              std::string::npos);
    // A refused Take leaves the source as it was.
    EXPECT_EQ(reals.ToText(), "[r: 1]");
}

// A list moved from is empty and keeps its kind; the one moved into takes
// the elements and the order rule, as a copy does.
TEST(MList, MoveTakesTheElements)
{
    MSet<double> source(kPointType, true);
    source.Add(2);
    source.Add(1);
    // Construction takes the kind along with the elements and the flag, whereas the move
    // assignment below keeps the target's own kind, so the same elements then print as reals.
    MSet<double> moved(std::move(source));
    EXPECT_EQ(moved.ToText(), "[p: 1, 2]");
    EXPECT_TRUE(moved.IsSorted());
    EXPECT_TRUE(source.IsEmpty());  // NOLINT(bugprone-use-after-move)
    MSet<double> reals(kRealType, false);
    reals = std::move(moved);
    EXPECT_EQ(reals.ToText(), "[r: 1, 2]");
    EXPECT_TRUE(reals.IsSorted());
    EXPECT_TRUE(moved.IsEmpty());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(moved.Kind(), kPointType);

    StringList text;
    CString value(40, 'x');
    const char* const storage = value.data();
    text.SetSingle(std::move(value));
    // The same address shows that the text's buffer was handed over and not copied.
    EXPECT_EQ(text.Elements().front().data(), storage);
    text.SingleElement() += "y";
    EXPECT_EQ(text.Elements().front(), CString(40, 'x') + "y");
    text.Add("z");
    // The list holds two elements here. SingleElement brings it down to one and gives access to
    // it; clearing that text leaves one empty string, which prints just like an empty list, so
    // only the size tells them apart.
    text.SingleElement().clear();
    EXPECT_EQ(text.ToText(), "[s: ]");
    EXPECT_EQ(text.Size(), 1u);
}

TEST(MList, ClearKeepsStorageKindAndFlag)
{
    IntList list = MakeList<IntList>(true, {1, 2, 3});
    const std::size_t capacity = list.Elements().capacity();
    MList& base = list;
    base.Clear();
    EXPECT_TRUE(base.IsEmpty());
    EXPECT_EQ(base.Size(), 0u);
    // Clear keeps the allocated room, so refilling the list up to its old size needs no new
    // allocation.
    EXPECT_EQ(list.Elements().capacity(), capacity);
    EXPECT_TRUE(list.IsSorted());
}

TEST(MList, OperationWithAListOfAnotherElementTypeRaises)
{
    IntList ints;
    const RealList reals = MakeList<RealList>(false, {1.0});
    EXPECT_EQ(
        MaskedLine(FailureText([&] { ints.Unite(reals); }), "Core\\ValueList"),
        "Record is not of the expected type. [exception thrown from Core\\ValueList, line N.]");
    // The type is checked before anything is added, so a refused operation leaves the target
    // unchanged.
    EXPECT_TRUE(ints.IsEmpty());
}
