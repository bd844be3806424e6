/*
 * Measures the greatest width of closed curves made of lines and arcs and compares it with known
 * values. Each curve is written as a list of vertices, turned into a point array and a grid, and
 * measured through views of the two. Hand-made shapes also pin the orientation warning that the
 * measurement may log on the way. Random convex polygons are checked against a search over all
 * pairs, and random stadiums against their length plus two radii.
 */
#include "Geometry/CurveDiameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Core/MathConstants.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Support/LogCapture.h"
#include "Support/TestCurves.h"

namespace {
constexpr std::int32_t kCw = CGridVal::kKindClockwiseArc;
constexpr std::int32_t kCcw = CGridVal::kKindCounterclockwiseArc;
constexpr double kTol = 1e-6;  // mm, float input
constexpr const char* kOrientationWarning =
    "warning: DirectionFromExtremeVertex: Unable to determine direction\n";

double Diameter(const std::vector<STestVertex>& curve)
{
    STestCurve built(curve);
    FGridC view(built.grid);
    return MeasureCurveDiameter(FMsArray(built.points), view);
}
}  // namespace

TEST(MeasureCurveDiameter, HandMeasuredCurves)
{
    struct Case
    {
        const char* name;
        std::vector<STestVertex> curve;
        double diameter;
        std::vector<std::string> logged;
    };
    // An entry with an arc kind is the centre of the arc between its neighbours, not a point on
    // the curve. The stadium thus reaches from -1 to 7, a width of 8. Two half arcs have vertices
    // that merely run out and back, so the warning is expected although the width still comes out
    // as 4.
    const Case cases[] = {
        {"unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, std::sqrt(2.0), {}},
        {"unit square clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, std::sqrt(2.0), {}},
        {"triangle by all pairs", {{0, 0}, {4, 0}, {0, 3}, {0, 0}}, 5, {}},
        {"circle of two half arcs",
         {{2, 0}, {0, 0, kCcw}, {-2, 0}, {0, 0, kCcw}, {2, 0}},
         4,
         {kOrientationWarning}},
        {"circle of four quarter arcs",
         {{2, 0},
          {0, 0, kCcw},
          {0, 2},
          {0, 0, kCcw},
          {-2, 0},
          {0, 0, kCcw},
          {0, -2},
          {0, 0, kCcw},
          {2, 0}},
         4,
         {}},
        {"clockwise circle of four quarter arcs",
         {{2, 0},
          {0, 0, kCw},
          {0, -2},
          {0, 0, kCw},
          {-2, 0},
          {0, 0, kCw},
          {0, 2},
          {0, 0, kCw},
          {2, 0}},
         4,
         {}},
        {"stadium", {{0, -1}, {6, -1}, {6, 0, kCcw}, {6, 1}, {0, 1}, {0, 0, kCcw}, {0, -1}}, 8, {}},
        {"quarter disc", {{0, 0}, {2, 0}, {0, 0, kCcw}, {0, 2}, {0, 0}}, std::sqrt(8.0), {}},
        {"half disc with its centre a vertex",
         {{-2, 0}, {0, 0}, {2, 0}, {0, 0, kCcw}, {-2, 0}},
         4,
         {}},
        {"concave dent is spanned",
         {{0, 0}, {6, 0}, {6, 2}, {3, 1}, {0, 2}, {0, 0}},
         std::sqrt(40.0),
         {}},
        {"a repeated point", {{3, 3}, {3, 3}, {3, 3}, {3, 3}}, 0, {kOrientationWarning}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCapturedLogDatabase log;
        // The log is declared first and so destroyed last, which keeps the database alive for as
        // long as this object points to it.
        CScopedThreadDatabase scoped(&log.database);
        EXPECT_NEAR(Diameter(c.curve), c.diameter, kTol);
        // Comparing the whole list also fails a case that logs something when nothing is expected.
        EXPECT_EQ(log.window.Texts(), c.logged);
    }
}

TEST(MeasureCurveDiameter, TwoPointsAndTheirRepeatAreMeasuredIn3D)
{
    TMsArray points;
    points.AppendPoint({1, 2, 3});
    points.AppendPoint({4, 6, 15});
    TGridC grid;
    grid.Append(CGridVal(0));
    grid.Append(CGridVal(1));
    grid.Append(CGridVal(2));
    grid.closed = true;
    FGridC view(grid);
    // The offsets 3, 4 and 12 give sqrt(169) = 13; without the height the answer would be 5.
    EXPECT_DOUBLE_EQ(MeasureCurveDiameter(FMsArray(points), view), 13);
}

TEST(MeasureCurveDiameter, MatchesTheFarthestPairOfConvexPolygonsAndStadiums)
{
    std::mt19937 random(29);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // Property: on a convex polygon the calipers find the farthest pair.
        const int n = 3 + round % 15;
        std::vector<double> angles;
        for (int k = 0; k < n; ++k)
            angles.push_back(TwoPi * unit(random));
        // Corners taken in order of angle around an ellipse form a convex polygon; unsorted, the
        // sides would cross.
        std::sort(angles.begin(), angles.end());
        const double a = 1 + 9 * unit(random);
        const double b = 1 + 9 * unit(random);
        std::vector<STestVertex> polygon;
        for (const double angle : angles)
            polygon.push_back({float(a * std::cos(angle)), float(b * std::sin(angle))});
        // The search over every pair is slow but independent of the method under test.
        double farthest = 0;
        for (const STestVertex& p : polygon)
            for (const STestVertex& q : polygon)
                farthest = std::max(farthest, std::hypot(p.x - q.x, p.y - q.y));
        // The curve has to end on its first vertex, and the pairs above need no such repeat.
        polygon.push_back(polygon.front());
        // Both sides measure the same coordinates, already rounded to float, so a much tighter
        // tolerance than kTol holds here.
        EXPECT_NEAR(Diameter(polygon), farthest, 1e-9);

        // A stadium: its length plus the two caps.
        const float r = float(1 + 4 * unit(random));
        const float l = float(10 * unit(random) + 0.5);
        const std::vector<STestVertex> stadium = {{0, -r}, {l, -r},      {l, 0, kCcw}, {l, r},
                                                  {0, r},  {0, 0, kCcw}, {0, -r}};
        // The farthest points are the tips of the two caps, at -r and l + r.
        EXPECT_NEAR(Diameter(stadium), double(l) + 2 * double(r), kTol);
    }
}
