/*
 * Checks the small point and vector helpers at the inputs where rounding, NaN, zero length or
 * equal values decide the result. The pseudo-angle replaces a true angle where order alone
 * matters, running from 0 up to but not including 4.
 */
#include "Geometry/PointFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
}  // namespace

TEST(PseudoAngle, QuarterTurnsAndDiagonals)
{
    struct Case
    {
        Cxy<double> d;
        double angle;
    };
    // Within a quarter the value comes from the share of one coordinate in |x| + |y|, so (1, 1)
    // gives 0.5. A tiny negative y would round to 4, outside the range, and gives 0 instead; zero
    // and NaN vectors give 0 as well.
    const Case cases[] = {
        {{1, 0}, 0},   {{0, 1}, 1},    {{-1, 0}, 2},      {{0, -1}, 3},
        {{1, 1}, 0.5}, {{-1, 1}, 1.5}, {{-1, -1}, 2.5},   {{1, -1}, 3.5},
        {{0, 0}, 0},   {{kNaN, 0}, 0}, {{1, -1e-300}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.d.x << ", " << c.d.y);
        EXPECT_EQ(PseudoAngle(c.d), c.angle);
    }
}

TEST(PseudoAngle, GrowsWithTrueAngle)
{
    double previous = -1;
    for (int i = 0; i < 720; ++i) {
        // Steps of half a degree cover one full turn without reaching its end, where the value
        // would drop back to 0.
        const double a = i * (std::acos(-1.0) / 360);
        const double p = PseudoAngle({std::cos(a), std::sin(a)});
        EXPECT_GT(p, previous) << i;
        EXPECT_LT(p, 4.0);
        previous = p;
    }
}

TEST(PointsEqual, NaNMakesFloatPointsUnequalButDoublePointsMatch)
{
    const Cxyz<float> p{1, kNaNf, 3};
    // NaN is unequal to itself, so this point does not equal even its own copy. The double
    // versions below do not count a NaN coordinate as a difference.
    EXPECT_FALSE(PointsEqual(p, p));
    EXPECT_TRUE(PointsEqual(Cxyz<float>{1, 2, 3}, Cxyz<float>{1, 2, 3}));
    EXPECT_FALSE(PointsEqual(Cxy<float>{1, kNaNf}, Cxy<float>{1, kNaNf}));

    const Cxy<double> q{1, kNaN};
    EXPECT_TRUE(PointsMatch2D(q, q));
    EXPECT_FALSE(PointsMatch2D({1, 2}, {1, 2.0000001}));
    EXPECT_FALSE(PointsDiffer3D({kNaN, 0, 0}, {1, 0, 0}));
}

TEST(LerpPoint, EqualPointsGiveFirstWhateverParameter)
{
    const Cxyz<double> a{1, 2, 3};
    // The NaN parameter would spoil the result if it entered the arithmetic; equal points return
    // before that.
    const Cxyz<double> r = LerpPoint(kNaN, a, a);
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.y, 2);
    EXPECT_EQ(r.z, 3);

    const Cxyz<double> m = LerpPoint(0.25, {0, 0, 0}, {4, 8, -4});
    EXPECT_EQ(m.x, 1);
    EXPECT_EQ(m.y, 2);
    EXPECT_EQ(m.z, -1);
}

TEST(UnitVector, ZeroStaysZero)
{
    const Cxyz<double> z = UnitVector({0, 0, 0});
    EXPECT_EQ(z.x, 0);
    EXPECT_EQ(z.y, 0);
    EXPECT_EQ(z.z, 0);
    const Cxyz<double> u = UnitVector({3, 0, 4});
    EXPECT_DOUBLE_EQ(u.x, 0.6);
    EXPECT_DOUBLE_EQ(u.z, 0.8);
}

TEST(PointFunctions, FloatArithmeticStaysSinglePrecision)
{
    // 1 + 2^-30 is not a float: a double computation would keep the excess.
    const Cxyz<float> a{1.0f, 0, 0};
    const Cxyz<float> d = a - Cxyz<float>{-std::ldexp(1.0f, -30), 0, 0};
    EXPECT_EQ(d.x, 1.0f);
    // 16777216 is 2^24, and its square 2^48 is too large for a float to keep the added 1. In
    // double the sum would hold it and the comparison would fail.
    const Cxyz<float> v{16777216.0f, 1.0f, 0};
    EXPECT_EQ(LengthSquared(v), 16777216.0f * 16777216.0f);
}

TEST(PointFunctions, IntervalAndLargerOf)
{
    EXPECT_TRUE(InClosedInterval(0, 1, 1));
    EXPECT_FALSE(InClosedInterval(0, 1, kNaN));
    // Two variables with the same value let the address show which was returned: on a tie it is
    // the first.
    const double a = 2;
    const double b = 2;
    EXPECT_EQ(&LargerOf(a, b), &a);
    EXPECT_EQ(&LargerOf(1, b), &b);
    EXPECT_EQ(Square(-3), 9);
}
