/*
 * Evaluates macro expressions that call the tool built-ins and compares the results with tables of
 * expected values. Holder and body definitions are flat lists of diameter and height pairs, so
 * many cases turn on an empty list, an odd count or a diameter that is not positive. Three tests
 * leave the comparison of printed results to ExpectValues; the last compiles a small function for
 * each case and compares numbers within a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "BuiltinTestSupport.h"

TEST(ToolBuiltins, TypeNamesAndBodyLengths)
{
    // Numbers 0 and 12 give an empty name, not an error. The body length is the last height plus
    // the second argument, 20 + 30 = 50, so an empty definition leaves 30.
    const SValueCase cases[] = {
        {"string", "GetCutterTypeName(3)", "[s: Ball Nose]"},
        {"string", "GetCutterTypeName(11)", "[s: Bore Mill]"},
        {"string", "GetCutterTypeName(0)", "[s: ]"},
        {"string", "GetCutterTypeName(12)", "[s: ]"},
        {"real", "GetBodyLengthFromDefinition([r: 10, 0, 10, 20], 30)", "[r: 50]"},
        {"real", "GetBodyLengthFromDefinition([r: ], 30)", "[r: 30]"},
        {"real", "GetBodyLengthFromDefinition([r: 10, 0, 10], 30)",
         "A runtime error occured while executing t, line 1."},
    };
    ExpectValues(cases);
}

TEST(ToolBuiltins, HolderAndBodyDefinitions)
{
    const char* const error = "A runtime error occured while executing t, line 1.";
    // The holder maximum falls back to 0 for an empty list or a diameter of -5, and counts a last
    // diameter that has no height, as 40 here. The definition functions raise an error for such
    // input instead.
    const SValueCase cases[] = {
        {"bool", "IsToolHolderDefined([r: ])", "[b: false]"},
        {"bool", "IsToolHolderDefined([r: 10])", "[b: false]"},
        {"bool", "IsToolHolderDefined([r: 10, 0])", "[b: true]"},
        {"real", "GetMaxToolHolderDiameter([r: ])", "[r: 0]"},
        {"real", "GetMaxToolHolderDiameter([r: 10, 0, 25, 30, 18, 50])", "[r: 25]"},
        {"real", "GetMaxToolHolderDiameter([r: -5, 0])", "[r: 0]"},
        {"real", "GetMaxToolHolderDiameter([r: 10, 0, 40])", "[r: 40]"},
        {"real", "GetBodyLengthFromDefinition([r: 6, 0, 6, 40], 20)", "[r: 60]"},
        {"real", "GetMaxDiameterFromDefinition([r: 6, 0, 8, 40, 7, 50])", "[r: 8]"},
        {"real", "GetMaxDiameterFromDefinition([r: ])", error},
        {"real", "GetFirstDiameterFromDefinition([r: 6, 0, 8, 40])", "[r: 6]"},
        {"real", "GetFirstDiameterFromDefinition([r: 0, 0, 6, 40])", error},
        {"real", "GetLastDiameterFromDefinition([r: 6, 0, 8, 40])", "[r: 8]"},
        {"real", "GetLastDiameterFromDefinition([r: 6, 0, 8])", error},
        {"real", "GetLastDiameterFromDefinition([r: 6, 0, -8, 40])", error},
    };
    ExpectValues(cases);
}

TEST(ToolBuiltins, JoinedHolderSegments)
{
    const char* const error = "A runtime error occured while executing t, line 1.";
    // The second holder is raised by the last height of the first: 0 and 15 become 20 and 35. A
    // second point at the first holder's end height (9, 20) and a leading zero diameter in the
    // second holder are dropped.
    const SValueCase cases[] = {
        {"realList", "JoinHolderSegments([r: 10, 0, 10, 20], [r: 8, 0, 8, 15])",
         "[r: 10, 0, 10, 20, 8, 20, 8, 35]"},
        {"realList", "JoinHolderSegments([r: 10, 0, 10, 20, 9, 20], [r: 8, 0, 8, 15])",
         "[r: 10, 0, 10, 20, 8, 20, 8, 35]"},
        {"realList", "JoinHolderSegments([r: 10, 0, 10, 20], [r: 0, 5, 8, 0, 8, 15])",
         "[r: 10, 0, 10, 20, 8, 20, 8, 35]"},
        {"realList", "JoinHolderSegments([r: 0, 0, 10, 0, 10, 20], [r: 8, 0, 8, 15])",
         "[r: 0, 0, 10, 0, 10, 20, 8, 20, 8, 35]"},
        {"realList", "JoinHolderSegments([r: ], [r: 8, 0, 8, 15])", "[r: 8, 0, 8, 15]"},
        {"realList", "JoinHolderSegments([r: 10, 0, 10], [r: 8, 0])", error},
        {"realList", "JoinHolderSegments([r: 10, 0], [r: 8, 0, 8])", error},
    };
    ExpectValues(cases);
}

TEST(ToolBuiltins, CuspHeightsAndSteps)
{
    struct Case
    {
        const char* expression;
        double value;
    };
    // The cusp is r - sqrt(r² - (s/2)²), with the step s first divided by the cosine of the angle
    // for dropped passes and by the sine for Z profiles. Radius 5, step 2 at 60 degrees gives s =
    // 4 and 5 - sqrt(21) = 0.4174243. Impossible input gives -1, or the fourth argument of the
    // step-over function.
    const Case cases[] = {
        {"GetDroppedPassesCuspHeight(5, 2, 0)", 5 - std::sqrt(24.0)},
        {"GetDroppedPassesCuspHeight(5, 2, 60)", 0.4174243},
        {"GetDroppedPassesCuspHeight(5, 12, 0)", -1},
        {"GetDroppedPassesCuspHeight(5, 2, 90)", -1},
        {"GetDroppedPassesCuspHeight(0, 1, 0)", 0.1339746},
        {"GetDroppedPassesStepOver(5, 0.1, 0, -7)", 1.9899749},
        {"GetDroppedPassesStepOver(5, 0.1, 60, -7)", 0.9949874},
        {"GetDroppedPassesStepOver(5, 11, 0, -7)", -7},
        {"GetDroppedPassesStepOver(5, 0.1, 90, -7)", -7},
        {"GetZProfileCuspHeight(5, 2, 90)", 0.1010205},
        {"GetZProfileCuspHeight(5, 2, 30)", 0.4174243},
        {"GetZProfileCuspHeight(5, 2, 0)", -1},
        {"GetZProfileStepDown(5, 0.1, 90)", 1.9899749},
        {"GetZProfileStepDown(5, 0.1, 0)", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        SBuiltinRun run(std::string("real f() { return ") + c.expression + "; }");
        RealList result;
        ASSERT_TRUE(run.context->CallFunction("f", &result, {}));
        ASSERT_EQ(result.Size(), 1u);
        // The table's literals carry seven decimals, hence a wider tolerance than the round trip
        // below needs.
        EXPECT_NEAR(result.Elements().front(), c.value, 1e-7);
    }
    // Within their range the step functions undo the cusp functions.
    SBuiltinRun run("real f() { return GetDroppedPassesStepOver(3, "
                    "GetDroppedPassesCuspHeight(3, 1.5, 40), 40, -1); }");
    RealList result;
    ASSERT_TRUE(run.context->CallFunction("f", &result, {}));
    EXPECT_NEAR(result.Elements().front(), 1.5, 1e-9);
}
