/*
 * Carries frags of toolpaths through work planes into new toolpaths, maps tool axes and copies
 * toolpaths at an offset, comparing the results with hand-worked values. In the fixture a test
 * stores a source pass, AddFrag spans it, TransformFrag writes and commits the image, and ImageOf
 * reads it back as plain values. Records pass between these steps as keys into the fixture's one
 * database. The offset copy tests use free helpers and a local database instead. Work planes are
 * written as lists of reals, five to a step: kind, vector x, y and z, then a value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Core/MathConstants.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityStore.h"
#include "Geometry/ArcSpan2D.h"
#include "Display/EvaToolpathFrag.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Support/FailureText.h"
#include "Support/TestToolpaths.h"
#include "Support/TestWorkPlanes.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessToolpathKinds.h"
#include "Tessellation/TessWorkPlane.h"

namespace {
// The scalar part comes last, so this is no rotation at all.
constexpr Quaternion kIdentity{0, 0, 0, 1};
// Coordinates here reach about 20, where neighbouring floats lie some 2e-6 apart, so this absolute
// tolerance allows a few rounding steps.
constexpr float kFloatRounding = 1e-5f;

// Leaves the last member, the flat height, empty, so the points keep their own z. A test that
// needs a flat pass sets flatHeight on the result.
STestPass MakePass(const std::vector<Cxyz<float>>& points, const std::vector<std::uint64_t>& codes,
                   const std::vector<Cxyz<float>>& axes = {})
{
    return {points, codes, axes, {}};
}

void ExpectPoint(const Cxyz<float>& actual, const Cxyz<float>& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kFloatRounding);
    EXPECT_NEAR(actual.y, expected.y, kFloatRounding);
    EXPECT_NEAR(actual.z, expected.z, kFloatRounding);
}

// A quarter circle of radius 10 about the origin, anticlockwise from +X to
// +Y, then a line on to (-5, 10).
const std::vector<Cxyz<float>> kQuarterPoints{{10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {-5, 10, 0}};
// A code is a point index with the arc kind in separate bits. The arc code names the centre, not a
// point on the path: here the arc starts at point 0, turns about point 1 and ends at point 2, and
// code 3 is a straight move.
const std::vector<std::uint64_t> kQuarterCodes{0, kAnticlockwiseArc | 1, 2, 3};

// Plain copies of what a test compares, so they stay valid after the holder that read the toolpath
// has closed.
struct SImage
{
    std::vector<std::uint64_t> codes;
    std::vector<Cxyz<float>> points;  // one a code
    // Points stored in the array. It can be less than the number of codes, since two codes may
    // name the same point.
    std::size_t pointCount = 0;
    bool closed = false;
    std::int32_t passKind = 0;
};

class TessToolpathTransform : public ::testing::Test
{
protected:
    CEntityKey AddWorkPlane(const std::vector<double>& reals)
    {
        return AddTestWorkPlane(database, reals);
    }

    // A frag over the whole pass; a closed pass gives a closed frag.
    CEntityKey AddFrag(CEntityKey toolpath)
    {
        std::uint64_t count = 0;
        bool closedPass = false;
        {
            CEntityHolderR<CTessLinearBase> held(&database, toolpath);
            count = held->passes[0].count;
            closedPass = held->passes[0].closed;
        }
        CEntityKey key = kNoEntity;
        // The frag starts at vertex 0. An open pass of four codes ends at vertex 4 - 1 = 3; a
        // closed one ends at vertex 0 again, because its end is its start.
        CreateFragOfToolpath(key, database, toolpath, 0, true, {0, {}, 0}, true,
                             {closedPass ? 0 : count - 1, {}, 2}, closedPass, false, closedPass);
        return key;
    }

    // Walks the frag and writes its image through the plane into a new toolpath, whose key is
    // returned. The evaluator itself always gets the identity; pre and post go only to
    // TransformFragFrom. The source toolpath is found through the frag, so callers pass just the
    // frag's key.
    CEntityKey TransformFrag(CEntityKey frag, CEntityKey plane, const Quaternion& pre = kIdentity,
                             const Quaternion& post = kIdentity)
    {
        EvaToolpathFrag evaluator(database, frag, kIdentity, 0);
        CFragIterator walk(evaluator, false);
        CEntityHolderR<CTessToolpath> source(&database, evaluator.GetFrag().toolpathKey);
        CEntityKey key = kNoEntity;
        {
            // Given kNoEntity, the holder makes the record and puts its key into key. The block
            // ends the write before CommitEntity is called with that key.
            CEntityHolderW<CTessToolpath> image(&database, kTypeTessToolpath, key);
            // The same 0.001 has to be used for SegmentCount in UnequalScaleReplacesArcsByChords,
            // which predicts the number of chords.
            image->TransformFragFrom(walk, *source.Get(), plane, 0.001, 0.001, pre, post);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // Expects exactly one pass. The check on the count does not stop the test, but at(0) throws
    // when there is no pass, so an empty toolpath cannot be read as an image.
    SImage ImageOf(CEntityKey key)
    {
        CEntityHolderR<CTessToolpath> toolpath(&database, key);
        EXPECT_EQ(toolpath->passes.size(), 1u);
        FGridC view(toolpath->passes.at(0));
        SImage image;
        for (std::uint64_t p = 0; p < view.count; ++p) {
            const CGridVal code = GetGridPoint(view, p);
            image.codes.push_back(code.code);
            // PointIndex leaves out the arc bits, so an arc code yields its centre here.
            image.points.push_back(toolpath->points.Point(code.PointIndex()));
        }
        image.pointCount = toolpath->points.PointCount();
        image.closed = view.closed;
        image.passKind = view.passKind;
        return image;
    }

    // The test framework builds a new fixture for each test, so keys and records are not shared
    // between tests.
    CEntityDatabase database;
};
}  // namespace

// An empty list of reals is the identity frame. The arc must survive as an arc, with its centre
// still in place as point 1, and not be broken into chords.
TEST_F(TessToolpathTransform, IdentityRepeatsTheFragsVerticesAndArcs)
{
    const CEntityKey source = CreateTestToolpath(database, MakePass(kQuarterPoints, kQuarterCodes));
    const SImage image = ImageOf(TransformFrag(AddFrag(source), AddWorkPlane({})));
    EXPECT_EQ(image.codes, kQuarterCodes);
    ASSERT_EQ(image.points.size(), kQuarterPoints.size());
    for (std::size_t i = 0; i < image.points.size(); ++i)
        ExpectPoint(image.points[i], kQuarterPoints[i]);
    EXPECT_EQ(image.passKind, 25);
    EXPECT_FALSE(image.closed);
}

TEST_F(TessToolpathTransform, ClosedFragGivesAClosedPassWithoutItsClosingPoint)
{
    // The last code repeats index 0, which closes the pass: four codes over three points.
    const CEntityKey source =
        CreateTestToolpath(database, MakePass({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, {0, 1, 2, 0}));
    const SImage image = ImageOf(TransformFrag(AddFrag(source), AddWorkPlane({1, 0, 0, 2, 0})));
    EXPECT_TRUE(image.closed);
    EXPECT_EQ(image.codes.size(), 4u);
    EXPECT_EQ(image.pointCount, 3u);
    // The plane moves by 2 along Z. The fourth code leads back to the first point, (0, 0, 0),
    // which is now (0, 0, 2).
    ExpectPoint(image.points[3], {0, 0, 2});
}

// A mirror in X reverses the sense of a turn seen from above, so anticlockwise becomes clockwise.
// An upper vertical arc still rises in +Z after it, so its code must not change.
TEST_F(TessToolpathTransform, MirrorTurnsHorizontalArcsOverButNotVerticalOnes)
{
    // A quarter circle, then an upper vertical half circle over (5, 10)-(15, 10).
    const CEntityKey source = CreateTestToolpath(
        database, MakePass({{10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {15, 10, 0}},
                           {0, kAnticlockwiseArc | 1, 2, kUpperVerticalArc | 3, 4}));
    struct Case
    {
        const char* name;
        std::vector<double> reals;
        std::vector<std::uint64_t> codes;
    };
    const Case cases[] = {
        {"identity", {}, {0, kAnticlockwiseArc | 1, 2, kUpperVerticalArc | 3, 4}},
        {"mirror in x", {3, 1, 0, 0, 0}, {0, kClockwiseArc | 1, 2, kUpperVerticalArc | 3, 4}},
    };
    // One frag serves both cases, as every transform writes a toolpath of its own and reads the
    // frag only.
    const CEntityKey frag = AddFrag(source);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageOf(TransformFrag(frag, AddWorkPlane(c.reals))).codes, c.codes);
    }
}

TEST_F(TessToolpathTransform, UnequalScaleReplacesArcsByChords)
{
    const CEntityKey source = CreateTestToolpath(database, MakePass(kQuarterPoints, kQuarterCodes));
    // Scaling by 1, 2 and 1 turns the circle into an ellipse, which an arc code cannot describe.
    const SImage image = ImageOf(TransformFrag(AddFrag(source), AddWorkPlane({2, 1, 2, 1, 0})));
    // The quarter circle before the stretch: the expected number of chords comes from the source
    // arc of radius 10, not from the ellipse.
    const ArcSpan2D arc{0, 0, 10, 10, 0, 0, 10, false};
    const int n = arc.SegmentCount(0.001);
    // Start, n - 1 chord points, the arc's end and the line's end.
    ASSERT_EQ(image.codes.size(), static_cast<std::size_t>(n + 2));
    // A code equal to its own index has no arc bits, and shows that the points are stored once
    // each in path order, without the old centre.
    for (std::size_t i = 0; i < image.codes.size(); ++i)
        EXPECT_EQ(image.codes[i], i);
    // Chord points lie on the stretched circle, x^2 + (y / 2)^2 = 100.
    for (const Cxyz<float>& p : image.points) {
        // Leaves out the line's end at (-5, 20), which is not on the ellipse: hypot(-5, 10) is
        // about 11.18.
        if (p.x < 0)
            continue;
        EXPECT_NEAR(std::hypot(p.x, p.y / 2), 10, 1e-4);
    }
    ExpectPoint(image.points.back(), {-5, 20, 0});
}

// Both sources lie flat at height 3 and go through the identity plane, so the class of the source
// is what decides the form of the image's array.
TEST_F(TessToolpathTransform, OnlyABoundaryKeepsItsPlanarArray)
{
    CEntityKey boundary = kNoEntity;
    {
        CEntityHolderW<CTessBoundary> held(&database, kTypeTessBoundary, boundary);
        // A planar array at height 3. The height is held once in the array's offset, not with each
        // point.
        MsArray points(true, 0, 0, 3);
        for (const Cxyz<float>& p : kQuarterPoints)
            points.AppendPoint(p);
        TArray<CGridVal> values;
        // The grid below is built from a pointer into values, so the list has to be filled before
        // that.
        for (const std::uint64_t code : kQuarterCodes)
            values.push_back(CGridVal::FromCode(code));
        held->AppendPasses(points, ToStoredGrid(TGridC(values.data(), values.size())));
    }
    database.GetEntityStore().CommitEntity(boundary);
    STestPass flat = MakePass(kQuarterPoints, kQuarterCodes);
    flat.flatHeight = 3;
    const CEntityKey toolpath = CreateTestToolpath(database, flat);

    const CEntityKey plane = AddWorkPlane({});
    const CEntityKey fromBoundary = TransformFrag(AddFrag(boundary), plane);
    const CEntityKey fromToolpath = TransformFrag(AddFrag(toolpath), plane);
    {
        CEntityHolderR<CTessToolpath> image(&database, fromBoundary);
        EXPECT_TRUE(image->points.planar);
        EXPECT_EQ(image->points.offset, 3);
    }
    CEntityHolderR<CTessToolpath> image(&database, fromToolpath);
    EXPECT_FALSE(image->points.planar);
    // The height has moved from the plane into the point: (10, 0) at flat height 3 is stored as
    // (10, 0, 3).
    ExpectPoint(image->points.Point(0), {10, 0, 3});
}

TEST_F(TessToolpathTransform, ToolAxesTakeTheFrameAloneAndAreMapped)
{
    // A quarter turn about X; the rotation before it is not applied to
    // vertices of a toolpath with tool axes.
    const CEntityKey source = CreateTestToolpath(
        database, MakePass({{0, 1, 0}, {0, 2, 0}}, {0, 1}, {{0, 0, 1}, {0, 0, 1}}));
    // The turn takes (0, 1, 0) to (0, 0, 1) and the axis (0, 0, 1) to (0, -1, 0). Had the quarter
    // turn about Z been applied first, the first point would have gone to (-1, 0, 0) and stayed
    // there.
    const CEntityKey key = TransformFrag(AddFrag(source), AddWorkPlane({0, 1, 0, 0, 90}),
                                         QuaternionFromAxisAngle({0, 0, 1}, HalfPi));
    CEntityHolderR<CTessToolpath> image(&database, key);
    ASSERT_EQ(image->toolAxes.PointCount(), 2u);
    ExpectPoint(image->points.Point(0), {0, 0, 1});
    ExpectPoint(image->points.Point(1), {0, 0, 2});
    ExpectPoint(image->toolAxes.Point(1), {0, -1, 0});
}

TEST_F(TessToolpathTransform, BoxIsTheBoxOfTheNewPass)
{
    const CEntityKey source = CreateTestToolpath(database, MakePass(kQuarterPoints, kQuarterCodes));
    // The source lies at z = 0, so a box with z from 1 to 1 can only come from the moved points.
    // The x range runs from the line's end at -5 to the arc's start at 10.
    const CEntityKey key = TransformFrag(AddFrag(source), AddWorkPlane({1, 0, 0, 1, 0}));
    CEntityHolderR<CTessToolpath> image(&database, key);
    EXPECT_FLOAT_EQ(image->box.xmin, -5);
    EXPECT_FLOAT_EQ(image->box.xmax, 10);
    EXPECT_FLOAT_EQ(image->box.ymin, 0);
    EXPECT_FLOAT_EQ(image->box.ymax, 10);
    EXPECT_FLOAT_EQ(image->box.zmin, 1);
    EXPECT_FLOAT_EQ(image->box.zmax, 1);
}

TEST_F(TessToolpathTransform, NullWorkPlaneKeyFails)
{
    const CEntityKey source = CreateTestToolpath(database, MakePass(kQuarterPoints, kQuarterCodes));
    // The whole text is compared, including the place it names, so a change to the wording or the
    // number in that message breaks this test.
    EXPECT_EQ(
        FailureText([&] { TransformFrag(AddFrag(source), kNoEntity); }),
        "Record is not of expected type. [exception thrown from templates\\TypedDtbObjectPtrR, "
        "line 64.]");
}

// The result is a unit normal to the image of the plane square to the axis, which differs from the
// mapped axis when the scales are unequal. Two results are fixed instead: a zero direction gives
// +Z, not turned by the frame, and a frame with no depth gives the zero vector.
TEST(TransformAxisVector, NormalOfTheMappedSquarePlane)
{
    struct Case
    {
        const char* name;
        std::vector<double> reals;
        Cxyz<double> axis, expected;
    };
    // In the unequal scale case the plane square to (1, 0, 1) holds (1, 0, -1) and (0, 1, 0).
    // Scaled by 1, 1, 3 these become (1, 0, -3) and (0, 1, 0), whose normal is (3, 0, 1) over the
    // root of 10. Mapping the axis directly would give (1, 0, 3) over that root.
    const Case cases[] = {
        {"quarter turn about X", {0, 1, 0, 0, 90}, {0, 0, 1}, {0, -1, 0}},
        {"mirror in the XY plane", {3, 0, 0, 1, 0}, {0, 0, 1}, {0, 0, -1}},
        {"zero direction", {0, 1, 0, 0, 90}, {0, 0, 0}, {0, 0, 1}},
        {"unequal scale keeps the normal",
         {2, 1, 1, 3, 0},
         {1, 0, 1},
         {3 / std::sqrt(10.0), 0, 1 / std::sqrt(10.0)}},
        {"degenerate frame", {2, 1, 1, 0, 0}, {0, 0, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTessWorkPlane plane;
        plane.SetTransform(CWorkPlaneTransform::FromRealList(c.reals), 1);
        const Cxyz<double> v = TransformAxisVector(c.axis, plane);
        EXPECT_NEAR(v.x, c.expected.x, 1e-12);
        EXPECT_NEAR(v.y, c.expected.y, 1e-12);
        EXPECT_NEAR(v.z, c.expected.z, 1e-12);
    }
}

namespace {
// A committed toolpath of the class with one pass over the points.
template <class T>
CEntityKey AddToolpathOf(CEntityDatabase& database, std::int32_t type, MsArray points,
                         const std::vector<Cxyz<float>>& pointList,
                         const std::vector<std::uint64_t>& codes)
{
    // The array is passed by value, so appending does not touch the caller's. The caller picks its
    // form, planar or three-dimensional, by the empty array it hands in.
    for (const Cxyz<float>& p : pointList)
        points.AppendPoint(p);
    TArray<CGridVal> values;
    for (const std::uint64_t code : codes)
        values.push_back(CGridVal::FromCode(code));
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<T> toolpath(&database, static_cast<std::uint32_t>(type), key);
        toolpath->AppendPasses(points, ToStoredGrid(TGridC(values.data(), values.size())));
        // Has to follow AppendPasses, as the box is worked out from the points already in the
        // toolpath.
        toolpath->RecomputeBox();
        // Two distinct marks that the copy test looks for; they are not keys of records made here.
        toolpath->sourceKey = 41;
        toolpath->workPlaneKey = 42;
        // Declared after the toolpath holder, so it closes first, and both are closed before the
        // commit.
        CEntityAttributesHolderW attributes(*toolpath.Get());
        attributes->SetName("Finishing");
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// Opens the source as the base class, so the same call serves mill toolpaths and boundaries. With
// kNoEntity as the target a new record is made; otherwise the target is filled. The key of the
// filled record is returned.
CEntityKey CopyOf(CEntityDatabase& database, CEntityKey source, CEntityKey target, double distance,
                  std::int32_t number)
{
    CEntityHolderR<CTessToolpath> held(&database, source);
    return held->CopyWithOffset(target, distance, number);
}
}  // namespace

TEST(CTessToolpath, OffsetCopyOfAFlatMillToolpathMovesOnlyItsPlane)
{
    CEntityDatabase database;
    const CEntityKey source = AddToolpathOf<CTessToolpathMill>(
        database, kTypeTessToolpathMill, MsArray(true, 0, 0, 3), kQuarterPoints, kQuarterCodes);
    // The plane goes from 3 to 3 + 2 = 5. The stored floats must stay equal, because a planar
    // array keeps its height only in the offset.
    const CEntityKey copy = CopyOf(database, source, kNoEntity, 2, 7);
    ASSERT_NE(copy, kNoEntity);
    // No commit is made here, so the copy must have committed its own record.
    EXPECT_TRUE(database.GetEntityStore().IsCommitted(copy));
    CEntityHolderR<CTessToolpath> original(&database, source);
    CEntityHolderR<CTessToolpath> raised(&database, copy);
    EXPECT_EQ(raised->GetTypeNumber(), kTypeTessToolpathMill);
    EXPECT_EQ(raised->toolpathNumber, 7);
    EXPECT_EQ(raised->points.offset, 5);
    EXPECT_EQ(raised->points.floats, original->points.floats);
    EXPECT_EQ(raised->passes.at(0).values, original->passes.at(0).values);
    EXPECT_FLOAT_EQ(raised->box.zmin, 5);
    EXPECT_FLOAT_EQ(raised->box.zmax, 5);
    EXPECT_EQ(raised->box.xmin, original->box.xmin);
    EXPECT_EQ(raised->sourceKey, 41u);
    EXPECT_EQ(raised->workPlaneKey, 42u);
    CEntityAttributesHolderR attributes;
    attributes.OpenByKey(&database, copy, true);
    EXPECT_EQ(attributes->name, "Finishing");
}

TEST(CTessToolpath, OffsetCopyRaisesEachPointOfAThreeDimensionalArray)
{
    CEntityDatabase database;
    const CEntityKey source = AddToolpathOf<CTessBoundary>(database, kTypeTessBoundary, MsArray(),
                                                           kQuarterPoints, kQuarterCodes);
    // A boundary's copy is an unclassified toolpath.
    const CEntityKey made = CopyOf(database, source, kNoEntity, -1.5, 2);
    {
        CEntityHolderR<CTessToolpath> copy(&database, made);
        EXPECT_EQ(copy->GetTypeNumber(), kTypeTessToolpath);
        EXPECT_FALSE(copy->points.planar);
        ExpectPoint(copy->points.Point(2), {0, 10, -1.5f});
    }

    // A given target is filled in place.
    CEntityKey target = kNoEntity;
    {
        // Constructing the holder is enough to make the record and set target; the block then ends
        // the write at once.
        CEntityHolderW<CTessToolpath> created(&database, kTypeTessToolpath, target);
    }
    database.GetEntityStore().CommitEntity(target);
    // The same key coming back shows that no second record was made.
    EXPECT_EQ(CopyOf(database, source, target, 4, 3), target);
    CEntityHolderR<CTessToolpath> copy(&database, target);
    EXPECT_EQ(copy->toolpathNumber, 3);
    ExpectPoint(copy->points.Point(3), {-5, 10, 4});
    EXPECT_FLOAT_EQ(copy->box.zmax, 4);
}

TEST(CTessToolpath, OffsetCopyIntoAnotherClassFails)
{
    CEntityDatabase database;
    const CEntityKey source = AddToolpathOf<CTessToolpathMill>(
        database, kTypeTessToolpathMill, MsArray(), kQuarterPoints, kQuarterCodes);
    const CEntityKey plane = AddTestWorkPlane(database, {});
    // The text names the writing pointer, while a null work plane fails in the reading one: the
    // source opens normally and the failure comes from opening the target for writing.
    EXPECT_EQ(FailureText([&] { CopyOf(database, source, plane, 1, 1); }),
              "Record is not of the expected type. [exception thrown from "
              "templates\\TypedDtbObjectPtrW, line 101.]");
}

TEST_F(TessToolpathTransform, FlatFrameFailsForAToolpathWithToolAxes)
{
    // A scale of zero along Z flattens the frame: no tool axis survives it.
    const CEntityKey flat = AddWorkPlane({2, 1, 1, 0, 0});
    const CEntityKey withAxes = CreateTestToolpath(
        database, MakePass({{0, 1, 0}, {0, 2, 0}}, {0, 1}, {{0, 0, 1}, {0, 0, 1}}));
    // A match at position 0 means that the text starts with these words; what follows them is not
    // checked.
    EXPECT_EQ(
        FailureText([&] { TransformFrag(AddFrag(withAxes), flat); }).rfind("Bad input data.", 0),
        0u);
    const CEntityKey withoutAxes =
        CreateTestToolpath(database, MakePass({{0, 1, 0}, {0, 2, 0}}, {0, 1}));
    // Without axes the same frame is accepted, since points can be flattened: (0, 2, 0) has z = 0
    // and stays where it is.
    const SImage image = ImageOf(TransformFrag(AddFrag(withoutAxes), flat));
    ExpectPoint(image.points[1], {0, 2, 0});
}
