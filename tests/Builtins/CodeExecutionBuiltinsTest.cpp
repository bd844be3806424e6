/*
 * Checks the built-ins that compile and run a text while a macro is running. The cases cover the
 * value in each result type, the failure texts, and that neither a good nor a bad text leaves
 * functions or stack entries behind in the environment that ran it.
 */
#include <gtest/gtest.h>

#include <string>

#include "BuiltinTestSupport.h"

TEST(CodeExecutionBuiltins, ValueOfTheTextInEachType)
{
    // A text that fails while running reports its own reason, whereas one that does not compile is
    // reported at the calling line of t. The inch case prints 25.4 with 17 significant digits.
    const SValueCase cases[] = {
        {"bool", R"x(ExecuteB("1 < 2"))x", "[b: true]"},
        {"int", R"x(ExecuteI("6 * 7"))x", "[i: 42]"},
        {"intList", R"x(ExecuteIL("[i: 1, 2]"))x", "[i: 1, 2]"},
        {"real", R"x(ExecuteR("2 * 3.5"))x", "[r: 7]"},
        {"realList", R"x(ExecuteRL("inch([r: 1])"))x", "[r: 25.399999999999999]"},
        {"string", R"x(ExecuteS("\"a\" + \"b\""))x", "[s: ab]"},
        {"stringList", R"x(ExecuteSL("SplitString(\"a,b\", \",\")"))x", "[s: a, b]"},
        {"real", R"x(ExecuteR("ExecuteR(\"1.5\") * 2"))x", "[r: 3]"},
        {"real", R"x(ExecuteR("1 / 0"))x",
         "A runtime error occured while executing , line 1. Division by zero: the value right of / "
         "is 0. Give the divisor another value, or test it before the division."},
        {"real", R"x(ExecuteR("2 *"))x", "A runtime error occured while executing t, line 1."},
    };
    ExpectValues(cases);
}

TEST(CodeExecutionBuiltins, FailedTextLeavesNothingBehindAndTheNextRuns)
{
    // All calls share one context, so the failed text runs before the good ones. The answer 10
    // rather than 8 shows that the text reads the global as just assigned.
    SBuiltinRun run("real scale = 4;\n"
                    "bool bad() { return ExecuteB(\"1 +\"); }\n"
                    "real good() { return ExecuteR(\"2 * 3.5\"); }\n"
                    "real global() { scale = 5; return ExecuteR(\"scale * 2\"); }");
    ASSERT_TRUE(run.compiled);
    EXPECT_EQ(run.Call("bad", "bool"), "A runtime error occured while executing t, line 2.");
    EXPECT_EQ(run.environment.FindFunctionByName("__Temp"), nullptr);
    EXPECT_EQ(run.Call("good", "real"), "[r: 7]");
    EXPECT_EQ(run.Call("global", "real"), "[r: 10]");
    EXPECT_EQ(run.environment.FindFunctionByName("__Temp"), nullptr);
    EXPECT_EQ(run.environment.FindFunctionByName("__Temp1"), nullptr);
    EXPECT_EQ(run.context->Stack().EntryCount(), 0);
}

TEST(CodeExecutionBuiltins, TextThatWouldDefineMoreIsRefused)
{
    // Pasted between a function's return and its closing brace, this text would make two complete
    // functions, the second being g.
    SBuiltinRun run("real f() { return ExecuteR(\"1; } real g() { return 2\"); }");
    ASSERT_TRUE(run.compiled);
    EXPECT_EQ(run.Call("f", "real"), "A runtime error occured while executing t, line 1.");
    EXPECT_EQ(run.environment.FindFunctionByName("g"), nullptr);
}
