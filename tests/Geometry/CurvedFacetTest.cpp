#include <gtest/gtest.h>

#include <cmath>

#include "Geometry/CurvedFacet.h"
#include "Support/FloatingPointTraps.h"

namespace {
using Point = Cxyz<double>;

Point Unit(const Point& p)
{
    return p / Length(p);
}

TEST(CurvedEdgeControl, PositionAndHeightFromTheTangentPlanes)
{
    const CFloatingPointTraps traps;
    struct SCase
    {
        const char* name;
        double limit;
        Point a, na, b, nb;
        double v, height;
    };
    const SCase cases[] = {
        {"tangent planes agree: midpoint height plus the common offset",
         100,
         {-5, 0, 0},
         Unit({-1, 0, 5}),
         {5, 0, 0},
         Unit({1, 0, 5}),
         0.5,
         1},
        {"a ratio outside (0, 1) takes the midpoint",
         100,
         {-5, 0, 0},
         Unit({1, 0, 5}),
         {5, 0, 0},
         Unit({2, 0, 5}),
         0.5,
         0.5 * (-10 / 5.0 + 10 * 2 / 5.0) / 2 + 0},
        {"parallel planes take the midpoint",
         100,
         {0, 0, 0},
         {0, 0, 1},
         {4, 0, 2},
         {0, 0, 1},
         0.5,
         1},
        {"a vertical tangent plane is left out",
         100,
         {-5, 0, 0},
         {-1, 0, 0},
         {5, 0, 0},
         Unit({1, 0, 5}),
         0.5,
         1},
        {"both vertical: the straight edge",
         100,
         {-5, 0, 1},
         {-1, 0, 0},
         {5, 0, 3},
         {1, 0, 0},
         0.5,
         2},
        // k = 1 / sqrt(101); the offset across is capped at twice the limit.
        {"a steep edge's offset is limited",
         0.1,
         {0, 0, 0},
         Unit({-1, 0, 0.1}),
         {1, 0, 10},
         Unit({1, 0, 0.1}),
         0.5,
         5 + 0.2 * std::sqrt(101.0)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [v, height] = CurvedEdgeControl(c.limit, c.a, c.na, c.b, c.nb);
        EXPECT_NEAR(v, c.v, 1e-12);
        EXPECT_NEAR(height, c.height, 1e-9);
    }
}

TEST(CurvedEdgeControl, PositionIsClampedAwayFromTheEnds)
{
    // Planes that meet near A: the ratio lies below 0.07.
    const auto [v, height] =
        CurvedEdgeControl(100, {0, 0, 0}, Unit({-1, 0, 1}), {10, 0, 0}, Unit({0.01, 0, 1}));
    EXPECT_NEAR(v, static_cast<double>(0.07f), 1e-12);
    (void)height;
}

TEST(PlanarBarycentric, NoPlanAreaAnswersOutside)
{
    const auto inside = PlanarBarycentric({1, 1}, {0, 0, 0}, {4, 0, 1}, {0, 4, 2});
    EXPECT_DOUBLE_EQ(inside.first, 0.25);
    EXPECT_DOUBLE_EQ(inside.second, 0.25);
    // A vertical facet: its numerators alone would read as (0, 0).
    const auto none = PlanarBarycentric({0, 0}, {0, 0, 0}, {2, 0, 1}, {4, 0, 5});
    EXPECT_EQ(none, (std::pair{-1.0, -1.0}));
}

TEST(InvertCurvedFacet, FlatFacetInvertsToItsPlanBarycentrics)
{
    const Point p0{0, 0, 0}, p1{4, 0, 1}, p2{1, 3, 2};
    const float zero[3] = {0, 0, 0};
    for (const Cxy<double> q : {Cxy<double>{1, 1}, Cxy<double>{3.5, 0.2}, Cxy<double>{-1, 5}}) {
        EXPECT_EQ(InvertCurvedFacet(q, p0, p1, p2, zero), PlanarBarycentric(q, p0, p1, p2));
    }
    const SCurvedEdgeControl midpoints[3] = {{0, 0.5f}, {0, 1.5f}, {0, 1}};
    const Point n = CurvedFacetNormal(0.3, 0.3, {p0, p1, p2}, midpoints);
    const Point plane = Unit(Cross(p1 - p0, p2 - p0));
    EXPECT_NEAR(n.x, plane.x, 1e-7);
    EXPECT_NEAR(n.y, plane.y, 1e-7);
    EXPECT_NEAR(n.z, plane.z, 1e-7);
}

// A facet on the flank of a sphere of radius 10, its controls fitted to the
// sphere's normals: every patch point inverts to its own parameters.
TEST(InvertCurvedFacet, RoundTripsPointsOfAPatchOnASphere)
{
    const CFloatingPointTraps traps;
    const auto onSphere = [](double x, double y) {
        return Point{x, y, std::sqrt(100 - x * x - y * y)};
    };
    const Point p[3] = {onSphere(1, 1), onSphere(7.5, 1.5), onSphere(1.5, 4)};
    SCurvedEdgeControl controls[3];
    float offsets[3];
    for (int i = 0; i < 3; ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % 3];
        const auto [v, height] = CurvedEdgeControl(10, a, a / 10.0, b, b / 10.0);
        controls[i] = {static_cast<float>(v - 0.5), static_cast<float>(height)};
        offsets[i] = controls[i].offset;
        ASSERT_NE(offsets[i], 0) << i;
    }
    const Point m01 = CurvedEdgeControlPoint(p[0], p[1], controls[0]);
    const Point m12 = CurvedEdgeControlPoint(p[1], p[2], controls[1]);
    const Point m20 = CurvedEdgeControlPoint(p[2], p[0], controls[2]);
    const std::pair<double, double> parameters[] = {
        {0.2, 0.3}, {0.1, 0.1}, {0.6, 0.2}, {1 / 3.0, 1 / 3.0}, {0, 0.5}, {0.9, 0.05}, {0, 0},
    };
    for (const auto& [a, b] : parameters) {
        SCOPED_TRACE(testing::Message() << a << ", " << b);
        const Point x = CurvedFacetPoint(a, b, p[0], p[1], p[2], m01, m12, m20);
        const auto [ia, ib] = InvertCurvedFacet({x.x, x.y}, p[0], p[1], p[2], offsets);
        EXPECT_NEAR(ia, a, 1e-9);
        EXPECT_NEAR(ib, b, 1e-9);
        // The patch follows the sphere it was fitted to.
        EXPECT_NEAR(Length(x), 10, 0.05);
    }
}

// Straight edges (offset 0) are the common case, and each leaves a term of
// the plan equations out. With P2 -> P0 straight both are linear in b and
// their resultant as quadratics vanishes for every a. With only P2 -> P0
// curved the lines of constant a are straight and parallel to P2 -> P0: at
// the point's a the equations are proportional in b and both roots in b
// solve them, one of them off the facet. Every point of the facet inverts
// to its own parameters.
TEST(InvertCurvedFacet, RoundTripsFacetsWithStraightEdges)
{
    const CFloatingPointTraps traps;
    struct SCase
    {
        const char* name;
        Point p[3];
        SCurvedEdgeControl controls[3];
    };
    const SCase cases[] = {
        {"a nearly level top smoothed for a ball, P2 -> P0 straight",
         {{45.23547, 1.26148, 37.30077},
          {47.72972, 2.50783, 37.10215},
          {45.22828, 2.52273, 37.29404}},
         {{0.09985f, 37.18010f}, {0.36363f, 37.26803f}, {0, 37.29860f}}},
        {"only P2 -> P0 curved",
         {{3, 3.7, 0}, {0.9, 0.1, 1}, {1.9, 3.2, 2}},
         {{0, 0.5f}, {0, 1.5f}, {0.4f, 1}}},
        // Of a turned part's wall: P0 and P2 level in y and both controls
        // beside P1 pulled towards it, so that the plan y runs with a alone
        // and only the x equation places b.
        {"P0 and P2 level in y, P2 -> P0 straight",
         {{-14, -23.7929134, 8.77983379},
          {-12, -21.9135284, 8.09579372},
          {-12, -23.7929134, 8.77983379}},
         {{0.300538391f, 8.23223305f}, {-0.300538391f, 8.23223305f}, {0, 8.77983379f}}},
        // Of the insert's top by its rim, smoothed for a ball: the controls
        // of the two edges from P0 at opposite ends, so that the quartic and
        // cubic terms in a cancel but for rounding, and P1 -> P2 straight.
        {"controls of the edges from P0 at opposite ends",
         {{2.5825400352478027, -40.359424591064453, 37.550628662109375},
          {3.8343069553375244, -38.567096710205078, 37.73211669921875},
          {2.5802352428436279, -38.565231323242188, 37.766994476318359}},
         {{0.43f, 37.7197f}, {-0.0f, 37.75f}, {-0.43f, 37.7522f}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Point(&p)[3] = c.p;
        const float offsets[3] = {c.controls[0].offset, c.controls[1].offset, c.controls[2].offset};
        const Point m01 = CurvedEdgeControlPoint(p[0], p[1], c.controls[0]);
        const Point m12 = CurvedEdgeControlPoint(p[1], p[2], c.controls[1]);
        const Point m20 = CurvedEdgeControlPoint(p[2], p[0], c.controls[2]);
        for (int i = 0; i <= 20; ++i)
            for (int j = 0; i + j <= 20; ++j) {
                const double a = i / 20.0, b = j / 20.0;
                const Point x = CurvedFacetPoint(a, b, p[0], p[1], p[2], m01, m12, m20);
                const auto [ia, ib] = InvertCurvedFacet({x.x, x.y}, p[0], p[1], p[2], offsets);
                EXPECT_NEAR(ia, a, 1e-9) << a << ", " << b;
                EXPECT_NEAR(ib, b, 1e-9) << a << ", " << b;
            }
    }
}

// Far outside a strongly curved facet the plan equations may have no real
// solution near the facet: what the inversion answers either places the
// point within 0.002 mm or is (-1, -1), never the height of another place
// of the patch.
TEST(InvertCurvedFacet, AnswersOnlyPairsThatPlaceThePoint)
{
    const Point p0{0, 0, 0}, p1{4, 0, 0}, p2{0, 4, 0};
    const SCurvedEdgeControl controls[3] = {{0.43f, 0}, {0.43f, 0}, {0.43f, 0}};
    const float offsets[3] = {0.43f, 0.43f, 0.43f};
    const Point m01 = CurvedEdgeControlPoint(p0, p1, controls[0]);
    const Point m12 = CurvedEdgeControlPoint(p1, p2, controls[1]);
    const Point m20 = CurvedEdgeControlPoint(p2, p0, controls[2]);
    int answered = 0, inside = 0;
    // Off the quarter millimetres, so that no plan barycentric is exactly
    // -1, the value that stands for a facet of no plan area.
    for (double x = -5.9; x <= 10; x += 0.25)
        for (double y = -5.9; y <= 10; y += 0.25) {
            const auto [a, b] = InvertCurvedFacet({x, y}, p0, p1, p2, offsets);
            const bool within = x > 0 && y > 0 && x + y < 4;
            if (a == -1 && b == -1) {
                EXPECT_FALSE(within) << x << ", " << y;
                continue;
            }
            ++answered;
            inside += within ? 1 : 0;
            const Point at = CurvedFacetPoint(a, b, p0, p1, p2, m01, m12, m20);
            EXPECT_LE(std::hypot(at.x - x, at.y - y), 0.002) << x << ", " << y;
        }
    EXPECT_GT(inside, 100);
    EXPECT_GT(answered, inside);
}
}  // namespace
