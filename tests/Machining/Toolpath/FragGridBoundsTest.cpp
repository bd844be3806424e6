/*
 * Grows an empty box by the positions that a grid of codes refers to, and checks which positions
 * count. The low part of a code is the index of a point, and flags above it mark moves that are
 * not drawn or arcs. BoxOf turns plain lists into the point array and the grid view that the call
 * needs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Geometry/FloatBox.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/Toolpath/FragGridBounds.h"

namespace {
constexpr std::uint64_t kNoDraw = 0x40000000;

FloatBox BoxOf(const std::vector<Cxyz<float>>& pointList, const std::vector<std::uint64_t>& codes,
               bool includeAll)
{
    TMsArray points;
    for (const Cxyz<float>& p : pointList)
        points.AppendPoint(p);
    TGridC grid;
    for (const std::uint64_t code : codes)
        grid.AppendExplicit(CGridVal::FromCode(code));
    FGridC view(grid);
    FloatBox box;
    ExtendBoxByFragGrid(box, FMsArray(points), view, includeAll);
    return box;
}
}  // namespace

TEST(ExtendBoxByFragGrid, OnePositionLeavesTheBoxAlone)
{
    // A lone position makes no move, so nothing is added even with everything included.
    EXPECT_EQ(BoxOf({{1, 2, 3}}, {0}, true).count, 0);
}

TEST(ExtendBoxByFragGrid, NoDrawMoveIsLeftOutUnlessAllAreIncluded)
{
    const std::vector<Cxyz<float>> points = {{-5, 0, 0}, {1, 1, 0}, {2, 2, 0}};
    // The flag sits on the move to point 1, so point 0 is reached by no drawn move and its x of -5
    // stays out.
    const FloatBox drawn = BoxOf(points, {0, kNoDraw | 1, 2}, false);
    EXPECT_EQ(drawn.count, 2);
    EXPECT_EQ(drawn.xmin, 1);
    const FloatBox all = BoxOf(points, {0, kNoDraw | 1, 2}, true);
    EXPECT_EQ(all.count, 3);
    EXPECT_EQ(all.xmin, -5);
}

TEST(ExtendBoxByFragGrid, ArcsAddTheirExtremes)
{
    struct Case
    {
        const char* name;
        std::uint64_t entry;
        float ymin, ymax, zmax;
    };
    const Case cases[] = {
        {"anticlockwise half turn", 0x5000000, 0, 1, 0},
        {"clockwise half turn", 0x4000000, -1, 0, 0},
        {"upper vertical arc over the top", 0x6000000, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Point 1 is the centre of the arc from (1, 0, 0) to (-1, 0, 0). The ends alone give x
        // from -1 to 1; the extra extreme, such as (0, 1, 0) anticlockwise, comes from the sweep.
        const FloatBox box = BoxOf({{1, 0, 0}, {0, 0, 0}, {-1, 0, 0}}, {0, c.entry | 1, 2}, false);
        EXPECT_EQ(box.ymin, c.ymin);
        EXPECT_EQ(box.ymax, c.ymax);
        EXPECT_EQ(box.zmax, c.zmax);
        EXPECT_EQ(box.xmin, -1);
        EXPECT_EQ(box.xmax, 1);
    }
}
