/*
 * Checks how a surface is recognised as a cylinder, result 1, a cone, result 2, or neither, result
 * 0. The surfaces are plain functions of two parameters, most of them built by Revolved, and
 * Detect calls the detection with outputs filled beforehand, so that a test can tell which were
 * written.
 */
#include <gtest/gtest.h>

#include "EvaluatorTestSupport.h"

namespace {

constexpr double kDistanceTolerance = 1e-3;  // mm
constexpr double kAngleTolerance = 1e-3;     // radians

// A surface of revolution about Z: u the angle in degrees, v the height, the
// radius a function of the height.
EvaFunctionSurface Revolved(CEntityDatabase& database, CEntityKey key,
                            std::function<double(double)> radius, std::vector<double> u = {0, 360},
                            std::vector<double> v = {0, 50})
{
    // The inner function keeps its own copy of radius, since the parameter is gone once the
    // surface has been returned.
    return EvaFunctionSurface(database, key, std::move(u), std::move(v),
                              [radius](double a, double h) {
                                  return Cxyz<double>{radius(h) * std::cos(Radians(a)),
                                                      radius(h) * std::sin(Radians(a)), h};
                              });
}

struct SDetection
{
    std::int32_t result;
    // The -1 values cannot be a real diameter, so they show whether a failed detection left its
    // outputs alone.
    SAxisSegment axis{{-1, -1, -1}, {-1, -1, -1}};
    double first = -1, second = -1;
    bool straightIsU = true, exact = true;
};

SDetection Detect(EvaSurface& surface, bool allowCone = true)
{
    SDetection d{};
    d.result = surface.DetectCylinderOrCone(kDistanceTolerance, kAngleTolerance, allowCone, d.axis,
                                            d.first, d.second, d.straightIsU, d.exact);
    return d;
}

struct SDetectionFixture : SEvaluatorDatabase
{
    // The surface constructor asks for an entity key, and this line supplies one; the points
    // themselves come from the function. The database is in the base class and so exists before
    // this member is made.
    CEntityKey entity = MakeLine(database, {}, {1, 0, 0});
};

TEST(EvaSurfaceDetectCylinderOrCone, Cylinder)
{
    SDetectionFixture f;
    EvaFunctionSurface cylinder = Revolved(f.database, f.entity, [](double) { return 10.0; });
    const SDetection d = Detect(cylinder);
    EXPECT_EQ(d.result, 1);
    // The straight lines of the cylinder run with the height, which is the second parameter.
    EXPECT_FALSE(d.straightIsU);
    EXPECT_FALSE(d.exact);
    // The results are diameters, so radius 10 gives 20 at both ends.
    EXPECT_NEAR(d.first, 20, 1e-9);
    EXPECT_NEAR(d.second, 20, 1e-9);
    ExpectPointNear(d.axis.start, {0, 0, 0}, 1e-9);
    ExpectPointNear(d.axis.end, {0, 0, 50}, 1e-9);
}

TEST(EvaSurfaceDetectCylinderOrCone, ConesPutTheLargerDiameterFirst)
{
    SDetectionFixture f;
    EvaFunctionSurface frustum =
        Revolved(f.database, f.entity, [](double h) { return 5 + h / 10; });
    const SDetection d = Detect(frustum);
    EXPECT_EQ(d.result, 2);
    // The radius is 5 at height 0 and 5 + 50 / 10 = 10 at height 50. The axis follows the
    // diameters: it starts at the wide end, z = 50, and runs down to 0.
    EXPECT_NEAR(d.first, 20, 1e-9);
    EXPECT_NEAR(d.second, 10, 1e-9);
    ExpectPointNear(d.axis.start, {0, 0, 50}, 1e-9);
    ExpectPointNear(d.axis.end, {0, 0, 0}, 1e-9);

    EvaFunctionSurface apex = Revolved(f.database, f.entity, [](double h) { return h / 5; });
    const SDetection a = Detect(apex);
    EXPECT_EQ(a.result, 2);
    EXPECT_NEAR(a.first, 20, 1e-9);
    // A cone that runs to its tip is accepted, with 0 as the second diameter.
    EXPECT_NEAR(a.second, 0, 1e-9);
    ExpectPointNear(a.axis.start, {0, 0, 50}, 1e-9);

    // Straight direction along U this time.
    EvaFunctionSurface turned(f.database, f.entity, {0, 50}, {0, 360}, [](double h, double angle) {
        const double r = 5 + h / 10;
        return Cxyz<double>{r * std::cos(Radians(angle)), r * std::sin(Radians(angle)), h};
    });
    const SDetection t = Detect(turned);
    EXPECT_EQ(t.result, 2);
    EXPECT_TRUE(t.straightIsU);
    EXPECT_NEAR(t.first, 20, 1e-9);
}

TEST(EvaSurfaceDetectCylinderOrCone, NearlyEqualDiametersCountAsCylinder)
{
    SDetectionFixture f;
    EvaFunctionSurface nearly =
        Revolved(f.database, f.entity, [](double h) { return 10 + 1e-5 * h / 50; });
    EXPECT_EQ(Detect(nearly).result, 1);
}

TEST(EvaSurfaceDetectCylinderOrCone, OtherSurfacesAreNeither)
{
    SDetectionFixture f;
    EvaFunctionSurface plane(f.database, f.entity, {0, 10}, {0, 10}, [](double u, double v) {
        return Cxyz<double>{u, v, 0};
    });
    const SDetection p = Detect(plane);
    EXPECT_EQ(p.result, 0);
    EXPECT_TRUE(p.straightIsU);
    EXPECT_EQ(p.first, -1) << "outputs untouched";
    ExpectPointNear(p.axis.start, {-1, -1, -1}, 0);

    EvaFunctionSurface frustum =
        Revolved(f.database, f.entity, [](double h) { return 5 + h / 10; });
    // With cones not allowed, the frustum is reported as neither and not passed off as a cylinder.
    EXPECT_EQ(Detect(frustum, false).result, 0);

    EvaFunctionSurface sphere(f.database, f.entity, {0, 360}, {-80, 80}, [](double a, double b) {
        return Cxyz<double>{10 * std::cos(Radians(a)) * std::cos(Radians(b)),
                            10 * std::sin(Radians(a)) * std::cos(Radians(b)),
                            10 * std::sin(Radians(b))};
    });
    EXPECT_EQ(Detect(sphere).result, 0);

    // A curved profile of revolution: circles about one axis, but no constant half-angle.
    EvaFunctionSurface bulge =
        Revolved(f.database, f.entity, [](double h) { return 5 + h * h / 250; });
    EXPECT_EQ(Detect(bulge).result, 0);

    EvaFunctionSurface single =
        Revolved(f.database, f.entity, [](double) { return 10.0; }, {0}, {0, 50});
    EXPECT_EQ(Detect(single).result, 0);
}

}  // namespace
