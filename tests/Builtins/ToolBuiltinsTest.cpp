#include <gtest/gtest.h>

#include "BuiltinTestSupport.h"

TEST(ToolBuiltins, TypeNamesAndBodyLengths)
{
    const SValueCase cases[] = {
        {"string", "GetCutterTypeName(3)", "[s: Ball Nose]"},
        {"string", "GetCutterTypeName(11)", "[s: Bore Mill]"},
        {"string", "GetCutterTypeName(0)", "[s: ]"},
        {"string", "GetCutterTypeName(12)", "[s: ]"},
        {"real", "GetBodyLengthFromDefinition([r: 10, 0, 10, 20], 30)", "[r: 50]"},
        {"real", "GetBodyLengthFromDefinition([r: ], 30)", "[r: 30]"},
        {"real", "GetBodyLengthFromDefinition([r: 10, 0, 10], 30)",
         "A runtime error occured while executing , line 0."},
    };
    ExpectValues(cases);
}
