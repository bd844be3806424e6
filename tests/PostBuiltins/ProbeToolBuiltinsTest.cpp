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
