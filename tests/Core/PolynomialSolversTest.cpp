#include "Core/PolynomialSolvers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Core/MathConstants.h"

namespace {
// The roots of the pairs; with nearlyDouble, also the centre of a pair whose
// discriminant is negative only by rounding, where a double root lies.
std::vector<double> RealRoots(const SQuarticRoots& roots, bool nearlyDouble = false)
{
    std::vector<double> out;
    for (const SRootPair& pair : {roots.first, roots.second}) {
        const double rounding = 1e-12 * std::max(1.0, pair.centre * pair.centre);
        if (nearlyDouble && pair.discriminant < 0 && pair.discriminant > -rounding) {
            out.push_back(pair.centre);
            continue;
        }
        if (pair.discriminant < 0)
            continue;
        out.push_back(pair.centre + std::sqrt(pair.discriminant));
        out.push_back(pair.centre - std::sqrt(pair.discriminant));
    }
    return out;
}

double Evaluate(const double (&c)[5], double t)
{
    return (((c[0] * t + c[1]) * t + c[2]) * t + c[3]) * t + c[4];
}

// Coefficients of k (t - r0)(t - r1)(t^2 + u t + v).
void Expand(double k, double r0, double r1, double u, double v, double (&c)[5])
{
    const double b = -(r0 + r1);
    const double d = r0 * r1;
    c[0] = k;
    c[1] = k * (u + b);
    c[2] = k * (v + b * u + d);
    c[3] = k * (b * v + d * u);
    c[4] = k * d * v;
}

// Solves the quartic of the coefficients (a double root's pair may come out
// with a discriminant a rounding step below 0: callers then see no root, but
// its centre is the root) and checks that every root found leaves a small
// residual and every expected root is found.
void ExpectRoots(const double (&k)[5], const std::vector<double>& expected)
{
    const std::vector<double> found = RealRoots(SolveQuartic(k[0], k[1], k[2], k[3], k[4]), true);
    double scale = 0;
    for (double x : k)
        scale = std::max(scale, std::abs(x));
    for (double t : found) {
        EXPECT_LT(std::abs(Evaluate(k, t)), 1e-9 * scale * std::max(1.0, t * t * t * t)) << t;
    }
    for (double e : expected) {
        double nearest = 1e300;
        for (double t : found)
            nearest = std::min(nearest, std::abs(t - e));
        // A multiple root is found to about a root of the precision.
        EXPECT_LT(nearest, 1e-4 * std::max(1.0, std::abs(e))) << e;
    }
    if (expected.empty()) {
        EXPECT_TRUE(found.empty());
    }
}
}  // namespace

TEST(SolveQuadratic, RootsAndNearlyLinearEquations)
{
    struct Case
    {
        const char* name;
        double a, b, c, limit;
        int count;
        double r1, r2;
    };
    const Case cases[] = {
        {"two roots", 1, 0, -4, 10, 2, -2, 2},           {"linear", 0, 1, -4, 1, 1, 2, 2},
        {"constant zero", 0, 0, 0, 1, 1, 0, 0},          {"constant", 0, 0, 3, 1, 0, 0, 0},
        {"no real roots", 1, 0, 4, 10, 0, 0, 0},         {"double root", 1, -3, 9, 10, 1, 3, 3},
        {"far root dropped", 1e-12, 1, -4, 10, 1, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SQuadraticRoots r = SolveQuadratic(c.a, c.b, c.c, c.limit);
        ASSERT_EQ(r.count, c.count);
        if (c.count == 0)
            continue;
        EXPECT_NEAR(r.r1, c.r1, 1e-9);
        EXPECT_NEAR(r.r2, c.r2, 1e-9);
    }
}

TEST(SolveQuadratic, NegligibleLeadingTermKeepsBetterRoots)
{
    // Both roots inside the limit and a negligible: the smaller root is
    // computed well, so the linear root does not replace it.
    const SQuadraticRoots r = SolveQuadratic(1e-7, 1, -4, 1e30);
    EXPECT_EQ(r.count, 2);
    EXPECT_NEAR(r.r2, 2, 1e-6);
    EXPECT_NEAR(r.r1, -2e7, 10);
}

TEST(CubicRoot, OneRealRootOrLargestOfThree)
{
    EXPECT_EQ(CubicRoot(-1, 0), 0);
    const double one = CubicRoot(1, 1);
    EXPECT_NEAR(one, -0.596, 1e-3);
    EXPECT_NEAR(one * one * one + 3 * one + 2, 0, 1e-12);
    const double largest = CubicRoot(-1, 0.5);  // t^3 - 3t + 1: 1.532, 0.347, -1.879
    EXPECT_NEAR(largest, 1.5320888862, 1e-9);
    const double negative = CubicRoot(-1, -0.5);  // t^3 - 3t - 1: 1.879, -0.347, -1.532
    EXPECT_NEAR(negative, 1.8793852416, 1e-9);
}

TEST(SolveDepressedQuartic, BiquadraticAndFerrari)
{
    const SDepressedQuarticRoots bi = SolveDepressedQuartic(-5, 0, 4);
    EXPECT_EQ(bi.h, 0);
    EXPECT_NEAR(bi.s1, 4, 1e-12);
    EXPECT_NEAR(bi.s2, 1, 1e-12);

    // (t - 1)(t - 2)(t + 1)(t + 2) shifted: t^4 - 5t^2 + 0.01 t + 4 still
    // has four real roots near +-1 and +-2.
    const SDepressedQuarticRoots near = SolveDepressedQuartic(-5, 0.01, 4);
    EXPECT_LT(QuarticResidual(near.h, near.s1, near.s2, -5, 0.01, 4), 1e-9);
    EXPECT_GE(near.s1, 0);
    EXPECT_GE(near.s2, 0);

    const SDepressedQuarticRoots none = SolveDepressedQuartic(1, 0, 1);  // t^4 + t^2 + 1
    EXPECT_LT(none.s1, 0);
    EXPECT_LT(none.s2, 0);
    EXPECT_EQ(QuarticResidual(0, -1, -1, 1, 0, 1), 0);
}

TEST(SolveQuartic, KnownRootsWithSmallResiduals)
{
    struct Case
    {
        const char* name;
        double k, r0, r1, u, v;  // k (t - r0)(t - r1)(t^2 + u t + v)
        std::vector<double> roots;
    };
    const Case cases[] = {
        {"four simple roots", 1, 1, 2, 1, -12, {1, 2, 3, -4}},
        {"scaled", -3.5, 0.5, -0.25, -1, -2, {0.5, -0.25, 2, -1}},
        {"double root", 1, 1, 1, 1, -6, {1, 2, -3}},
        {"two double roots", 2, 1, 1, 2, 1, {1, -1}},
        {"quadruple root", 1, 2, 2, -4, 4, {2}},
        {"complex pair", 1, 3, -1, 2, 5, {3, -1}},
        {"no real root", 1, 0, 0, 0, 0, {}},
        {"large and small roots", 1, 100, 0.01, -5, 6, {100, 0.01, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double coefficients[5];
        if (c.roots.empty()) {
            // (t^2 + 1)(t^2 + 4)
            const double none[5] = {1, 0, 5, 0, 4};
            std::copy(std::begin(none), std::end(none), coefficients);
        } else {
            Expand(c.k, c.r0, c.r1, c.u, c.v, coefficients);
        }
        ExpectRoots(coefficients, c.roots);
    }
}

TEST(SolveQuartic, CubicsWithKnownRoots)
{
    struct Case
    {
        const char* name;
        double coefficients[5];  // a = 0: b t^3 + c t^2 + d t + e
        std::vector<double> roots;
    };
    const Case cases[] = {
        {"three simple roots", {0, 1, -2.5, -2, 1.5}, {3, -1, 0.5}},  // (t - 3)(t + 1)(t - 0.5)
        {"double root", {0, 2, 0, -6, 4}, {1, -2}},                   // 2 (t - 1)^2 (t + 2)
        {"triple root", {0, -1, 6, -12, 8}, {2}},                     // -(t - 2)^3
        {"spread roots", {0, 0.5, -46.55, -345.35, 35}, {100, 0.1, -7}},
        {"one real root", {0, 1, -1.5, 1, -1.5}, {1.5}},  // (t - 1.5)(t^2 + 1)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRoots(c.coefficients, c.roots);
    }
}

TEST(SolveQuartic, LowerDegrees)
{
    const SQuarticRoots quadratic = SolveQuartic(0, 0, 1, -3, 2);
    EXPECT_EQ(quadratic.first.centre, 1.5);
    EXPECT_NEAR(quadratic.first.discriminant, 0.25, 1e-15);
    EXPECT_EQ(quadratic.second.discriminant, -1);

    // |b / a| above 10,000: solved as the cubic (t - 1)(t - 2)(t - 3).
    const SQuarticRoots cubic = SolveQuartic(1e-6, 1, -6, 11, -6);
    std::vector<double> roots = RealRoots(cubic);
    std::sort(roots.begin(), roots.end());
    ASSERT_EQ(roots.size(), 4u);  // the single root is given as a pair of equal roots
    EXPECT_NEAR(roots[0], 1, 1e-9);
    EXPECT_NEAR(roots[3], 3, 1e-9);
    EXPECT_EQ(cubic.first.discriminant, 0);

    const SQuarticRoots linear = SolveQuartic(0, 0, 0, 2, -3);
    EXPECT_EQ(linear.first.centre, 1.5);
    EXPECT_EQ(linear.first.discriminant, 0);
    EXPECT_EQ(linear.second.discriminant, -1);

    // A non-zero constant has no root; zero has every root, 0 among them.
    EXPECT_LT(SolveQuartic(0, 0, 0, 0, 5).first.discriminant, 0);
    EXPECT_EQ(SolveQuartic(0, 0, 0, 0, 0).first.discriminant, 0);
}

TEST(AngleConversion, DegreesAndRadians)
{
    EXPECT_DOUBLE_EQ(DegreesToRadians(180), Pi);
    EXPECT_DOUBLE_EQ(RadiansToDegrees(Pi / 2), 90);
    EXPECT_EQ(DegreesToRadians(0), 0);
    EXPECT_NEAR(RadiansToDegrees(DegreesToRadians(-123.456)), -123.456, 1e-12);
}
