/*
 * Pins down the conventions of the quaternion functions, which callers depend on for signs and
 * order. QuaternionRotate expresses a vector in the turned frame, QuaternionRotateBack turns the
 * vector itself, and in a product the right-hand factor acts first under QuaternionRotate. Results
 * that must carry no rounding are compared exactly, the others within a tolerance. The random
 * tests start from fixed seeds, so a failure can be repeated.
 */
#include "Core/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Core/MathConstants.h"
#include "Support/PointExpectations.h"

namespace {
constexpr double kTol = 1e-12;
const Cxyz<double> kX{1, 0, 0};
const Cxyz<double> kY{0, 1, 0};
const Cxyz<double> kZ{0, 0, 1};

// Compares signs as well: q and -q are the same turn, but one does not pass for the other here.
void ExpectQuaternion(const Quaternion& q, double x, double y, double z, double w,
                      double tol = kTol)
{
    EXPECT_NEAR(q.x, x, tol);
    EXPECT_NEAR(q.y, y, tol);
    EXPECT_NEAR(q.z, z, tol);
    EXPECT_NEAR(q.w, w, tol);
}

// Three independent normal values favour no direction, so the scaled vector is spread evenly over
// the sphere. Uniform values from a cube would crowd towards its corners.
Cxyz<double> RandomUnit(std::mt19937& random)
{
    std::normal_distribution<double> normal;
    const Cxyz<double> v{normal(random), normal(random), normal(random)};
    return v / Length(v);
}
}  // namespace

TEST(Quaternion, HalfTurnAboutPositiveAxisIsExact)
{
    const Quaternion x = QuaternionFromAxisAngle(kX, Pi);
    EXPECT_EQ(x.x, 1);
    // The cosine of HalfPi in doubles is about 6.1e-17, so an exact 0 needs more than the plain
    // formula. The negative axis below keeps that remainder.
    EXPECT_EQ(x.w, 0);
    const Quaternion z = QuaternionFromAxisAngle(kZ, Pi);
    EXPECT_EQ(z.z, 1);
    EXPECT_EQ(z.w, 0);
    const Quaternion minusX = QuaternionFromAxisAngle({-1, 0, 0}, Pi);
    EXPECT_EQ(minusX.w, std::cos(HalfPi));
    EXPECT_NE(minusX.w, 0);
}

TEST(Quaternion, RotateExpressesInTurnedFrameAndRotateBackTurns)
{
    const Quaternion q = QuaternionFromAxisAngle(kZ, Pi / 6);
    // Seen from a frame turned by +30 degrees, the x axis lies at -30 degrees, hence y = -0.5.
    // Turning the vector itself gives +0.5.
    ExpectNearPoint(QuaternionRotate(q, kX), std::sqrt(0.75), -0.5, 0, kTol);
    ExpectNearPoint(QuaternionRotateBack(q, kX), std::sqrt(0.75), 0.5, 0, kTol);
}

TEST(Quaternion, MultiplyComposesLikeMatrices)
{
    const Quaternion p = QuaternionFromAxisAngle(kX, HalfPi);
    const Quaternion q = QuaternionFromAxisAngle(kZ, HalfPi);
    const Quaternion r = QuaternionMultiply(p, q);
    // With s = sqrt(0.5) the factors are (s, 0, 0, s) and (0, 0, s, s), so each component has the
    // size s * s = 0.5. Swapping the factors would make y negative.
    ExpectQuaternion(r, 0.5, 0.5, 0.5, 0.5);
    const Cxyz<double> v{0.3, 0.5, 0.7};
    ExpectNearPoint(QuaternionRotate(r, v), 0.5, 0.7, 0.3, kTol);
    // M(p q) v = M(p) (M(q) v)
    const Cxyz<double> stepwise = QuaternionRotate(p, QuaternionRotate(q, v));
    ExpectNearPoint(QuaternionRotate(r, v), stepwise.x, stepwise.y, stepwise.z, kTol);
}

TEST(Quaternion, FromTwoVectors)
{
    // The cosine of the angle is 0.8, so w = sqrt((1 + 0.8) / 2) = sqrt(0.9) and the sine of the
    // half angle is sqrt(0.1), about the negative y axis.
    ExpectQuaternion(QuaternionFromTwoVectors({0.6, 0, 0.8}, kZ), 0, -0.316227766016838, 0,
                     0.948683298050514);
    // Opposite vectors have a zero cross product and so give no axis; along z the x axis is used,
    // with a sign that depends on the direction.
    const Quaternion flipUp = QuaternionFromTwoVectors({0, 0, -1}, kZ);
    EXPECT_EQ(flipUp.x, 1);
    EXPECT_EQ(flipUp.w, 0);
    const Quaternion flipDown = QuaternionFromTwoVectors(kZ, {0, 0, -1});
    // The tolerance is below 6.1e-17, so a w of exactly 0 would fail here.
    ExpectQuaternion(flipDown, -1, 0, 0, 6.1e-17, 1e-17);
    ExpectQuaternion(QuaternionFromTwoVectors(kY, kY), 0, 0, 0, 1);
    ExpectQuaternion(QuaternionFromTwoVectors({0, 0, 0}, {1e-7, 0, 0}), 0, 0, 0, 1);
}

TEST(Quaternion, OppositeVectorsOffZGiveUnitHalfTurn)
{
    std::mt19937 random(3);
    for (int i = 0; i < 50; ++i) {
        // Lengths run from 0.5 to 5.4, so the result must not depend on unit vectors.
        const Cxyz<double> a = RandomUnit(random) * (0.5 + i * 0.1);
        const Quaternion q = QuaternionFromTwoVectors(a, -a);
        SCOPED_TRACE(i);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1, kTol);
        // A half turn reverses a vector only if its axis is perpendicular to it.
        EXPECT_NEAR(Dot(Cxyz<double>{q.x, q.y, q.z}, a), 0, 1e-12);
        const Cxyz<double> turned = QuaternionRotateBack(q, a);
        ExpectNearPoint(turned, -a.x, -a.y, -a.z, 1e-12);
    }
}

TEST(Quaternion, FromTwoVectorsCarriesAOntoB)
{
    std::mt19937 random(9);
    for (int i = 0; i < 200; ++i) {
        const Cxyz<double> a = RandomUnit(random);
        const Cxyz<double> b = RandomUnit(random);
        const Quaternion q = QuaternionFromTwoVectors(a, b);
        SCOPED_TRACE(i);
        const Cxyz<double> onB = QuaternionRotateBack(q, a);
        ExpectNearPoint(onB, b.x, b.y, b.z, 1e-12);
        const Cxyz<double> onA = QuaternionRotate(q, b);
        ExpectNearPoint(onA, a.x, a.y, a.z, 1e-12);
    }
}

TEST(Quaternion, ToAxisAngle)
{
    const SAxisAngle identity = QuaternionToAxisAngle({0, 0, 0, 1});
    ExpectNearPoint(identity.axis, 0, 0, 1, kTol);
    EXPECT_EQ(identity.angle, 0);
    const SAxisAngle large = QuaternionToAxisAngle({0.6, 0, 0, -0.8});
    ExpectNearPoint(large.axis, 1, 0, 0, kTol);
    // About 286 degrees: a negative w gives an angle above Pi, which is not replaced by the
    // shorter turn the other way.
    EXPECT_NEAR(large.angle, 2 * std::acos(-0.8), kTol);
    // w a rounding step above 1 is still no turn.
    const SAxisAngle over = QuaternionToAxisAngle({0, 0, 0, std::nextafter(1.0, 2.0)});
    EXPECT_EQ(over.angle, 0);
    ExpectNearPoint(over.axis, 0, 0, 1, kTol);
    // Without a limit on w, acos would return NaN for a value just below -1; the expected result
    // is a full turn.
    const SAxisAngle under = QuaternionToAxisAngle({0, 0, 0, std::nextafter(-1.0, -2.0)});
    EXPECT_NEAR(under.angle, TwoPi, kTol);

    const Cxyz<double> axis = Cxyz<double>{1, 2, 2} / 3.0;
    const SAxisAngle back = QuaternionToAxisAngle(QuaternionFromAxisAngle(axis, 1.25));
    ExpectNearPoint(back.axis, axis.x, axis.y, axis.z, kTol);
    EXPECT_NEAR(back.angle, 1.25, kTol);
}

TEST(Quaternion, DistanceAndIdentity)
{
    const Quaternion q{0.1, 0.2, 0.3, 0.9};
    EXPECT_EQ(QuaternionDistance(q, {-0.1, -0.2, -0.3, -0.9}), 0);
    // The components differ by 0, 0.05, 0 and 0.02. The distance is the largest of these, not the
    // Euclidean 0.054.
    EXPECT_NEAR(QuaternionDistance(q, {0.1, 0.25, 0.3, 0.88}), 0.05, kTol);
    EXPECT_TRUE(IsIdentityQuaternion({0, 0, 0, 1}));
    // No tolerance applies: a w that is 1e-10 short of 1 is no longer the identity.
    EXPECT_FALSE(IsIdentityQuaternion({0, 0, 0, 0.9999999999}));
}

TEST(Quaternion, StandardViews)
{
    struct Case
    {
        int view;
        Cxyz<double> axis, up;
    };
    // These make unit vectors at right angles: 0.375 + 0.375 + 0.25 = 1 for the axis, 0.125 +
    // 0.125 + 0.75 = 1 for up, and 2 * d * u equals 0.5 * h, so their dot product is 0.
    const double d = std::sqrt(0.375);  // 0.6124
    const double u = std::sqrt(0.125);  // 0.3536
    const double h = std::sqrt(0.75);   // 0.866
    const Case cases[] = {
        {0, {-1, 0, 0}, {0, 0, 1}},    {1, {1, 0, 0}, {0, 0, 1}},     {2, {0, -1, 0}, {0, 0, 1}},
        {3, {0, 1, 0}, {0, 0, 1}},     {4, {0, 0, 1}, {0, 1, 0}},     {5, {0, 0, -1}, {0, -1, 0}},
        {6, {-d, -d, 0.5}, {u, u, h}}, {7, {d, -d, 0.5}, {-u, u, h}}, {8, {d, d, 0.5}, {-u, -u, h}},
        {9, {-d, d, 0.5}, {u, -u, h}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        const Quaternion q = StandardViewQuaternion(c.view);
        ExpectNearPoint(QuaternionRotate(q, kZ), c.axis.x, c.axis.y, c.axis.z, 1e-12);
        ExpectNearPoint(QuaternionRotate(q, kY), c.up.x, c.up.y, c.up.z, 1e-12);
    }
    // Numbers on either side of 0 to 9 give no turn.
    EXPECT_TRUE(IsIdentityQuaternion(StandardViewQuaternion(10)));
    EXPECT_TRUE(IsIdentityQuaternion(StandardViewQuaternion(-1)));
}
