/*
 * Table tests for splitting text, replacing whole words and formatting durations. Splitting and
 * replacing write their results into an argument of the caller, so each case sets that argument up
 * afresh and checks it afterwards.
 */
#include "Core/TextUtilities.h"

#include <gtest/gtest.h>

TEST(SplitString, PiecesBetweenSeparators)
{
    struct Case
    {
        const char* text;
        const char* separator;
        std::vector<CString> pieces;
    };
    // There is one piece more than there are separators, so empty text gives one empty piece.
    // Matches are taken from the left without overlap: "aaa" split at "aa" gives "" and then "a".
    const Case cases[] = {
        {"a;;b;", ";", {"a", "", "b", ""}}, {"whole", ";", {"whole"}}, {"", ";", {""}},
        {"x::y::", "::", {"x", "y", ""}},   {"aaa", "aa", {"", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The old entry shows that the output is replaced, not appended to.
        std::vector<CString> pieces{"stale"};
        SplitString(c.text, c.separator, pieces);
        EXPECT_EQ(pieces, c.pieces);
    }
}

TEST(ReplaceWholeWord, ReplacesWholeWordsOnly)
{
    struct Case
    {
        const char* word;
        const char* replacement;
        const char* text;
        bool replaced;
        const char* result;
    };
    // In UTF-8 both é and · end in a byte above 127, so the last byte alone can't tell the letter
    // from the punctuation. An empty word or an empty replacement changes nothing and answers
    // false.
    const Case cases[] = {
        {"ab", "XY", "ab+cab", true, "XY+cab"},
        // An occurrence inside a longer word no longer hides the later ones.
        {"ab", "XY", "cab+ab", true, "cab+XY"},
        {"ab", "XY", "ab+ab*(ab)", true, "XY+XY*(XY)"},
        {"ab", "XY", "abc", false, "abc"},
        // A replacement that holds the word is not replaced again.
        {"ab", "ab+ab", "ab", true, "ab+ab"},
        {"x", "y", "éx", false, "éx"},
        {"x", "y", "·x", true, "·y"},
        {"ab", "", "ab", false, "ab"},
        {"", "y", "ab", false, "ab"},
        {"abc", "y", "ab", false, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CString text = c.text;
        EXPECT_EQ(ReplaceWholeWord(c.word, c.replacement, text), c.replaced);
        EXPECT_EQ(text, c.result);
    }
}

TEST(FormatDuration, TruncatesToWholeSeconds)
{
    const CString s = TimeSeparator();
    // The argument is in minutes: 61.5 is 1 hour, 1 minute and 30 seconds, and 0.999 is 59.94
    // seconds, cut to 59. Hours are not wrapped into days, so 6000 gives 100.
    EXPECT_EQ(FormatDuration(61.5), "01" + s + "01" + s + "30");
    EXPECT_EQ(FormatDuration(0.999), "00" + s + "00" + s + "59");
    EXPECT_EQ(FormatDuration(6000), "100" + s + "00" + s + "00");
}
