/*
 * Checks the built-ins that convert between A, B, C angle triples, tool axis directions and sets
 * of three axes, and those that carry them through work plane steps. Values go into the macros as
 * text and come back as lists of numbers, which ExpectNear compares within a tolerance. Results
 * that are snapped to exact values are compared as text through ExpectValues instead. The last
 * test converts random directions and triples there and back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Builtins/BuiltinTestSupport.h"

namespace {
// Rounding of the quaternion and matrix steps of a conversion; angles come
// back through inverse trigonometry near its steep ends.
constexpr double kAxisTolerance = 1e-9;
// An arccosine close to 1 turns an error of 1e-16 into about 1.4e-8 radians, nearly 1e-6 degrees,
// so angles need a much wider margin than coordinates.
constexpr double kAngleTolerance = 1e-5;  // degrees

// Full precision, so that a value handed back into a macro is the same.
std::string Exact(double value)
{
    char text[32];
    // Seventeen significant digits are enough to bring back the same double. The longest such text
    // has 24 characters, sign and exponent included, so the buffer holds it.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The values an expression of a real or point list type gives, points as
// their three coordinates in order.
std::vector<double> ValuesOf(const std::string& typeWord, const std::string& expression)
{
    SBuiltinRun run(typeWord + " f() { return " + expression + "; }");
    // Any line in the sink counts as a failure, even if the program compiled.
    EXPECT_TRUE(run.compiled && run.sink.lines.empty()) << expression;
    std::vector<double> values;
    // Tests for the prefix, so "point" and "pointList" both take this branch; a single point comes
    // back as a list of one.
    if (typeWord.rfind("point", 0) == 0) {
        PointList result;
        EXPECT_TRUE(run.context->CallFunction("f", &result, {})) << expression;
        for (const Cxyz<double>& p : result.Elements())
            values.insert(values.end(), {p.x, p.y, p.z});
    } else {
        RealList result;
        EXPECT_TRUE(run.context->CallFunction("f", &result, {})) << expression;
        values = result.Elements();
    }
    return values;
}

void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected,
                double tolerance)
{
    // Returns from this helper when the sizes differ, which keeps the loop from reading past the
    // shorter list. The calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << i;
}

std::string PointText(double x, double y, double z)
{
    return "MakePoint(" + Exact(x) + ", " + Exact(y) + ", " + Exact(z) + ")";
}
}  // namespace

TEST(ToolAxisBuiltins, AxesOfTriples)
{
    struct Case
    {
        const char* type;
        const char* expression;
        std::vector<double> values;
    };
    // A work plane step is five numbers: a kind, three coordinates and an angle. Kind 0 turns
    // about the given axis. The last argument of rTransformABC repeats the steps, so C goes from
    // 10 to 40 with one turn of 30 degrees and to 70 with two. The second AxesToABC row has a
    // first axis of (7, 7, 7) and the same result, so that axis does not affect it.
    const Case cases[] = {
        {"point", "ABCToToolAxis(0, 0, 0)", {0, 0, 1}},
        {"point", "ABCToToolAxis(90, 0, 0)", {0, -1, 0}},
        {"point", "ABCToToolAxis(0, 90, 0)", {1, 0, 0}},
        {"point", "ABCToToolAxis(0, 0, 90)", {0, 0, 1}},
        {"pointList", "ABCToAxes(0, 0, 90)", {0, 1, 0, -1, 0, 0, 0, 0, 1}},
        {"realList", "ToolAxisToABC(MakePoint(0, -1, 0))", {90, 0, 0}},
        {"realList", "ToolAxisToABC(MakePoint(0, 0, 1))", {0, 0, 0}},
        {"realList",
         "AxesToABC(MakePoint(0, 1, 0), MakePoint(-1, 0, 0), MakePoint(0, 0, 1))",
         {0, 0, 90}},
        {"realList",
         "AxesToABC(MakePoint(7, 7, 7), MakePoint(-1, 0, 0), MakePoint(0, 0, 1))",
         {0, 0, 90}},
        {"realList", "rTransformABC(0, 0, 0, [r: ], 1)", {0, 0, 0}},
        // A zero rotation whose tool axis stays vertical keeps C at 0.
        {"realList", "rTransformABC(0, 0, 0, [r: 0, 0, 0, 1, 30], 1)", {0, 0, 0}},
        {"realList", "rTransformABC(0, 0, 10, [r: 0, 0, 0, 1, 30], 1)", {0, 0, 40}},
        {"realList", "rTransformABC(0, 0, 10, [r: 0, 0, 0, 1, 30], 2)", {0, 0, 70}},
        {"realList", "rTransformABC(0, 0, 0, [r: 0, 1, 0, 0, 90], 1)", {90, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        const bool angles = std::string(c.type) == "realList";
        ExpectNear(ValuesOf(c.type, c.expression), c.values,
                   angles ? kAngleTolerance : kAxisTolerance);
    }
}

// A step of kind 1 leaves a direction as it is, and so does a repeat count of zero or less. (0, 0,
// 2) is brought to length 1 but (0, 0.5, 0.5) comes back unchanged, so a result need not be a unit
// vector. Seven numbers do not make whole steps of five and are an error. Two steps repeated 50000
// times are the most accepted here: 50000 * 45 degrees is exactly 6250 full turns, which gives (1,
// 0, 0) again.
TEST(ToolAxisBuiltins, DirectionsThroughWorkPlanes)
{
    // Snapped results are exact, so they compare as text.
    const SValueCase cases[] = {
        {"point", "rTransformVec(MakePoint(0, 0, 1), [r: 0, 1, 0, 0, 90])", "[p: 0, -1, 0]"},
        {"point", "rTransformVec(MakePoint(0, 0, 1), [r: 1, 10, 20, 30, 0])", "[p: 0, 0, 1]"},
        {"point", "rTransformVec(MakePoint(0.00001, 0, 1), [r: ])", "[p: 0, 0, 1]"},
        {"point", "rTransformVec(MakePoint(0, 0, 2), [r: ])", "[p: 0, 0, 1]"},
        {"point", "rTransformVec(MakePoint(0, 0.5, 0.5), [r: ])", "[p: 0, 0.5, 0.5]"},
        {"point", "rTransformVecEx(MakePoint(1, 0, 0), [r: 0, 0, 0, 1, 45], 2)", "[p: 0, 1, 0]"},
        {"point", "rTransformVecEx(MakePoint(1, 0, 0), [r: 0, 0, 0, 1, 45], 0)", "[p: 1, 0, 0]"},
        {"point", "rTransformVecEx(MakePoint(1, 0, 0), [r: 0, 0, 0, 1, 45], -3)", "[p: 1, 0, 0]"},
        {"point", "rTransformVec(MakePoint(0, 0, 1), [r: 0, 1, 0, 0, 90, 1, 2])",
         "A runtime error occured while executing t, line 1."},
        {"realList", "rTransformABC(0, 0, 0, [r: 0, 1, 0, 0, 90, 1, 2], 1)",
         "A runtime error occured while executing t, line 1."},
        // Repeated, the steps are too many to keep.
        {"realList", "rTransformABC(0, 0, 0, [r: 0, 0, 0, 1, 30], 2147483647)",
         "A runtime error occured while executing t, line 1."},
        {"point", "rTransformVecEx(MakePoint(1, 0, 0), [r: 0, 0, 0, 1, 45, 1, 1, 0, 0, 0], 50001)",
         "A runtime error occured while executing t, line 1."},
        {"point", "rTransformVecEx(MakePoint(1, 0, 0), [r: 0, 0, 0, 1, 45, 1, 1, 0, 0, 0], 50000)",
         "[p: 1, 0, 0]"},
    };
    ExpectValues(cases);
}

TEST(ToolAxisBuiltins, ConversionsGoBothWays)
{
    // The fixed seed makes a failure repeatable, and the traces name the direction that was being
    // tried.
    std::mt19937 random(54);
    std::uniform_real_distribution<double> angle(-180, 180);
    std::uniform_real_distribution<double> component(-1, 1);
    for (int i = 0; i < 40; ++i) {
        double x = component(random), y = component(random), z = component(random);
        // ABCToToolAxis gives a vector of length 1, so the random direction has to be scaled to
        // that before the two can be compared.
        const double length = std::sqrt(x * x + y * y + z * z);
        x /= length, y /= length, z /= length;
        SCOPED_TRACE(PointText(x, y, z));
        const std::vector<double> abc =
            ValuesOf("realList", "ToolAxisToABC(" + PointText(x, y, z) + ")");
        ASSERT_EQ(abc.size(), 3u);
        ExpectNear(ValuesOf("point", "ABCToToolAxis(" + Exact(abc[0]) + ", " + Exact(abc[1]) +
                                         ", " + Exact(abc[2]) + ")"),
                   {x, y, z}, 1e-9);

        const std::string triple =
            Exact(angle(random)) + ", " + Exact(angle(random)) + ", " + Exact(angle(random));
        // Different triples can describe the same orientation: (0, 180, 0) and (180, 0, 180) give
        // the same axes. The angles that come back are therefore not compared with the first ones;
        // they are turned into axes again, and the two sets of axes are compared.
        const std::vector<double> axes = ValuesOf("pointList", "ABCToAxes(" + triple + ")");
        ASSERT_EQ(axes.size(), 9u);
        const std::vector<double> back =
            ValuesOf("realList", "AxesToABC(" + PointText(axes[0], axes[1], axes[2]) + ", " +
                                     PointText(axes[3], axes[4], axes[5]) + ", " +
                                     PointText(axes[6], axes[7], axes[8]) + ")");
        ASSERT_EQ(back.size(), 3u);
        const std::vector<double> again =
            ValuesOf("pointList", "ABCToAxes(" + Exact(back[0]) + ", " + Exact(back[1]) + ", " +
                                      Exact(back[2]) + ")");
        ExpectNear(again, axes, 1e-9);
    }
}
