/*
 * Checks the tool shape that is built from a tool geometry: the narrowing by thickness, the box
 * round an outline and the extent along a measuring direction. Box and extent are both fed with
 * rings of four points about the axis, so the expected counts show which rings were added as well
 * as how far they reach.
 */
#include "Display/ToolShape.h"

#include <gtest/gtest.h>

#include <vector>

#include "Tessellation/MeasureVectorRange.h"
#include "Tessellation/TessGeometryBase.h"

namespace {
// A flat end mill of diameter 10 and flute length 20.
CToolGeometry EndMill(double thicknessXY = 0, double thicknessZ = 0)
{
    CToolGeometry tool;
    tool.Init(0, 10, 0, 5, 20, RealList(), RealList(), thicknessXY, thicknessZ, 0);
    return tool;
}
}  // namespace

TEST(ToolShape, ThicknessExcessNarrowsTheTool)
{
    struct SCase
    {
        double xy, z, diameter, radius;
    };
    // The diameter loses twice the amount by which the XY thickness exceeds the Z one: 10 - 2 *
    // (0.5 - 0.3) = 9.6. A smaller XY thickness widens the tool, to 10.4 here. A difference of
    // 1e-7 counts as none, and 10 - 14 stops at 0, which still leaves a valid shape.
    const std::vector<SCase> cases = {
        {0.5, 0.3, 9.6, 4.8},
        {0.3 + 1e-7, 0.3, 10, 5},
        {0.1, 0.3, 10.4, 5.2},
        {7, 0, 0, 0},
    };
    for (const SCase& c : cases) {
        const CToolShape shape = CToolShape::Build(EndMill(c.xy, c.z), RealList());
        EXPECT_TRUE(shape.IsValid());
        EXPECT_NEAR(shape.GetToolGeometry().ToolCutterDiameter, c.diameter, 1e-12) << c.xy;
        EXPECT_NEAR(shape.GetToolGeometry().CutterRadius, c.radius, 1e-12) << c.xy;
    }
    EXPECT_FALSE(CToolShape().IsValid());
}

TEST(ToolShape, OutlineBoxTurnsTheOutlineAndHoldsTheOrigin)
{
    struct SCase
    {
        CutterOutline outline;
        std::int32_t count;
    };
    CutterOutline one;
    one.push_back({2, 3, 4, 5});
    CutterOutline joined = one;
    joined.push_back({4, 5, 4, 9});
    CutterOutline apart = one;
    apart.push_back({6, 5, 6, 9});
    // The origin counts once and every ring four times. One segment has two rings, 1 + 8 = 9; a
    // segment that starts where the last ended adds only its upper ring, 13; one that starts
    // elsewhere adds both, 17.
    const std::vector<SCase> cases = {{one, 9}, {joined, 13}, {apart, 17}, {CutterOutline(), 1}};
    for (const SCase& c : cases) {
        FloatBox box = EmptyFloatRange();
        CToolShape::OutlineBox(box, c.outline);
        EXPECT_EQ(box.count, c.count);
        EXPECT_LE(box.zmin, 0.0f);
        EXPECT_GE(box.zmax, 0.0f);
        EXPECT_EQ(box.xmin, -box.xmax);
        EXPECT_EQ(box.ymin, -box.ymax);
    }
    FloatBox box = EmptyFloatRange();
    CToolShape::OutlineBox(box, one);
    EXPECT_EQ(box.xmax, 4.0f);
    // The outline starts at height 3, yet the box reaches down to 0 because the origin is in it.
    EXPECT_EQ(box.zmin, 0.0f);
    EXPECT_EQ(box.zmax, 5.0f);
}

TEST(ToolShape, MeasureExtentByStyle)
{
    const CToolShape shape = CToolShape::Build(EndMill(), RealList());
    const Cxyz<double> position{10, 20, 30};
    struct SCase
    {
        std::int32_t body, holder, extra, count;
        float min, max;  // along X
    };
    // Style 1 measures the position alone, and style 3 four points at a distance of 1. The last
    // row gets the same rings as style 11 through the holder and extra arguments with no body
    // style.
    const std::vector<SCase> cases = {
        {0, 0, 0, 0, 99999.99f, -8.88888e28f},
        {1, 0, 0, 1, 10, 10},
        {3, 0, 0, 4, 9, 11},
        // Eleven rings of four points at the radius.
        {11, 0, 0, 44, 5, 15},
        {0, 17, 5, 44, 5, 15},
    };
    for (const SCase& c : cases) {
        CMeasureVectorRange measure({1, 0, 0});
        measure.AddPoint({1000, 0, 0}, 0);
        // The limits are set the wrong way round, so a style that measures nothing is known by
        // finding them unchanged.
        measure.min = 99999.99f;
        measure.max = -8.88888e28f;
        shape.MeasureExtent(measure, c.body, c.holder, c.extra, position, {0, 0, 1});
        EXPECT_EQ(measure.count, c.count) << c.body << " " << c.holder;
        EXPECT_NEAR(measure.min, c.min, 1e-4) << c.body;
        EXPECT_NEAR(measure.max, c.max, 1e-4) << c.body;
    }
    // Across a tool axis along X the rings stand across Y and Z.
    CMeasureVectorRange alongX({1, 0, 0});
    shape.MeasureExtent(alongX, 11, 0, 0, position, {1, 0, 0});
    // The rings are now square to the measuring direction and add no radius, so the extent starts
    // at the position's own x of 10.
    EXPECT_NEAR(alongX.min, 10, 1e-4);
    EXPECT_GT(alongX.max, 10.0f);
}
