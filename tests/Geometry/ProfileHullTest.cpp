#include "Geometry/ProfileHull.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Core/MathConstants.h"
#include "Geometry/GridC.h"
#include "Support/LogCapture.h"
#include "Support/TestCurves.h"

namespace {
constexpr std::int32_t kCw = CGridVal::kKindClockwiseArc;
constexpr std::int32_t kCcw = CGridVal::kKindCounterclockwiseArc;
// Tangent points are computed in double from float input.
constexpr double kTol = 1e-6;  // mm

using SNode = STestVertex;

std::vector<SNode> ActiveNodes(const CProfileHull& hull)
{
    std::vector<SNode> nodes;
    for (const CProfileHull::Node& node : hull.Nodes()) {
        if (!CProfileHull::IsActive(node))
            continue;
        const Cxy<double> p = hull.PointOf(node);
        nodes.push_back({p.x, p.y, node.second.Kind() << 24});
    }
    return nodes;
}

void ExpectNodes(const std::vector<SNode>& actual, const std::vector<SNode>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i].x, expected[i].x, kTol);
        EXPECT_NEAR(actual[i].y, expected[i].y, kTol);
        EXPECT_EQ(actual[i].kind, expected[i].kind);
    }
}

struct SHull
{
    explicit SHull(const std::vector<SNode>& nodes)
        : curve(nodes), view(curve.grid), hull(FMsArray(curve.points), view)
    {
    }

    STestCurve curve;
    FGridC view;
    CProfileHull hull;
};
}  // namespace

TEST(CProfileHull, HandDrawnCurves)
{
    struct Case
    {
        const char* name;
        std::vector<SNode> curve;
        std::vector<SNode> hull;
        bool clockwise;
    };
    const Case cases[] = {
        {"reflex vertex goes",
         {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}, {0, 0}},
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}},
         false},
        {"collinear vertex stays",
         {{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}},
         {{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}},
         false},
        {"equal consecutive positions are one node",
         {{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}},
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}},
         false},
        {"convex arc with tangent corners stays",
         {{0, 0}, {4, 0}, {4, 2, kCcw}, {4, 4}, {0, 4}, {0, 0}},
         {{0, 0}, {4, 0}, {4, 2, kCcw}, {4, 4}, {0, 4}, {0, 0}},
         false},
        {"concave arc becomes its chord",
         {{0, 0}, {4, 0}, {4, 2, kCw}, {4, 4}, {0, 4}, {0, 0}},
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}},
         false},
        {"line into an arc meets it at the tangent point",
         {{0, 0}, {2, 0}, {5, 0, kCcw}, {8, 0}, {8, 4}, {0, 4}, {0, 0}},
         {{0, 0}, {3.2, -2.4}, {5, 0, kCcw}, {8, 0}, {8, 4}, {0, 4}, {0, 0}},
         false},
        {"arc into a line leaves it at the tangent point",
         {{0, 0}, {0, -4}, {8, -4}, {8, 0}, {5, 0, kCcw}, {2, 0}, {0, 0}},
         {{0, 0}, {0, -4}, {8, -4}, {8, 0}, {5, 0, kCcw}, {3.2, 2.4}, {0, 0}},
         false},
        {"two arcs at a concave corner are bridged",
         {{26, 0}, {16, 0, kCcw}, {8, 6}, {0, 0, kCcw}, {-10, 0}, {-10, -10}, {26, -10}, {26, 0}},
         {{26, 0},
          {16, 0, kCcw},
          {16, 10},
          {0, 10},
          {0, 0, kCcw},
          {-10, 0},
          {-10, -10},
          {26, -10},
          {26, 0}},
         false},
        {"bridge ending on an arc's end drops that arc",
         {{26, 0},
          {16, 0, kCcw},
          {8, 6},
          {0, 0, kCcw},
          {0, 10},
          {-10, 10},
          {-10, -10},
          {26, -10},
          {26, 0}},
         {{26, 0},
          {16, 0, kCcw},
          {16, 10},
          {0, 10},
          {0, 10},
          {-10, 10},
          {-10, -10},
          {26, -10},
          {26, 0}},
         false},
        {"arc inside the hull goes",
         {{0, 0}, {10, 0}, {10, 10}, {5.5, 9}, {5, 9, kCcw}, {4.5, 9}, {0, 10}, {0, 0}},
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
         false},
        {"open polyline is walked back and clockwise",
         {{0, 0}, {1, 1}, {2, 0}},
         {{0, 0}, {1, 1}, {2, 0}, {0, 0}},
         true},
        {"open arc survives once, clockwise",
         {{0, 0}, {1, 0, kCw}, {2, 0}},
         {{0, 0}, {1, 0, kCw}, {2, 0}, {0, 0}},
         true},
        {"reflex vertex of a clockwise curve goes",
         {{0, 0}, {0, 4}, {2, 3}, {4, 4}, {4, 0}, {0, 0}},
         {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCapturedLogDatabase log;
        CScopedThreadDatabase scoped(&log.database);
        const SHull built(c.curve);
        ExpectNodes(ActiveNodes(built.hull), c.hull);
        EXPECT_EQ(built.hull.IsClockwise(), c.clockwise);
        EXPECT_EQ(built.hull.NodeCount(), static_cast<int>(c.hull.size()));
        EXPECT_TRUE(log.window.Lines().empty());
    }
}

TEST(CProfileHull, FourNodesAreNotChangedEvenWhenConcave)
{
    // Folded back on itself the curve's orientation is undetermined and
    // counts as counterclockwise, against which its clockwise arc is concave.
    SCapturedLogDatabase log;
    CScopedThreadDatabase scoped(&log.database);
    const SHull built({{0, 0}, {1, 0, kCw}, {2, 0}, {0, 0}});
    ExpectNodes(ActiveNodes(built.hull), {{0, 0}, {1, 0, kCw}, {2, 0}, {0, 0}});
    EXPECT_FALSE(built.hull.IsClockwise());
    EXPECT_EQ(log.window.Lines().size(), 1u);
}

TEST(CProfileHull, StarShapedPolygonsBecomeTheirConvexHull)
{
    // Property: the hull keeps only polygon vertices, turns one way at every
    // vertex, and has every polygon vertex on or inside it.
    std::mt19937 random(17);
    std::uniform_real_distribution<double> radius(1, 10);
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        const int n = 4 + round % 20;
        const bool clockwise = round % 2 == 1;
        std::vector<SNode> polygon;
        for (int k = 0; k < n; ++k) {
            const double angle = (clockwise ? -TwoPi : TwoPi) * k / n;
            const double r = radius(random);
            polygon.push_back({float(r * std::cos(angle)), float(r * std::sin(angle))});
        }
        polygon.push_back(polygon.front());
        const SHull built(polygon);
        EXPECT_EQ(built.hull.IsClockwise(), clockwise);
        const std::vector<SNode> hull = ActiveNodes(built.hull);
        ASSERT_GE(hull.size(), 4u);
        const double sense = clockwise ? -1 : 1;
        for (std::size_t i = 0; i + 1 < hull.size(); ++i) {
            const SNode& a = hull[i];
            const SNode& b = hull[i + 1];
            const SNode& c = hull[i + 2 < hull.size() ? i + 2 : 1];
            EXPECT_GE(sense * ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x)), -1e-9);
            for (const SNode& p : polygon)
                EXPECT_GE(sense * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)), -1e-9);
        }
    }
}

TEST(CProfileHull, StarShapedCurvesWithArcsKeepEveryVertexInside)
{
    // Property: on curves whose edges are straight or bulge outwards by less
    // than a half turn, every vertex of the curve lies in the hull: left of
    // each straight piece, and left of each arc's chord or inside its circle.
    std::mt19937 random(23);
    std::uniform_real_distribution<double> radius(4, 10);
    std::uniform_real_distribution<double> inset(0.2, 3);
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        const int n = 3 + round % 12;
        std::vector<Cxy<double>> corners;
        for (int k = 0; k < n; ++k) {
            const double angle = TwoPi * k / n;
            const double r = radius(random);
            corners.push_back({float(r * std::cos(angle)), float(r * std::sin(angle))});
        }
        std::vector<SNode> curve;
        for (int k = 0; k < n; ++k) {
            const Cxy<double> a = corners[k];
            const Cxy<double> b = corners[(k + 1) % n];
            curve.push_back({a.x, a.y});
            if ((k + round) % 2 == 0) {
                // A centre on the chord's bisector inside the curve: the
                // arc bulges out by less than a half turn.
                const Cxy<double> centre =
                    0.5 * (a + b) + inset(random) * RotatedLeft(b - a) / Length(b - a);
                curve.push_back({float(centre.x), float(centre.y), kCcw});
            }
        }
        curve.push_back(curve.front());

        const SHull built(curve);
        const std::vector<SNode> hull = ActiveNodes(built.hull);
        ASSERT_GE(hull.size(), 4u);
        EXPECT_EQ(hull.front().x, hull.back().x);
        EXPECT_EQ(hull.front().y, hull.back().y);
        for (std::size_t i = 0; i + 1 < hull.size(); ++i) {
            if (hull[i].kind != 0)
                continue;
            const bool arc = hull[i + 1].kind != 0;
            const SNode& a = hull[i];
            const SNode& b = hull[arc ? i + 2 : i + 1];
            for (const SNode& p : curve) {
                if (p.kind != 0)
                    continue;
                const double side = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
                if (arc && side < 0) {
                    const SNode& o = hull[i + 1];
                    const double r = std::hypot(a.x - o.x, a.y - o.y);
                    EXPECT_LE(std::hypot(p.x - o.x, p.y - o.y), r + 1e-4);
                } else {
                    EXPECT_GE(side, -1e-6);
                }
            }
        }
    }
}
