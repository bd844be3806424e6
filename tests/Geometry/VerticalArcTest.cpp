/*
 * Tests arcs standing in a vertical plane, given by start, centre, end and a choice of upper or
 * lower half. The angle describes a point by the horizontal axis and the z direction, so the upper
 * half covers 0 to Pi and the lower half Pi to 2 Pi. The clamped angles bound the arc actually
 * used and are what a caller steps between. The other functions work straight from the points: the
 * parameter of a point, the tangent point from outside, the middle of an arc and the angle for a
 * height.
 */
#include "Geometry/VerticalArc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Core/MathConstants.h"
#include "Support/PointExpectations.h"

namespace {
constexpr double kTol = 1e-9;
const double kRootHalf = std::sqrt(0.5);

}  // namespace

TEST(VerticalArc, AnglesOfUpperAndLowerHalf)
{
    const VerticalArc upper = MakeVerticalArc({-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, true);
    ExpectNearPoint(upper.axis, -1, 0, 0, kTol);
    EXPECT_EQ(upper.startAngle, 0);
    EXPECT_NEAR(upper.endAngle, Pi, kTol);
    ExpectNearPoint(upper.PointAtAngle(HalfPi), 0, 0, 1, kTol);
    EXPECT_EQ(upper.radius, 1);

    const VerticalArc lower = MakeVerticalArc({-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, false);
    // For the lower half the axis points to the end instead of the start, so the arc runs from Pi
    // through 3/2 Pi, the lowest point, to 2 Pi.
    ExpectNearPoint(lower.axis, 1, 0, 0, kTol);
    EXPECT_NEAR(lower.clampedStartAngle, Pi, kTol);
    EXPECT_EQ(lower.endAngle, 0);
    EXPECT_EQ(lower.clampedEndAngle, TwoPi);  // the end's 0 snaps to 2 pi
    ExpectNearPoint(lower.PointAtAngle(3 * HalfPi), 0, 0, -1, kTol);
}

TEST(VerticalArc, ClampedAnglesReturnTheEndPointsThemselves)
{
    const Cxyz<double> s{0.1, 0.2, 0.3};
    const Cxyz<double> e{2.1, 1.2, 0.3};
    const VerticalArc arc = MakeVerticalArc(s, {1.1, 0.7, 0.3}, e, true);
    // The comparisons are exact on purpose: at the clamped angles the given points must come back,
    // not values recomputed through sine and cosine, which could be off by rounding.
    const Cxyz<double> a = arc.PointAtAngle(arc.clampedStartAngle);
    const Cxyz<double> b = arc.PointAtAngle(arc.clampedEndAngle);
    EXPECT_EQ(a.x, s.x);
    EXPECT_EQ(a.y, s.y);
    EXPECT_EQ(b.x, e.x);
    EXPECT_EQ(b.z, e.z);
}

TEST(VerticalArc, EndOnWrongHalfSnaps)
{
    // The end lies above the centre but the lower half is asked for: the
    // arc collapses onto its start.
    const VerticalArc arc = MakeVerticalArc({0, -1, 0}, {0, 0, 0}, {0, 0, 1}, false);
    EXPECT_NEAR(arc.clampedStartAngle, Pi, kTol);
    EXPECT_NEAR(arc.clampedEndAngle, Pi, kTol);

    // Start and end one above the other: the plane comes from the radii.
    const VerticalArc vertical = MakeVerticalArc({1, 0, 0}, {0, 0, 0}, {1, 0, 2}, true);
    EXPECT_NEAR(std::abs(vertical.normal.y), 1, kTol);
    EXPECT_NEAR(vertical.radius, 1, kTol);
}

TEST(VerticalArc, FlattenedChordsStayOnCircle)
{
    const VerticalArc arc = MakeVerticalArc({3, 4, 1}, {3, 7, 1}, {3, 10, 1}, true);
    const double sweep = std::abs(arc.clampedEndAngle - arc.clampedStartAngle);
    EXPECT_NEAR(sweep, Pi, kTol);
    // Leaves out both ends, which lie at the centre's height, z = 1, and would fail the check for
    // being above it.
    for (int i = 1; i < 8; ++i) {
        const Cxyz<double> p = arc.PointAtAngle(arc.clampedStartAngle + i * sweep / 8);
        EXPECT_NEAR(Length(p - arc.centre), 3, kTol);
        EXPECT_GT(p.z, 1);  // over the top
        EXPECT_NEAR(p.x, 3, kTol);
    }
}

TEST(VerticalArcParameter, ShorterArcAndOppositeEnds)
{
    const Cxyz<double> c{0, 0, 0};
    const Cxyz<double> s{-1, 0, 0};
    const Cxyz<double> quarterEnd{0, 0, 1};
    // The parameter is the angle from the start as a share of the arc's sweep: 45 of 90 degrees
    // gives 0.5, and 135 degrees gives 1.5. With the last argument true the result is held at 1.
    EXPECT_NEAR(VerticalArcParameter(s, c, quarterEnd, false, {-kRootHalf, 0, kRootHalf}, false),
                0.5, kTol);
    EXPECT_NEAR(VerticalArcParameter(s, c, quarterEnd, false, {kRootHalf, 0, kRootHalf}, false),
                1.5, kTol);
    EXPECT_EQ(VerticalArcParameter(s, c, quarterEnd, false, {kRootHalf, 0, kRootHalf}, true), 1);

    const Cxyz<double> opposite{1, 0, 0};
    // With opposite ends neither way round is shorter, so the flag after the end decides: false
    // measures over the top, true underneath, where the top point then counts as -0.5.
    EXPECT_NEAR(VerticalArcParameter(s, c, opposite, false, {0, 0, 1}, false), 0.5, kTol);
    EXPECT_NEAR(VerticalArcParameter(s, c, opposite, true, {0, 0, 1}, false), -0.5, kTol);
    EXPECT_NEAR(VerticalArcParameter(s, c, opposite, true, {0, 0, -1}, false), 0.5, kTol);

    // The ends themselves, even for an arc degenerate in its plane.
    const Cxyz<double> p{2, 2, 2};
    EXPECT_EQ(VerticalArcParameter(p, p, p, false, p, false), 0);
    EXPECT_EQ(VerticalArcParameter(p, c, {2, 2, 5}, false, {2, 2, 5}, false), 1);
}

TEST(TangentPointOnVerticalArc, TouchesFromOutside)
{
    const Cxyz<double> c{0, 0, 0};
    const Cxyz<double> s{-1, 0, 0};
    const Cxyz<double> e{1, 0, 0};
    Cxyz<double> t{};
    // Seen from distance 3 the unit circle's tangent points have x = 1/3 and z = ±sqrt(8)/3. From
    // the start at (-1, 0, 0) that is an angle of Pi - acos(1/3), about 1.911, or 0.6082 of the
    // half circle.
    EXPECT_NEAR(TangentPointOnVerticalArc(t, c, s, e, true, {3, 0, 0}), 0.6082, 1e-4);
    ExpectNearPoint(t, 1.0 / 3, 0, 0.9428, 1e-4);
    EXPECT_NEAR(TangentPointOnVerticalArc(t, c, s, e, false, {3, 0, 0}), 0.6082, 1e-4);
    ExpectNearPoint(t, 1.0 / 3, 0, -0.9428, 1e-4);

    // The line from q to the tangent point is square to the radius there.
    EXPECT_GE(TangentPointOnVerticalArc(t, c, s, e, true, {2, 0, 3}), 0);
    EXPECT_NEAR(Dot(t - c, Cxyz<double>{2, 0, 3} - t), 0, 1e-9);
    EXPECT_NEAR(Length(t - c), 1, 1e-9);

    // A quarter arc is measured directly.
    const double p = TangentPointOnVerticalArc(t, c, s, {0, 0, 1}, true, {-3, 0, 0});
    EXPECT_NEAR(t.x, -1.0 / 3, 1e-9);
    EXPECT_GT(t.z, 0);
    EXPECT_GT(p, 0);
    EXPECT_LT(p, 1);
}

TEST(TangentPointOnVerticalArc, InsideGivesNoTangent)
{
    const Cxyz<double> q{0.2, 0, 0.1};
    Cxyz<double> t{};
    // Without a tangent the result is -1 and the output receives the query point itself.
    EXPECT_EQ(TangentPointOnVerticalArc(t, {0, 0, 0}, {-1, 0, 0}, {1, 0, 0}, true, q), -1);
    ExpectNearPoint(t, q.x, q.y, q.z, kTol);
    // Outside the circle but inside it once projected into the arc's plane.
    const Cxyz<double> beside{0.2, 5, 0.1};
    // The point is about 5 from the centre but only 0.22 once y is dropped. The output still gets
    // the point as given, not its projection.
    EXPECT_EQ(TangentPointOnVerticalArc(t, {0, 0, 0}, {-1, 0, 0}, {1, 0, 0}, true, beside), -1);
    ExpectNearPoint(t, beside.x, beside.y, beside.z, kTol);
}

TEST(VerticalArcMidPoint, TowardsChordMiddleOrOverTheTop)
{
    ExpectNearPoint(VerticalArcMidPoint({-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, -1, true), 0, 0, 1, kTol);
    ExpectNearPoint(VerticalArcMidPoint({-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, -1, false), 0, 0, -1,
                    kTol);
    // A radius of -1 takes the distance from the points themselves, while a positive one replaces
    // it. Here the ends are 2 from the centre, but the middle lies 4 out along the direction (-1,
    // 0, 1).
    ExpectNearPoint(VerticalArcMidPoint({-2, 0, 0}, {0, 0, 0}, {0, 0, 2}, 4, true),
                    -2 * std::sqrt(2.0), 0, 2 * std::sqrt(2.0), kTol);
}

TEST(ArcAngleFromHeight, RisesFromBottomToTop)
{
    // The height is measured from the circle's lowest point, so cos(angle) = (radius - height) /
    // radius. Height 1 at radius 2 gives cos = 0.5, hence Pi / 3.
    EXPECT_EQ(ArcAngleFromHeight(0, 2), 0);
    EXPECT_EQ(ArcAngleFromHeight(2, 2), HalfPi);
    EXPECT_NEAR(ArcAngleFromHeight(4, 2), Pi, kTol);
    EXPECT_NEAR(ArcAngleFromHeight(1, 2), Pi / 3, kTol);
    EXPECT_NEAR(ArcAngleFromHeight(3, 2), 2 * Pi / 3, kTol);
    // Starts below the smallest angle so that the first value, 0, passes the strict comparison.
    double previous = -1;
    for (int i = 0; i <= 400; ++i) {
        const double h = 4.0 * i / 400;
        const double a = ArcAngleFromHeight(h, 2);
        EXPECT_NEAR(std::cos(a), (2 - h) / 2, 1e-9) << h;
        EXPECT_GT(a, previous) << h;
        previous = a;
    }
}
