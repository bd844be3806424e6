/*
 * Checks how a stock node or an edge sample is lowered by cutters moving along a line. SLineSet
 * builds a tool set over one straight segment, and the tests cut at (0, 1), one unit to the side
 * of it, where the heights can be worked out by hand. The table test covers choice between cuts,
 * the floor and points left alone; the last test runs the same call on an edge sample.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Machining/StockModel/PackDirection.h"
#include "Machining/StockModel/StockModel.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Machining/ToolBoxSet/ToolBoxSetFixtures.h"

namespace {
// A tool set over one level segment along x at y = 0, z = 0, built, with a
// cutter of the given radii and tool class.
struct SLineSet
{
    SLineSet(double radius, double corner, std::int32_t toolClass, double radialOffset = 0)
        : rows({{-10, 0, 0}, {10, 0, 0}})
    {
        rows.AddRow({0, 1});
        views = rows.Views();
        set = std::make_unique<ToolBoxSetRaw>(FMsArray(rows.points), views.data(), 1, -1, true,
                                              false, true);
        // A corner radius equal to the radius makes a ball, and 0 makes a flat end. The cutter,
        // offset and class are filled in before the build call.
        set->cutter.InitFromRadii(radius, corner);
        set->cutterRadialOffset = radialOffset;
        set->toolClass = toolClass;
        set->BuildToolBoxSetRoundEverything(true, -1, 1);
    }
    // The set is given pointers into views, so it is declared last and is therefore destroyed
    // before the data it was built from.
    SRows rows;
    std::vector<FGridC> views;
    std::unique_ptr<ToolBoxSetRaw> set;
};

SStockNode NodeAt(float z, float top)
{
    SStockNode node;
    node.Z = z;
    node.TopZ = top;
    node.Attribute.flags = 0xC0 | kUncutStockClass;  // bits 6 and 7 must stay
    return node;
}
}  // namespace

TEST(SStockNode, ChopByToolSetsKeepsTheLowestCutItsNormalAndItsClass)
{
    SLineSet ball(3, 3, 5);
    SLineSet sameBall(3, 3, 9);
    SLineSet flat(3, 0, 70);           // class 70 keeps its low 6 bits: 6
    SLineSet narrowed(3, 0, 11, 2.5);  // radius 0.5: does not reach y = 1
    // At distance 1 from the axis, a ball of radius 3 resting on z = 0 has its surface at 3 -
    // sqrt(9 - 1), about 0.172. The flat cutter reaches 0 there.
    const double ballHeight = 3 - std::sqrt(8.0);
    struct SCase
    {
        const char* name;
        std::vector<SStockToolSet> sets;
        float z, top, floor;
        bool cut;
        float wantZ, wantTop;
        std::uint8_t wantClass;
        std::array<std::uint8_t, 3> wantNormal;
    };
    const std::array<std::uint8_t, 3> up = PackDirection({0, 0, 1});
    // The ball touches the line at (0, 0, 0) from the axis at (0, 1): its
    // normal (0, -1, sqrt 8) / 3 packs to (128, 85, 249).
    const std::array<std::uint8_t, 3> ballNormal{128, 85, 249};
    // For rows without a cut the wanted values are placeholders that are not read. Of two equal
    // cuts the first keeps its class, 5 and not 9. The floor of 0.5 stops the flat cutter above
    // its own 0 but leaves its class and normal in force. A node at -5 stays there and is not
    // lifted to the floor.
    const SCase cases[] = {
        {"no sets", {}, 10, 20, -100, false, 0, 0, 0, {}},
        {"ball",
         {{ball.set.get()}},
         10,
         20,
         -100,
         true,
         float(ballHeight),
         float(ballHeight),
         5,
         ballNormal},
        {"the earlier of two equal cuts",
         {{ball.set.get()}, {sameBall.set.get()}},
         10,
         20,
         -100,
         true,
         float(ballHeight),
         float(ballHeight),
         5,
         ballNormal},
        {"the flat reaches lower",
         {{ball.set.get()}, {flat.set.get()}},
         10,
         20,
         -100,
         true,
         0,
         0,
         6,
         up},
        {"below the floor", {{flat.set.get()}}, 10, 20, 0.5f, true, 0.5f, 0.5f, 6, up},
        {"a node below every cut",
         {{ball.set.get()}, {flat.set.get()}},
         -5,
         -4,
         0,
         false,
         0,
         0,
         0,
         {}},
        {"a narrowed cutter out of reach",
         {{narrowed.set.get()}},
         10,
         20,
         -100,
         false,
         0,
         0,
         0,
         {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SStockNode node = NodeAt(c.z, c.top);
        const SStockNode before = node;
        SStockNode::ChopByToolSets(node, 0, 1, c.sets, c.floor);
        if (!c.cut) {
            // The whole node is compared, so a changed class or normal would fail as well as a
            // changed height.
            EXPECT_EQ(node, before);
            continue;
        }
        EXPECT_FLOAT_EQ(node.Z, c.wantZ);
        // Each cut here goes below the old underside of 10, so the top of 20 comes down to the
        // same height as Z.
        EXPECT_FLOAT_EQ(node.TopZ, c.wantTop);
        EXPECT_EQ(node.Attribute.ToolClass(), c.wantClass);
        // The class takes the low six bits, and the two bits above it must survive the cut.
        EXPECT_EQ(node.Attribute.flags & 0xC0, 0xC0);
        EXPECT_EQ(node.Attribute.normal[0], c.wantNormal[0]);
        EXPECT_EQ(node.Attribute.normal[1], c.wantNormal[1]);
        EXPECT_EQ(node.Attribute.normal[2], c.wantNormal[2]);
        EXPECT_EQ(node.SampleListIndex, before.SampleListIndex);
    }
}

TEST(SStockNode, ChopByToolSetsCutsAnEdgeSampleAlike)
{
    SLineSet ball(3, 3, 5);
    SStockEdgeSample sample;
    sample.Z = 10;
    sample.TopZ = 10;
    // An arbitrary position along the edge: cutting changes the height and class but must not move
    // the sample.
    sample.Fraction = 1234;
    SStockNode::ChopByToolSets(sample, 0, 1, {{ball.set.get()}}, -100);
    EXPECT_FLOAT_EQ(sample.Z, float(3 - std::sqrt(8.0)));
    EXPECT_EQ(sample.Attribute.ToolClass(), 5);
    EXPECT_EQ(sample.Fraction, 1234);
}
