/*
 * Checks polygon validation, the segment crossing test beneath that kind of check, and the float
 * comparisons and pseudo-angles used in the plane. A polygon is a vertex list that repeats its
 * first point at the end. CheckPoly answers 1 for counterclockwise, -1 for clockwise, 2 for a
 * valid outline without orientation and 0 for an invalid one, and logs a code for the last. The
 * tables cover chosen shapes, and generated polygons and directions test the general rules.
 */
#include "Geometry/PolygonCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Core/MathConstants.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Geometry/PointFunctions.h"
#include "Support/LogCapture.h"
#include "Support/TestCurves.h"

namespace {
int Check(const std::vector<Cxy<float>>& polygon)
{
    std::vector<STestVertex> vertices;
    for (const Cxy<float>& p : polygon)
        vertices.push_back({p.x, p.y});
    STestCurve curve(vertices);
    FGridC view(curve.grid);
    return CheckPoly(FMsArray(curve.points), view);
}

// Repeats the first vertex at the end, without which CheckPoly rejects the polygon with code 1.
std::vector<Cxy<float>> Closed(std::vector<Cxy<float>> vertices)
{
    vertices.push_back(vertices.front());
    return vertices;
}

// A closed list stays closed when reversed, since both ends hold the same point, but its
// orientation flips.
std::vector<Cxy<float>> Reversed(std::vector<Cxy<float>> closed)
{
    std::reverse(closed.begin(), closed.end());
    return closed;
}
}  // namespace

TEST(CheckPoly, OrientationOrInvalidWithItsCodeLogged)
{
    struct Case
    {
        const char* name;
        std::vector<Cxy<float>> polygon;
        int result;
        const char* logged;
    };
    // Code 1 means not closed, 2 that edges cross and 3 that a point directly follows itself. The
    // figure eight crosses at (1, 1). In the case after it, the closing edge from (3, 1) to (0, 0)
    // cuts the edge at x = 2, so the closing edge has to be tested too. Meeting again at a vertex
    // is allowed.
    const Case cases[] = {
        {"square", Closed({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 1, nullptr},
        {"square backwards", Reversed(Closed({{0, 0}, {1, 0}, {1, 1}, {0, 1}})), -1, nullptr},
        {"not closed", {{0, 0}, {1, 0}, {1, 1}}, 0, "1"},
        {"figure eight", Closed({{0, 0}, {2, 2}, {2, 0}, {0, 2}}), 0, "2"},
        {"last edge crossing the second", Closed({{0, 0}, {2, 0}, {2, 2}, {3, 1}}), 0, "2"},
        {"repeated point", Closed({{0, 0}, {1, 0}, {1, 0}, {1, 1}}), 0, "3"},
        {"all points equal", {{4, 4}, {4, 4}, {4, 4}}, 0, "3"},
        {"out and back along a line", {{0, 0}, {1, 0}, {0, 0}}, 2, nullptr},
        {"touching at a vertex is valid", Closed({{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}}),
         1, nullptr},
        {"a single entry", {{0, 0}}, 0, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so the lines read below come from this one check.
        SCapturedLogDatabase log;
        CScopedThreadDatabase scoped(&log.database);
        EXPECT_EQ(Check(c.polygon), c.result);
        if (c.logged == nullptr) {
            EXPECT_TRUE(log.window.Lines().empty());
            continue;
        }
        const std::string line =
            std::string("warning: CheckPoly exited with return value ") + c.logged + "\n";
        EXPECT_EQ(log.window.Texts(), std::vector<std::string>{line});
        EXPECT_EQ(log.window.Lines()[0].level, kLogKernelCategory | kLogWarning);
    }
}

TEST(CheckPoly, AgreesWithTheSignedAreaOfStarShapedPolygons)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> radius(0.5, 5);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // Sides run from 3 to 12. Neighbouring corners are then at most 120 degrees apart as seen
        // from the centre, so the outline goes round it once without crossing itself, whatever the
        // radii.
        const int n = 3 + round % 10;
        std::vector<Cxy<float>> polygon;
        double twiceArea = 0;
        for (int k = 0; k < n; ++k) {
            const double r = radius(random);
            const double angle = TwoPi * k / n;
            polygon.push_back({float(r * std::cos(angle)), float(r * std::sin(angle))});
        }
        // Sums the cross products of neighbouring corners, with % n closing the ring. It reads the
        // rounded float coordinates, the same ones CheckPoly receives, but adds them up in double.
        for (int k = 0; k < n; ++k)
            twiceArea += double(polygon[k].x) * polygon[(k + 1) % n].y -
                         double(polygon[(k + 1) % n].x) * polygon[k].y;
        const std::vector<Cxy<float>> closed = Closed(polygon);
        EXPECT_EQ(Check(closed), twiceArea > 0 ? 1 : -1);
        EXPECT_EQ(Check(Reversed(closed)), twiceArea > 0 ? -1 : 1);
    }
}

TEST(SegmentsCross2DF, CrossingsTouchesAndOverlaps)
{
    struct Case
    {
        const char* name;
        Cxy<float> a, b, c, d;
        bool cross;
        Cxy<float> point;
    };
    // Overlapping collinear segments count as crossing, and the point reported is an end of one of
    // them: for 0..2 against 1..3 it is (2, 0). Touching at an end, including a T junction, does
    // not count, which is what lets polygon edges meet at vertices.
    const Case cases[] = {
        {"diagonals", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
        {"overlap past B", {0, 0}, {2, 0}, {1, 0}, {3, 0}, true, {2, 0}},
        {"inside AB", {0, 0}, {3, 0}, {1, 0}, {2, 0}, true, {1, 0}},
        {"covering AB", {1, 0}, {2, 0}, {3, 0}, {0, 0}, true, {1, 0}},
        {"end to end", {0, 0}, {1, 0}, {1, 0}, {2, 0}, false, {9, 9}},
        {"end to start before A", {0, 0}, {1, 0}, {-1, 0}, {0, 0}, false, {9, 9}},
        {"T junction", {0, 0}, {2, 0}, {1, 0}, {1, 1}, false, {9, 9}},
        {"apart", {0, 0}, {1, 0}, {2, 1}, {3, -1}, false, {9, 9}},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false, {9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The marker (9, 9) shows that the point is left untouched when there is no crossing.
        Cxy<float> point{9, 9};
        EXPECT_EQ(SegmentsCross2DF(c.a, c.b, c.c, c.d, point), c.cross);
        EXPECT_EQ(point.x, c.point.x);
        EXPECT_EQ(point.y, c.point.y);
    }
}

TEST(PlanarUtilities, FloatComparisons)
{
    // 2^-23 is the gap between 1 and the next float, the smallest difference possible here.
    EXPECT_TRUE(NearlyEqualF(1, 1 + std::ldexp(1.0f, -23)));
    EXPECT_FALSE(NearlyEqualF(1, 1.001f));
    // Two zeros are reported as not nearly equal, so this cannot stand in for == where values may
    // be zero.
    EXPECT_FALSE(NearlyEqualF(0, 0));
    // Differences of 1e-12 vanish when the doubles are converted to float; the 0.001 in the next
    // check survives.
    EXPECT_TRUE(PointsEqualConverted({1, 2, 3}, {1 + 1e-12, 2, 3 - 1e-12}));
    EXPECT_FALSE(PointsEqualConverted({1, 2, 3}, {1, 2, 3.001}));
    EXPECT_TRUE(Points2DEqualConverted({0.1, 5}, {0.1 + 1e-13, 5}));
    EXPECT_TRUE(PointsNearF({0, 0, 0}, {0.05, 0.05, 0.05}));
    // The limit itself is outside: a distance of 0.1 is no longer near.
    EXPECT_FALSE(PointsNearF({0, 0, 0}, {0.1, 0, 0}));
}

TEST(PlanarUtilities, PseudoAnglesFromAReferenceAndBack)
{
    EXPECT_EQ(RelativePseudoAngle({0, 1}, {1, 0}), 1);
    EXPECT_EQ(RelativePseudoAngle({0, -1}, {1, 0}), -1);
    // Results are signed quarter turns from the second direction. The exact opposite gives 2, and
    // a direction just past it jumps to about -2.
    EXPECT_EQ(RelativePseudoAngle({-1, 0}, {1, 0}), 2);
    EXPECT_EQ(RelativePseudoAngle({1, 0}, {0, 1}), -1);
    EXPECT_NEAR(RelativePseudoAngle({-1, -1e-6}, {1, 0}), -2, 1e-5);

    EXPECT_EQ(DirectionFromPseudoAngle(1.5).x, -0.5);
    EXPECT_EQ(DirectionFromPseudoAngle(1.5).y, 0.5);
    // Beyond 4 there is no direction, and a zero vector is returned. 4 itself is accepted as a
    // full turn and gives (1, 0).
    EXPECT_EQ(DirectionFromPseudoAngle(5).x, 0);
    EXPECT_EQ(DirectionFromPseudoAngle(5).y, 0);
    EXPECT_EQ(DirectionFromPseudoAngle(4).x, 1);

    // Property: the direction of a pseudo-angle points the same way as the
    // direction it came from.
    for (int k = 0; k < 64; ++k) {
        const Cxy<double> d{std::cos(TwoPi * k / 64 + 0.1), std::sin(TwoPi * k / 64 + 0.1)};
        const Cxy<double> back = DirectionFromPseudoAngle(PseudoAngle(d));
        SCOPED_TRACE(k);
        EXPECT_NEAR(Cross(back, d), 0, 1e-12);
        // A cross product of zero also fits the opposite direction; the positive dot product rules
        // that out. The result has |x| + |y| = 1 rather than unit length.
        EXPECT_GT(Dot(back, d), 0);
        EXPECT_NEAR(std::abs(back.x) + std::abs(back.y), 1, 1e-12);
    }
}
