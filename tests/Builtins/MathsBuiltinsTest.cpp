/*
 * Checks the macro language's maths functions from two sides. Tables of expressions go through
 * ExpectValues, which takes the result type, the expression and the expected list literal. A last
 * test calls a function straight from C++ with malformed argument lists, which an expression in a
 * table does not do.
 */
#include <gtest/gtest.h>

#include <string>

#include "BuiltinTestSupport.h"

TEST(MathsBuiltins, ValuesOfEachFunction)
{
    // Angles are in degrees throughout: sin(90) is 1, and radians(1) gives 57.2958, so it takes
    // radians and returns degrees. arg(x, y) answers from 0 upwards, so (1, -1) is 315 rather than
    // -45. integer() cuts towards zero, unlike floor().
    const SValueCase cases[] = {
        {"int", "abs(-3)", "[i: 3]"},
        {"int", "abs(-2147483647 - 1)", "[i: -2147483648]"},
        {"real", "fabs(-2.5)", "[r: 2.5]"},
        {"real", "square(-3)", "[r: 9]"},
        {"real", "cube(-2)", "[r: -8]"},
        {"real", "sqrt(-4)", "[r: 0]"},
        {"real", "sqrt(9)", "[r: 3]"},
        {"real", "log(1)", "[r: 0]"},
        {"real", "log10(1000)", "[r: 3]"},
        {"real", "floor(-2.5)", "[r: -3]"},
        {"real", "ceil(2.1)", "[r: 3]"},
        {"real", "RoundUp(2.1)", "[r: 3]"},
        {"real", "pow(2, 10)", "[r: 1024]"},
        {"real", "round(radians(3.14159265358979), 9)", "[r: 180]"},
        {"real", "round(radians(1), 4)", "[r: 57.2958]"},
        {"real", "arg(1, 0)", "[r: 0]"},
        {"real", "arg(0, 1)", "[r: 90]"},
        {"real", "arg(0, -1)", "[r: 270]"},
        {"real", "arg(0, 0)", "[r: 0]"},
        {"real", "arg(-1, 0)", "[r: 180]"},
        {"real", "arg(1, -1)", "[r: 315]"},
        {"int", "integer(-0.5)", "[i: 0]"},
        {"int", "integer(2.99)", "[i: 2]"},
        {"int", "integer(-2.7)", "[i: -2]"},
        {"int", "integer(1e300)", "[i: -2147483648]"},
        {"real", "sin(90)", "[r: 1]"},
        {"real", "cos(180)", "[r: -1]"},
        {"real", "round(tan(45), 12)", "[r: 1]"},
        {"real", "atan(1)", "[r: 45]"},
        {"real", "asin(1)", "[r: 90]"},
        {"real", "acos(0)", "[r: 90]"},
    };
    ExpectValues(cases);
}

// Halves and less go towards zero; a scaled magnitude below one but above a
// half rounds up, as the core rounding decided (not to 0).
TEST(MathsBuiltins, RoundToDecimalPlaces)
{
    // The second argument counts decimals, and a negative one rounds left of the point: 1234.5678
    // at -2 scales to 12.345678, rounds to 12 and returns 1200. The two bool rows require very
    // large magnitudes to come back unchanged.
    const SValueCase cases[] = {
        {"real", "round(1.26, 1)", "[r: 1.3]"},
        {"real", "round(1.25, 1)", "[r: 1.2]"},
        {"real", "round(0.4, 0)", "[r: 0]"},
        {"real", "round(0.6, 0)", "[r: 1]"},
        {"real", "round(2.5, 0)", "[r: 2]"},
        {"real", "round(-2.5, 0)", "[r: -2]"},
        {"real", "round(-1.7, 0)", "[r: -2]"},
        {"real", "round(1234.5678, -2)", "[r: 1200]"},
        {"bool", "round(1e300, 2) == 1e300", "[b: true]"},
        {"bool", "round(-1e15 - 0.75, 1) == -1e15 - 0.75", "[b: true]"},
    };
    ExpectValues(cases);
}

TEST(MathsBuiltins, ArgumentMustHoldOneValue)
{
    SBuiltinRun run("int unrelated;");
    IntList result;
    IntList two;
    two.Add(1);
    two.Add(2);
    IntList none;
    // Two values and no value must fail alike, leaving the result empty and the stack without
    // entries, so the same context can serve the next pass.
    for (IntList* argument : {&two, &none}) {
        EXPECT_EQ(FailureText([&] { run.context->CallFunction("abs", &result, {argument}); }),
                  "A runtime error occured while executing , line 0.");
        EXPECT_TRUE(result.IsEmpty());
        EXPECT_EQ(run.context->Stack().EntryCount(), 0);
    }
}
