#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Geometry/GridC.h"
#include "Geometry/GridVal.h"
#include "Geometry/MsArray.h"
#include "Machining/BoxSet/BoxSetFixtures.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/BoxSet/ShaftProfiler.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"

namespace {
using Facet = std::array<Cxyz<float>, 3>;

// A flat square of two facets over [0, 10]^2 at z floor, and one segment
// raised over it from (3, 5, 2) to (7, 5, 2) in a tool box set of its own.
struct SPartWithSegment
{
    CEntityDatabase database;
    EvaBoxSet set;
    TMsArray points;
    std::vector<TGridC> rows;
    std::vector<FGridC> views;

    static CEntityKey Square(CEntityDatabase& database, float floor)
    {
        const std::vector<Facet> facets{
            Facet{Cxyz<float>{0, 0, floor}, Cxyz<float>{10, 0, floor}, Cxyz<float>{10, 10, floor}},
            Facet{Cxyz<float>{0, 0, floor}, Cxyz<float>{10, 10, floor}, Cxyz<float>{0, 10, floor}}};
        return MakeSurfaceCollection(database, {MakeFacets(database, facets)});
    }

    // attachFirst: the set's build builds the tool box set's cells too;
    // otherwise it is attached to the built set and stays unbuilt.
    SPartWithSegment(float floor, bool attachFirst, bool buildSet = true)
        : set(database, Square(database, floor), IdentityOrientation(), 0)
    {
        points.AppendPoint({3, 5, 2});
        points.AppendPoint({7, 5, 2});
        const std::vector<CGridVal> codes{CGridVal(0u), CGridVal(1u)};
        rows.emplace_back(codes.data(), codes.size());
        views.emplace_back(rows.back());
        auto segments = std::make_shared<ToolBoxSetRaw>(FMsArray(points), views.data(), 1u, -1,
                                                        true, true, true);
        if (attachFirst)
            set.toolBoxSet = segments;
        if (buildSet)
            set.BuildForCutter(floor - 1, 1, 1, {6, 0, 10, 0, 10, floor - 1, 3}, 1.0f);
        set.toolBoxSet = segments;
    }
};

// The drop lands on the raised segment over the cells of a built tool box
// set, over the elements of an unbuilt one, and after the whole-area walk
// of an unbuilt box set; the part below alone would give z 0.
TEST(EvaBoxSet, DropLandsOnTheAttachedToolBoxSetSegment)
{
    const struct
    {
        bool attachFirst, buildSet;
        double x, y, radius, corner, tip;
    } cases[] = {
        {true, true, 5, 5, 1, 1, 2},
        {true, true, 5, 5.5, 1, 1, 2 - (1 - std::sqrt(0.75))},
        {true, true, 5, 5.5, 1, 0, 2},
        {true, true, 7.8, 5, 1, 0, 2},  // past the segment's end
        {false, true, 5, 5.5, 1, 1, 2 - (1 - std::sqrt(0.75))},
        {false, false, 5, 5.5, 1, 1, 2 - (1 - std::sqrt(0.75))},
        {true, true, 5, 6.5, 1, 1, 0},  // out of reach: the part's floor
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "attach first " << c.attachFirst << " at " << c.x << ", "
                                        << c.y << " corner " << c.corner);
        SPartWithSegment part(0, c.attachFirst, c.buildSet);
        ASSERT_EQ(part.set.built, c.buildSet);
        EXPECT_EQ(part.set.toolBoxSet->built, c.attachFirst && c.buildSet);
        const CCutter cutter = CutterFromRadii(c.radius, c.corner);
        const CToolDropPos drop = part.set.DropCutterPos(c.x, c.y, -10, cutter);
        EXPECT_NEAR(drop.TipZ, c.tip, 1e-6);
        if (c.tip == 2) {
            EXPECT_NEAR(drop.ContactPoint.z, 2, 1e-6);
        }
    }
}

// The segment narrows the shaft's band 2 to its distance from the axis (at
// most the largest radius 3), whether the grid answers the walk or the axis
// lies off it and the whole-area walk runs; the floor below the base
// narrows nothing.
TEST(CShaftProfiler, ProfileSeesTheAttachedToolBoxSetSegment)
{
    const struct
    {
        bool attachFirst;
        double x, y;
        bool fellBack;
    } cases[] = {
        {true, 5, 6, false},
        {false, 5, 6, false},
        {true, 5, 4, false},
        {true, 5, 13, true},  // off the grid, 8 from the segment
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "attach first " << c.attachFirst << " at " << c.x << ", " << c.y);
        SPartWithSegment part(-1, c.attachFirst);
        CShaftProfiler profiler(0.5, 1, 3, 0);
        profiler.BoxSet = &part.set;
        profiler.X = c.x;
        profiler.Y = c.y;
        profiler.BaseZ = 0;
        EXPECT_EQ(profiler.Profile(part.set), c.fellBack);
        const auto& table = profiler.Staircase.profile;
        ASSERT_EQ(table.size(), 6u);
        EXPECT_EQ(table[0].radius, 0.5);
        const double expected = std::min(std::abs(c.y - 5), 3.0);
        EXPECT_NEAR(table[4].radius, expected, 1e-6);
        EXPECT_NEAR(table[5].radius, expected, 1e-6);
    }
}
}  // namespace
