#include "Tessellation/Triangulator/Triangulator.h"

#include <gtest/gtest.h>

namespace {

TEST(Triangulator, BoundaryGridsFollowTheResultMesh)
{
    Triangulator triangulator;
    for (const auto& uv :
         {std::array<double, 2>{0, 0}, std::array<double, 2>{1, 0}, std::array<double, 2>{0, 1}})
        triangulator.GridMesh.Vertices.push_back({uv[0], uv[1], 0, 0, 0});
    triangulator.LoopPoints.resize(2);
    triangulator.LoopGrids.resize(2);
    // Loop 0 has only its points, each found at or next to a vertex.
    for (const auto& uv : {SParameterPair{0, 1}, SParameterPair{1e-9, 0}, SParameterPair{0.9, 0}})
        triangulator.LoopPoints[0].push_back(uv);
    // Loop 1 has chains of its own, copied as they are.
    const CGridVal chain[] = {CGridVal(2), CGridVal(1)};
    triangulator.LoopGrids[1].push_back(TGridC(chain, 2));
    triangulator.LoopGrids[1].push_back(TGridC(chain, 1));

    std::vector<std::vector<GridC>> grids;
    triangulator.BuildBoundaryGrids(grids);
    ASSERT_EQ(grids.size(), 2u);
    ASSERT_EQ(grids[0].size(), 1u);
    ASSERT_EQ(grids[0][0].count, 3u);
    EXPECT_EQ(grids[0][0].GetGridVal(0).PointIndex(), 2u);
    EXPECT_EQ(grids[0][0].GetGridVal(1).PointIndex(), 0u);
    EXPECT_EQ(grids[0][0].GetGridVal(2).PointIndex(), 1u);
    ASSERT_EQ(grids[1].size(), 2u);
    EXPECT_EQ(grids[1][0].count, 2u);
    EXPECT_EQ(grids[1][0].GetGridVal(0).PointIndex(), 2u);
    EXPECT_EQ(grids[1][1].count, 1u);
}

TEST(Triangulator, NewStateIsUntrimmedAndUnflagged)
{
    const Triangulator triangulator;
    EXPECT_FALSE(triangulator.Surface || triangulator.TrimmedSurface);
    EXPECT_FALSE(triangulator.UsePSInfo || triangulator.Abandoned || triangulator.NoFacets ||
                 triangulator.Failed || triangulator.Oriented || triangulator.TooLarge ||
                 triangulator.BoundaryOrientation || triangulator.AreaUnbounded);
    EXPECT_EQ(&triangulator.ResultMesh(), &triangulator.GridMesh);
}

}  // namespace
