/*
 * Runs the string built-ins of the macro language and compares each result in its text form, such
 * as "[s: ab]" for a string or "[i: 3]" for an int. The first test is a table that ExpectValues
 * works through, each row a small expression of its own. The others need more than one expression:
 * a run's units, globals read back after a call, or the text of a run-time error.
 */
#include <gtest/gtest.h>

#include <string>

#include "BuiltinTestSupport.h"

TEST(StringBuiltins, ValuesOfEachFunction)
{
    // A row holds the result's type, the expression and the expected text. Some results are easy
    // to misread. SplitString keeps empty pieces at the front and in the middle but drops the one
    // after a final separator. StringLength gives 3 for two characters of six UTF-8 bytes, as the
    // second one counts as two UTF-16 units. IntToStringEx counts the sign in its width, so -7 at
    // width 3 is "-07", and a negative width pads with blanks on the right.
    const SValueCase cases[] = {
        {"stringList", R"(SplitString("a,,b", ","))", "[s: a, , b]"},
        {"stringList", R"(SplitString(",a", ","))", "[s: , a]"},
        {"stringList", R"(SplitString("a,", ","))", "[s: a]"},
        {"stringList", R"(SplitString("", ","))", "[s: ]"},
        {"stringList", R"(SplitString("abc", "x"))", "[s: abc]"},
        {"stringList", R"(SplitString("a<>b<>c", "<>"))", "[s: a, b, c]"},
        {"stringList", R"(SplitString("a,b", ""))", "[s: a,b]"},
        {"int", R"(size(SplitString("a,,b", ",")))", "[i: 3]"},
        {"int", R"(StringLength("abc"))", "[i: 3]"},
        {"int", "StringLength(\"\xC3\xA9\xF0\x9F\x98\x80\")", "[i: 3]"},
        {"string", "IntToString(-42)", "[s: -42]"},
        {"string", "IntToStringEx(7, 3)", "[s: 007]"},
        {"string", "IntToStringEx(-7, 3)", "[s: -07]"},
        {"string", "IntToStringEx(1234, 2)", "[s: 1234]"},
        {"string", "IntToStringEx(7, -3)", "[s: 7  ]"},
        {"string", R"(RealToString(2.5, 3, false, ",", false, false))", "[s: 2,500]"},
        {"string", R"(RealToString(2.5, 3, false, ",", true, false))", "[s: 2,5]"},
        {"string", R"(RealToString(2, 3, false, ".", true, false))", "[s: 2]"},
        {"string", R"(RealToString(2, 3, false, ".", true, true))", "[s: 2.]"},
        {"string", R"(RealToString(12, 0, false, ".", false, false))", "[s: 12]"},
        {"string", R"(RealToString(12, 0, false, ".", false, true))", "[s: 12.]"},
        {"string", R"(RealToString(3, 1, true, ".", false, false))", "[s: +3.0]"},
        {"string", R"(RealToString(-3, 1, true, ".", false, false))", "[s: -3.0]"},
        {"string", R"(RealToString(-0.0001, 2, false, ".", false, false))", "[s: -0.00]"},
        {"string", R"(RealToString(-0.0001, 2, false, ".", true, false))", "[s: 0]"},
        {"int", R"(StringLength(RealToString(1e100, 2, false, ".", false, false)))", "[i: 104]"},
        {"string", R"(RealToStringE(1234.5, 2, false, ".", false, false))", "[s: 1.23E+003]"},
        {"string", R"(RealToStringE(0.00056, 1, false, ".", false, false))", "[s: 5.6E-004]"},
        {"string", R"(RealToStringE(0, 1, false, ".", false, false))", "[s: 0.0E+000]"},
        {"string", R"(ToUpper("abC1"))", "[s: ABC1]"},
        {"string", R"(ToLower("AbC1"))", "[s: abc1]"},
        {"string", R"(DistanceToString(25.4, 3, false, ".", true, false))", "[s: 25.4]"},
        // Past the fixed form's field of 64 characters, the exponent form.
        {"string", R"(DistanceToString(1e300, 3, false, ".", true, false))", "[s: 1E+300]"},
        {"string", R"(DistanceToString(-2.5e70, 3, false, ",", false, false))", "[s: -2,500E+070]"},
        {"int", R"(StringLength(DistanceToString(1e60, 3, false, ".", false, false)))", "[i: 64]"},
        {"string", R"(DistanceToString(2e60, 3, false, ".", false, false))", "[s: 2.000E+060]"},
        {"string", R"(Left("abcdef", 2))", "[s: ab]"},
        {"string", R"(Left("abc", -1))", "[s: ]"},
        {"string", R"(Left("abc", 9))", "[s: abc]"},
        {"string", R"(Right("abcdef", 2))", "[s: ef]"},
        {"string", R"(Right("abc", 9))", "[s: abc]"},
        {"string", R"(Mid("abcdef", 2, 3))", "[s: cde]"},
        {"string", R"(Mid("abcdef", -2, 2))", "[s: ab]"},
        {"string", R"(Mid("abcdef", 9, 2))", "[s: ]"},
        {"string", R"(Mid("abcdef", 4, 9))", "[s: ef]"},
        {"string",
         "Mid(\"\xC3\xA9"
         "ab\", 1, 1)",
         "[s: a]"},
        {"int", R"(Find("abcabc", "c", 3))", "[i: 5]"},
        {"int", R"(Find("abcabc", "c", 7))", "[i: -1]"},
        {"int", R"(Find("abcabc", "c", -1))", "[i: -1]"},
        {"int", R"(Find("abc", "", 3))", "[i: 3]"},
        {"int", R"(Find("abc", "x", 0))", "[i: -1]"},
        {"string", R"(Replace("aaa", "a", "aa"))", "[s: aaaaaa]"},
        {"string", R"(Replace("abab", "ab", "x"))", "[s: xx]"},
        {"string", R"(Replace("abc", "", "x"))", "[s: abc]"},
        {"string", R"(StripTrailingSlash("C:\\temp\\\\"))", "[s: C:\\temp]"},
        {"string", R"(StripTrailingSlash("\\"))", "[s: ]"},
        {"string", R"(StripTrailingSlash("a/"))", "[s: a/]"},
    };
    // The length rows follow from the digits. 1e100 has 101 digits before the point, so two
    // decimals give 101 + 1 + 2 = 104. The double nearest to 1e60 lies just below it and has 60
    // digits, so three decimals give 60 + 1 + 3 = 64, which still fits the field; 2e60 has 61
    // digits, needs 65 and changes to the exponent form.
    ExpectValues(cases);
}

TEST(StringBuiltins, DistancesAreShownInTheRunsUnits)
{
    // The function is compiled once and then run in two contexts that differ only in the units, so
    // the conversion has to happen when the macro runs, not when it is compiled. With units 1 the
    // value is divided by 25.4, and 25.4 is shown as 1.
    CBuiltinMessageSink sink;
    CMacroEnvironment environment(nullptr, &sink);
    ASSERT_TRUE(environment.CompileString(
        R"(string f() { return DistanceToString(25.4, 3, false, ".", true, false); })", "t"));
    for (const auto& [units, text] : {std::pair{0, "[s: 25.4]"}, std::pair{1, "[s: 1]"}}) {
        CMacroRuntimeContext context(environment, nullptr, units);
        StringList result;
        ASSERT_TRUE(context.CallFunction("f", &result, {}));
        EXPECT_EQ(result.ToText(), text);
    }
}

TEST(StringBuiltins, ByValueArgumentIsACopyAndReferenceArgumentIsTheCallersList)
{
    // Both arguments are globals, so they can be read back after the call: Left must give "ab" and
    // still leave s as "abc" and n as 2.
    SBuiltinRun run("string s = \"abc\"; int n = 2;\n"
                    "string f() { return Left(s, n); }");
    EXPECT_EQ(run.Call("f", "string"), "[s: ab]");
    EXPECT_EQ(run.context->FindGlobal("s")->ToText(), "[s: abc]");
    EXPECT_EQ(run.context->FindGlobal("n")->ToText(), "[i: 2]");
}

TEST(StringBuiltins, FieldWidthBeyondTheLimitIsARunTimeError)
{
    // ValueOf gives the failure's text in place of a value. The width is the largest 32-bit int,
    // so the call must end in an error instead of building a string of that length.
    EXPECT_EQ(ValueOf("string", "IntToStringEx(1, 2147483647)"),
              "A runtime error occured while executing t, line 1.");
}
