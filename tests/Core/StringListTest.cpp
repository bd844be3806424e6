/*
 * Drives string lists through one table: each case copies a starting list, runs one operation on
 * the copy, then compares printed text, sorted flag and kind. The flag decides the results: a
 * sorted list keeps its elements ascending and unique, an unsorted one keeps arrival order and
 * repeats. A second test passes a list through std::any and checks that its order flag survives.
 */
#include "Core/ValueList.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <typeinfo>

#include "Support/ListMaker.h"

namespace {

// The string-list contract that macros, plan parameters and dialogs rely on.
TEST(StringList, OperationsFollowTheSortedFlag)
{
    struct Case
    {
        const char* name;
        StringList list;
        std::function<void(StringList&)> operation;
        const char* text;
        bool sorted;
    };
    const Case cases[] = {
        {"sorted add skips a repeat", StringList(true),
         [](StringList& l) {
             // The argument is unsorted and holds "b" twice, so the order and uniqueness of the
             // result come from the target's own flag: b, a, b becomes a, b.
             l.Unite(MakeList<StringList>(false, {"b", "a", "b"}));
         },
         "[s: a, b]", true},
        {"unsorted add keeps order and repeats", StringList(false),
         [](StringList& l) {
             l.Unite(MakeList<StringList>(false, {"b", "a", "b"}));
         },
         "[s: b, a, b]", false},
        {"capitals sort first", StringList(true),
         [](StringList& l) {
             // Comparison goes by character code without folding case: "A" is 65 and "a" is 97, so
             // "C" comes before "a", and "ABC" and "abc" stay two different elements.
             l.Unite(MakeList<StringList>(false, {"a", "B", "C", "abc", "ABC"}));
         },
         "[s: ABC, B, C, a, abc]", true},
        {"unsorted subtract removes every copy", MakeList<StringList>(false, {"x", "y", "x"}),
         [](StringList& l) { l.Subtract(MakeList<StringList>(false, {"x"})); }, "[s: y]", false},
        {"sorted subtract", MakeList<StringList>(true, {"x", "y"}),
         [](StringList& l) { l.Subtract(MakeList<StringList>(false, {"x"})); }, "[s: y]", true},
        {"intersect keeps copies in order", MakeList<StringList>(false, {"x", "y", "x"}),
         [](StringList& l) { l.Intersect(MakeList<StringList>(false, {"x"})); }, "[s: x, x]",
         false},
        {"sorted flag cleared: later adds append", MakeList<StringList>(true, {"b", "c"}),
         [](StringList& l) {
             // Clearing the flag moves nothing; it only changes later adds. "a" therefore lands
             // after "c" although it would sort first.
             l.SetSorted(false);
             l.Add("a");
         },
         "[s: b, c, a]", false},
        {"assign into sorted drops repeats", StringList(true),
         [](StringList& l) {
             l.Assign(MakeList<StringList>(false, {"q", "p", "q"}));
         },
         "[s: p, q]", true},
        {"commas are written unchanged", StringList(false), [](StringList& l) { l.Add("a, b"); },
         "[s: a, b]", false},
        {"empty list", StringList(false), [](StringList&) {}, "[s: ]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is const and the operation changes its argument, so each case works on its own
        // copy.
        StringList list = c.list;
        c.operation(list);
        EXPECT_EQ(list.ToText(), c.text);
        EXPECT_EQ(list.IsSorted(), c.sorted);
        EXPECT_EQ(list.Kind(), kStringType);
    }
}

TEST(StringList, FromAnyTakesOnlyAStringList)
{
    const std::any strings = MakeList<StringList>(true, {"a", "b"});
    const StringList copy = StringList::FromAny(strings);
    EXPECT_EQ(copy.ToText(), "[s: a, b]");
    EXPECT_TRUE(copy.IsSorted());
    // Neither a list of another class nor an empty std::any is converted; both raise bad_cast
    // instead of yielding an empty list.
    EXPECT_THROW(StringList::FromAny(std::any(MakeList<IntList>(false, {1}))), std::bad_cast);
    EXPECT_THROW(StringList::FromAny(std::any()), std::bad_cast);
}

}  // namespace
