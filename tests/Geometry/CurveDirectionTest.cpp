/*
 * Checks which way round a closed curve runs, from small drawn cases to random polygons. The
 * helper closes each curve by repeating its first vertex, so the tables leave that vertex out.
 * Nearly every shape is tried in both directions, and the two answers must be opposite. Curves
 * without a clear direction have to say so and log one warning, while those with one must log
 * nothing.
 */
#include "Geometry/CurveDirection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Core/MathConstants.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Support/LogCapture.h"
#include "Support/TestCurves.h"

namespace {
constexpr const char* kWarning =
    "warning: DirectionFromExtremeVertex: Unable to determine direction\n";

using SVertex = STestVertex;

// The curve of the vertices and a closing repeat of the first.
int Direction(std::vector<SVertex> vertices)
{
    // The closing vertex copies the position but not the kind, so it is a plain point even when
    // the first entry is an arc centre. An empty list has no front to copy and stays empty.
    if (!vertices.empty())
        vertices.push_back({vertices.front().x, vertices.front().y});
    STestCurve curve(vertices);
    FGridC view(curve.grid);
    return CurveDirection(FMsArray(curve.points), view);
}

// Relies on Direction closing the curve afterwards: A, centre, B, D becomes A, D, B, centre, and
// with A repeated at the end the centre again sits between B and A. The list must not be empty.
std::vector<SVertex> Reversed(std::vector<SVertex> vertices)
{
    // Keeps the first vertex first; arcs reverse by swapping kinds 4 and 5.
    std::reverse(vertices.begin() + 1, vertices.end());
    for (SVertex& v : vertices)
        v.kind = v.kind == 0
                     ? 0
                     : (v.kind == CGridVal::kKindClockwiseArc ? CGridVal::kKindCounterclockwiseArc
                                                              : CGridVal::kKindClockwiseArc);
    return vertices;
}

// Positive for counterclockwise corners: the unit square sums to 2 and gives 1. The modulo joins
// the last corner to the first, so no closing repeat is needed. An arc centre would be counted as
// a corner, so this suits straight sides alone.
double ShoelaceArea(const std::vector<SVertex>& v)
{
    double twice = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const SVertex& a = v[i];
        const SVertex& b = v[(i + 1) % v.size()];
        twice += double(a.x) * b.y - double(b.x) * a.y;
    }
    return twice / 2;
}
}  // namespace

TEST(CurveDirection, OrientationOfHandDrawnCurves)
{
    constexpr std::int32_t kCw = CGridVal::kKindClockwiseArc;
    constexpr std::int32_t kCcw = CGridVal::kKindCounterclockwiseArc;
    struct Case
    {
        const char* name;
        std::vector<SVertex> curve;
        int direction;
    };
    // In the first arc case the circle has centre (1, 0) and radius 1, and the vertex before the
    // start, (1, -0.5), is 0.5 from that centre, hence inside. In the third arc case that vertex
    // is (0.5, 2), about 2.06 away and outside.
    const Case cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, kCounterclockwise},
        {"square backwards", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, kClockwise},
        {"extreme vertex not first", {{3, 3}, {0, 2}, {1, 0}, {4, 1}}, kCounterclockwise},
        {"repeated extreme vertex", {{1, 0}, {1, 1}, {0, 1}, {0, 1}, {0, 0}}, kCounterclockwise},
        // The straight turn at the extreme vertex says the opposite: the arc's
        // side of the backward neighbour decides.
        {"counterclockwise arc, back inside its circle",
         {{0, 0}, {1, 0, kCcw}, {2, 0}, {1, -0.5}},
         kCounterclockwise},
        {"clockwise arc, back inside its circle",
         {{0, 0}, {1, 0, kCw}, {2, 0}, {1, 0.5}},
         kClockwise},
        {"arc, back outside its circle",
         {{0, 0}, {1, 0, kCcw}, {2, 0}, {3, 1}, {0.5, 2}},
         kCounterclockwise},
        {"spike along the first edge", {{0, 0}, {4, 4}, {5, 0}, {1, 1}}, kClockwise},
        {"vertical first edge", {{0, 0}, {0, 2}, {0, 3}, {2, 1}}, kClockwise},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCapturedLogDatabase log;
        CScopedThreadDatabase scoped(&log.database);
        EXPECT_EQ(Direction(c.curve), c.direction);
        // Negating the expected value works because the two directions are opposite numbers.
        EXPECT_EQ(Direction(Reversed(c.curve)), -c.direction);
        EXPECT_TRUE(log.window.Lines().empty());
    }
}

TEST(CurveDirection, DegenerateCurvesAreUndeterminedWithOneWarning)
{
    struct Case
    {
        const char* name;
        std::vector<SVertex> curve;
    };
    // In these curves the vertices coincide or lie on one line. That includes the arc, whose ends
    // and centre are all on the x axis.
    const Case cases[] = {
        {"all points equal", {{2, 2}, {2, 2}, {2, 2}}},
        {"one point and its repeat", {{2, 2}}},
        {"out and back along a line", {{0, 0}, {1, 0}}},
        {"out and back twice", {{0, 0}, {1, 0}, {2, 0}, {1, 0}}},
        {"an arc and back", {{0, 0}, {1, 0, CGridVal::kKindClockwiseArc}, {2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCapturedLogDatabase log;
        CScopedThreadDatabase scoped(&log.database);
        EXPECT_EQ(Direction(c.curve), kUndetermined);
        // One text in the list also shows that the warning is not repeated for the same curve.
        EXPECT_EQ(log.window.Texts(), std::vector<std::string>{kWarning});
        ASSERT_EQ(log.window.Lines().size(), 1u);
        EXPECT_EQ(log.window.Lines()[0].level, kLogKernelCategory | kLogWarning);
    }
}

TEST(CurveDirection, CurveThatBeginsWithACentreEndsWithoutReadingOutside)
{
    SCapturedLogDatabase log;
    CScopedThreadDatabase scoped(&log.database);
    // Both entries are centres, so the closing repeat is the one plain point. No particular
    // direction is required, just that the call returns one of the three answers.
    const int direction =
        Direction({{0, 0, CGridVal::kKindClockwiseArc}, {1, 0, CGridVal::kKindClockwiseArc}});
    EXPECT_TRUE(direction == kUndetermined || direction == kClockwise ||
                direction == kCounterclockwise);
}

TEST(CurveDirection, AgreesWithTheSignedAreaOfStarShapedPolygons)
{
    // Property: on a simple polygon the orientation is the sign of its area.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> radius(0.5, 5);
    std::uniform_int_distribution<int> corners(3, 12);
    for (int round = 0; round < 200; ++round) {
        const int n = corners(random);
        std::vector<SVertex> polygon;
        for (int k = 0; k < n; ++k) {
            // The corners are evenly spaced, and the start is shifted by 0, 1/6 or 1/3 of a step
            // from round to round. With at least three corners each step is 120 degrees or less,
            // so the polygon surrounds the origin and cannot cross itself, whatever the radii.
            const double angle = TwoPi * (k + 0.5 * (round % 3) / 3.0) / n;
            const double r = radius(random);
            polygon.push_back({float(r * std::cos(angle)), float(r * std::sin(angle))});
        }
        SCOPED_TRACE(round);
        // Angles rise with k, so these areas come out positive; the clockwise answer is exercised
        // by the reversed polygon below.
        const int expected = ShoelaceArea(polygon) > 0 ? kCounterclockwise : kClockwise;
        EXPECT_EQ(Direction(polygon), expected);
        EXPECT_EQ(Direction(Reversed(polygon)), -expected);
    }
}
