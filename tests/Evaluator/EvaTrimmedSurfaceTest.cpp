#include "Evaluator/EvaTrimmedSurface.h"

#include <gtest/gtest.h>

#include "EvaluatorTestSupport.h"
#include "IGES/IGESAxialSurfaces.h"
#include "IGES/IGESSurfaces.h"

namespace {

constexpr double kDistanceTolerance = 1e-3;
constexpr double kAngleTolerance = 1e-3;

std::unique_ptr<EvaBase> Cylinder(CEntityDatabase& database, CEntityKey key)
{
    return std::make_unique<EvaFunctionSurface>(
        database, key, std::vector<double>{0, 360}, std::vector<double>{0, 50},
        [](double a, double h) {
            return Cxyz<double>{10 * std::cos(Radians(a)), 10 * std::sin(Radians(a)), h};
        });
}

// A surface whose own answer is fixed: a cone of diameters 10 and 20 along Z.
class EvaFixedCone : public EvaFunctionSurface
{
public:
    EvaFixedCone(CEntityDatabase& database, CEntityKey key)
        : EvaFunctionSurface(database, key, {0, 360}, {0, 50}, [](double, double h) {
              return Cxyz<double>{0, 0, h};
          })
    {
    }

    std::int32_t DetectCylinderOrCone(const double&, const double&, const bool&, SAxisSegment& axis,
                                      double& first, double& second, bool& straightIsU,
                                      bool&) override
    {
        axis = {{0, 0, 0}, {0, 0, 100}};
        first = 10;
        second = 20;
        straightIsU = false;
        return 2;
    }
};

struct SDetectionResult
{
    std::int32_t result;
    SAxisSegment axis;
    double first, second;
    bool straightIsU, exact;
};

struct STrimmedFixture : SEvaluatorDatabase
{
    CEntityKey entity = MakeLine(database, {}, {1, 0, 0});
    EvaTrimmedSurface trimmed{database, entity, kNoEntity, 0};

    void AddBoundary(CEntityKey curve, std::int32_t representation = 0)
    {
        EvaluatorHolder<EvaPCurve> boundary = GeometryHolder<EvaPCurve>(database, curve);
        boundary->SetRepresentation(representation);
        trimmed.boundaries.push_back(boundary);
        trimmed.otherCount = static_cast<std::int32_t>(trimmed.boundaries.size());
    }

    SDetectionResult Detect()
    {
        SDetectionResult d{};
        d.result = trimmed.DetectCylinderOrCone(kDistanceTolerance, kAngleTolerance, true, d.axis,
                                                d.first, d.second, d.straightIsU, d.exact);
        return d;
    }
};

TEST(EvaTrimmedSurface, WithoutBoundariesTheSurfaceAnswers)
{
    STrimmedFixture f;
    f.trimmed.surface.Assign(Cylinder(f.database, f.entity));
    const auto d = f.Detect();
    EXPECT_EQ(d.result, 1);
    EXPECT_FALSE(d.exact);
    ExpectPointNear(d.axis.end, {0, 0, 50}, 1e-9);
}

TEST(EvaTrimmedSurface, CirclesNarrowTheAxis)
{
    STrimmedFixture f;
    f.trimmed.surface.Assign(Cylinder(f.database, f.entity));
    f.AddBoundary(MakeArc(f.database, {0, 0, 40}, 10, 0, 360));
    f.AddBoundary(MakeArc(f.database, {0, 0, 10}, 10, 0, 360));
    const auto d = f.Detect();
    EXPECT_EQ(d.result, 1);
    EXPECT_TRUE(d.exact);
    ExpectPointNear(d.axis.start, {0, 0, 10}, 1e-9);
    ExpectPointNear(d.axis.end, {0, 0, 40}, 1e-9);
    EXPECT_NEAR(d.first, 20, 1e-9);
    EXPECT_NEAR(d.second, 20, 1e-9);
}

TEST(EvaTrimmedSurface, AxialFractionsOfOneBoundary)
{
    STrimmedFixture f;
    f.trimmed.surface.Assign(Cylinder(f.database, f.entity));
    const SAxisSegment axis{{0, 0, 0}, {0, 0, 50}};
    const SInterval u{0, 360};
    const SInterval v{0, 50};
    // In parameter space: half a turn from height 10 to 40.
    EvaluatorHolder<EvaPCurve> half =
        GeometryHolder<EvaPCurve>(f.database, MakeLine(f.database, {0, 10, 0}, {180, 40, 0}));
    half->SetRepresentation(EvaPCurve::kParameterSpace);
    std::int32_t result = 1;
    const SAxialExtent extent = BoundaryAxialExtent(
        *f.trimmed.surface.Get(), result, kDistanceTolerance, *half.Get(), axis, u, v, false);
    EXPECT_EQ(result, 3);
    EXPECT_NEAR(extent.startFraction, 0.2, 1e-12);
    EXPECT_NEAR(extent.endFraction, 0.8, 1e-12);
    ExpectPointNear(extent.endPoint, {0, 0, 40}, 1e-9);

    // In model space: a line along the axis turns back nowhere but winds not at all.
    EvaluatorHolder<EvaPCurve> seam =
        GeometryHolder<EvaPCurve>(f.database, MakeLine(f.database, {10, 0, 5}, {10, 0, 45}));
    result = 2;
    const SAxialExtent along = BoundaryAxialExtent(
        *f.trimmed.surface.Get(), result, kDistanceTolerance, *seam.Get(), axis, u, v, false);
    EXPECT_EQ(result, 4);
    EXPECT_NEAR(along.startFraction, 0.1, 1e-12);
    EXPECT_NEAR(along.endFraction, 0.9, 1e-12);

    double smallest = 0;
    double largest = 0;
    EvaluatorHolder<EvaPCurve> circle =
        GeometryHolder<EvaPCurve>(f.database, MakeArc(f.database, {0, 0, 7}, 10, 0, 360));
    EXPECT_FALSE(SampleBoundaryAlongAxis(*circle.Get(), {0, 0, 0}, {0, 0, 1}, smallest, largest));
    EXPECT_NEAR(smallest, 7, 1e-12);
    EXPECT_NEAR(largest, 7, 1e-12);
}

TEST(EvaTrimmedSurface, HalfTurnBoundaryGivesPartialCylinder)
{
    STrimmedFixture f;
    f.trimmed.surface.Assign(Cylinder(f.database, f.entity));
    f.AddBoundary(MakeLine(f.database, {0, 10, 0}, {180, 40, 0}), EvaPCurve::kParameterSpace);
    EXPECT_EQ(f.Detect().result, 3);
}

TEST(EvaTrimmedSurface, ConeDiametersFollowTheFractions)
{
    STrimmedFixture f;
    f.trimmed.surface.Assign(std::make_unique<EvaFixedCone>(f.database, f.entity));
    f.AddBoundary(MakeArc(f.database, {0, 0, 25}, 10, 0, 360));
    f.AddBoundary(MakeArc(f.database, {0, 0, 75}, 10, 0, 360));
    const auto d = f.Detect();
    EXPECT_EQ(d.result, 2);
    EXPECT_NEAR(d.first, 17.5, 1e-9);
    EXPECT_NEAR(d.second, 12.5, 1e-9);
    ExpectPointNear(d.axis.start, {0, 0, 75}, 1e-9);
    ExpectPointNear(d.axis.end, {0, 0, 25}, 1e-9);
}

TEST(EvaTrimmedSurface, TrimmedLengthAgainstTheDistanceTolerance)
{
    struct Case
    {
        const char* name;
        double first, second;
        std::int32_t result;
    };
    // 0.02 mm apart on an axis of 50 is a fraction of 0.0004: below the
    // tolerance as a number, but a length well above it.
    const Case cases[] = {{"one height", 20, 20, 0}, {"0.02 apart", 20, 20.02, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        STrimmedFixture f;
        f.trimmed.surface.Assign(Cylinder(f.database, f.entity));
        f.AddBoundary(MakeArc(f.database, {0, 0, c.first}, 10, 0, 360));
        f.AddBoundary(MakeArc(f.database, {0, 0, c.second}, 10, 0, 360));
        EXPECT_EQ(f.Detect().result, c.result);
    }
}

TEST(EvaTrimmedSurface, IGESCylinderRangeShrinksBeforeMeasuring)
{
    STrimmedFixture f;
    const CEntityKey cylinder = MakeEntity<IGESRightCircularCylindricalSurface>(
        f.database, kTypeIGESRightCircularCylindricalSurface,
        [](IGESRightCircularCylindricalSurface&) {});
    f.trimmed.surface.Assign(Cylinder(f.database, cylinder));
    f.AddBoundary(MakeLine(f.database, {0, 0, 0}, {360, 50, 0}), EvaPCurve::kParameterSpace);
    const auto d = f.Detect();
    EXPECT_EQ(d.result, 1) << "a full turn in U";
    ExpectPointNear(d.axis.start, {0, 0, 2.5}, 1e-9);
    ExpectPointNear(d.axis.end, {0, 0, 47.5}, 1e-9);
}

}  // namespace
