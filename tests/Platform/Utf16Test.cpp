/*
 * Converts fixed strings between UTF-8 and UTF-16 in both directions and checks that the length
 * worked out from the UTF-8 alone agrees with the converted text.
 */
#include "Platform/Utf16.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf16, ConvertsEveryPlane)
{
    struct Case
    {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"empty", "", u""},
        {"ascii", "abc", u"abc"},
        {"two-byte", "\xC3\xA9", u"\u00E9"},
        {"three-byte", "\xE2\x82\xAC", u"\u20AC"},
        {"surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(FromUtf16(c.utf16), c.utf8);
        EXPECT_EQ(Utf16Length(c.utf8), c.utf16.size());
    }
}

TEST(Utf16, MalformedInputBecomesReplacement)
{
    const std::u16string replacement = u"\uFFFD";
    // The literal is split because a hex escape takes in every hex digit after it, so the b would
    // become part of the escape.
    EXPECT_EQ(ToUtf16("a\xFF"
                      "b"),
              u"a\uFFFDb");
    EXPECT_EQ(ToUtf16("\xC3"), replacement) << "cut sequence";
    EXPECT_EQ(ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD") << "overlong";
    // Decoded, these bytes would be 0xD800, a surrogate; each of the three becomes its own U+FFFD,
    // hence the length 3 below.
    EXPECT_EQ(ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD") << "encoded surrogate";
    EXPECT_EQ(Utf16Length("\xED\xA0\x80"), 3u);
    EXPECT_EQ(FromUtf16(std::u16string(1, char16_t(0xD83D))), "\xEF\xBF\xBD") << "lone high";
    EXPECT_EQ(FromUtf16(std::u16string(1, char16_t(0xDE00)) + u"x"), "\xEF\xBF\xBDx") << "lone low";
}

}  // namespace
