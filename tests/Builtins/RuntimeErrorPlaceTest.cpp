#include <gtest/gtest.h>

#include <string>

#include "BuiltinTestSupport.h"

// A run-time error names the line that failed, even when a built-in raised
// it with no place of its own, and then each caller of the user functions it
// left, innermost first.
TEST(RuntimeErrorPlace, TheFailingLineAndTheCallsThatLedThere)
{
    const struct
    {
        const char* name;
        const char* source;
        const char* text;
    } cases[] = {
        {"a built-in with no place of its own", "int f()\n{\n  return GetSinglet([i: 1], 5);\n}",
         "A runtime error occured while executing t, line 3."},
        {"a built-in's own text, in a called function",
         "void note(int level)\n{\n  LogFile(level, \"x\");\n}\n"
         "int f() { note(7); return 1; }",
         "A runtime error occured while executing t, line 3. The log level 7 is not between 0 "
         "and 3. Called from t, line 5."},
        {"a division two calls deep",
         "int inner(int x)\n{\n  return 10 / x;\n}\n"
         "int middle(int x) { return inner(x); }\n"
         "int f()\n{\n  return middle(0);\n}",
         "A runtime error occured while executing t, line 3. Division by zero: the value right of "
         "/ is 0. Give the divisor another value, or test it before the division. Called from t, "
         "line 5. Called "
         "from t, line 8."},
        {"the same call made twice",
         "int inner(int x) { return 10 / x; }\n"
         "int f()\n{\n  int a = inner(10);\n  return inner(a - 1);\n}",
         "A runtime error occured while executing t, line 1. Division by zero: the value right of "
         "/ is 0. Give the divisor another value, or test it before the division. Called from t, "
         "line 5."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SBuiltinRun run(c.source);
        ASSERT_TRUE(run.compiled) << (run.sink.lines.empty() ? "" : run.sink.lines.front());
        EXPECT_EQ(run.Call("f", "int"), c.text);
        // A second run tells the same: the chain is the error's, not the code's.
        EXPECT_EQ(run.Call("f", "int"), c.text);
    }
}
