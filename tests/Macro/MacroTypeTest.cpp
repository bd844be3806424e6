/*
 * Checks how a macro type is packed into a word and put into text, and how the value stack hands
 * out, owns and reuses lists. Types are pairs of flags and a type code; the stack tests use the
 * same codes to ask for lists and the same sorted flag to declare symbols. The stack tests follow
 * a list through Take, PushList and Recycle, or let PushDeclared make one from a symbol.
 */
#include "Macro/MacroType.h"

#include <gtest/gtest.h>

#include "Core/Exceptions.h"
#include "Macro/MacroSymbol.h"
#include "Macro/ValueStack.h"
#include "Support/FailureText.h"

namespace {
constexpr std::uint32_t kConst = MACRO_FLAG_CONST;
constexpr std::uint32_t kSinglet = MACRO_FLAG_SINGLET;
constexpr std::uint32_t kSorted = MACRO_FLAG_SORTED;
constexpr std::uint32_t kReference = MACRO_FLAG_REFERENCE;
}  // namespace

TEST(MacroType, DecodeTypeWord)
{
    struct Case
    {
        std::uint32_t word;
        CMacroType type;
    };
    // The type code sits in the low bits and the flags in the low half of the top byte. So
    // 0x0F000007 has all four flags, while the F in 0xF0000004 is dropped and leaves a plain real.
    // Code 9 is out of range and decodes to unknown.
    const Case cases[] = {
        {0x02000003, {kSinglet, MACRO_TYPE_INT}},
        {0x02000009, {kSinglet, MACRO_TYPE_UNKNOWN}},
        {0xF0000004, {0, MACRO_TYPE_REAL}},
        {0x0F000007, {kConst | kSinglet | kSorted | kReference, MACRO_TYPE_POINT}},
        {0x00000001, {0, MACRO_TYPE_VOID}},
        {MakeTypeWord(kSorted, MACRO_TYPE_STRING), {kSorted, MACRO_TYPE_STRING}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(DecodeTypeWord(c.word), c.type);
    }
}

TEST(MacroType, TextsOfATypeAndItsLetter)
{
    struct Case
    {
        CMacroType type;
        const char* source;
        const char* description;
    };
    // In source text a type without the singlet flag is a list and gets the suffix "List"; the
    // description names the singlet flag instead. A code out of range, such as 9, adds no type
    // name to either text.
    const Case cases[] = {
        {{kConst | kSinglet | kReference, MACRO_TYPE_REAL}, "const real&",
         "constant singlet reference real"},
        {{kSorted, MACRO_TYPE_INT}, "sorted intList", "sorted int"},
        {{0, MACRO_TYPE_UNKNOWN}, "List", "unknown_type"},
        {{kSinglet, MACRO_TYPE_UNKNOWN}, "", "singlet unknown_type"},
        {{kReference | kSinglet, MACRO_TYPE_POINT}, "point&", "singlet reference point"},
        {{kConst | kSorted, MACRO_TYPE_STRING}, "const sorted stringList", "constant sorted string"},
        {{kConst | kSinglet, MACRO_TYPE_INT}, "const int", "constant singlet int"},
        {{kSinglet, MACRO_TYPE_VOID}, "void", "singlet void"},
        {{kSinglet, 9}, "", "singlet "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(GetTypeSourceText(c.type), c.source);
        EXPECT_EQ(GetTypeDescription(c.type), c.description);
    }
    // Indexed by type code. Codes 0, 1 and 8 have no letter, the last one lying just past point.
    const char* const letters[] = {"", "", "b", "i", "r", "e", "s", "p", ""};
    for (std::uint32_t code = 0; code < std::size(letters); ++code)
        EXPECT_EQ(GetTypeLetter(code), letters[code]) << code;
}

TEST(CMacroValueStack, RecycledListsComeBackEmptyWithTheSortedFlagAskedFor)
{
    CMacroValueStack stack;
    EXPECT_GE(stack.Capacity(), CMacroValueStack::kInitialCapacity);
    IntList* list = AsIntList(stack.Take(MACRO_TYPE_INT, false));
    ASSERT_NE(list, nullptr);
    list->Add(3);
    list->Add(1);
    // Passing true hands the list to the stack, which may then reuse it after Recycle.
    stack.PushList(list, true);
    stack.Recycle(0, 1);
    EXPECT_EQ(stack.EntryCount(), 0);

    MList* again = stack.Take(MACRO_TYPE_INT, true);
    // The same object comes back, so the old pointer can be used to see that 3 and 1 are gone and
    // that the sorted flag, false before, follows the new request.
    EXPECT_EQ(again, list);
    EXPECT_TRUE(list->IsEmpty());
    EXPECT_TRUE(list->IsSorted());
    stack.PushList(again, true);

    for (std::uint32_t code : {MACRO_TYPE_BOOL, MACRO_TYPE_REAL, MACRO_TYPE_ENTITY,
                               MACRO_TYPE_STRING, MACRO_TYPE_POINT}) {
        MList* typed = stack.Take(code, true);
        ASSERT_NE(typed, nullptr);
        EXPECT_EQ(typed->Kind(), code);
        stack.PushList(typed, true);
    }
    // Neither void nor a code past the value types has a list class, so the answer is null.
    EXPECT_EQ(stack.Take(MACRO_TYPE_VOID, false), nullptr);
    EXPECT_EQ(stack.Take(8, false), nullptr);
}

TEST(CMacroValueStack, EntriesThatAreNotOwnedKeepTheirLists)
{
    CMacroValueStack stack;
    // This list lives in the test itself, so a stack that emptied or deleted it on Recycle would
    // destroy data it does not own.
    IntList mine;
    mine.Add(5);
    EXPECT_EQ(stack.PushList(&mine, false), 0);
    // PushList answers the position counted from the base: the second entry has index 1, and 1 - 1
    // gives 0 again.
    stack.SetBase(1);
    EXPECT_EQ(stack.PushList(&mine, false), 0);
    stack.Recycle(0, 2);
    ASSERT_EQ(mine.Size(), 1u);
    EXPECT_EQ(mine.Elements()[0], 5);
}

TEST(CMacroValueStack, PushDeclaredGivesAFreshListOfTheSymbolsType)
{
    CMacroValueStack stack;
    CMacroSymbol set{"s", 0, {kSorted, MACRO_TYPE_STRING}, MACRO_SYMBOL_LOCAL};
    EXPECT_EQ(stack.PushDeclared(&set), 0);
    const CMacroStackEntry& entry = stack.Entry(0);
    EXPECT_TRUE(entry.owned);
    EXPECT_EQ(entry.symbol, &set);
    const StringList* list = AsStringList(entry.list);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsSorted());

    CMacroSymbol nothing{"v", 0, {kSinglet, MACRO_TYPE_VOID}, MACRO_SYMBOL_LOCAL};
    EXPECT_EQ(FailureText([&] { stack.PushDeclared(&nothing); }),
              "A runtime error occured while executing , line 0.");
    // The failed push left no entry behind; the one counted is the string set.
    EXPECT_EQ(stack.EntryCount(), 1);
}
