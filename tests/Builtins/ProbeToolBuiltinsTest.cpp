#include <gtest/gtest.h>

#include "PostTestSupport.h"

// Without a readable probe file every probe has the default shape.
TEST(ProbeToolBuiltins, ProbesWithoutDefinitionsHaveTheDefaultShape)
{
    const SValueCase cases[] = {
        {"realList", R"(GetInspectionProbeHolderDefinition("Probe 1"))", "[r: ]"},
        {"real", R"(GetInspectionProbeDiameter("Probe 1"))", "[r: 6]"},
        {"real", R"(GetInspectionProbeLength("Probe 1"))", "[r: 100]"},
        {"string", R"(GetToolTipDescription("lib", 7))", "[s: ]"},
        {"string", R"(GetToolHolderDescription("", -1))", "[s: ]"},
    };
    ExpectValues(cases);
}

// The test executable's folder has no probe file: every query says so in the
// run's log, once per call.
TEST(ProbeToolBuiltins, QueriesOfAnUnreadProbeFileLogWhyTheyAnswerDefaults)
{
    SPostRun run("real f() { return GetInspectionProbeDiameter(\"Probe 1\") + "
                 "GetInspectionProbeLength(\"Probe 1\"); }");
    ASSERT_TRUE(run.compiled);
    EXPECT_EQ(run.Call("f", "real"), "[r: 106]");
    const std::vector<std::string> lines = run.logged.window.Texts();
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines)
        EXPECT_EQ(line, "error: Inspection ini file not found\n");
}
