/*
 * Checks the list functions of the macro language from three sides: the values they return, the
 * calls that are refused, and the changes they make to a caller's variable. A last test looks at
 * the function table itself to see which rows carry an argument check.
 */
#include <gtest/gtest.h>

#include <string>

#include "BuiltinTestSupport.h"
#include "Macro/SystemFunctionTable.h"

TEST(ListBuiltins, ValuesOfEachOperation)
{
    // Union joins the lists and keeps duplicates, so 1, 2 and 2, 3 give 1, 2, 2, 3. Mixed integer
    // and real arguments give a real result. Lengths print with 17 significant digits, which is
    // why 25.4 appears as 25.399999999999999. GetSinglet counts from 0, so index 3 of three
    // elements is a runtime error.
    const SValueCase cases[] = {
        {"intList", "union([i: 1, 2], [i: 2, 3])", "[i: 1, 2, 2, 3]"},
        {"intList", "intersection([i: 1, 2], [i: 2, 3])", "[i: 2]"},
        {"intList", "minus([i: 1, 2], [i: 2, 3])", "[i: 1]"},
        {"intList", "intersection([i: 1, 2], [i: ])", "[i: ]"},
        {"stringList", R"(union([s: "a"], [s: "b"]))", "[s: a, b]"},
        {"realList", "union([r: 1.5], [i: 2])", "[r: 1.5, 2]"},
        {"pointList", "minus([p: MakePoint(1, 2, 3), MakePoint(4, 5, 6)], [p: MakePoint(4, 5, 6)])",
         "[p: 1, 2, 3]"},
        {"int", "min(3, 3)", "[i: 3]"},
        {"int", "max(3, 3)", "[i: 3]"},
        {"int", "min(4, -1)", "[i: -1]"},
        {"real", "min(2.5, 1)", "[r: 1]"},
        {"real", "max(2.5, 1)", "[r: 2.5]"},
        {"realList", "inch([r: 1, 2])", "[r: 25.399999999999999, 50.799999999999997]"},
        {"realList", "inch([i: 1])", "[r: 25.399999999999999]"},
        {"realList", "inch([r: ])", "[r: ]"},
        {"realList", "toinch([r: 25.4])", "[r: 1]"},
        {"int", "size([s: ])", "[i: 0]"},
        {"int", "size([p: MakePoint(1, 2, 3)])", "[i: 1]"},
        {"bool", "empty([r: ])", "[b: true]"},
        {"bool", "empty([b: false])", "[b: false]"},
        {"string", R"(GetSinglet([s: "a", "b", "c"], 0))", "[s: a]"},
        {"point", "GetSinglet([p: MakePoint(1, 2, 3), MakePoint(4, 5, 6)], 1)", "[p: 4, 5, 6]"},
        {"int", "GetSinglet([i: 1, 2, 3], 3)",
         "A runtime error occured while executing t, line 1."},
        {"int", "GetSinglet([i: 1, 2, 3], -1)",
         "A runtime error occured while executing t, line 1."},
    };
    ExpectValues(cases);
}

TEST(ListBuiltins, ChecksRefuseWhatTheOperationCannotTake)
{
    const char* cases[] = {
        "void f() { clear([i: 1]); }",
        "void f() { int i = 1; clear(i); }",
        "void f() { SetSinglet([i: 1], 0, 2); }",
        "void f() { intList l = [i: 1]; SetSinglet(l, 0, \"a\"); }",
        "void f() { print(1, 2); }",
        "void f() { intList l = min([i: 1], 2); }",
        "void f() { string s = min(\"a\", \"b\"); }",
        "void f() { int i = GetSinglet(1, 0); }",
        "void f() { realList r = inch([s: \"a\"]); }",
        "void f() { intList l = union([i: 1], [s: \"a\"]); }",
    };
    for (const char* source : cases) {
        SCOPED_TRACE(source);
        SBuiltinRun run(source);
        // A void function that runs normally yields "[i: ]", so any other text means that f did
        // not complete.
        EXPECT_NE(run.Call("f", "int"), "[i: ]");
        EXPECT_FALSE(run.sink.lines.empty());
    }
}

TEST(ListBuiltins, ClearAndSetSingletChangeTheCallersVariable)
{
    SBuiltinRun run("intList l = [i: 1, 2, 3];\nrealList r = [r: 1];\n"
                    "stringList t = [s: \"x\"];\n"
                    "void f() { SetSinglet(l, 1, 7); SetSinglet(r, 0, 2); clear(t); print(l); }\n"
                    "intList g() { sorted intList s; s = union(s, [i: 9, 1, 5]);\n"
                    "  SetSinglet(s, 0, 6); return s; }");
    ASSERT_TRUE(run.compiled);
    ASSERT_TRUE(run.sink.lines.empty()) << run.sink.lines.front();
    EXPECT_EQ(run.Call("f", "int"), "[i: ]");
    EXPECT_EQ(run.context->FindGlobal("l")->ToText(), "[i: 1, 7, 3]");
    // The integer 2 is stored in a real list, so SetSinglet converts the value to the list's type.
    EXPECT_EQ(run.context->FindGlobal("r")->ToText(), "[r: 2]");
    EXPECT_EQ(run.context->FindGlobal("t")->ToText(), "[s: ]");
    // A sorted list stays ordered.
    EXPECT_EQ(run.Call("g", "intList"), "[i: 5, 6, 9]");

    SBuiltinRun outOfRange("intList l = [i: 1];\nvoid f() { SetSinglet(l, 1, 7); }");
    EXPECT_EQ(outOfRange.Call("f", "int"), "A runtime error occured while executing t, line 2.");
    // The index is tested before anything is written, so the list keeps its old value.
    EXPECT_EQ(outOfRange.context->FindGlobal("l")->ToText(), "[i: 1]");
}

TEST(ListBuiltins, OnlyTheListOperationsCarryAnArgumentCheck)
{
    const SystemFunctionEntry* table = SystemFunctionTable();
    int checked = 0;
    for (std::size_t row = 0; row < kSystemFunctionCount; ++row)
        if (table[row].check) {
            ++checked;
            // The rows 212 to 224 are 13 in number, so these bounds together with the count show
            // that every one of them has a check. Moving a table row means changing the bounds.
            EXPECT_GE(row, 212u);
            EXPECT_LE(row, 224u);
        }
    EXPECT_EQ(checked, 13);
}
