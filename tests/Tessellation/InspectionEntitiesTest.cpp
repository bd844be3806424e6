#include "Tessellation/InspectionEntities.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Support/FailureText.h"
#include "Support/LoadedEntities.h"
#include "Support/ScratchFolder.h"

namespace {
constexpr const char* kNewerVersion =
    "This archive was created with a newer version of the software or is corrupt. Some or all of "
    "the archive has not been read.";

std::unique_ptr<CInspectionResult> Measured(const Cxyz<float>& m, double offset = 0,
                                            const Cxyz<float>& calibration = {0, 0, 0})
{
    auto result = std::make_unique<CInspectionResult>();
    result->Set({0, 0, 10}, {0, 0, 0}, m, "B1", 100, 0.02, -0.02, calibration, offset);
    return result;
}
}  // namespace

TEST(CInspectionResult, DeviationAlongTheProbingDirection)
{
    struct Case
    {
        const char* name;
        Cxyz<float> m;
        double offset;
        double deviation;
        bool positive, inTolerance;
        Cxyz<float> display;
    };
    const Case cases[] = {
        {"over-size, out of tolerance", {0, 0, 0.05f}, 0, 0.05, true, false, {0, 0, 5}},
        {"under-size, in tolerance", {0, 0, -0.01f}, 0, -0.01, false, true, {0, 0, -1}},
        {"on the offset surface", {0, 0, 2}, 2, 0, true, true, {0, 0, 0}},
        // The magnitude is the whole distance, the sign the projection's.
        {"sideways counts as over-size", {0.1f, 0, 0}, 0, 0.1, true, false, {0, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto held = Measured(c.m, c.offset);
        const CInspectionResult& result = *held;
        EXPECT_NEAR(result.deviation, c.deviation, 1e-7);
        EXPECT_EQ(result.positive, c.positive);
        EXPECT_EQ(result.inTolerance, c.inTolerance);
        EXPECT_NEAR(result.displayPoint.z, c.display.z, 1e-5);
        EXPECT_EQ(result.GetName(), "B1");
    }
    const auto offset = Measured({0, 0, 2}, 2);
    EXPECT_EQ(offset->shiftedNominalPoint, (Cxyz<float>{0, 0, 2}));
    // The calibration moves both points but not the display point.
    const auto calibrated = Measured({1, 0, 0.05f}, 0, {1, 0, 0});
    EXPECT_EQ(calibrated->shiftedDirectionPoint, (Cxyz<float>{1, 0, 10}));
    EXPECT_EQ(calibrated->shiftedNominalPoint, (Cxyz<float>{1, 0, 0}));
    EXPECT_NEAR(calibrated->deviation, 0.05, 1e-7);
    EXPECT_NEAR(calibrated->displayPoint.x, 0, 1e-7);

    // Without a probing direction there is no sign to give.
    CInspectionResult same;
    EXPECT_EQ(FailureText([&] {
                  same.Set({1, 2, 3}, {1, 2, 3}, {1, 2, 4}, "", 100, 0.02, -0.02, {0, 0, 0}, 0);
              }).rfind("Bad input data.", 0),
              0u);
    EXPECT_EQ(same.measuredPoint, (Cxyz<float>{0, 0, 0}));
}

TEST(CInspectionResult, RecordsOfEveryVersion)
{
    const auto written = Measured({0, 0, 0.05f}, 0, {0, 1, 0});
    CMemoryArchive current;
    written->Save(current);
    CEntityDatabase database;
    CEntityKey key = LoadInto<CInspectionResult>(database, kTypeInspectionResult, current);
    EXPECT_EQ(current.BytesLeft(), 0u);
    {
        CEntityHolderR<CInspectionResult> read(&database, key);
        EXPECT_EQ(read->shiftedNominalPoint, written->shiftedNominalPoint);
        EXPECT_EQ(read->deviation, written->deviation);
        EXPECT_EQ(read->name, "B1");
        EXPECT_FALSE(read->inTolerance);
    }

    // Version 1 carried two retired values after the display point and no
    // calibrated points.
    CMemoryArchive first;
    first.WriteValue(std::int32_t{1});
    CInspectionResult().WriteTessGeometryPart(first);
    for (const Cxyz<float>& p : {Cxyz<float>{0, 0, 10}, Cxyz<float>{0, 0, 0}, Cxyz<float>{0, 0, 1}})
        WriteFloatPoint(first, p);
    first.WriteString("MP3");
    WriteFloatPoint(first, {0, 0, 1});
    first.WriteValue(1.0);
    WriteFloatPoint(first, {0, 0, 100});
    first.WriteValue(7.0).WriteValue(8.0);
    first.WriteValue(std::int32_t{1}).WriteValue(std::int32_t{0});
    key = LoadInto<CInspectionResult>(database, kTypeInspectionResult, first);
    EXPECT_EQ(first.BytesLeft(), 0u);
    {
        CEntityHolderR<CInspectionResult> read(&database, key);
        EXPECT_TRUE(read->positive);
        EXPECT_FALSE(read->inTolerance);
        EXPECT_EQ(read->shiftedDirectionPoint, (Cxyz<float>{0, 0, 10}));
        EXPECT_EQ(read->shiftedNominalPoint, (Cxyz<float>{0, 0, 0}));
    }

    CMemoryArchive newer;
    newer.WriteValue(std::int32_t{4});
    CInspectionResult result;
    EXPECT_EQ(FailureText([&] { result.Load(newer); }), kNewerVersion);
}

TEST(CInspectionVector, PointAtDistanceAndRecord)
{
    CInspectionVector vector;
    vector.start = {0, 0, 10};
    EXPECT_EQ(vector.PointAtDistance(5), (Cxyz<float>{0, 0, 5}));
    vector.end = vector.start;
    EXPECT_EQ(vector.PointAtDistance(5), vector.end);

    vector.name = "MP1";
    vector.hasMarkers = true;
    vector.secondMarker = {1, 2, 3};
    vector.markerRadius = 0.25;
    vector.onCircle = true;
    vector.circleAxis = {0, 0.6, 0.8};
    vector.circleRadius = 4;
    CMemoryArchive archive;
    vector.Save(archive);
    CEntityDatabase database;
    const CEntityKey key = LoadInto<CInspectionVector>(database, kTypeInspectionVector, archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    CEntityHolderR<CInspectionVector> read(&database, key);
    EXPECT_EQ(read->GetName(), "MP1");
    EXPECT_EQ(read->secondMarker, vector.secondMarker);
    EXPECT_EQ(read->circleAxis, vector.circleAxis);
    EXPECT_EQ(read->circleRadius, 4);
    EXPECT_TRUE(read->hasMarkers && read->onCircle);
}

TEST(CDatumPoint, AxisEndsFollowTheLengthSetting)
{
    CSettingsSandbox sandbox;
    CDatumPoint datum;
    datum.origin = {1, 2, 3};
    datum.xAxis = {1, 0, 0};
    datum.zAxis = {0, 0, -1};
    datum.scale = 0.5;
    EXPECT_EQ(datum.GetXAxisEnd(), (Cxyz<float>{11, 2, 3}));
    ASSERT_TRUE(CRegistrySettings::Instance().WriteFloat(RegistryKeys().axesOptions, "Length", 4));
    EXPECT_EQ(datum.GetXAxisEnd(), (Cxyz<float>{3, 2, 3}));
    EXPECT_EQ(datum.GetZAxisEnd(), (Cxyz<float>{1, 2, 1}));

    CMemoryArchive archive;
    datum.Save(archive);
    CEntityDatabase database;
    const CEntityKey key = LoadInto<CDatumPoint>(database, kTypeDatumPoint, archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    CEntityHolderR<CDatumPoint> read(&database, key);
    EXPECT_EQ(read->scale, 0.5);
    EXPECT_EQ(read->zAxis, datum.zAxis);
}
