/*
 * Checks a box of float bounds that also counts the points put into it. The box is grown by
 * points, other boxes and arcs, then projected, measured against points and boxes, archived and
 * rotated; two float helpers are checked at the end. Expected boxes are built with Box and
 * compared by ExpectBounds, which leaves the count out, so tests check the count on its own where
 * it matters.
 */
#include "Geometry/FloatBox.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Core/MathConstants.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"

namespace {

// The count comes last here, though it is the first field of the box, so that most calls can leave
// it at 2. A count of 0 marks a box as empty whatever its bounds hold.
FloatBox Box(float x0, float x1, float y0, float y1, float z0, float z1, int count = 2)
{
    return {count, x0, x1, y0, y1, z0, z1};
}

void ExpectBounds(const FloatBox& box, const FloatBox& expected)
{
    EXPECT_FLOAT_EQ(box.xmin, expected.xmin);
    EXPECT_FLOAT_EQ(box.xmax, expected.xmax);
    EXPECT_FLOAT_EQ(box.ymin, expected.ymin);
    EXPECT_FLOAT_EQ(box.ymax, expected.ymax);
    EXPECT_FLOAT_EQ(box.zmin, expected.zmin);
    EXPECT_FLOAT_EQ(box.zmax, expected.zmax);
}
}  // namespace

TEST(FloatBox, ExtendAndMergeCountPoints)
{
    FloatBox box;
    box.Extend({1, 2, 3});
    EXPECT_EQ(box.count, 1);
    ExpectBounds(box, Box(1, 1, 2, 2, 3, 3));
    box.Extend({-1, 5, 3});
    ExpectBounds(box, Box(-1, 1, 2, 5, 3, 3));

    FloatBox merged = box;
    // An empty box must add neither points nor its bounds; merging into an empty box, further
    // down, must take over the other's bounds whole.
    merged.Merge(FloatBox{});
    EXPECT_EQ(merged.count, 2);
    ExpectBounds(merged, box);

    FloatBox empty;
    empty.Merge(box);
    EXPECT_EQ(empty.count, 2);
    ExpectBounds(empty, box);

    // Counts add up, 2 + 5 = 7, and each axis takes the outer bounds: z 3..3 with 0..1 gives 0..3.
    merged.Merge(Box(0, 9, -4, 0, 0, 1, 5));
    EXPECT_EQ(merged.count, 7);
    ExpectBounds(merged, Box(-1, 9, -4, 5, 0, 3));
}

TEST(FloatBox, HorizontalArcAddsExtremesItPasses)
{
    struct Case
    {
        const char* name;
        bool clockwise;
        Cxyz<float> p0, p1;
        FloatBox bounds;
        int count;
    };
    // The count is the two ends plus each axis extreme passed strictly between them. Three
    // quarters clockwise from +X to +Y passes -Y and -X, so 4; the quarter only touches extremes
    // at its ends, so 2. Equal ends count as one point, not as a full circle.
    const Case cases[] = {
        {"quarter counterclockwise", false, {1, 0, 4}, {0, 1, 4}, Box(0, 1, 0, 1, 4, 4), 2},
        {"three quarters clockwise", true, {1, 0, 4}, {0, 1, 4}, Box(-1, 1, -1, 1, 4, 4), 4},
        {"half counterclockwise", false, {1, 0, 4}, {-1, 0, 4}, Box(-1, 1, 0, 1, 4, 4), 3},
        {"half clockwise", true, {1, 0, 4}, {-1, 0, 4}, Box(-1, 1, -1, 0, 4, 4), 3},
        {"wrapping past +X", false, {0, -1, 4}, {0, 1, 4}, Box(0, 1, -1, 1, 4, 4), 3},
        {"equal ends", false, {1, 0, 4}, {1, 0, 4}, Box(1, 1, 0, 0, 4, 4), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloatBox box;
        box.AddHorizontalArc(c.clockwise, c.p0, {0, 0, 4}, c.p1, false);
        EXPECT_EQ(box.count, c.count);
        ExpectBounds(box, c.bounds);
    }

    FloatBox skipped;
    // With the last argument true one of the two ends is not counted, so the quarter gives 1
    // instead of 2.
    skipped.AddHorizontalArc(false, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, true);
    EXPECT_EQ(skipped.count, 1);
}

TEST(FloatBox, VerticalArcAddsTopOrBottomWhenPassed)
{
    // The point (-r, 0, r) lies on the unit circle 45 degrees up from -X, so that arc ends before
    // the top and its highest point is its own end.
    const double r = std::sqrt(0.5);
    struct Case
    {
        const char* name;
        bool upper;
        Cxyz<double> start, end;
        float zmin, zmax;
        int count;
    };
    const Case cases[] = {
        {"upper half over the top", true, {-1, 0, 0}, {1, 0, 0}, 0, 1, 3},
        {"upper eighth short of the top", true, {-1, 0, 0}, {-r, 0, r}, 0, float(r), 2},
        {"lower half under the bottom", false, {-1, 0, 0}, {1, 0, 0}, -1, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloatBox box;
        box.AddVerticalArc(c.upper, c.start, {0, 0, 0}, c.end, false);
        EXPECT_EQ(box.count, c.count);
        EXPECT_FLOAT_EQ(box.zmin, c.zmin);
        EXPECT_FLOAT_EQ(box.zmax, c.zmax);
    }
}

TEST(FloatBox, ProjectOnDirectionByOctant)
{
    const FloatBox box = Box(0, 1, 10, 20, 100, 200);
    std::pair<float, float> extent;
    // The octant, not the direction, picks which bound goes into which value. Octant 0 gives 1 +
    // 20 + 200 = 221 first and 0 + 10 + 100 = 110 second, and octant 7 swaps them. Octant 2 with
    // (-1, 1, 0) pairs high x with low y: -1 + 10 = 9, then 0 + 20 = 20.
    box.ProjectOnDirection(extent, {1, 1, 1}, 0);
    EXPECT_EQ(extent, (std::pair<float, float>{221, 110}));
    box.ProjectOnDirection(extent, {1, 1, 1}, 7);
    EXPECT_EQ(extent, (std::pair<float, float>{110, 221}));
    box.ProjectOnDirection(extent, {-1, 1, 0}, 2);
    EXPECT_EQ(extent, (std::pair<float, float>{9, 20}));
    // Octants run from 0 to 7, so 8 has no extent.
    box.ProjectOnDirection(extent, {1, 1, 1}, 8);
    EXPECT_EQ(extent, kNoExtent);
}

TEST(FloatBox, Distances)
{
    const FloatBox unit = Box(0, 1, 0, 1, 0, 1);
    EXPECT_EQ(unit.DistanceSquared({0.5f, 0.5f, 0.5f}), 0);
    EXPECT_EQ(unit.DistanceSquared({2, 0.5f, 0.5f}), 1);
    // The gaps are 1, 1 and 2, so 1 + 1 + 4 = 6.
    EXPECT_EQ(unit.DistanceSquared({2, -1, 3}), 6);
    // Height plays no part in 2D: these boxes overlap in x and y, and z 0..1 against 9..9 adds
    // nothing.
    EXPECT_EQ(unit.DistanceSquared2D(Box(0.5f, 3, 0.5f, 3, 9, 9)), 0);
    EXPECT_EQ(unit.DistanceSquared2D(Box(4, 5, -3, -2, 0, 0)), 9 + 4);
    EXPECT_EQ(Box(4, 5, -3, -2, 0, 0).DistanceSquared2D(unit), 9 + 4);
}

TEST(FloatBox, ArchiveRecordRoundTripsAndRefusesNewerVersions)
{
    const FloatBox box = Box(-1, 1, 2, 3, 4, 5, 9);
    CMemoryArchive archive;
    box.Write(archive);
    // Version and count take 4 bytes each and the six floats 24.
    EXPECT_EQ(archive.Bytes().size(), 32u);
    FloatBox back;
    back.Read(archive);
    EXPECT_EQ(back.count, 9);
    ExpectBounds(back, box);

    CMemoryArchive older;
    older.WriteUInt32(1).WriteValue(std::int32_t(3));
    for (float v : {0.f, 1.f, 0.f, 1.f, 0.f, 1.f})
        older.WriteValue(v);
    back.Read(older);
    EXPECT_EQ(back.count, 3);

    CMemoryArchive newer;
    // Nothing follows the version, so it has to be refused before any other field is read, or a
    // different failure text would come out.
    newer.WriteUInt32(3);
    EXPECT_EQ(FailureText([&] { back.Read(newer); }), kArchiveNewerVersionText);
}

TEST(FloatBox, QuarterTurnAboutZ)
{
    const Quaternion q = QuaternionFromAxisAngle({0, 0, 1}, HalfPi);
    const FloatBox rotated = QuaternionRotateBox(q, Box(1, 2, 10, 20, 100, 200, 5));
    EXPECT_EQ(rotated.count, 8);
    // The expected box fixes the direction of the turn: (x, y) goes to (y, -x), so y 10..20
    // becomes x and x 1..2 becomes y -2..-1. The count is 8, as many as a box has corners, and not
    // the 5 passed in.
    ExpectBounds(rotated, Box(10, 20, -2, -1, 100, 200));

    // A box that counts no points comes back unchanged, even with bounds that could be turned.
    const FloatBox empty = Box(1, 2, 3, 4, 5, 6, 0);
    const FloatBox same = QuaternionRotateBox(q, empty);
    EXPECT_EQ(same.count, 0);
    ExpectBounds(same, empty);
}

TEST(FloatBox, PseudoAngleAndLerpInFloat)
{
    EXPECT_EQ(PseudoAngleF(1, 0), 0);
    EXPECT_EQ(PseudoAngleF(0, 1), 1);
    EXPECT_EQ(PseudoAngleF(-1, 0), 2);
    EXPECT_EQ(PseudoAngleF(0, -1), 3);
    EXPECT_EQ(PseudoAngleF(1, 1), 0.5f);
    EXPECT_EQ(PseudoAngleF(0, 0), 0);
    // Just below +X the value would be 4 - 1e-30, which a float rounds to 4, a full turn; that has
    // to come out as 0.
    EXPECT_EQ(PseudoAngleF(1, -1e-30f), 0);
    // Equal ends must give exactly that value, with no rounding from the weights.
    EXPECT_EQ(LerpFloatPair({3, 3}, 0.37f), 3);
    EXPECT_FLOAT_EQ(LerpFloatPair({1, 3}, 0.25f), 1.5f);
}
