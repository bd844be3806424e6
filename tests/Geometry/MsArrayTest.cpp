/*
 * Checks how point arrays store their floats: three per point in general, two when the array lies
 * in a known plane, with the dropped coordinate rebuilt on reading. Owning arrays and the views
 * made from them are read through the same GetArrayPoint call and must agree.
 */
#include "Geometry/MsArray.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Copies into a plain vector so that the contents compare with a literal whatever allocator the
// array uses.
std::vector<float> Floats(const TMsArray& array)
{
    return {array.floats.begin(), array.floats.end()};
}
}  // namespace

TEST(TMsArray, PlanarArraysStoreTwoFloatsAndReadBackOnThePlane)
{
    struct Case
    {
        const char* name;
        double cos, sin, offset;
        Cxyz<float> in;
        std::vector<float> stored;
        Cxyz<float> read;
    };
    // A vertical plane stores the distance along its direction, then z. With direction (0, 1) and
    // offset 3, the point (4, 7, 2) is stored as 7 and 2 and reads back as (-3, 7, 2): its
    // distance from the plane is lost.
    const Case cases[] = {
        {"horizontal plane drops the height", 0, 0, 5, {1, 2, 9}, {1, 2}, {1, 2, 5}},
        {"vertical along X", 1, 0, 3, {4, 7, 2}, {4, 2}, {4, 3, 2}},
        {"vertical along Y", 0, 1, 3, {4, 7, 2}, {7, 2}, {-3, 7, 2}},
        {"NaN direction is horizontal", kNaN, kNaN, 5, {4, 7, 2}, {4, 7}, {4, 7, 5}},
        {"NaN and zero is horizontal", kNaN, 0, 5, {4, 7, 2}, {4, 7}, {4, 7, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMsArray array(true, c.cos, c.sin, c.offset);
        array.AppendPoint(c.in);
        EXPECT_EQ(Floats(array), c.stored);
        EXPECT_EQ(array.PointCount(), 1u);
        EXPECT_EQ(GetArrayPoint(array, 0), c.read);
        EXPECT_EQ(GetArrayPoint(FMsArray(array), 0), c.read);
    }
}

TEST(TMsArray, PointsOfAWholeArrayAndItsCopy)
{
    TMsArray array;
    array.AppendPoint({1, 2, 3});
    array.AppendPoint({4, 5, 6});
    EXPECT_EQ(array.PointCount(), 2u);
    EXPECT_EQ(GetArrayPoint(array, 1), (Cxyz<float>{4, 5, 6}));

    const TMsArray copy(array);
    EXPECT_EQ(copy.floats.get_allocator(), array.floats.get_allocator());
    // The copy uses an equal allocator but its own storage, so removing a point from the source
    // below leaves it at two.
    EXPECT_NE(copy.floats.data(), array.floats.data());
    EXPECT_EQ(Floats(copy), Floats(array));

    array.RemoveLastPoint();
    EXPECT_EQ(array.PointCount(), 1u);
    EXPECT_EQ(copy.PointCount(), 2u);
}

TEST(FMsArray, ViewsOfEmptyAndNonPlanarArrays)
{
    const TMsArray empty(true, 1, 0, 3);
    const FMsArray emptyView(empty);
    EXPECT_EQ(emptyView.floats.data, nullptr);
    EXPECT_EQ(emptyView.floats.count, 0);
    EXPECT_EQ(emptyView.PointCount(), 0u);
    EXPECT_EQ(emptyView.directionCos, 1);
    EXPECT_EQ(emptyView.offset, 3);

    // A persistent array read from an archive may keep a direction it does
    // not use; its view never shows one.
    MsArray kept;
    kept.directionCos = 0.6;
    kept.directionSin = 0.8;
    kept.offset = 7;
    kept.AppendPoint({1, 2, 3});
    const FMsArray view(kept);
    EXPECT_FALSE(view.planar);
    EXPECT_EQ(view.directionCos, 0);
    EXPECT_EQ(view.directionSin, 0);
    EXPECT_EQ(view.offset, 0);
    // The view borrows the array's storage, as does a copy of the view, so the array must outlive
    // both.
    EXPECT_EQ(view.floats.data, kept.floats.data());
    EXPECT_EQ(view.floats.count, 3);

    const FMsArray copy(view);
    EXPECT_EQ(copy.floats.data, view.floats.data);
    EXPECT_EQ(GetArrayPoint(copy, 0), (Cxyz<float>{1, 2, 3}));
}
