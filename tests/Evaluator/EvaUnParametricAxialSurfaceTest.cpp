#include "Evaluator/EvaUnParametricAxialSurface.h"

#include <gtest/gtest.h>

#include "EvaluatorTestSupport.h"
#include "IGES/IGESAxialSurfaces.h"
#include "IGES/IGESSurfaces.h"
#include "IGES/IGESTrimmingEntities.h"
#include "Support/FailureText.h"

namespace {

// The plane z = 0 with U along X and V along Y.
class EvaTestPlane : public EvaPlaneCommon
{
public:
    EvaTestPlane(CEntityDatabase& database, CEntityKey key)
        : EvaPlaneCommon(database, key, kNoEntity, 0, kNoEntity)
    {
        normal = {0, 0, 1};
        reference = {1, 0, 0};
        uDirection = {1, 0, 0};
        vDirection = {0, 1, 0};
        found = ScanTrimmingCurves(false, false, nullptr);
    }

    bool found;
};

// A cylinder of radius 10 about Z: u the angle in degrees, v the height.
class EvaTestCylinder : public EvaUnParametricAxialSurface
{
public:
    EvaTestCylinder(CEntityDatabase& database, CEntityKey key)
        : EvaUnParametricAxialSurface(database, key, kNoEntity, 0, kNoEntity)
    {
        found = ScanTrimmingCurves(true, false, nullptr);
    }

    std::int32_t GetBreakpointsU(TArray<double>& list) override
    {
        return RangeEndBreakpoints(list, GetUStart(), GetUEnd());
    }
    std::int32_t GetBreakpointsV(TArray<double>& list) override
    {
        return RangeEndBreakpoints(list, GetVStart(), GetVEnd());
    }
    Cxyz<double> Position(double u, double v) override
    {
        return {10 * std::cos(Radians(u)), 10 * std::sin(Radians(u)), v};
    }
    Cxyz<double> DerivativeU(double u, double) override
    {
        return {-10 * std::sin(Radians(u)), 10 * std::cos(Radians(u)), 0};
    }
    Cxyz<double> DerivativeV(double, double) override { return {0, 0, 1}; }
    double UOfPoint(const Cxyz<double>&, std::int32_t&, const Cxyz<double>& p) override
    {
        return std::atan2(p.y, p.x) * 180 / std::acos(-1.0);
    }
    double VOfPoint(const Cxyz<double>&, std::int32_t&, const Cxyz<double>& p) override
    {
        return p.z;
    }

    bool found;
};

CEntityKey PutOnSurface(CEntityDatabase& database, CEntityKey surface, CEntityKey curve,
                        std::int32_t type = kTypeIGESCurveonaParametricSurface)
{
    return MakeEntity<IGESCurveonaParametricSurface>(database, type,
                                                     [&](IGESCurveonaParametricSurface& c) {
                                                         c.surfaceKey = surface;
                                                         c.modelCurveKey = curve;
                                                     });
}

struct SAxialFixture : SEvaluatorDatabase
{
    CEntityKey plane = MakeEntity<IGESPlane>(database, kTypeIGESPlane, [](IGESPlane&) {});
    CEntityKey cylinder = MakeEntity<IGESRightCircularCylindricalSurface>(
        database, kTypeIGESRightCircularCylindricalSurface,
        [](IGESRightCircularCylindricalSurface&) {});
};

void ExpectRange(double start, double end, double expectedStart, double expectedEnd)
{
    EXPECT_NEAR(start, expectedStart, 1e-9);
    EXPECT_NEAR(end, expectedEnd, 1e-9);
}

TEST(EvaUnParametricAxialSurface, RangesWithoutTrimmingCurves)
{
    SAxialFixture f;
    // A curve on another surface and one without a model-space curve do not count.
    PutOnSurface(f.database, f.cylinder, MakeLine(f.database, {0, 0, 0}, {1, 0, 0}));
    PutOnSurface(f.database, f.plane, kNoEntity);
    EvaTestPlane plane(f.database, f.plane);
    EXPECT_FALSE(plane.found);
    ExpectRange(plane.GetUStart(), plane.GetUEnd(), -252.5, 252.5);
    ExpectRange(plane.GetVStart(), plane.GetVEnd(), -252.5, 252.5);
    EvaTestCylinder cylinder(f.database,
                             f.plane);  // no curve lies on the plane's key for it either
    EXPECT_FALSE(cylinder.found);
    ExpectRange(cylinder.GetUStart(), cylinder.GetUEnd(), 0, 360);
    ExpectRange(cylinder.GetVStart(), cylinder.GetVEnd(), -252.5, 252.5);
}

TEST(EvaUnParametricAxialSurface, PlaneTrimmedBySquare)
{
    SAxialFixture f;
    const Cxyz<double> corners[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    for (int i = 0; i < 4; ++i)
        PutOnSurface(f.database, f.plane, MakeLine(f.database, corners[i], corners[(i + 1) % 4]),
                     i % 2 ? kTypeIGESBoundary : kTypeIGESLoop);
    EvaTestPlane plane(f.database, f.plane);
    EXPECT_TRUE(plane.found);
    ExpectRange(plane.GetUStart(), plane.GetUEnd(), -2.5, 12.5);
    ExpectRange(plane.GetVStart(), plane.GetVEnd(), -2.5, 12.5);
}

TEST(EvaUnParametricAxialSurface, CylinderRangesFollowTheTrimmingAngles)
{
    SAxialFixture f;
    PutOnSurface(f.database, f.cylinder, MakeArc(f.database, {0, 0, 4}, 10, 10, 20));
    EvaTestCylinder one(f.database, f.cylinder);
    EXPECT_TRUE(one.found);
    ExpectRange(one.GetUStart(), one.GetUEnd(), 0, 30);
    ExpectRange(one.GetVStart(), one.GetVEnd(), 1.5, 6.5);
}

TEST(EvaUnParametricAxialSurface, CurvesAcrossTheSeamMergeIntoOneWindow)
{
    SAxialFixture f;
    // Scanned in key order: -20..-10 first (moved a turn up), then 350..355.
    PutOnSurface(f.database, f.cylinder, MakeArc(f.database, {0, 0, 0}, 10, -20, -10));
    PutOnSurface(f.database, f.cylinder, MakeArc(f.database, {0, 0, 0}, 10, 350, 355));
    EvaTestCylinder cylinder(f.database, f.cylinder);
    ExpectRange(cylinder.GetUStart(), cylinder.GetUEnd(), 327.5, 367.5);
}

TEST(EvaUnParametricAxialSurface, MergeOfPeriodicIntervals)
{
    IntervalList list;
    MergeParameterInterval(list, {-20, -10}, true);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].low, 340);
    MergeParameterInterval(list, {-10, -5}, true);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].high, 355);
    IntervalList high;
    MergeParameterInterval(high, {530, 540}, true);
    EXPECT_EQ(high[0].low, 170);
    IntervalList linear;
    MergeParameterInterval(linear, {-20, -10}, false);
    EXPECT_EQ(linear[0].low, -20);
}

TEST(EvaUnParametricAxialSurface, CentroidOfTrimmingCurves)
{
    SAxialFixture f;
    PutOnSurface(f.database, f.plane, MakeLine(f.database, {0, 0, 0}, {10, 0, 0}));
    EvaTestPlane plane(f.database, f.plane);
    Cxyz<double> centroid{0, 0, 0};
    EXPECT_TRUE(plane.ScanTrimmingCurves(false, false, &centroid));
    ExpectPointNear(centroid, {5, 0, 0}, 1e-12);
}

TEST(EvaUnParametricAxialSurface, NonIGESSurfaceIsNotScanned)
{
    SAxialFixture f;
    const CEntityKey line = MakeLine(f.database, {0, 0, 0}, {10, 0, 0});
    PutOnSurface(f.database, line, MakeLine(f.database, {0, 0, 0}, {10, 0, 0}));
    EvaTestPlane plane(f.database, line);
    EXPECT_FALSE(plane.found);
    EXPECT_EQ(plane.GetUStart(), kUnsetRangeStart) << "nothing changes";
}

TEST(EvaUnParametricAxialSurface, TrimmingCurveWithoutCurveEvaluatorRaises)
{
    SAxialFixture f;
    PutOnSurface(f.database, f.plane, f.cylinder);
    EXPECT_EQ(FailureText([&] { EvaTestPlane(f.database, f.plane); }),
              "Entity wrong type in evaluator. [exception thrown from evaluator\\EvaluatorHolder, "
              "line 267.]");
}

TEST(EvaPlaneCommon, PositionsAndPointInversion)
{
    SAxialFixture f;
    EvaTestPlane plane(f.database, f.plane);
    plane.origin = {1, 2, 3};
    ExpectPointNear(plane.Position(2, 5), {3, 7, 3}, 0);
    ExpectPointNear(plane.DerivativeU(9, 9), {1, 0, 0}, 0);
    ExpectPointNear(plane.DerivativeV(9, 9), {0, 1, 0}, 0);
    std::int32_t turns = 0;
    EXPECT_EQ(plane.UOfPoint({}, turns, {3, 7, 3}), 2);
    EXPECT_EQ(plane.VOfPoint({}, turns, {3, 7, 3}), 5);
    TArray<double> list;
    EXPECT_EQ(plane.GetBreakpointsU(list), 2);
    EXPECT_EQ(list[0], -252.5);
    EXPECT_EQ(list[1], 252.5);
}

}  // namespace
