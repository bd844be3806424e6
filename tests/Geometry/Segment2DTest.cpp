#include "Geometry/Segment2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr double kTol = 1e-12;

Segment2D Seg(double x0, double y0, double x1, double y1)
{
    return {x0, y0, x1, y1};
}
}  // namespace

TEST(Segment2D, ClosestPointClampedLimitsParameter)
{
    struct Case
    {
        const char* name;
        Segment2D s;
        Cxy<double> p;
        double t, d2;
    };
    const Case cases[] = {
        {"above the middle", Seg(0, 0, 10, 0), {5, 5}, 0.5, 25},
        {"before the start", Seg(0, 0, 10, 0), {-3, 4}, 0, 25},
        {"zero length", Seg(0, 0, 0, 0), {3, 4}, 0.5, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SParameterDistance r = c.s.ClosestPointClamped(c.p);
        EXPECT_NEAR(r.t, c.t, kTol);
        EXPECT_NEAR(r.distanceSquared, c.d2, kTol);
    }
}

TEST(Segment2D, ProjectWithRadiusGivesCircleCrossings)
{
    const SChordParameters r = Seg(0, 0, 10, 0).ProjectWithRadius({5, 3}, 5);
    EXPECT_NEAR(r.t, 0.5, kTol);
    EXPECT_NEAR(r.halfChordSquared, 0.16, kTol);
    const SChordParameters none = Seg(1, 1, 1, 1).ProjectWithRadius({5, 3}, 5);
    EXPECT_EQ(none.t, 0.5);
    EXPECT_EQ(none.halfChordSquared, -1);
}

TEST(Segment2D, Intersects)
{
    struct Case
    {
        const char* name;
        Segment2D p, q;
        bool meets;
        double t;
    };
    const Case cases[] = {
        {"touching at the middle", Seg(0, 0, 10, 0), Seg(5, 0, 5, 5), true, 0.5},
        {"collinear apart", Seg(0, 0, 10, 0), Seg(11, 0, 12, 0), false, 0},
        {"collinear overlapping", Seg(0, 0, 10, 0), Seg(4, 0, 20, 0), true, 0.4},
        {"vertical collinear apart", Seg(0, 0, 0, 1), Seg(0, 2, 0, 3), false, 0},
        {"diagonal collinear apart", Seg(0, 0, 1, 2), Seg(2, 4, 3, 6), false, 0},
        {"diagonal collinear overlapping", Seg(0, 0, 2, 4), Seg(1, 2, 3, 6), true, 0.5},
        {"crossing", Seg(0, 0, 4, 4), Seg(0, 4, 4, 0), true, 0.5},
        {"missing", Seg(0, 0, 4, 0), Seg(5, -1, 5, 1), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double t = -7;
        EXPECT_EQ(c.p.Intersects(c.q, &t), c.meets);
        if (c.meets) {
            EXPECT_NEAR(t, c.t, kTol);
        }
        EXPECT_EQ(c.p.Intersects(c.q), c.meets);
    }
}

TEST(Segment2D, LineCrossingParameterNeedsOneEndStrictlyLeft)
{
    const Segment2D p = Seg(0, 0, 10, 0);
    const std::optional<double> t = p.LineCrossingParameter(Seg(2, -1, 4, 1));
    ASSERT_TRUE(t);
    EXPECT_NEAR(*t, 0.3, kTol);
    EXPECT_FALSE(p.LineCrossingParameter(Seg(2, 0, 4, -1)));  // on the line, then right
    EXPECT_TRUE(p.LineCrossingParameter(Seg(2, 0, 4, 1)));    // on the line, then left
    EXPECT_FALSE(p.LineCrossingParameter(Seg(2, 1, 4, 2)));
}

TEST(SegmentSegmentClosest2D, ClosestApproach)
{
    struct Case
    {
        const char* name;
        Segment2D p, q;
        double t, d2;
    };
    const Case cases[] = {
        {"foot of a crossing line", Seg(0, 0, 10, 0), Seg(5, 1, 5, 3), 0.5, 1},
        {"parallel beyond the end", Seg(0, 0, 10, 0), Seg(12, 1, 13, 1), 1, 5},
        {"end of q projects inside", Seg(0, 0, 10, 0), Seg(3, 1, 3, 20), 0.3, 1},
        {"crossing segments", Seg(0, 0, 4, 4), Seg(0, 4, 4, 0), 0.5, 0},
        {"zero-length p", Seg(1, 1, 1, 1), Seg(0, 0, 2, 0), 0.5, 1},
        // Nearly along one line and ending at one point: the lines' closest
        // points lie beyond q, yet the two touch at their ends.
        {"sharing an end nearly along one line", Seg(5.5355701, -23.5959663, 5.9277873, -23.511137),
         Seg(-3.502213, -25.5506744, 5.9277873, -23.511137), 1, 0},
        {"crossing q's line beyond its end", Seg(0, 1e-7, 4, -1e-7), Seg(-10, 0, 1, 0), 0.25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SParameterDistance r = SegmentSegmentClosest2D(c.p, c.q);
        EXPECT_NEAR(r.t, c.t, kTol);
        EXPECT_NEAR(r.distanceSquared, c.d2, kTol);
    }
}

TEST(LineLineParameters2D, ParallelAndDegenerateLines)
{
    struct Case
    {
        const char* name;
        Cxy<double> p1, p2, p3, p4;
        double t, s;
    };
    const Case cases[] = {
        {"crossing", {0, 0}, {2, 0}, {1, -1}, {1, 1}, 0.5, 0.5},
        {"parallel overlap", {0, 0}, {4, 0}, {1, 1}, {3, 1}, 0.5, 0.5},
        {"parallel beyond", {0, 0}, {1, 0}, {3, 1}, {2, 1}, 2, 1},
        {"parallel before", {0, 0}, {1, 0}, {-3, 1}, {-2, 1}, -2, 1},
        {"second degenerate", {0, 0}, {4, 0}, {1, 5}, {1, 5}, 0.25, 0.5},
        {"first degenerate", {0, 2}, {0, 2}, {0, 0}, {0, 4}, 0.5, 0.5},
        {"both degenerate", {0, 2}, {0, 2}, {3, 3}, {3, 3}, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SLineParameters r = LineLineParameters2D(c.p1, c.p2, c.p3, c.p4);
        EXPECT_NEAR(r.t, c.t, kTol);
        EXPECT_NEAR(r.s, c.s, kTol);
    }
}

TEST(PointSegmentDistanceSquared2D, EndsAndInterior)
{
    EXPECT_EQ(PointSegmentDistanceSquared2D({5, 2}, {0, 0}, {10, 0}), 4);
    EXPECT_EQ(PointSegmentDistanceSquared2D({12, 0}, {0, 0}, {10, 0}), 4);
    EXPECT_EQ(PointSegmentDistanceSquared2D({-1, 1}, {0, 0}, {10, 0}), 2);
    EXPECT_EQ(PointSegmentDistanceSquared2D({3, 4}, {0, 0}, {0, 0}), 25);
}

TEST(CircleTangentPoints, OuterAndInnerTangents)
{
    const SCircle2D a{{0, 0}, 1};
    const SCircle2D b{{4, 0}, 1};
    const std::optional<STangentPoints> outer = CircleTangentPoints(a, false, b, false, false);
    ASSERT_TRUE(outer);
    EXPECT_NEAR(outer->onFirst.x, 0, kTol);
    EXPECT_NEAR(outer->onFirst.y, -1, kTol);
    EXPECT_NEAR(outer->onSecond.x, 4, kTol);
    EXPECT_NEAR(outer->onSecond.y, -1, kTol);

    const std::optional<STangentPoints> other = CircleTangentPoints(a, true, b, true, false);
    ASSERT_TRUE(other);
    EXPECT_NEAR(other->onFirst.y, 1, kTol);

    // The inner tangent crosses the centre line at its middle, at 60 degrees.
    const std::optional<STangentPoints> inner = CircleTangentPoints(a, false, b, true, false);
    ASSERT_TRUE(inner);
    EXPECT_NEAR(inner->onFirst.x, 0.5, kTol);
    EXPECT_NEAR(inner->onSecond.x, 3.5, kTol);
    EXPECT_NEAR(inner->onFirst.y, -inner->onSecond.y, kTol);
    EXPECT_NEAR(std::abs(inner->onFirst.y), std::sqrt(0.75), kTol);

    const SCircle2D overlapping{{1, 0}, 1};
    EXPECT_FALSE(CircleTangentPoints(a, false, overlapping, true, false));
    const std::optional<STangentPoints> snapped =
        CircleTangentPoints(a, false, overlapping, true, true);
    ASSERT_TRUE(snapped);
    EXPECT_NEAR(snapped->onFirst.x, 1, kTol);
    EXPECT_EQ(snapped->onFirst.x, snapped->onSecond.x);
    EXPECT_EQ(snapped->onFirst.y, snapped->onSecond.y);

    EXPECT_FALSE(CircleTangentPoints(a, false, a, false, false));
    const std::optional<STangentPoints> points =
        CircleTangentPoints({{1, 2}, 0}, false, {{3, 4}, 0}, true, false);
    ASSERT_TRUE(points);
    EXPECT_EQ(points->onFirst.x, 1);
    EXPECT_EQ(points->onSecond.y, 4);
}

TEST(CircleCircleIntersection2D, LeftCrossingFirst)
{
    const std::optional<SCircleCrossings> r = CircleCircleIntersection2D({0, 0}, 5, {8, 0}, 5);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->left.x, 4, kTol);
    EXPECT_NEAR(r->left.y, 3, kTol);
    EXPECT_NEAR(r->right.y, -3, kTol);
    EXPECT_FALSE(CircleCircleIntersection2D({0, 0}, 1, {8, 0}, 1));
    EXPECT_FALSE(CircleCircleIntersection2D({0, 0}, 1, {0, 0}, 1));
}

TEST(CommonTangentOfCircles, TouchingClampsOnlyACosinePastTheRange)
{
    const SCircle2D a{{0, 0}, 1};
    // Apart, different senses: the inner tangent exists and is not moved
    // onto the line of centres.
    const std::optional<STangentPoints> inner =
        CommonTangentOfCircles(a, false, {{4, 0}, 1}, true, true);
    ASSERT_TRUE(inner);
    EXPECT_NEAR(inner->onFirst.x, 0.5, kTol);
    EXPECT_NEAR(inner->onSecond.x, 3.5, kTol);
    const SCircle2D overlapping{{1, 0}, 1};
    EXPECT_FALSE(CommonTangentOfCircles(a, false, overlapping, true, false));
    const std::optional<STangentPoints> touched =
        CommonTangentOfCircles(a, false, overlapping, true, true);
    ASSERT_TRUE(touched);
    EXPECT_NEAR(touched->onFirst.x, 1, kTol);
    EXPECT_EQ(touched->onFirst.y, touched->onSecond.y);
    // Equal senses are never clamped.
    EXPECT_FALSE(CommonTangentOfCircles(a, false, {{0.5, 0}, 2}, false, true));
    EXPECT_FALSE(CommonTangentOfCircles(a, false, {{0, 0}, 2}, true, true));
}
