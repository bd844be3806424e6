/*
 * Checks the log file and assertion functions by running small programs and reading back the texts
 * that reached the captured log window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PostTestSupport.h"

TEST(LoggingBuiltins, LogFileWritesOneLineOfTheLevel)
{
    SPostRun run("void f() { LogFile(0, \"plain\"); LogFile(1, \"note\"); LogFile(2, \"careful\");"
                 " LogFile(3, \"broken\"); LogFile(1, \"\"); }");
    ASSERT_TRUE(run.compiled);
    EXPECT_EQ(run.CallVoid("f"), "ran");
    // Level 0 has no name, so its line starts with the colon. An empty message still writes a
    // line.
    const std::vector<std::string> expected = {": plain\n", "information: note\n",
                                               "warning: careful\n", "error: broken\n",
                                               "information: \n"};
    EXPECT_EQ(run.logged.window.Texts(), expected);
}

TEST(LoggingBuiltins, LogFileRefusesLevelsWithoutPrefix)
{
    // Covers the values on both sides of the valid range 0 to 3, and one far beyond it.
    for (const char* level : {"-1", "4", "67108865"}) {
        SCOPED_TRACE(level);
        SPostRun run(std::string("void f() { LogFile(") + level + ", \"x\"); }");
        EXPECT_EQ(run.CallVoid("f"),
                  std::string("A runtime error occured while executing t, line 1. The log level ") +
                      level + " is not between 0 and 3.");
        // The level is refused before anything is written to the log.
        EXPECT_TRUE(run.logged.window.Texts().empty());
    }
}

TEST(LoggingBuiltins, AssertStopsTheRunOnFalse)
{
    SPostRun run("int f() { Assert(1 == 1); return 1; }\n"
                 "int g() { Assert(false); return 2; }");
    EXPECT_EQ(run.Call("f", "int"), "[i: 1]");
    EXPECT_EQ(run.Call("g", "int"), "A runtime error occured while executing t, line 2.");
}
