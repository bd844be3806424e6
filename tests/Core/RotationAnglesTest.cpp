#include "Core/RotationAngles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Core/MathConstants.h"
#include "Core/PolynomialSolvers.h"
#include "Support/PointExpectations.h"

namespace {
const Cxyz<double> kX{1, 0, 0};
const Cxyz<double> kY{0, 1, 0};
const Cxyz<double> kZ{0, 0, 1};

SAngleTriple Degrees(double a, double b, double c)
{
    return {DegreesToRadians(a), DegreesToRadians(b), DegreesToRadians(c)};
}

void ExpectDegrees(const SAngleTriple& t, double a, double b, double c, double tol = 1e-3)
{
    EXPECT_NEAR(RadiansToDegrees(t.a), a, tol);
    EXPECT_NEAR(RadiansToDegrees(t.b), b, tol);
    EXPECT_NEAR(RadiansToDegrees(t.c), c, tol);
}

Quaternion RandomRotation(std::mt19937& random)
{
    std::normal_distribution<double> normal;
    Quaternion q{normal(random), normal(random), normal(random), normal(random)};
    const double n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}
}  // namespace

TEST(RotationAngles, BuildersComposeFixedAndMovingAxes)
{
    const SAngleTriple t = Degrees(20, -35, 50);
    const Quaternion fixed = QuaternionFromEulerAngles(t);
    // Fixed axes: A about X first, then B about Y, then C about Z, all world.
    const Cxyz<double> v{0.3, -0.4, 0.8};
    const Cxyz<double> stepwise =
        QuaternionRotate(QuaternionFromAxisAngle(kZ, -t.c),
                         QuaternionRotate(QuaternionFromAxisAngle(kY, -t.b),
                                          QuaternionRotate(QuaternionFromAxisAngle(kX, -t.a), v)));
    const Cxyz<double> whole = QuaternionRotate(fixed, v);
    ExpectNearPoint(whole, stepwise.x, stepwise.y, stepwise.z, 1e-12);
    // The tool axis M Z of (0, 90, 0) is +X.
    const Cxyz<double> tool = QuaternionRotate(QuaternionFromEulerAngles(Degrees(0, 90, 0)), kZ);
    ExpectNearPoint(tool, 1, 0, 0, 1e-12);
    // Moving axes reverse the order of the same three turns.
    const Quaternion moving = QuaternionFromLocalEulerAngles(t);
    const Quaternion reversed = QuaternionMultiply(
        QuaternionFromAxisAngle(kX, -t.a),
        QuaternionMultiply(QuaternionFromAxisAngle(kY, -t.b), QuaternionFromAxisAngle(kZ, -t.c)));
    EXPECT_LT(QuaternionDistance(moving, reversed), 1e-15);
}

TEST(RotationAngles, QuaternionToEulerAnglesByModel)
{
    struct Case
    {
        const char* name;
        SAngleTriple input;
        RotationModel model;
        double a, b, c;
    };
    const Case cases[] = {
        {"smaller largest angle", Degrees(143.24, 22.92, -166.16), kRotationAny, -36.76, 157.08,
         13.84},
        {"least B keeps the input", Degrees(143.24, 22.92, -166.16), kRotationAC, 143.24, 22.92,
         -166.16},
        {"gimbal lock, whole turn in A", Degrees(0, 90, 17.19), kRotationAny, -17.19, 90, 0},
        {"gimbal lock, whole turn in C", Degrees(0, 90, 17.19), kRotationBC, 0, 90, 17.19},
        {"half turn about X", Degrees(180, 0, 0), kRotationAny, -180, 0, 0},
        {"half turn about X, model BC", Degrees(180, 0, 0), kRotationBC, 0, -180, -180},
        {"half turn about X, model CB", Degrees(180, 0, 0), kRotationCB, 0, -180, -180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SAngleTriple t = QuaternionToEulerAngles(QuaternionFromEulerAngles(c.input), c.model);
        ExpectDegrees(t, c.a, c.b, c.c, 0.01);
    }
    // The zeros of a gimbal-locked triple are negative zeros.
    const SAngleTriple locked =
        QuaternionToEulerAngles(QuaternionFromEulerAngles(Degrees(0, 90, 17.19)), kRotationAny);
    EXPECT_TRUE(std::signbit(locked.c));
}

TEST(RotationAngles, RoundTripsReproduceRandomRotations)
{
    std::mt19937 random(1127);
    for (int i = 0; i < 500; ++i) {
        const Quaternion q = RandomRotation(random);
        const RotationModel model = i % 8;  // 7 prefers no angle
        SCOPED_TRACE(testing::Message() << i << " model " << model);
        EXPECT_LT(
            QuaternionDistance(QuaternionFromEulerAngles(QuaternionToEulerAngles(q, model)), q),
            1e-5);
        EXPECT_LT(QuaternionDistance(
                      QuaternionFromLocalEulerAngles(QuaternionToAnglesChoice(q, model)), q),
                  1e-5);
        for (bool global : {false, true}) {
            TwoAxisAngles t{};
            QuaternionToTwoAxisAngles(t, global, kX, kY, q);
            EXPECT_LT(QuaternionDistance(TwoAxisAnglesToQuaternion(t), q), 1e-5) << global;
            QuaternionToTwoAxisAngles(t, global, kZ, kX, q);
            EXPECT_LT(QuaternionDistance(TwoAxisAnglesToQuaternion(t), q), 1e-5) << global;
        }
    }
}

TEST(RotationAngles, RoundTripsAtGimbalLock)
{
    std::mt19937 random(9);
    std::uniform_real_distribution<double> angle(-Pi, Pi);
    for (int i = 0; i < 280; ++i) {
        const RotationModel model = i % 7;
        const SAngleTriple t{angle(random), i % 2 ? HalfPi : -HalfPi, angle(random)};
        SCOPED_TRACE(testing::Message() << i << " model " << model);
        const Quaternion fixed = QuaternionFromEulerAngles(t);
        EXPECT_LT(QuaternionDistance(
                      QuaternionFromEulerAngles(QuaternionToEulerAngles(fixed, model)), fixed),
                  1e-5);
        const Quaternion moving = QuaternionFromLocalEulerAngles(t);
        EXPECT_LT(
            QuaternionDistance(
                QuaternionFromLocalEulerAngles(QuaternionToAnglesChoice(moving, model)), moving),
            1e-5);
    }
}

TEST(RotationAngles, NearGimbalLockSnapsToLock)
{
    // Within about 0.1 degree of B = 90 the triple is taken as locked: it
    // misses the rotation by no more than the tilt.
    std::mt19937 random(19);
    std::uniform_real_distribution<double> angle(-Pi, Pi);
    std::uniform_real_distribution<double> tilt(-0.0019, 0.0019);
    for (int i = 0; i < 100; ++i) {
        const double offset = tilt(random);
        const Quaternion q =
            QuaternionFromEulerAngles({angle(random), HalfPi + offset, angle(random)});
        const SAngleTriple t = QuaternionToEulerAngles(q, i % 7);
        SCOPED_TRACE(i);
        EXPECT_EQ(std::abs(t.b), HalfPi);
        EXPECT_LE(QuaternionDistance(QuaternionFromEulerAngles(t), q), std::abs(offset));
    }
}

TEST(RotationAngles, ChooseAngleTripleByModel)
{
    AngleTripleVector triples;
    triples.push_back({0.5, 0.2, 0.3});
    triples.push_back({0.1, 0.6, 0.1});
    triples.push_back({0.3, 0.3, 0.05});
    triples.push_back({-0.3, 0.3, 0.05});
    struct Case
    {
        RotationModel model;
        int index;
    };
    const Case cases[] = {{0, 2}, {1, 2}, {3, 2}, {7, 2}, {2, 0}, {5, 0}, {4, 1}, {6, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(ChooseAngleTriple(triples, c.model), c.index);
    }
    EXPECT_EQ(ChooseAngleTriple(AngleTripleVector(), 0), -1);
}

TEST(RotationAngles, RotationModelFromTextIsCaseSensitive)
{
    EXPECT_EQ(RotationModelFromText("AB"), kRotationAB);
    EXPECT_EQ(RotationModelFromText("CB"), kRotationCB);
    EXPECT_EQ(RotationModelFromText("BC"), kRotationBC);
    EXPECT_EQ(RotationModelFromText("ab"), kRotationAny);
    EXPECT_EQ(RotationModelFromText("ABC"), kRotationAny);
    EXPECT_EQ(RotationModelFromText(""), kRotationAny);
}

TEST(RotationAngles, ToolAxisToAngles)
{
    const Cxyz<double> axis{0.5, 0.5, std::sqrt(0.5)};
    ExpectDegrees(ToolAxisToAngles(axis, kRotationAny), -30, 35.264, 0);
    ExpectDegrees(ToolAxisToAngles(axis, kRotationAC), -45, 0, -45);
    ExpectDegrees(ToolAxisToAngles(axis, kRotationCA), -45, 0, -45);
    ExpectDegrees(ToolAxisToAngles(axis, kRotationBC), 0, 45, 45);
    ExpectDegrees(ToolAxisToAngles(axis, kRotationCB), 0, 45, 45);
    ExpectDegrees(ToolAxisToAngles({0, 0, -1}, kRotationAny), 0, 180, 0);
    ExpectDegrees(ToolAxisToAngles({0, 0, -1}, kRotationAC), -180, 0, 0);
    // Near the Z axis the C axis does not turn.
    EXPECT_EQ(ToolAxisToAngles({0.0005, -0.0003, 1}, kRotationBC).c, 0);
    EXPECT_EQ(GuardedAtan2(0.0009, -0.0009), 0);
    EXPECT_NEAR(GuardedAtan2(0.001, -0.001), 3 * Pi / 4, 1e-12);

    // The triple carries the tool axis onto the given axis.
    for (RotationModel model : {0, 2, 4}) {
        const Cxyz<double> tool =
            QuaternionRotate(QuaternionFromEulerAngles(ToolAxisToAngles(axis, model)), kZ);
        ExpectNearPoint(tool, axis.x, axis.y, axis.z, 1e-12);
    }
}

TEST(RotationAngles, QuaternionFromAxesOrthonormalisesFromYAndZ)
{
    const Quaternion q = QuaternionFromEulerAngles(Degrees(25, -40, 110));
    const SRotationMatrix m = QuaternionMatrix(q);
    const Quaternion frame = QuaternionFromAxes({m.row[0], m.row[1], m.row[2]});
    EXPECT_LT(QuaternionDistance(frame, q), 1e-9);
    // X is not read; Y may lean towards Z and the lengths are free.
    const Quaternion rough =
        QuaternionFromAxes({{7, 7, 7}, m.row[1] * 3.0 + m.row[2] * 0.4, m.row[2] * 0.25});
    EXPECT_LT(QuaternionDistance(rough, q), 1e-9);
    const SRotationMatrix r = QuaternionMatrix(rough);
    ExpectNearPoint(r.row[2], m.row[2].x, m.row[2].y, m.row[2].z, 1e-9);
}

TEST(RotationAngles, CompleteAngleTripleRewritesAsAC)
{
    ExpectDegrees(CompleteAngleTriple(DegreesToRadians(30), DegreesToRadians(40)), 48.439, 0,
                  -120.790);
    ExpectDegrees(CompleteAngleTriple(DegreesToRadians(30), 0), 30, 0, -180);
    ExpectDegrees(CompleteAngleTriple(0, 0), 0, 0, 0);
}

TEST(RotationAngles, SameZAxisComparesToolAxes)
{
    const double tol = 1e-9;
    // A turn about the tool axis leaves it where it is.
    EXPECT_TRUE(SameZAxis(
        Degrees(10, 20, 0),
        QuaternionToEulerAngles(QuaternionMultiply(QuaternionFromEulerAngles(Degrees(10, 20, 0)),
                                                   QuaternionFromAxisAngle(kZ, 0.7)),
                                kRotationAny),
        tol));
    EXPECT_FALSE(SameZAxis(Degrees(10, 20, 0), Degrees(10, 21, 0), tol));
    EXPECT_TRUE(SameZAxis(Degrees(10, 20, 0), Degrees(10, 21, 0), 1e-3));
}

TEST(RotationAngles, TwoAxisDecompositions)
{
    struct Case
    {
        SAngleTriple input;
        double local[3];
        double global[3];
    };
    const Case cases[] = {
        {Degrees(30, 40, 0), {30, 40, 0}, {0, 40, 30}},
        {Degrees(10, 20, 30), {-49.358, 35.531, 53.948}, {53.948, 35.531, -49.358}},
        {Degrees(45, 0, 0), {45, 0, 0}, {45, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << RadiansToDegrees(c.input.a) << ", " << RadiansToDegrees(c.input.b) << ", "
                     << RadiansToDegrees(c.input.c));
        const Quaternion q = QuaternionFromEulerAngles(c.input);
        TwoAxisAngles local{};
        QuaternionToTwoAxisAngles(local, false, kX, kY, q);
        ExpectDegrees({local.theta1, local.theta2, local.theta3}, c.local[0], c.local[1],
                      c.local[2]);
        TwoAxisAngles global{};
        QuaternionToTwoAxisAngles(global, true, kX, kY, q);
        EXPECT_TRUE(global.global);
        ExpectDegrees({global.theta1, global.theta2, global.theta3}, c.global[0], c.global[1],
                      c.global[2]);
    }
}

TEST(RotationAngles, FilterFallsBackToNearestCandidates)
{
    const Quaternion q = QuaternionFromEulerAngles(Degrees(10, 20, 30));
    AngleTripleVector candidates;
    candidates.push_back(Degrees(11, 20, 30));
    candidates.push_back(Degrees(10.3, 20, 30));
    candidates.push_back(Degrees(10, 20.8, 30));
    candidates.push_back(Degrees(10.3, 20, 30));
    AngleTripleVector kept;
    FilterEulerCandidates(q, candidates, kept);
    // None reproduces q: the nearest are kept, all those within 1e-5 of the
    // least distance.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_NEAR(RadiansToDegrees(kept[0].a), 10.3, 1e-12);
    EXPECT_NEAR(RadiansToDegrees(kept[1].a), 10.3, 1e-12);
    candidates.push_back(Degrees(10, 20, 30));
    kept.clear();
    FilterEulerCandidates(q, candidates, kept);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NEAR(RadiansToDegrees(kept[0].a), 10, 1e-12);
}

TEST(RotationAngles, StandardViewAngles)
{
    struct Case
    {
        int view;
        double a, b, c;
    };
    const Case cases[] = {
        {0, 90, 0, -90}, {1, 90, 0, 90},  {2, 90, 0, 0},  {3, 90, 0, -180}, {4, 0, 0, 0},
        {5, -180, 0, 0}, {6, 60, 0, -45}, {7, 60, 0, 45}, {8, 60, 0, 135},  {9, 60, 0, -135},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        ExpectDegrees(QuaternionToEulerAngles(StandardViewQuaternion(c.view), kRotationAny), c.a,
                      c.b, c.c, 1e-9);
    }
}
