/*
 * Builds work plane frames from lists of steps and checks the axes, origin and determinant, the
 * saved form, the 4x4 matrix and the text of a step. PlaneOf turns a list into a plane through
 * FromRealList and SetTransform, which most cases here rely on. The archive tests either save and
 * load a plane or write the stored values by hand in the order Load takes them. The text test
 * changes the global unit and decimal settings and puts them back at its end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/DecimalSettings.h"
#include "Core/NumberText.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "Tessellation/TessWorkPlane.h"

namespace {
// The frames are built in double precision from sines of whole degrees.
constexpr double kRounding = 1e-12;

void ExpectNear(const Cxyz<double>& actual, const Cxyz<double>& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kRounding);
    EXPECT_NEAR(actual.y, expected.y, kRounding);
    EXPECT_NEAR(actual.z, expected.z, kRounding);
}

// Five reals make one step: kind, vector, value. Kind 0 turns about the vector by degrees, 1
// moves, 2 scales and 3 mirrors in the plane with that normal. The caller owns the returned plane.
std::unique_ptr<CTessWorkPlane> PlaneOf(const std::vector<double>& reals, std::int32_t repeat = 1)
{
    auto plane = std::make_unique<CTessWorkPlane>();
    plane->SetTransform(CWorkPlaneTransform::FromRealList(reals), repeat);
    return plane;
}
}  // namespace

TEST(CWorkPlaneTransform, StepsActOnTheOutputOfTheFrameBeforeThem)
{
    struct Case
    {
        const char* name;
        std::vector<double> reals;
        Cxyz<double> xAxis, yAxis, zAxis, origin;
        double determinant;
    };
    // Order matters: moving to (1, 0, 0) and then turning 90 degrees about Z carries the origin to
    // (0, 1, 0), while turning first leaves it at (1, 0, 0). Likewise a scale of 2 after a move by
    // (1, 1, 1) puts the origin at (2, 2, 2), with determinant 2 * 2 * 2 = 8. A zero axis and the
    // unknown kind 7 leave the frame alone.
    const Case cases[] = {
        {"empty list", {}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 1},
        {"translate then rotate",
         {1, 1, 0, 0, 0, 0, 0, 0, 1, 90},
         {0, 1, 0},
         {-1, 0, 0},
         {0, 0, 1},
         {0, 1, 0},
         1},
        {"rotate then translate",
         {0, 0, 0, 1, 90, 1, 1, 0, 0, 0},
         {0, 1, 0},
         {-1, 0, 0},
         {0, 0, 1},
         {1, 0, 0},
         1},
        {"scale after translate",
         {1, 1, 1, 1, 0, 2, 2, 2, 2, 0},
         {2, 0, 0},
         {0, 2, 0},
         {0, 0, 2},
         {2, 2, 2},
         8},
        {"mirror of an unnormalised normal",
         {3, 0, 0, 5, 0},
         {1, 0, 0},
         {0, 1, 0},
         {0, 0, -1},
         {0, 0, 0},
         -1},
        {"rotation about a zero axis",
         {0, 0, 0, 0, 45},
         {1, 0, 0},
         {0, 1, 0},
         {0, 0, 1},
         {0, 0, 0},
         1},
        {"kind 7", {7, 1, 2, 3, 4}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plane = PlaneOf(c.reals);
        ExpectNear(plane->transform.xAxis, c.xAxis);
        ExpectNear(plane->transform.yAxis, c.yAxis);
        ExpectNear(plane->transform.zAxis, c.zAxis);
        ExpectNear(plane->transform.origin, c.origin);
        EXPECT_NEAR(plane->determinant, c.determinant, kRounding);
        EXPECT_TRUE(plane->hasDeterminant);
        // Steps without effect are kept too: the single step of kind 7 still counts as 5 / 5 = 1.
        EXPECT_EQ(plane->transform.steps.size(), c.reals.size() / 5);
    }
}

TEST(CWorkPlaneTransform, HalfTurnAboutXIsExact)
{
    const auto plane = PlaneOf({0, 1, 0, 0, 180});
    // Compared without tolerance. The sine of pi in double precision is about 1.2e-16, not 0, so a
    // frame built straight from it would fail here.
    EXPECT_EQ(plane->transform.yAxis, (Cxyz<double>{0, -1, 0}));
    EXPECT_EQ(plane->transform.zAxis, (Cxyz<double>{0, 0, -1}));
}

TEST(CTessWorkPlane, RepeatCountAppliesTheStepsAgain)
{
    // Three turns of 30 degrees equal one of 90. The repeats are stored as separate steps, so the
    // list grows to three.
    const auto three = PlaneOf({0, 0, 0, 1, 30}, 3);
    const auto once = PlaneOf({0, 0, 0, 1, 90});
    ExpectNear(three->transform.xAxis, once->transform.xAxis);
    ExpectNear(three->transform.yAxis, once->transform.yAxis);
    EXPECT_EQ(three->transform.steps.size(), 3u);

    // A count of 0 drops the steps and leaves the identity with determinant 1.
    const auto none = PlaneOf({0, 0, 0, 1, 30}, 0);
    EXPECT_TRUE(none->transform.steps.empty());
    EXPECT_EQ(none->transform.xAxis, (Cxyz<double>{1, 0, 0}));
    EXPECT_EQ(none->determinant, 1);
}

TEST(CTessWorkPlane, DirectionsNearAnAxisSnapToIt)
{
    CTessWorkPlane plane;
    // The frame is set by hand to lean by 0.00001. The results are compared exactly, so the small
    // x must vanish, and the sign of the direction must survive. A turn of 30 degrees is far from
    // an axis and must not snap.
    plane.transform.zAxis = {0.00001, 0, 1};
    EXPECT_EQ(plane.TransformDirection({0, 0, 1}), (Cxyz<double>{0, 0, 1}));
    EXPECT_EQ(plane.TransformDirection({0, 0, -1}), (Cxyz<double>{0, 0, -1}));
    const auto turned = PlaneOf({0, 0, 0, 1, 30});
    ExpectNear(turned->TransformDirection({1, 0, 0}), {std::sqrt(3.0) / 2, 0.5, 0});
}

TEST(CTessWorkPlane, SavedPlaneReadsBackWithItsStepsAndFrame)
{
    // A scale, a move and a step of unknown kind 7. The last does nothing to the frame, yet has to
    // come back from the archive with its numbers unchanged.
    auto saved = PlaneOf({2, 1, 2, 3, 0, 1, 5, 6, 7, 0, 7, 1, 1, 1, 9});
    CMemoryArchive archive;
    saved->Save(archive);
    CTessWorkPlane read;
    read.Load(archive);
    // Nothing left over means that Load takes exactly as many bytes as Save wrote; otherwise
    // whatever is stored next would be read from the wrong place.
    EXPECT_EQ(archive.BytesLeft(), 0u);
    EXPECT_EQ(read.transform.origin, saved->transform.origin);
    EXPECT_EQ(read.transform.yAxis, saved->transform.yAxis);
    EXPECT_EQ(read.determinant, saved->determinant);
    EXPECT_TRUE(read.hasDeterminant);
    std::vector<double> reals;
    read.transform.ToRealList(reals);
    EXPECT_EQ(reals, (std::vector<double>{2, 1, 2, 3, 0, 1, 5, 6, 7, 0, 7, 1, 1, 1, 9}));
}

TEST(CTessWorkPlane, FirstVersionScaleStepHoldsOneFactor)
{
    // The archive is written by hand, so the order and width of each value must match what Load
    // reads: one missing or extra value shifts all that follow.
    CMemoryArchive archive;
    archive.WriteValue(std::int32_t{1});
    CTessWorkPlane().WriteTessBasePart(archive);
    archive.WriteValue(std::int32_t{1});
    // The list holds ints, and the double loop variable converts them, so doubles are written: the
    // three axes of the identity, then a zero origin.
    for (const double v : {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})
        archive.WriteValue(v);
    archive.WriteCount(1);
    // The second value is the kind, 2 for a scale.
    archive.WriteValue(std::int32_t{1}).WriteValue(std::int32_t{2});
    // In this form the vector is zero and the one factor sits in the value. Loading spreads 2.5
    // over x, y and z and clears the value, as the later checks show.
    for (const double v : {0.0, 0.0, 0.0, 2.5})
        archive.WriteValue(v);
    // The determinant and then its flag. The flag is 0, so hasDeterminant must be false after the
    // read although a number is stored.
    archive.WriteValue(1.0).WriteValue(std::int32_t{0});
    CTessWorkPlane read;
    read.Load(archive);
    ASSERT_EQ(read.transform.steps.size(), 1u);
    EXPECT_EQ(read.transform.steps[0].vector, (Cxyz<double>{2.5, 2.5, 2.5}));
    EXPECT_EQ(read.transform.steps[0].value, 0);
    EXPECT_FALSE(read.hasDeterminant);
}

TEST(CTessWorkPlane, NewerVersionFailsTheRead)
{
    CMemoryArchive archive;
    // The leading number is the version: 1 loads in the test above, 2 is refused. Nothing follows
    // it, so the refusal has to come from this value.
    archive.WriteValue(std::int32_t{2});
    CTessWorkPlane read;
    EXPECT_EQ(FailureText([&] { read.Load(archive); }),
              "This archive was created with a newer version of the software or is corrupt. Some "
              "or all of the archive has not been read.");
}

TEST(CWorkPlaneTransform, MatrixOfColumnsInSinglePrecision)
{
    const auto plane = PlaneOf({1, 1, 2, 3, 0});
    // One element of value 9, not nine elements. The result must replace it, giving 16 values with
    // the move (1, 2, 3) at indices 12 to 14.
    std::vector<float> matrix{9};
    plane->transform.GetMatrix4x4(matrix);
    EXPECT_EQ(matrix, (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}));
}

TEST(FormatWorkPlaneStep, TextsOfTheStepKinds)
{
    struct SCase
    {
        WorkPlaneStep step;
        std::int32_t unit;
        const char* text;
    };
    // Lengths follow the unit but scale factors do not: 25.4 becomes 1 inch and 2.5 / 25.4 becomes
    // 0.098425 at six places, while the factors stay 2 2 2. Trailing zeros are dropped, and an
    // unknown kind gives an empty text.
    const SCase cases[] = {
        {{WorkPlaneStep::kRotate, {0, 0, 1}, 90}, 0, "Rotate 90\u00b0, axis 0 0 1"},
        {{WorkPlaneStep::kTranslate, {25.4, 0, 2.5}, 0}, 0, "Translate 25.4 0 2.5"},
        {{WorkPlaneStep::kTranslate, {25.4, 0, 2.5}, 0}, 1, "Translate 1 0 0.098425"},
        {{WorkPlaneStep::kScale, {2, 2, 2}, 0}, 1, "Scale by factors 2 2 2"},
        {{WorkPlaneStep::kMirror, {1, 0, 0}, 0}, 0, "Mirror in plane 1 0 0"},
        {{7, {1, 2, 3}, 4}, 0, ""},
    };
    // These settings are global, so they are kept here and restored after the loop. EXPECT_EQ lets
    // the loop run on after a mismatch, so the restore is still reached; an ASSERT would return
    // before it.
    const std::int32_t unit = LengthUnitIndex.load();
    const std::int32_t places = DecimalPlaces.load();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Inches are shown with the places of the inch setting.
        LengthUnitIndex = c.unit;
        DecimalPlaces = c.unit == 1 ? 6 : 4;
        EXPECT_EQ(FormatWorkPlaneStep(c.step), c.text);
    }
    LengthUnitIndex = unit;
    DecimalPlaces = places;
}
