/*
 * Tests the convex hull on bare points first and then the plan that builds a hull boundary from
 * curves and boundaries. The point tests turn the hull into a grid and read each grid value's
 * index back to the input, so they can check which points were chosen and in what order. Arc
 * sampling is tested separately for count, position and direction. The plan tests look at the
 * corners, name, stamp and arcs of the boundary written, and at inputs that have no hull.
 */
#include "plans/Boundary/ConvexHull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

#include "Database/EntityAttributes.h"
#include "Geometry/GridC.h"
#include "plans/Boundary/ConvertToBoundaryPlan.h"
#include "plans/Boundary/ConvexHullBoundaryPlan.h"
#include "plans/Boundary/BoundaryPlanFixture.h"

namespace {
// Returns positions in the input list and not coordinates, so a test can tell two equal points
// apart. An empty result means that the points have no hull.
std::vector<std::int32_t> HullIndices(const HullPointList& points)
{
    const CConvexHull hull(points, points.size());
    TGridC grid;
    hull.ToGrid(grid);
    std::vector<std::int32_t> indices;
    for (std::uint64_t i = 0; i < grid.count; ++i)
        indices.push_back(static_cast<std::int32_t>(grid.GetGridVal(i).PointIndex()));
    return indices;
}
}  // namespace

TEST(CConvexHull, KeepsTheStrictLeftTurnsOnly)
{
    struct Case
    {
        const char* name;
        HullPointList points;
        std::vector<std::int32_t> hull;  // counter-clockwise, first repeated
    };
    // The order is part of the expectation. For the square, 2, 3, 0, 1, 2 runs (10, 10), (0, 10),
    // (0, 0), (10, 0) and back to the start. With (10, 0) given at 1 and 2, the later copy is the
    // one reported. Points without area, such as a line, a pair or one repeated point, give an
    // empty list.
    const Case cases[] = {
        {"square and its centre", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}}, {2, 3, 0, 1, 2}},
        {"duplicates dropped", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, {3, 4, 0, 2, 3}},
        {"collinear edge point dropped",
         {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}},
         {3, 4, 0, 2, 3}},
        {"points on one line", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {}},
        {"two points", {{0, 0}, {1, 0}}, {}},
        {"one point many times", {{1, 1}, {1, 1}, {1, 1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HullIndices(c.points), c.hull);
    }
}

TEST(CConvexHull, HoldsEveryPointOfARandomCloud)
{
    HullPointList points;
    // A fixed seed and unsigned arithmetic, which wraps in a defined way, give the same cloud on
    // each run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        // Gives values from 0 to 99.99 in steps of 0.01.
        return static_cast<double>((seed >> 8) % 10000) / 100.0;
    };
    // Braced initialisers are evaluated from left to right, so x takes the earlier draw and y the
    // later one on every compiler.
    for (int i = 0; i < 500; ++i)
        points.push_back({next(), next()});
    const std::vector<std::int32_t> hull = HullIndices(points);
    // A triangle is the smallest hull, and its repeated first index makes four entries.
    ASSERT_GE(hull.size(), 4u);
    // The repeated first index closes the loop, so the pairs k and k + 1 cover the last edge as
    // well.
    for (std::size_t k = 0; k + 1 < hull.size(); ++k) {
        const Cxy<double>& a = points[static_cast<std::size_t>(hull[k])];
        const Cxy<double>& b = points[static_cast<std::size_t>(hull[k + 1])];
        // The cross product is positive for a point left of the edge from a to b, which is the
        // inside of a counter-clockwise hull. For a = (0, 0), b = (10, 0) and p = (5, 5) it is 10
        // * 5 - 0 * 5 = 50. Points on the edge give about 0, hence the small negative allowance.
        for (const Cxy<double>& p : points)
            ASSERT_GE((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x), -1e-9);
    }
}

TEST(CConvexHull, ArcInteriorPointCounts)
{
    struct Case
    {
        const char* name;
        double radius;
        double sweepDegrees;
        bool clockwise;
        std::size_t count;
    };
    const Case cases[] = {
        {"radius 1 over 90 degrees", 1.0, 90, false, 7},
        {"radius 1 over 90 degrees clockwise", 1.0, 90, true, 7},
        {"radius below the chord height", 0.004, 100, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The arc starts on the positive x axis around the origin, so a negative sweep puts its
        // end on the clockwise side.
        const double sweep = c.sweepDegrees * std::numbers::pi / 180 * (c.clockwise ? -1 : 1);
        HullPointList points;
        AddArcInteriorPoints(points, {c.radius, 0}, {0, 0},
                             {c.radius * std::cos(sweep), c.radius * std::sin(sweep)}, c.clockwise);
        ASSERT_EQ(points.size(), c.count);
        for (const Cxy<double>& p : points)
            EXPECT_NEAR(std::hypot(p.x, p.y), c.radius, 1e-12);
        // A single sample must lie in the middle of the arc: at 50 degrees for the sweep of 100.
        // With more samples their order is checked instead, using absolute angles so that
        // clockwise arcs pass the same test.
        if (c.count == 1) {
            const double middle = sweep / 2;
            EXPECT_NEAR(points[0].x, c.radius * std::cos(middle), 1e-12);
            EXPECT_NEAR(points[0].y, c.radius * std::sin(middle), 1e-12);
        } else {
            // From the end towards the start.
            EXPECT_GT(std::abs(std::atan2(points.front().y, points.front().x)),
                      std::abs(std::atan2(points.back().y, points.back().x)));
        }
    }
}

TEST(CConvexHullBoundaryPlan, HullOfStraightBoundariesIsNamedAndStamped)
{
    SBoundaryPlanFixture f;
    const CEntityKey source =
        f.Holding(f.Collection({f.Loop(Rectangle(0, 0, 10, 10)), f.Loop(Rectangle(5, 0, 15, 10)),
                                f.Loop(Rectangle(4, 4, 6, 6))},
                               kTypeTessCollection));
    const CEntityKey plan = f.Make(kTypeConvexHullBoundaryPlan, kParamTessellations, source);
    ASSERT_TRUE(f.Run(plan));
    const std::vector<CEntityKey> made = f.Members(f.OutputOf(plan));
    ASSERT_EQ(made.size(), 1u);
    std::vector<XYPoint> corners = f.BoundaryPoints(made[0]);
    // The two large squares together cover x from 0 to 15, so their other corners, at x = 5 and x
    // = 10, lie on straight hull edges and drop out. The small square is inside. Four points also
    // means that the closing point is not repeated in this list.
    ASSERT_EQ(corners.size(), 4u);
    // Looks for each corner anywhere in the list, so the test does not depend on where the loop
    // starts. The comparison is exact, because hull corners are input points and not computed
    // ones.
    for (const XYPoint& expected : std::vector<XYPoint>{{0, 0}, {15, 0}, {15, 10}, {0, 10}})
        EXPECT_TRUE(
            std::any_of(corners.begin(), corners.end(),
                        [&](const XYPoint& p) { return p.x == expected.x && p.y == expected.y; }))
            << expected.x << ", " << expected.y;
    {
        CEntityHolderR<CToolpathFrag> frag(&f.database, made[0]);
        CEntityHolderR<CTessBoundary> boundary(&f.database, frag->toolpathKey);
        CEntityAttributesHolderR attributes;
        attributes.OpenForEntity(*boundary);
        EXPECT_EQ(attributes->name, "Convex Hull");
    }
    CEntityHolderR<CTessBoundaryCollection> output(&f.database, f.OutputOf(plan));
    EXPECT_EQ(output->toolMode, CTessBoundaryCollection::kModeRotationOnly);
}

TEST(CConvexHullBoundaryPlan, NoHullAnswersFalseAndLeavesTheOutputUnstamped)
{
    SBoundaryPlanFixture f;
    // Four points on the diagonal y = x enclose no area, so this non-empty input has no hull
    // either.
    const CEntityKey line = f.Curve({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}});
    for (const std::vector<CEntityKey>& members :
         {std::vector<CEntityKey>{}, std::vector<CEntityKey>{line}}) {
        SCOPED_TRACE(members.size());
        const CEntityKey source = f.Holding(f.Collection(members, kTypeTessCollection));
        const CEntityKey plan = f.Make(kTypeConvexHullBoundaryPlan, kParamTessellations, source);
        // Having no hull is answered with false and not raised as a failure, and the output must
        // keep its unset tool mode.
        EXPECT_FALSE(f.Run(plan));
        EXPECT_TRUE(f.Members(f.OutputOf(plan)).empty());
        CEntityHolderR<CTessBoundaryCollection> output(&f.database, f.OutputOf(plan));
        EXPECT_EQ(output->toolMode, CTessBoundaryCollection::kModeNone);
    }
}

TEST(CConvexHullBoundaryPlan, HullOfACircleIsRefittedWithArcs)
{
    // Radius 50: the samples of the arcs lie close enough together for
    // several to fall within the 6 degree corner limit of one fitted arc.
    SBoundaryPlanFixture f;
    FloatBox box;
    box.count = 6;
    box.xmin = box.ymin = 0;
    box.xmax = box.ymax = 100;
    // The box from 0 to 100 gives a circle of radius 50 centred at (50, 50), the values the
    // distance check at the end uses.
    const CEntityKey circle = CreateBoxBoundary(f.database, box, true);
    ASSERT_NE(circle, kNoEntity);
    const CEntityKey source = f.Holding(f.Collection({circle}, kTypeTessCollection));
    const CEntityKey plan = f.Make(kTypeConvexHullBoundaryPlan, kParamTessellations, source);
    ASSERT_TRUE(f.Run(plan));
    const std::vector<CEntityKey> made = f.Members(f.OutputOf(plan));
    ASSERT_EQ(made.size(), 1u);
    // Set once a grid value marked as an arc centre turns up in one of the boundary's passes.
    // Without a refit the hull would consist of straight pieces between samples and have no such
    // value.
    bool arcCentre = false;
    {
        CEntityHolderR<CToolpathFrag> frag(&f.database, made[0]);
        CEntityHolderR<CTessBoundary> boundary(&f.database, frag->toolpathKey);
        for (const GridC& pass : boundary->passes)
            for (std::uint64_t i = 0; i < pass.count; ++i)
                arcCentre = arcCentre || pass.GetGridVal(i).IsPlanarArcCentre();
    }
    const std::vector<XYPoint> vertices = f.BoundaryVertices(made[0]);
    EXPECT_TRUE(arcCentre) << vertices.size();
    // Without this, an empty outline would pass the distance check below, since that loop would
    // have nothing to test.
    ASSERT_GE(vertices.size(), 2u);
    // Each vertex must lie within 0.01 of the circle. An arc centre at (50, 50) would measure 0,
    // so the vertices read here must not include the centres found above.
    for (const XYPoint& p : vertices)
        EXPECT_NEAR(std::hypot(p.x - 50.0, p.y - 50.0), 50.0, 0.01) << p.x << ", " << p.y;
}
