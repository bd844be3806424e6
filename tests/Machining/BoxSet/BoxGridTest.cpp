#include "Machining/BoxSet/BoxGrid.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(CBoxGrid, InitFromBoundariesTakesUnevenCells)
{
    const struct
    {
        std::vector<float> x, y;
        std::int32_t nx, ny;
        double diagonal, tolerance;
    } cases[] = {
        {{0, 1, 2}, {0, 2}, 2, 1, std::sqrt(5.0), 0.01},
        {{0, 0.1f}, {0, 0.1f}, 1, 1, 0.1414213, 0.0028284},
    };
    for (const auto& c : cases) {
        CBoxGrid grid;
        grid.InitFromBoundaries(c.x, c.y, {-1, 3});
        EXPECT_EQ(grid.nx, c.nx);
        EXPECT_EQ(grid.ny, c.ny);
        EXPECT_EQ(grid.count, c.nx * c.ny);
        EXPECT_NEAR(grid.cellDiagonal, c.diagonal, 1e-6);
        EXPECT_NEAR(grid.tolerance, c.tolerance, 1e-6);
        EXPECT_EQ(grid.xBounds.size(), c.x.size());
        EXPECT_EQ(grid.xmax, c.x.back());
        EXPECT_EQ(grid.box.count, 6);
        EXPECT_EQ(grid.box.zmin, -1.0f);
        EXPECT_EQ(grid.box.zmax, 3.0f);
    }

    // One boundary, or none, gives no cells: only the counts are written.
    for (const std::vector<float>& x : {std::vector<float>{5}, std::vector<float>{}}) {
        CBoxGrid grid;
        grid.InitFromBoundaries(x, {0, 1}, {0, 1});
        EXPECT_EQ(grid.nx, static_cast<std::int32_t>(x.size()) - 1);
        EXPECT_EQ(grid.ny, 1);
        EXPECT_EQ(grid.count, 0);
        EXPECT_EQ(grid.box.count, 0);
        EXPECT_TRUE(grid.xBounds.empty());
        EXPECT_EQ(grid.xmin, 99999.9921875);
    }
}
