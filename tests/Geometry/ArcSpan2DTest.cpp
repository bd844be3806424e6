/*
 * Checks circular arcs in the plane, first against values worked out by hand and then against
 * random arcs. An arc holds its centre, radius, both ends and a direction flag, so the same two
 * ends describe two different arcs. The methods turn points into parameters and back, with 0 at
 * the start and 1 at the end, and several tests check one conversion by undoing it with another.
 * The small quarter arc built below is shared by the first four tests.
 */
#include "Geometry/ArcSpan2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Core/MathConstants.h"

namespace {
constexpr double kTol = 1e-9;
const double kRootHalf = std::sqrt(0.5);

// Centre (0, 0), radius 1, from (1, 0) to (0, 1).
ArcSpan2D QuarterArc(bool clockwise)
{
    // The values run centre, radius, start, end, direction; turned clockwise, the same ends
    // enclose the other three quarters of the circle.
    return {0, 0, 1, 1, 0, 0, 1, clockwise};
}
}  // namespace

TEST(ArcSpan2D, SweepAngleFollowsDirection)
{
    EXPECT_NEAR(QuarterArc(false).SweepAngle(), HalfPi, kTol);
    EXPECT_NEAR(QuarterArc(true).SweepAngle(), 3 * HalfPi, kTol);
    // Equal ends mean a sweep of exactly 0, not a full turn.
    const ArcSpan2D circle{0, 0, 1, 1, 0, 1, 0, false};
    EXPECT_EQ(circle.SweepAngle(), 0);
    const ArcSpan2D half{0, 0, 1, 1, 0, -1, 0, true};
    EXPECT_NEAR(half.SweepAngle(), Pi, kTol);
}

TEST(ArcSpan2D, PointAndParameterOfPoint)
{
    const ArcSpan2D arc = QuarterArc(false);
    const Cxy<double> mid = arc.PointAtParameter(0.5);
    EXPECT_NEAR(mid.x, kRootHalf, kTol);
    EXPECT_NEAR(mid.y, kRootHalf, kTol);
    // A third of the clockwise sweep of 3 pi/2 is a quarter turn down from (1, 0), which lands on
    // (0, -1).
    EXPECT_NEAR(QuarterArc(true).PointAtParameter(1.0 / 3).y, -1, kTol);

    // -pi/2 lies nearer [0, pi/2] than 3 pi/2 does, so the parameter is negative.
    EXPECT_NEAR(arc.ParameterOfPoint({0, -1}), -1, kTol);
    // This point is pi/2 + 0.01 past the end but pi - 0.01 before the start, so it counts
    // forwards, to about 2.006. The tolerance is looser because the true angle is atan(0.01), not
    // 0.01.
    EXPECT_NEAR(arc.ParameterOfPoint({-1, -0.01}), (Pi + 0.01) / HalfPi, 1e-4);
    EXPECT_NEAR(QuarterArc(true).ParameterOfPoint({0, -1}), 1.0 / 3, kTol);
    // The direction from the centre decides, not the distance: (5, 5) lies at 45 degrees, half of
    // the quarter.
    EXPECT_NEAR(arc.ParameterOfPoint({5, 5}), 0.5, kTol);

    // With no sweep to divide by, fixed answers are expected: 0.5 in the start's own direction, 2
    // a quarter turn ahead of it and -1 a quarter turn behind.
    const ArcSpan2D circle{0, 0, 1, 1, 0, 1, 0, false};
    EXPECT_EQ(circle.ParameterOfPoint({0, 1}), 2);
    EXPECT_EQ(circle.ParameterOfPoint({3, 0}), 0.5);
    EXPECT_EQ(circle.ParameterOfPoint({0, -1}), -1);
}

TEST(ArcSpan2D, NearestPointClamped)
{
    const ArcSpan2D arc = QuarterArc(false);
    // (2, 2) is sqrt(8) from the centre, so the gap to the unit circle is about 1.828; the result
    // holds its square, about 3.34.
    const SParameterDistance inside = arc.NearestPointClamped({2, 2});
    EXPECT_NEAR(inside.t, 0.5, kTol);
    EXPECT_NEAR(inside.distanceSquared, std::pow(std::sqrt(8.0) - 1, 2), kTol);
    // Points whose angle falls outside the arc snap to an end with t exactly 0 or 1, and the
    // distance is then measured to that end: from (1, -5) to (1, 0) is 5, squared 25.
    const SParameterDistance beyond = arc.NearestPointClamped({1, -5});
    EXPECT_EQ(beyond.t, 0);
    EXPECT_NEAR(beyond.distanceSquared, 25, kTol);
    const SParameterDistance atEnd = arc.NearestPointClamped({-5, 1});
    EXPECT_EQ(atEnd.t, 1);
    EXPECT_NEAR(atEnd.distanceSquared, 25, kTol);
}

TEST(ArcSpan2D, AngularPositionIsSineFromMiddle)
{
    const ArcSpan2D arc = QuarterArc(false);
    EXPECT_NEAR(arc.AngularPosition(arc.Start()), -kRootHalf, kTol);
    EXPECT_NEAR(arc.AngularPosition(arc.End()), kRootHalf, kTol);
    EXPECT_NEAR(arc.AngularPosition({kRootHalf, kRootHalf}), 0, kTol);
    // The middle direction is (0.707, 0.707), and this point and the next have negative dot
    // products with it, about -1.41 and -0.28. There the sine would fall back towards 0, so
    // exactly -1 or 1 is expected instead.
    EXPECT_EQ(arc.AngularPosition({-1, -1}), -1);  // behind the centre
    EXPECT_EQ(arc.AngularPosition({-0.5, 0.1}), 1);
    // This point is square to the middle direction and 2 sqrt(2) from the centre; its offset is
    // not scaled down to the circle.
    EXPECT_NEAR(arc.AngularPosition({-2, 2}), 2 * std::sqrt(2.0), kTol);  // kept beyond 1
    const Cxy<double> bulge = arc.BulgeVector();
    EXPECT_NEAR(bulge.x, kRootHalf, kTol);
    EXPECT_NEAR(bulge.y, kRootHalf, kTol);
}

TEST(ArcSpan2D, PositionParameterRoundTrip)
{
    // Clockwise arc of 120 degrees, radius 3, centred off the origin.
    const double a0 = 1.0;
    // A clockwise angle falls along the arc, here from 1 to about -1.094 radians.
    const double a1 = a0 - TwoPi / 3;
    const ArcSpan2D arc{2,
                        -1,
                        3,
                        2 + 3 * std::cos(a0),
                        -1 + 3 * std::sin(a0),
                        2 + 3 * std::cos(a1),
                        -1 + 3 * std::sin(a1),
                        true};
    // Steps of 0.125 are exact in binary, so the loop does reach t = 1.
    for (double t = 0; t <= 1.0; t += 0.125) {
        SCOPED_TRACE(t);
        // The position parameter need not equal t; what must hold is that converting t to u and
        // evaluating at u gives the same point as evaluating at t.
        const double u = arc.PositionParameterAt(t);
        const Cxy<double> p = arc.PointAtPositionParameter(u);
        const Cxy<double> q = arc.PointAtParameter(t);
        EXPECT_NEAR(p.x, q.x, 1e-9);
        EXPECT_NEAR(p.y, q.y, 1e-9);
    }
    EXPECT_NEAR(arc.PositionParameterAt(0), 0, kTol);
    EXPECT_NEAR(arc.PositionParameterAt(1), 1, kTol);
}

TEST(ArcSpan2D, CircleIntersectionParameters)
{
    const ArcSpan2D half{0, 0, 1, 1, 0, -1, 0, false};  // upper half, counterclockwise
    // The same circle shares every point with the arc, so no single crossing exists and -1 is
    // expected.
    const SCrossingParameters r = half.CircleIntersectionParameters({0, 0}, 1);
    EXPECT_EQ(r.first, -1);  // concentric
    // Both ends, (1, 0) and (-1, 0), are sqrt(2) away from (0, 1), so the crossings fall at
    // parameters 0 and 1.
    const SCrossingParameters c = half.CircleIntersectionParameters({0, 1}, std::sqrt(2.0));
    EXPECT_NEAR(c.first, 0, kTol);
    EXPECT_NEAR(c.second, 1, kTol);
    const SCrossingParameters none = half.CircleIntersectionParameters({5, 0}, 1);
    EXPECT_EQ(none.first, -1);
    EXPECT_EQ(none.second, -1);
}

TEST(ArcSpan2D, BoundingBox)
{
    struct Case
    {
        const char* name;
        ArcSpan2D arc;
        SBox2D box;
    };
    // The box values run minX, maxX, minY, maxY. The first two cases share their ends and differ
    // in direction alone, which moves the box to the other side of the y axis.
    const Case cases[] = {
        {"right half counterclockwise", {0, 0, 1, 0, -1, 0, 1, false}, {0, 1, -1, 1}},
        {"left half clockwise", {0, 0, 1, 0, -1, 0, 1, true}, {-1, 0, -1, 1}},
        {"upper half counterclockwise", {0, 0, 1, 1, 0, -1, 0, false}, {-1, 1, 0, 1}},
        {"lower half clockwise", {0, 0, 1, 1, 0, -1, 0, true}, {-1, 1, -1, 0}},
        {"quarter", {0, 0, 1, 1, 0, 0, 1, false}, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SBox2D b = c.arc.BoundingBox();
        // Exact equality holds only if the sides come from the ends or from centre plus or minus
        // radius; a cosine of pi/2 would leave about 6e-17 instead of 0.
        EXPECT_EQ(b.minX, c.box.minX);
        EXPECT_EQ(b.maxX, c.box.maxX);
        EXPECT_EQ(b.minY, c.box.minY);
        EXPECT_EQ(b.maxY, c.box.maxY);
    }
}

TEST(ArcSpan2D, SegmentCountUsesChordRule)
{
    const ArcSpan2D quarter{0, 0, 10, 10, 0, 0, 10, false};
    // One chord may span 2 acos(1 - 0.01 / 10), about 0.0894 radians, and pi/2 holds 17.56 of
    // these, rounded up to 18.
    EXPECT_EQ(quarter.SegmentCount(0.01), 18);
    EXPECT_EQ(quarter.SegmentCount(20), 2);
    const ArcSpan2D circle{0, 0, 10, 10, 0, 10, 0, false};
    EXPECT_EQ(circle.SegmentCount(0.01), 1);
    EXPECT_EQ(quarter.SegmentCount(-1), 1);
}

TEST(ArcSpan2D, ThroughThreePoints)
{
    // Half the chord is 1 and the rise 0.1, so the radius is (1 + 0.01) / 0.2 = 5.05 and the
    // centre lies at 0.1 - 5.05 = -4.95.
    const ArcSpan2D arc = ArcSpan2D::ThroughThreePoints({0, 0}, {1, 0.1}, {2, 0}, 0.01);
    EXPECT_TRUE(arc.clockwise);
    EXPECT_NEAR(arc.radius, 5.05, kTol);
    EXPECT_NEAR(arc.centreX, 1, kTol);
    EXPECT_NEAR(arc.centreY, -4.95, kTol);
    EXPECT_EQ(arc.startX, 0);
    EXPECT_EQ(arc.endX, 2);

    struct Case
    {
        const char* name;
        Cxy<double> a, b, c;
        double minimumLength;
    };
    // A radius of -1 stands for no arc. For the turn limit, a rise of 0.004 over 1 on both sides
    // turns by about 0.008 radians, or 0.46 degrees.
    const Case none[] = {
        {"collinear", {0, 0}, {1, 0}, {2, 0}, 0.01},
        {"sides shorter than the minimum", {0, 0}, {1, 0.1}, {2, 0}, 1.5},
        {"turn of 90 degrees", {0, 0}, {1, 0}, {1, 1}, 0.01},
        {"turn below half a degree", {0, 0}, {1, 0.004}, {2, 0}, 0.01},
        {"diameter below the minimum", {0, 0}, {0.6, 0.3}, {0.6, 0.6}, 0.7},
    };
    for (const Case& c : none) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ArcSpan2D::ThroughThreePoints(c.a, c.b, c.c, c.minimumLength).radius, -1);
    }

    const ArcSpan2D ccw =
        ArcSpan2D::ThroughThreePoints({1, 0}, {kRootHalf, kRootHalf}, {0, 1}, 0.01);
    EXPECT_FALSE(ccw.clockwise);
    EXPECT_NEAR(ccw.radius, 1, kTol);
    EXPECT_NEAR(ccw.centreX, 0, kTol);
    EXPECT_NEAR(ccw.centreY, 0, kTol);
}

TEST(ArcSpan2D, RandomArcsKeepPointsOnCircle)
{
    std::mt19937 random(41);
    std::uniform_real_distribution<double> angle(-Pi, Pi);
    // The lower bound keeps the sweep off 0, where ParameterOfPoint has fixed answers and could
    // not give t back.
    std::uniform_real_distribution<double> sweep(0.05, Pi);
    for (int i = 0; i < 200; ++i) {
        const bool cw = i % 2 == 1;
        const double a0 = angle(random);
        const double s = sweep(random);
        // The end angle may pass pi, so the sweep has to be found across the jump in atan2: from 3
        // with a sweep of 1 the end is at 4, which reads back as about -2.283.
        const double a1 = cw ? a0 - s : a0 + s;
        const ArcSpan2D arc{1,
                            2,
                            4,
                            1 + 4 * std::cos(a0),
                            2 + 4 * std::sin(a0),
                            1 + 4 * std::cos(a1),
                            2 + 4 * std::sin(a1),
                            cw};
        SCOPED_TRACE(i);
        EXPECT_NEAR(arc.SweepAngle(), s, 1e-9);
        const double t = i / 200.0;
        const Cxy<double> p = arc.PointAtParameter(t);
        EXPECT_NEAR(Length(p - arc.Centre()), 4, 1e-9);
        EXPECT_NEAR(arc.ParameterOfPoint(p), t, 1e-9);
        const SBox2D box = arc.BoundingBox();
        EXPECT_GE(p.x, box.minX - 1e-9);
        EXPECT_LE(p.x, box.maxX + 1e-9);
        EXPECT_GE(p.y, box.minY - 1e-9);
        EXPECT_LE(p.y, box.maxY + 1e-9);
    }
}
