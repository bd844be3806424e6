/*
 * Checks that a false Assert ends the run with the line it stands on, before the statement after
 * it can change the global.
 */
#include <gtest/gtest.h>

#include "BuiltinTestSupport.h"

TEST(LogBuiltins, AssertOfFalseEndsTheRun)
{
    SBuiltinRun run("int reached;\nvoid f() { Assert(true); reached = 1; }\n"
                    "void g() { Assert(1 > 2); reached = 2; }");
    ASSERT_TRUE(run.compiled);
    EXPECT_EQ(run.Call("f", "int"), "[i: ]");
    EXPECT_EQ(run.Call("g", "int"), "A runtime error occured while executing t, line 3.");
    EXPECT_EQ(run.context->FindGlobal("reached")->ToText(), "[i: 1]");
}
