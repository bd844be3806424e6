#include "Machining/BoxSet/BoxSetGougeChecks.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Machining/BoxSet/BoxSetFixtures.h"

// The plane z = 0 as facets of a real box set: a flat tool whose tip the
// toolpath puts below it rises to it, one above it stays.
TEST(MakeBoxSetGougeTest, DropsTheToolsOntoTheSurfaces)
{
    const std::vector<std::array<Cxyz<float>, 3>> facets{
        {{{-30, -30, 0}, {30, -30, 0}, {30, 30, 0}}}, {{{-30, -30, 0}, {30, 30, 0}, {-30, 30, 0}}}};
    CEntityDatabase database;
    const CEntityKey collection = MakeSurfaceCollection(database, {MakeFacets(database, facets)});
    CCutter tool;
    tool.InitFromRadii(3, 0);
    FloatBox extents;
    extents.Extend({-10, -10, -1});
    extents.Extend({10, 10, 1});
    const std::unique_ptr<IGougeTest> test =
        MakeBoxSetGougeTest(database, collection, IdentityOrientation(), tool, 0.5, extents, 0);
    const auto [below, depth] = test->Drop({0, 0, -0.5}, tool, tool, 0);
    EXPECT_EQ(below, 1);
    EXPECT_NEAR(depth, 0.5, 1e-6);
    EXPECT_EQ(test->Drop({0, 0, 0.5}, tool, tool, 0).first, 0);
}
