/*
 * Macros call the builtins that fit a cubic spline to a vertical arc, measure its error and work
 * out feed factors for corners and arcs. The spline tests share the source kQuarterSpline and
 * append their own functions to it, so that its globals and helpers are compiled into each run.
 * Expected numbers come from the geometry of a quarter circle of radius 1 and of a circle through
 * three points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PostTestSupport.h"

namespace {
// The quarter arc from (1, 0, 0) up to (0, 0, 1) about the origin: the
// spline, its point at s and the distance of that point from the centre.
const char* const kQuarterSpline =
    "point k3; point k2; point k1;\n"
    "void derive() { DeriveVArcSpline(MakePoint(1, 0, 0), MakePoint(0, 0, 1), MakePoint(0, 0, 0),"
    " 1, true, k3, k2, k1); }\n"
    "real cubic(real a1, real a2, real a3, real s) { return ((a3 * s + a2) * s + a1) * s; }\n"
    "point at(real s) { derive(); return MakePoint("
    "cubic(GetXPosition(k1), GetXPosition(k2), GetXPosition(k3), s),"
    "cubic(GetYPosition(k1), GetYPosition(k2), GetYPosition(k3), s),"
    "1 + cubic(GetZPosition(k1), GetZPosition(k2), GetZPosition(k3), s)); }\n"
    "real radiusAt(real s) { return Distance(at(s), MakePoint(0, 0, 0)); }\n"
    "real tangentDot(real s, point p) { point ahead = at(s + 0.000001); point here = at(s);"
    " return DotProd(MakePoint((GetXPosition(ahead) - GetXPosition(here)) * 1000000, 0,"
    " (GetZPosition(ahead) - GetZPosition(here)) * 1000000), p); }\n"
    "int calls = 0; point first; point last;\n"
    "void ppGoto(pointList p) { calls = calls + 1; if (calls == 1) first = GetSinglet(p, 0);"
    " last = GetSinglet(p, 0); }\n"
    "real error(int n, bool linearise) { derive(); return CalcSplineError(k3, k2, k1,"
    " MakePoint(1, 0, 0), MakePoint(0, 0, 1), MakePoint(0, 0, 0), 1, n, linearise); }\n"
    "string gotos() { real e = error(8, true); return IntToString(calls) + \" \" +"
    " RealToString(GetXPosition(first), 6, false, \".\", true, false) + \" \" +"
    " RealToString(GetZPosition(last), 6, false, \".\", true, false); }\n";

// Skips the four characters "[r: ", and stod stops at the closing bracket. A failure text in place
// of a number makes stod throw, which fails the test.
double RealOf(SPostRun& run, const std::string& function)
{
    const std::string text = run.Call(function, "real");
    return std::stod(text.substr(4));
}
}  // namespace

TEST(SplineFeedBuiltins, VerticalArcSplineFollowsTheQuarterArc)
{
    // The spline starts at (0, 0, 1) for s = 0 and ends at (1, 0, 0) for s = 1. It has no constant
    // term, which is why at adds 1 to Z. The tangents are differences over a step of 0.000001, so
    // the last case starts at 0.999998 to keep both points below s = 1.
    const std::string cases[][2] = {
        {"real a() { return GetXPosition(at(1)); }", "[r: 1]"},
        {"real a() { return GetZPosition(at(1)); }", "[r: 0]"},
        {"real a() { return GetZPosition(at(0)); }", "[r: 1]"},
        {"real a() { return round(radiusAt(0.33333333), 9); }", "[r: 1]"},
        {"real a() { return round(tangentDot(0, MakePoint(0, 0, 1)), 4); }", "[r: 0]"},
        {"real a() { return round(tangentDot(0.999998, MakePoint(1, 0, 0)), 4); }", "[r: 0]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        SPostRun run(std::string(kQuarterSpline) + c[0]);
        ASSERT_TRUE(run.compiled);
        EXPECT_EQ(run.Call("a", "real"), c[1]);
    }
    SPostRun run(std::string(kQuarterSpline) + "real mid() { return radiusAt(0.5) - 1; }\n");
    // The spline meets the circle at a third of its length but runs about 0.0002 inside it in the
    // middle.
    EXPECT_NEAR(RealOf(run, "mid"), -2.1e-4, 0.2e-4);
}

TEST(SplineFeedBuiltins, SplineErrorIsTheLargestOutwardDeviation)
{
    // A negative count gives 0 and makes no moves even when linearising, while a count of 0 is an
    // error. The function noneCalls clears the counter first so that calls counted by gotos cannot
    // show up in its result.
    SPostRun run(std::string(kQuarterSpline) +
                 "real eight() { return error(8, false); }\n"
                 "real none() { return error(-1, true); }\n"
                 "real zero() { return error(0, false); }\n"
                 "int noneCalls() { calls = 0; real e = error(-3, true); return calls; }\n");
    ASSERT_TRUE(run.compiled);
    EXPECT_NEAR(RealOf(run, "eight"), 1.6e-4, 0.1e-4);
    // Eight steps need nine points. The moves run from X 1 to Z 1, from (1, 0, 0) to (0, 0, 1),
    // which is against the direction of s.
    EXPECT_EQ(run.Call("gotos", "string"), "[s: 9 1 1]");
    EXPECT_EQ(run.Call("none", "real"), "[r: 0]");
    EXPECT_EQ(run.Call("noneCalls", "int"), "[i: 0]");
    EXPECT_EQ(run.Call("zero", "real"),
              "A runtime error occured while executing t, line 9. The spline error needs at least "
              "one iteration. Called from t, line 13.");
}

TEST(SplineFeedBuiltins, FeedFactorsOfCornersAndArcs)
{
    // The radius of the circle through (0, 0), (10, 0) and (20, 1): the distance between the outer
    // points divided by twice the sine of the angle at the middle one, about 100.6.
    const double rho = std::hypot(20.0, 1.0) / (2 * std::sin(std::atan2(1.0, 10.0)));
    // With type 5148 the arc factor is 20 / (20 - 5) = 1.333 or 20 / (20 + 5) = 0.8, depending on
    // the first flag; an arc radius of 5 would divide by 0 and gives 1000. Type 5140 multiplies
    // the 5 by the last argument: 20 / (20 + 2.5) = 0.889. A move without length in XY gives -1,
    // and a change in Z alone does not count as a corner.
    const SValueCase cases[] = {
        {"real",
         "GetVarFeedrateLinear(0, 5, MakePoint(0, 0, 0), MakePoint(10, 0, 0), MakePoint(10, 10, "
         "0), false, 1)",
         "[r: 0]"},
        {"real",
         "GetVarFeedrateLinear(0, 5, MakePoint(0, 0, 0), MakePoint(10, 0, 0), MakePoint(10, 10, "
         "0), true, 1)",
         "[r: 1000]"},
        {"real",
         "GetVarFeedrateLinear(0, 5, MakePoint(0, 0, 0), MakePoint(10, 0, 0), MakePoint(20, 0, 3), "
         "false, 1)",
         "[r: 1]"},
        {"real",
         "GetVarFeedrateLinear(0, 5, MakePoint(0, 0, 0), MakePoint(0, 0, 0), MakePoint(20, 0, 0), "
         "false, 1)",
         "[r: -1]"},
        {"real",
         "GetVarFeedrateArc(5148, 5, MakePoint(0, 0, 0), MakePoint(9, 9, 9), MakePoint(10, 0, 0), "
         "20, true, false, 1)",
         "[r: 1.333333333333333]"},
        {"real",
         "GetVarFeedrateArc(5148, 5, MakePoint(0, 0, 0), MakePoint(9, 9, 9), MakePoint(10, 0, 0), "
         "5, true, false, 1)",
         "[r: 1000]"},
        {"real",
         "GetVarFeedrateArc(5148, 5, MakePoint(0, 0, 0), MakePoint(9, 9, 9), MakePoint(10, 0, 0), "
         "20, false, false, 1)",
         "[r: 0.8]"},
        {"real",
         "GetVarFeedrateArc(5140, 5, MakePoint(0, 0, 0), MakePoint(9, 9, 9), MakePoint(10, 0, 0), "
         "20, true, false, 0.5)",
         "[r: 1]"},
        {"real",
         "GetVarFeedrateArc(5140, 5, MakePoint(0, 0, 0), MakePoint(9, 9, 9), MakePoint(10, 0, 0), "
         "20, true, true, 0.5)",
         "[r: 0.888888888888889]"},
        {"real",
         "GetVarFeedrateArc(5148, 5, MakePoint(0, 0, 0), MakePoint(9, 9, 9), MakePoint(0, 0, 5), "
         "20, true, false, 1)",
         "[r: -1]"},
    };
    ExpectValues(cases);

    SPostRun run("real w() { return GetVarFeedrateLinear(5148, 5, MakePoint(0, 0, 0), "
                 "MakePoint(10, 0, 0), MakePoint(20, 1, 0), false, 0.5); }\n"
                 "real o() { return GetVarFeedrateLinear(5140, 5, MakePoint(0, 0, 0), "
                 "MakePoint(10, 0, 0), MakePoint(20, 1, 0), false, 0.5); }\n");
    // Type 5148 uses the full 5 despite the last argument of 0.5, giving about 0.953; type 5140
    // uses 2.5 and gives about 0.976.
    EXPECT_NEAR(RealOf(run, "w"), rho / (5 + rho), 1e-9);
    EXPECT_NEAR(RealOf(run, "o"), rho / (2.5 + rho), 1e-9);
}
