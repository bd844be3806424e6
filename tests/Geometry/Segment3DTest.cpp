#include "Geometry/Segment3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {
constexpr double kTol = 1e-9;

Segment3D Seg(Cxyz<double> a, Cxyz<double> b)
{
    return MakeSegment3D(a, b);
}

Cxyz<double> RandomPoint(std::mt19937& random, double extent)
{
    std::uniform_real_distribution<double> coordinate(-extent, extent);
    return {coordinate(random), coordinate(random), coordinate(random)};
}
}  // namespace

TEST(Segment3D, ProjectionsOfDegenerateSegment)
{
    const Segment3D point = Seg({1, 2, 3}, {1, 2, 3});
    EXPECT_EQ(point.LengthSquared(), 0);
    const SChordParameters sphere = SegmentSphereParameters(point, {0, 0, 0}, 5);
    EXPECT_EQ(sphere.t, 0.5);
    EXPECT_EQ(sphere.halfChordSquared, -1);
    const SParameterDistance closest = ClosestPointOnSegmentClamped(point, {1, 2, 0});
    EXPECT_EQ(closest.t, 0.5);
    EXPECT_EQ(closest.distanceSquared, 9);
    EXPECT_EQ(SegmentDistanceSquared({1, 2, 0}, {1, 2, 3}, {1, 2, 3}), 9);
}

TEST(Segment3D, SphereAndClosestPoint)
{
    const Segment3D s = Seg({0, 0, 0}, {10, 0, 0});
    const SChordParameters sphere = SegmentSphereParameters(s, {5, 3, 0}, 5);
    EXPECT_NEAR(sphere.t, 0.5, kTol);
    EXPECT_NEAR(sphere.halfChordSquared, 0.16, kTol);
    const SParameterDistance closest = ClosestPointOnSegmentClamped(s, {12, 0, 1});
    EXPECT_EQ(closest.t, 1);
    EXPECT_NEAR(closest.distanceSquared, 5, kTol);
    EXPECT_NEAR(SegmentProjectionParameter(s, {12, 0, 1}), 1.2, kTol);
    EXPECT_NEAR(SegmentDistanceSquared({4, 1, 1}, {0, 0, 0}, {10, 0, 0}), 2, kTol);
}

TEST(SegmentSegmentClosest3D, ClosestApproach)
{
    struct Case
    {
        const char* name;
        Segment3D s, t;
        double param, d2;
    };
    const Case cases[] = {
        {"skew crossing", Seg({0, 0, 0}, {1, 0, 0}), Seg({0.25, -1, 1}, {0.25, 1, 1}), 0.25, 1},
        {"point against segment", Seg({-0.5, 1, 0}, {-0.5, 1, 0}), Seg({0, 0, 0}, {1, 0, 0}), 1,
         1.25},
        {"parallel overlapping", Seg({0, 0, 0}, {1, 0, 0}), Seg({0.3, 0, 0}, {0.7, 0, 0}), 0.5, 0},
        {"segment against point", Seg({0, 0, 0}, {2, 0, 0}), Seg({1, 1, 1}, {1, 1, 1}), 0.5, 2},
        {"beyond the end", Seg({0, 0, 0}, {1, 0, 0}), Seg({2, -1, 0}, {2, 1, 0}), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SParameterDistance r = SegmentSegmentClosest3D(c.s, c.t);
        EXPECT_NEAR(r.t, c.param, kTol);
        EXPECT_NEAR(r.distanceSquared, c.d2, kTol);
    }
}

TEST(SegmentSegmentClosest3D, AgreesWithSampling)
{
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        const Segment3D s = Seg(RandomPoint(random, 3), RandomPoint(random, 3));
        Segment3D t = Seg(RandomPoint(random, 3), RandomPoint(random, 3));
        if (i % 10 == 0)  // parallel pairs too
            t = Seg(t.s0, t.s0 + s.Direction() * 0.7);
        double best = 1e300;
        constexpr int kSteps = 400;
        for (int a = 0; a <= kSteps; ++a) {
            const Cxyz<double> p = s.PointAt(double(a) / kSteps);
            best = std::min(best, SegmentDistanceSquared(p, t.s0, t.s1));
        }
        SCOPED_TRACE(i);
        const SParameterDistance r = SegmentSegmentClosest3D(s, t);
        // Sampling can only overestimate; the answer's own point must realise it.
        EXPECT_LE(r.distanceSquared, best + 1e-9);
        EXPECT_GT(r.distanceSquared, best - 0.01 * std::sqrt(best) - 1e-6);
        EXPECT_NEAR(SegmentDistanceSquared(s.PointAt(r.t), t.s0, t.s1), r.distanceSquared, 1e-9);
    }
}

TEST(SegmentCapsuleInterval, CapsuleAndFlatStart)
{
    const Segment3D s = Seg({-2, 0.5, 0}, {3, 0.5, 0});
    const Segment3D t = Seg({0, 0, 0}, {1, 0, 0});
    const std::optional<SInterval> round = SegmentCapsuleInterval(s, t, 1, false);
    ASSERT_TRUE(round);
    EXPECT_NEAR(round->low, 0.2268, 1e-4);
    EXPECT_NEAR(round->high, 0.7732, 1e-4);
    const std::optional<SInterval> flat = SegmentCapsuleInterval(s, t, 1, true);
    ASSERT_TRUE(flat);
    EXPECT_NEAR(flat->low, 0.4, 1e-12);
    EXPECT_NEAR(flat->high, 0.7732, 1e-4);

    // Crossing the axis exactly in the plane of t's start.
    const Segment3D across = Seg({0, -1, 0}, {0, 1, 0});
    EXPECT_FALSE(SegmentCapsuleInterval(across, t, 0.5, true));
    const std::optional<SInterval> cap = SegmentCapsuleInterval(across, t, 0.5, false);
    ASSERT_TRUE(cap);
    EXPECT_NEAR(cap->low, 0.25, kTol);
    EXPECT_NEAR(cap->high, 0.75, kTol);

    EXPECT_FALSE(SegmentCapsuleInterval(Seg({-2, 3, 0}, {3, 3, 0}), t, 1, false));
    EXPECT_FALSE(SegmentCapsuleInterval(Seg({1, 1, 1}, {1, 1, 1}), t, 5, false));
    EXPECT_FALSE(SegmentCapsuleInterval(Seg({1, 1, 1}, {1, 1, 1}), t, 5, true));
}

TEST(SegmentCapsuleInterval, AgreesWithSampling)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> radius(0.2, 2);
    for (int i = 0; i < 400; ++i) {
        const Segment3D s = Seg(RandomPoint(random, 3), RandomPoint(random, 3));
        Segment3D t = Seg(RandomPoint(random, 2), RandomPoint(random, 2));
        if (i % 20 == 0)
            t = Seg(t.s0, t.s0);  // a point: the region is its ball
        if (i % 20 == 1)
            t = Seg(t.s0, t.s0 + s.Direction() * -0.5);
        const double r = radius(random);
        const bool flat = i % 2 == 1;
        const Cxyz<double> axis = t.Direction();
        const double axisSquared = LengthSquared(axis);
        const auto inside = [&](double u) {
            const Cxyz<double> p = s.PointAt(u);
            if (flat && axisSquared > 0 && Dot(p - t.s0, axis) < 0)
                return false;
            return SegmentDistanceSquared(p, t.s0, t.s1) < r * r;
        };
        SCOPED_TRACE(testing::Message() << i << (flat ? " flat" : " round"));
        const std::optional<SInterval> interval = SegmentCapsuleInterval(s, t, r, flat);
        constexpr int kSteps = 2000;
        for (int k = 0; k <= kSteps; ++k) {
            const double u = double(k) / kSteps;
            const bool expected = inside(u);
            const bool got = interval && interval->low <= u && u <= interval->high;
            if (expected != got) {
                // Only a sample within rounding of a boundary may disagree.
                const double margin = 1e-6;
                ASSERT_TRUE(interval) << u;
                EXPECT_TRUE(std::abs(u - interval->low) < margin ||
                            std::abs(u - interval->high) < margin)
                    << u << " in [" << interval->low << ", " << interval->high << "]";
            }
        }
    }
}

TEST(SegmentRectDistance, CrossingAndCorners)
{
    const SRange unit{0, 1};
    struct Case
    {
        const char* name;
        Cxy<double> a, b;
        double t, d2;
    };
    const Case cases[] = {
        {"through the middle", {-1, 0.5}, {2, 0.5}, 0.5, 0},
        {"above: first equal corner wins", {-1, 2}, {2, 2}, 1.0 / 3, 1},
        {"end inside: middle of the line's interval", {0.9, 0.9}, {1.5, 1.2}, -2.0 / 3, 0},
        {"start above the square", {0.5, 3}, {4, 3}, 0, 4},
        {"end beside the square", {5, 5}, {3, 0.5}, 1, 4},
        {"degenerate outside", {3, 3}, {3, 3}, 0.5, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SParameterDistance r = SegmentRectDistance(unit, unit, c.a, c.b);
        EXPECT_NEAR(r.t, c.t, 1e-12);
        EXPECT_NEAR(r.distanceSquared, c.d2, 1e-12);
    }
    EXPECT_EQ(PointRectDistanceSquared(unit, unit, {0.5, 0.5}), 0);
    EXPECT_EQ(PointRectDistanceSquared(unit, unit, {3, -1}), 5);
}

TEST(ProjectPointOnTriangle, InsideAndOutside)
{
    const Cxyz<double> p0{0, 0, 0}, p1{1, 0, 0}, p2{0, 1, 0};
    double u = -9, v = -9;
    EXPECT_NEAR(ProjectPointOnTriangle3D(u, v, p0, p1, p2, {0.2, 0.3, 5}), 25, kTol);
    EXPECT_NEAR(u, 0.2, kTol);
    EXPECT_NEAR(v, 0.3, kTol);
    EXPECT_EQ(ProjectPointOnTriangle3D(u, v, p0, p1, p2, {0.8, 0.3, 5}), -1);
    EXPECT_EQ(ProjectPointOnTriangle3D(u, v, p0, p1, p2, {0.2, -0.1, 5}), -1);
    EXPECT_NEAR(v, -0.1, kTol);  // written before the test that failed
    EXPECT_EQ(ProjectPointOnTriangle3D(u, v, p0, p1, {2, 0, 0}, {0.2, 0, 0}), -1);

    // The 2-D form ignores height: a tilted triangle still contains the point.
    EXPECT_NEAR(ProjectPointOnTriangle2D(u, v, {0, 0, 4}, {1, 0, 0}, {0, 1, 9}, {0.2, 0.3, -7}), 0,
                kTol);
    EXPECT_EQ(ProjectPointOnTriangle2D(u, v, {0, 0, 4}, {1, 0, 0}, {0, 1, 9}, {0.7, 0.7, 0}), -1);
}

TEST(CircleThroughThreePoints, CentreRadiusAndNormal)
{
    const std::optional<SCircle3D> c = CircleThroughThreePoints({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->centre.x, 1, kTol);
    EXPECT_NEAR(c->centre.y, 1, kTol);
    EXPECT_NEAR(c->centre.z, 0, kTol);
    EXPECT_NEAR(c->radius, std::sqrt(2.0), kTol);
    EXPECT_NEAR(c->normal.z, 1, kTol);
    EXPECT_FALSE(CircleThroughThreePoints({0, 0, 0}, {1, 1, 1}, {2, 2, 2}));
    EXPECT_FALSE(CircleThroughThreePoints({0, 0, 0}, {0, 0, 0}, {2, 2, 2}));

    std::mt19937 random(5);
    for (int i = 0; i < 100; ++i) {
        const Cxyz<double> a = RandomPoint(random, 5), b = RandomPoint(random, 5),
                           d = RandomPoint(random, 5);
        const std::optional<SCircle3D> r = CircleThroughThreePoints(a, b, d);
        if (!r)
            continue;
        SCOPED_TRACE(i);
        for (const Cxyz<double>& p : {a, b, d}) {
            EXPECT_NEAR(Length(p - r->centre), r->radius, 1e-6 * r->radius);
            EXPECT_NEAR(Dot(p - r->centre, r->normal), 0, 1e-6 * r->radius);
        }
    }
}

TEST(MidPointUnlessEqual, EqualPointsGiveFirst)
{
    const Cxyz<double> a{1, 2, 3};
    const Cxyz<double> m = MidPointUnlessEqual(a, a);
    EXPECT_EQ(m.x, 1);
    const Cxyz<double> h = MidPointUnlessEqual(a, {3, 2, 1});
    EXPECT_EQ(h.x, 2);
    EXPECT_EQ(h.z, 2);
}
