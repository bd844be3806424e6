/*
 * Checks the list type that holds points and the script functions that work on them. Results are
 * compared as text, in which a point list is one flat run of coordinates without marks between
 * points. Most functions are evaluated as script expressions, while the argument checks call them
 * directly through the context, with lists that a script call would not easily produce.
 */
#include <gtest/gtest.h>

#include <string>

#include "BuiltinTestSupport.h"

TEST(PointList, OrderEqualityAndText)
{
    PointList unsorted;
    // A list made with true keeps its points in order and drops an equal one, so the same two
    // additions leave one point here and two in the unsorted list.
    PointList sorted(true);
    for (PointList* list : {&unsorted, &sorted}) {
        list->Add({1, 2, 3});
        list->Add({1, 2, 3});
    }
    EXPECT_EQ(unsorted.Size(), 2u);
    EXPECT_EQ(sorted.Size(), 1u);

    // Points are ordered by x, then y, then z: -1 comes first, and of the two with x = 0 the one
    // with y = 1 precedes y = 5, although its z is larger.
    PointList ordered(true);
    ordered.Add({0, 5, 0});
    ordered.Add({0, 1, 9});
    ordered.Add({-1, 9, 9});
    EXPECT_EQ(ordered.ToText(), "[p: -1, 9, 9, 0, 1, 9, 0, 5, 0]");

    // No tolerance: a point off in the tenth decimal is another point.
    PointList held;
    held.Add({1, 2, 3});
    PointList nearly;
    nearly.Add({1, 2, 3.0000000001});
    held.Subtract(nearly);
    EXPECT_EQ(held.ToText(), "[p: 1, 2, 3]");
    held.Intersect(nearly);
    EXPECT_EQ(held.ToText(), "[p: ]");

    PointList text;
    text.Add({1, 2, 3});
    text.Add({4.5, 0, -1});
    EXPECT_EQ(text.ToText(), "[p: 1, 2, 3, 4.5, 0, -1]");
    // Negative zero is written as plain 0, so the sign doesn't leak into the text.
    PointList negativeZero;
    negativeZero.Add({0.1, -0.0, 2});
    EXPECT_EQ(negativeZero.ToText(), "[p: 0.1, 0, 2]");
}

TEST(PointBuiltins, ValuesOfEachFunction)
{
    // Points coincide strictly below a distance of 0.000001. The last argument of Distance2D names
    // the axis left out: without axis 2 the distance is sqrt(9 + 16) = 5, without axis 0 it is
    // sqrt(16 + 144), and an axis out of range gives the full 13. In Midpoint2D the fourth
    // argument picks the point whose coordinate is kept on the axis left out.
    const SValueCase cases[] = {
        {"point", "MakePoint(1, 2.5, -3)", "[p: 1, 2.5, -3]"},
        {"bool", "IsCoincidentTo(MakePoint(0, 0, 0), MakePoint(0, 0, 0.0000009))", "[b: true]"},
        {"bool", "IsCoincidentTo(MakePoint(0, 0, 0), MakePoint(0, 0, 0.000001))", "[b: false]"},
        {"real", "GetOrdinateValue(MakePoint(1, 2, 3), 1)", "[r: 2]"},
        {"real", "GetOrdinateValue(MakePoint(1, 2, 3), 3)", "[r: 0]"},
        {"real", "GetOrdinateValue(MakePoint(1, 2, 3), -1)", "[r: 0]"},
        {"real", "GetXPosition(MakePoint(1, 2, 3))", "[r: 1]"},
        {"real", "GetYPosition(MakePoint(1, 2, 3))", "[r: 2]"},
        {"real", "GetZPosition(MakePoint(1, 2, 3))", "[r: 3]"},
        {"real", "Distance(MakePoint(0, 0, 0), MakePoint(3, 4, 12))", "[r: 13]"},
        {"real", "Distance2D(MakePoint(0, 0, 0), MakePoint(3, 4, 12), 2)", "[r: 5]"},
        {"real", "Distance2D(MakePoint(0, 0, 0), MakePoint(3, 4, 12), 0)",
         "[r: 12.649110640673518]"},
        {"real", "Distance2D(MakePoint(0, 0, 0), MakePoint(3, 4, 12), 5)", "[r: 13]"},
        {"point", "Midpoint(MakePoint(0, 0, 0), MakePoint(2, 4, 6))", "[p: 1, 2, 3]"},
        {"point", "Midpoint2D(MakePoint(0, 0, 0), MakePoint(2, 2, 10), 2, 0)", "[p: 1, 1, 0]"},
        {"point", "Midpoint2D(MakePoint(0, 0, 0), MakePoint(2, 2, 10), 2, 1)", "[p: 1, 1, 10]"},
        {"point", "Midpoint2D(MakePoint(0, 0, 0), MakePoint(2, 2, 10), 7, 0)", "[p: 1, 1, 5]"},
        {"point", "Offset(MakePoint(1, 2, 3), 0.5)", "[p: 1.5, 2.5, 3.5]"},
        {"real", "DotProd(MakePoint(1, 2, 3), MakePoint(4, -5, 6))", "[r: 12]"},
        {"point", "CrossProd(MakePoint(1, 0, 0), MakePoint(0, 1, 0))", "[p: 0, 0, 1]"},
    };
    ExpectValues(cases);
}

TEST(PointBuiltins, SettersChangeTheCallersPoint)
{
    SBuiltinRun run("point p;\nvoid f() { p = MakePoint(1, 2, 3); SetZPosition(p, 7.0);\n"
                    "  SetXPosition(p, -1); SetYPosition(p, 0.5); }");
    ASSERT_TRUE(run.compiled);
    EXPECT_EQ(run.Call("f", "int"), "[i: ]");
    EXPECT_EQ(run.context->FindGlobal("p")->ToText(), "[p: -1, 0.5, 7]");
    // An empty point list is not written.
    PointList empty;
    RealList seven;
    seven.Add(7);
    EXPECT_EQ(FailureText([&] {
                  run.context->CallFunction("SetZPosition", nullptr, {&empty, &seven});
              }),
              "A runtime error occured while executing , line 0.");
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(PointBuiltins, ArgumentsMustHoldOnePoint)
{
    // The script only supplies a context that the builtins can be called through.
    SBuiltinRun run("int unrelated;");
    PointList result;
    // Two values stand where one coordinate is expected. The call fails and leaves the result list
    // empty.
    RealList two;
    two.Add(1);
    two.Add(2);
    RealList one;
    one.Add(1);
    EXPECT_EQ(FailureText([&] {
                  run.context->CallFunction("MakePoint", &result, {&two, &one, &one});
              }),
              "A runtime error occured while executing , line 0.");
    EXPECT_TRUE(result.IsEmpty());
    RealList distance;
    PointList none;
    EXPECT_EQ(FailureText([&] {
                  run.context->CallFunction("Distance", &distance, {&none, &none});
              }),
              "A runtime error occured while executing , line 0.");
}
