/*
 * Aims a pick line at boxes, triangles, vertices and segments and checks what is hit and what is
 * recorded. A query holds the line as an origin and a unit direction, two axes across it, and a
 * squared tolerance. The box test answers yes or no, while the triangle, vertex and segment tests
 * update a running best in the query. Results therefore depend on the calls made before, and tests
 * that reuse a query build on or reset that best.
 */
#include "Geometry/PickQuery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Core/MathConstants.h"
#include "Support/FloatingPointTraps.h"

namespace {
// A query along +Z through (x, y, 0) with tolerance radius.
CPickQuery AlongZ(double x, double y, double radius = 0.1)
{
    CPickQuery query;
    query.direction = {0, 0, 1};
    query.axisU = {1, 0, 0};
    query.axisV = {0, 1, 0};
    query.origin = {x, y, 0};
    query.radiusSquared = radius * radius;
    return query;
}

// A query along a unit direction through a point, axes made across it.
CPickQuery Along(const Cxyz<double>& origin, const Cxyz<double>& direction, double radius)
{
    CPickQuery query;
    // Dividing by the length lets callers pass directions such as (1, 1, 0), but the direction
    // must not be zero.
    const double length = Length(direction);
    query.direction = direction / length;
    // The helper must not be nearly parallel to the direction, or the cross product shrinks
    // towards zero and the division below loses its meaning. Steep directions therefore switch
    // from Z to X.
    const Cxyz<double> helper =
        std::abs(query.direction.z) < 0.9 ? Cxyz<double>{0, 0, 1} : Cxyz<double>{1, 0, 0};
    const Cxyz<double> u = Cross(helper, query.direction);
    query.axisU = u / Length(u);
    // Needs no scaling, because the direction and axisU are already perpendicular unit vectors.
    query.axisV = Cross(query.direction, query.axisU);
    query.origin = origin;
    query.radiusSquared = radius * radius;
    return query;
}

FloatBox Box(float x0, float x1, float y0, float y1, float z0, float z1)
{
    // The first field must not be 0: with 0 there a box counts as empty and is missed, even when
    // its extents lie across the line.
    return {8, x0, x1, y0, y1, z0, z1};
}
}  // namespace

TEST(CPickQuery, BoxesNearAndThroughTheLine)
{
    struct Case
    {
        const char* name;
        CPickQuery query;
        FloatBox box;
        bool hit;
    };
    const Case cases[] = {
        {"through the middle, decided by the faces", AlongZ(5, 5, 1), Box(0, 10, 0, 10, 0, 1),
         true},
        {"half a unit from an edge's middle", Along({5, -0.5, 0}, {0, 0, 1}, 1),
         Box(0, 10, 0, 10, 0, 1), true},
        {"half a unit from an edge, tolerance smaller", Along({5, -0.5, 0}, {0, 0, 1}, 0.4),
         Box(0, 10, 0, 10, 0, 1), false},
        {"flat area hit from above", AlongZ(3, 4), Box(0, 10, 0, 10, 2, 2), true},
        {"flat area missed", AlongZ(30, 4), Box(0, 10, 0, 10, 2, 2), false},
        {"far away", AlongZ(100, 100), Box(0, 10, 0, 10, 0, 1), false},
        {"entering a side, leaving the top", Along({5, 5, 0.5}, {1, 0, 0.05}, 0.01),
         Box(0, 10, 0, 10, 0, 1), true},
        {"lying in the top face", Along({5, 5, 1}, {1, 1, 0}, 0.01), Box(0, 10, 0, 10, 0, 1), true},
        {"parallel above the top", Along({5, 5, 1.5}, {1, 1, 0}, 0.01), Box(0, 10, 0, 10, 0, 1),
         false},
        {"empty box", AlongZ(5, 5), FloatBox{0, 0, 10, 0, 10, 0, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.query.TestBox(c.box), c.hit);
    }
}

TEST(CPickQuery, EdgeSidesOfTheOrigin)
{
    // True when the edge runs counterclockwise as seen from the origin. Reversing the edge
    // reverses the answer, and an edge of no length gives false.
    EXPECT_TRUE(EdgeSideOfOrigin({1, -1}, {1, 1}));
    EXPECT_FALSE(EdgeSideOfOrigin({1, 1}, {1, -1}));
    EXPECT_FALSE(EdgeSideOfOrigin({1, 1}, {1, 1}));
    EXPECT_TRUE(EdgeSideOfOrigin({1, 1}, {-1, 0}));
    EXPECT_TRUE(EdgeSideOfOrigin({-1, 0}, {1, -1}));

    CPickQuery query = AlongZ(0, 0);
    Cxyz<float> nearest, face;
    // The triangle is built from the three edges found true above, so the line passes inside it.
    // The measure is the squared distance along the line, 3 * 3 = 9, and nearest is the vertex
    // closest to the line.
    EXPECT_NEAR(query.IntersectTriangle({1, -1, 3}, {1, 1, 3}, {-1, 0, 3}, nearest, face), 9, 1e-9);
    EXPECT_EQ(face, (Cxyz<float>{0, 0, 3}));
    EXPECT_EQ(nearest, (Cxyz<float>{-1, 0, 3}));
}

TEST(CPickQuery, TrianglesRecordTheNearestAndIgnoreDegenerateOnes)
{
    CPickQuery query = AlongZ(0.2, 0.1);
    query.TestTriangle({0, 0, 5}, {1, 0, 5}, {0, 1, 5});
    ASSERT_TRUE(query.faceHit);
    EXPECT_NEAR(query.best, 25, 1e-6);  // from the origin along the line
    // This is the corner nearest the line, not the point where the line meets the face, which is
    // (0.2, 0.1, 5).
    EXPECT_EQ(query.bestPoint, (Cxyz<float>{0, 0, 5}));
    EXPECT_EQ(query.faceVertices[1], (Cxyz<float>{1, 0, 5}));

    // Behind the origin it is measured alike; nearer wins.
    query.TestTriangle({0, 0, -2}, {1, 0, -2}, {0, 1, -2});
    EXPECT_NEAR(query.best, 4, 1e-6);
    EXPECT_NEAR(query.facePoint.z, -2, 1e-6);

    // A zero normal and an edge-on triangle never record, and raise no trap.
    CFloatingPointTraps traps;
    Cxyz<float> nearest, face;
    // The vertices lie on one line, so there is no plane to meet, and -1 reports a miss.
    EXPECT_EQ(query.IntersectTriangle({0, 0, 1}, {1, 1, 1}, {2, 2, 1}, nearest, face), -1);
    EXPECT_EQ(query.IntersectTriangle({0.2f, -1, 0}, {0.2f, 1, 0}, {0.2f, 0, 4}, nearest, face),
              -1);
    // The miss value -1 is smaller than the best of 4, so it must be told apart from a real
    // measure before the two are compared.
    query.TestTriangle({0.2f, -1, 0}, {0.2f, 1, 0}, {0.2f, 0, 4});
    EXPECT_NEAR(query.best, 4, 1e-6);
}

TEST(CPickQuery, ExactlyOneTriangleClaimsALineThroughASharedEdge)
{
    // A grid of unit squares split along a diagonal; lines through cell
    // interiors, shared edges and diagonals, never through a grid vertex.
    std::mt19937 random(31);
    // Quarters from 0.25 to 3.75 stay inside the 4 by 4 grid and are exact in binary, so lines
    // meant for an edge lie precisely on it.
    std::uniform_int_distribution<int> quarter(1, 15);
    for (int round = 0; round < 400; ++round) {
        const double x = quarter(random) / 4.0;
        const double y = quarter(random) / 4.0;
        if (x == std::floor(x) && y == std::floor(y))
            continue;
        SCOPED_TRACE(testing::Message() << x << " " << y);
        CPickQuery query = AlongZ(x, y);
        int claims = 0;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                const Cxyz<float> a{float(i), float(j), 1}, b{float(i + 1), float(j), 1},
                    c{float(i + 1), float(j + 1), 1}, d{float(i), float(j + 1), 1};
                Cxyz<float> nearest, face;
                // A miss is -1, so any result from 0 up counts as one claim.
                claims += query.IntersectTriangle(a, b, c, nearest, face) >= 0;
                claims += query.IntersectTriangle(a, c, d, nearest, face) >= 0;
            }
        }
        // A line at (1, 0.5) lies on the edge shared by two cells. The triangles run along it in
        // opposite directions, so the edge test accepts it for one of them; no claim would leave a
        // hole and two would pick it twice.
        EXPECT_EQ(claims, 1);
    }
}

TEST(CPickQuery, VerticesKeepTheFirstOfEqualMeasures)
{
    CPickQuery query = AlongZ(0, 0);
    query.TestVertex({1, 0, 7});
    // The measure is the squared distance from the line, so the height of 7 plays no part. The
    // query's tolerance of 0.1 does not keep the vertex out either.
    EXPECT_EQ(query.best, 1);
    query.TestVertex({0, -1, 3});
    EXPECT_EQ(query.bestPoint, (Cxyz<float>{1, 0, 7}));
    query.TestVertex({0.5f, 0, 0});
    EXPECT_EQ(query.best, 0.25);

    CPickQuery facesOnly = AlongZ(0, 0);
    facesOnly.mode = CPickQuery::kModeFacesOnly;
    facesOnly.TestVertex({1, 0, 0});
    EXPECT_EQ(facesOnly.best, CPickQuery::kNoBest);
}

TEST(CPickQuery, SegmentsRecordTheNearerEndAndTheirNearestPoint)
{
    CPickQuery query = AlongZ(1, 1);
    query.TestSegment({0, 0, 0}, {4, 0, 0});
    EXPECT_EQ(query.bestPoint, (Cxyz<float>{0, 0, 0}));
    EXPECT_EQ(query.best, 2);  // from the nearer end to the line's closest point
    ASSERT_TRUE(query.edgeHit);
    // The foot of the perpendicular from the line, recorded separately from the nearer end.
    EXPECT_EQ(query.edgePoint, (Cxyz<float>{1, 0, 0}));

    CPickQuery beyond = AlongZ(9, 0);
    beyond.TestSegment({0, 1, 0}, {4, 1, 0});
    EXPECT_EQ(beyond.bestPoint, (Cxyz<float>{4, 1, 0}));
    // The foot would fall at x = 9, past the end at 4, so the end is recorded but no point on the
    // edge is.
    EXPECT_FALSE(beyond.edgeHit);

    CPickQuery point = AlongZ(0, 0);
    point.TestSegment({0, 2, 0}, {0, 2, 0});
    EXPECT_EQ(point.best, 4);
    // A segment of no length has no direction to project onto, so it is treated as an end point
    // alone.
    EXPECT_FALSE(point.edgeHit);
}

TEST(CPickQuery, RotationTurnsThePointsNotTheLine)
{
    CPickQuery query = AlongZ(0, 0);
    query.SetRotation(0, 0, float(HalfPi));
    EXPECT_FALSE(query.noRotation);
    query.TestVertex({1, 0, 0});
    // C about Z turns the point a quarter counterclockwise.
    EXPECT_NEAR(query.bestPoint.x, 0, 1e-6);
    EXPECT_NEAR(query.bestPoint.y, 1, 1e-6);

    const Quaternion kept = query.rotation;
    // The value 42 is a marker: it survives the next call, which shows that repeating the same
    // angles leaves the stored rotation alone.
    query.rotation.w = 42;
    query.SetRotation(0, 0, float(HalfPi));
    EXPECT_EQ(query.rotation.w, 42);
    query.rotation = kept;

    query.SetRotation(0, 0, 0);
    EXPECT_TRUE(query.noRotation);
    EXPECT_EQ(query.rotation.w, 1);
    // Without this reset the unrotated vertex would tie with the earlier one, both at measure 1,
    // and the earlier point would be kept.
    query.best = CPickQuery::kNoBest;
    query.TestVertex({1, 0, 0});
    EXPECT_EQ(query.bestPoint, (Cxyz<float>{1, 0, 0}));
}

TEST(CPickQuery, PlaneParameterAndDepth)
{
    double t = 0;
    // The plane satisfies normal . p + d = 0: starting at z = 3 with d = -5, the line needs t = 2.
    // The next call runs parallel to the plane and has no solution.
    EXPECT_TRUE(LinePlaneParameter({0, 0, 1}, {1, 2, 3}, {0, 0, 1}, -5, t));
    EXPECT_EQ(t, 2);
    EXPECT_FALSE(LinePlaneParameter({1, 0, 0}, {1, 2, 3}, {0, 0, 1}, -5, t));
    EXPECT_NEAR(TrianglePlaneDepth({0, 0, 2}, {1, 0, 3}, {0, 1, 2}), 2, 1e-6);
    // The plane is z = 1 + x + 2y, so its depth on the axis x = y = 0 is 1, although its vertices
    // lie between 4 and 6.
    EXPECT_NEAR(TrianglePlaneDepth({1, 1, 4}, {2, 1, 5}, {1, 2, 6}), 1, 1e-5);
}
