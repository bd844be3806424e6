#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Core/MathConstants.h"
#include "Database/EntityStore.h"
#include "Support/FailureText.h"
#include "Support/TestToolpaths.h"
#include "Support/TestWorkPlanes.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessWorkPlane.h"

namespace {
constexpr Quaternion kIdentity{0, 0, 0, 1};
// Mapped points are stored as floats.
constexpr float kFloatRounding = 1e-5f;

struct SMappedPass
{
    std::vector<Cxyz<float>> points;
    std::vector<std::uint64_t> codes;
};

class TessLinearTransform : public ::testing::Test
{
protected:
    CEntityKey AddWorkPlane(const std::vector<double>& reals)
    {
        return AddTestWorkPlane(database, reals);
    }

    // A new toolpath made the image of source; answers its key.
    CEntityKey Transform(CEntityKey source, CEntityKey workPlane, const Quaternion& pre = kIdentity,
                         const Quaternion& post = kIdentity)
    {
        RegisterTestToolpathType();
        CEntityKey key = kNoEntity;
        {
            CEntityHolderR<CTessLinearBase> from(&database, source);
            CEntityHolderW<CTestToolpath> to(&database, kTypeTestToolpath, key);
            to->TransformFrom(*from.Get(), workPlane, kNoEntity, 0.001, 0.001, pre, post);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    SMappedPass PassOf(CEntityKey key, std::size_t pass = 0)
    {
        CEntityHolderR<CTessLinearBase> linear(&database, key);
        FGridC view(linear->passes.at(pass));
        SMappedPass mapped;
        for (std::uint64_t p = 0; p < view.count; ++p) {
            const CGridVal code = GetGridPoint(view, p);
            mapped.codes.push_back(code.code);
            mapped.points.push_back(linear->points.Point(code.PointIndex()));
        }
        return mapped;
    }

    CEntityDatabase database;
};

void ExpectPoint(const Cxyz<float>& actual, const Cxyz<float>& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kFloatRounding);
    EXPECT_NEAR(actual.y, expected.y, kFloatRounding);
    EXPECT_NEAR(actual.z, expected.z, kFloatRounding);
}

// A half circle of radius 10 about the origin, anticlockwise from +X to -X,
// then a line on to (-10, -5).
const STestPass kHalfCircle{
    {{10, 0, 0}, {0, 0, 0}, {-10, 0, 0}, {-10, -5, 0}}, {0, kAnticlockwiseArc | 1, 2, 3}, {}, {}};

STestPass MakePass(const std::vector<Cxyz<float>>& points, const std::vector<std::uint64_t>& codes)
{
    return {points, codes, {}, {}};
}
}  // namespace

TEST_F(TessLinearTransform, PointsGoThroughTheFrame)
{
    // Rotate a quarter turn about Z, then move by (10, 0, 5).
    const CEntityKey plane = AddWorkPlane({0, 0, 0, 1, 90, 1, 10, 0, 5, 0});
    const CEntityKey source =
        CreateTestToolpath(database, MakePass({{1, 0, 0}, {1, 2, 0}, {3, 2, 1}}, {0, 1, 2}));
    const SMappedPass mapped = PassOf(Transform(source, plane));
    ASSERT_EQ(mapped.points.size(), 3u);
    ExpectPoint(mapped.points[0], {10, 1, 5});
    ExpectPoint(mapped.points[1], {8, 1, 5});
    ExpectPoint(mapped.points[2], {8, 3, 6});
    EXPECT_EQ(mapped.codes, (std::vector<std::uint64_t>{0, 1, 2}));
}

TEST_F(TessLinearTransform, RotationsBeforeAndAfterTheFrame)
{
    // Each turn is the rotation by minus a quarter about its axis, so
    // (0, 1, 0) goes to (0, 0, -1), then (10, 0, -1), then (0, -10, -1).
    const Quaternion aboutX = QuaternionFromAxisAngle({1, 0, 0}, HalfPi);
    const Quaternion aboutZ = QuaternionFromAxisAngle({0, 0, 1}, HalfPi);
    const CEntityKey plane = AddWorkPlane({1, 10, 0, 0, 0});
    const CEntityKey source =
        CreateTestToolpath(database, MakePass({{0, 1, 0}, {0, 0, 0}}, {0, 1}));
    const SMappedPass mapped = PassOf(Transform(source, plane, aboutX, aboutZ));
    ExpectPoint(mapped.points[0], {0, -10, -1});
    ExpectPoint(mapped.points[1], {0, -10, 0});
}

TEST_F(TessLinearTransform, ArcsSurviveFramesThatKeepTheHorizontalPlane)
{
    struct Case
    {
        const char* name;
        std::vector<double> reals;
        std::vector<std::uint64_t> codes;
    };
    const Case cases[] = {
        {"translation", {1, 0, 0, 7, 0}, {0, kAnticlockwiseArc | 1, 2, 3}},
        {"turn about Z", {0, 0, 0, 1, 30}, {0, kAnticlockwiseArc | 1, 2, 3}},
        {"uniform scale", {2, 3, 3, 3, 0}, {0, kAnticlockwiseArc | 1, 2, 3}},
        {"mirror in a vertical plane", {3, 1, 0, 0, 0}, {0, kClockwiseArc | 1, 2, 3}},
        {"turn about X", {0, 1, 0, 0, 90}, {}},
        {"scale of unequal factors", {2, 1, 2, 1, 0}, {}},
    };
    const CEntityKey source = CreateTestToolpath(database, kHalfCircle);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SMappedPass mapped = PassOf(Transform(source, AddWorkPlane(c.reals)));
        if (!c.codes.empty()) {
            EXPECT_EQ(mapped.codes, c.codes);
            continue;
        }
        // Chords: many plain vertices, none of them flagged.
        EXPECT_GT(mapped.codes.size(), 10u);
        for (std::size_t i = 0; i < mapped.codes.size(); ++i)
            EXPECT_EQ(mapped.codes[i], i);
    }
}

TEST_F(TessLinearTransform, ChordsOfATurnedArcLieOnItsImage)
{
    // A quarter turn about X takes the half circle into the XZ plane.
    const CEntityKey source = CreateTestToolpath(database, kHalfCircle);
    const SMappedPass mapped = PassOf(Transform(source, AddWorkPlane({0, 1, 0, 0, 90})));
    for (std::size_t i = 0; i + 1 < mapped.points.size(); ++i) {
        const Cxyz<float>& p = mapped.points[i];
        EXPECT_NEAR(p.y, 0, kFloatRounding);
        EXPECT_NEAR(std::hypot(p.x, p.z), 10, 0.002);
        EXPECT_GE(p.z, -kFloatRounding);
    }
    ExpectPoint(mapped.points.back(), {-10, 0, -5});
}

TEST_F(TessLinearTransform, ClosedPassComesOutOpenRepeatingItsFirstPoint)
{
    const CEntityKey source =
        CreateTestToolpath(database, MakePass({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, {0, 1, 2, 0}));
    {
        CEntityHolderR<CTessLinearBase> held(&database, source);
        ASSERT_TRUE(held->passes[0].closed);
    }
    const CEntityKey target = Transform(source, AddWorkPlane({1, 1, 1, 1, 0}));
    const SMappedPass mapped = PassOf(target);
    ASSERT_EQ(mapped.points.size(), 4u);
    ExpectPoint(mapped.points[3], {1, 1, 1});
    EXPECT_EQ(mapped.codes, (std::vector<std::uint64_t>{0, 1, 2, 3}));
    CEntityHolderR<CTessLinearBase> held(&database, target);
    EXPECT_FALSE(held->passes[0].closed);
    EXPECT_EQ(held->points.PointCount(), 4u);
}

TEST_F(TessLinearTransform, BoxEnclosesExactlyTheMappedPasses)
{
    const CEntityKey source = CreateTestToolpath(database, kHalfCircle);
    {
        CEntityHolderW<CTestToolpath> held;
        held.Attach(&database, source);
        held->box.Extend({-100, -100, -100});
        held->sourceKey = 5;
    }
    const CEntityKey target = Transform(source, AddWorkPlane({1, 0, 0, 5, 0}));
    CEntityHolderR<CTessLinearBase> held(&database, target);
    EXPECT_FLOAT_EQ(held->box.xmin, -10);
    EXPECT_FLOAT_EQ(held->box.xmax, 10);
    EXPECT_FLOAT_EQ(held->box.ymin, -5);
    // The top of the arc, which no vertex reaches.
    EXPECT_FLOAT_EQ(held->box.ymax, 10);
    EXPECT_FLOAT_EQ(held->box.zmin, 5);
    EXPECT_FLOAT_EQ(held->box.zmax, 5);
    EXPECT_EQ(held->sourceKey, kNoEntity);
}

TEST_F(TessLinearTransform, FailsWithoutAWorkPlaneOrALinearSource)
{
    const CEntityKey source = CreateTestToolpath(database, kHalfCircle);
    EXPECT_EQ(
        FailureText([&] { Transform(source, kNoEntity); }),
        "Record is not of expected type. [exception thrown from templates\\TypedDtbObjectPtrR, "
        "line 64.]");
    EXPECT_EQ(FailureText([&] { Transform(source, source); }),
              "Record is not of the expected type. [exception thrown from "
              "templates\\TypedDtbObjectPtrR, line 111.]");

    const CEntityKey plane = AddWorkPlane({});
    CEntityHolderR<CTessWorkPlane> notLinear(&database, plane);
    CEntityKey key = kNoEntity;
    CEntityHolderW<CTestToolpath> to(&database, kTypeTestToolpath, key);
    EXPECT_EQ(MaskedLine(FailureText([&] {
                             to->TransformFrom(*notLinear.Get(), plane, kNoEntity, 0.001, 0.001,
                                               kIdentity, kIdentity);
                         }),
                         "Tessellation\\TessLinearTransform"),
              "Record is not of the expected type. [exception thrown from "
              "Tessellation\\TessLinearTransform, line N.]");
}
