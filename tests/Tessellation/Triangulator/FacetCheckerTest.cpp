/*
 * Checks the facet checker's construction modes, its nearest-point searches in space and in
 * parameter space, its measuring of facets against a surface, and the geometric helper functions.
 * Facets are added first and then queried by position or for their deviation. Deviations and
 * distances are squared throughout, so limits and expected values are squares as well.
 */
#include "Tessellation/Triangulator/FacetChecker.h"

#include <gtest/gtest.h>

#include "TriangulatorTestSupport.h"

namespace {

TEST(FacetChecker, ConstructionModes)
{
    const FacetChecker box(0.5, 2.0);
    // 0.225 is 0.45 times the first size, 0.5. The second is not scaled that way: 2.0 gives 0.45,
    // not 0.9.
    EXPECT_DOUBLE_EQ(box.SnapU, 0.225);
    EXPECT_DOUBLE_EQ(box.SnapV, 0.45);
    EXPECT_TRUE(box.StoreFacets);
    const FacetChecker tolerance(0.01, false, 0);
    // The tolerance is stored squared: 0.01 becomes 1e-4.
    EXPECT_DOUBLE_EQ(tolerance.DeviationLimit, 1e-4);
    EXPECT_TRUE(tolerance.CollectDeviations && tolerance.StoreFacets);
    EXPECT_TRUE(FacetChecker(2).MeasureAngles);
    EXPECT_FALSE(FacetChecker(2).StoreFacets);
}

TEST(FacetChecker, FarFacetIsFoundOnlyByTheUnfilteredPass)
{
    FacetChecker checker(1.0, 1.0);
    checker.AddParameterFacet({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0}, {1, 0}, {0, 1}});
    checker.AddParameterFacet({{3e9, 0, 0}, {3e9 + 1, 0, 0}, {3e9, 1, 0}},
                              {{0, 0}, {1, 0}, {0, 1}});
    const FacetCell& far = checker.Facets[1];
    // Inverted cell ranges contain no point, which hides this facet from the filtered search.
    EXPECT_GT(far.LowX, far.HighX);
    EXPECT_GT(far.LowY, far.HighY);
    EXPECT_GT(far.LowZ, far.HighZ);
    EXPECT_FALSE(far.Contains({0, 0, 0}));

    // Near the far facet the near one's cells do not reach either, so only
    // the pass over all facets answers, with the far facet.
    const FacetHit hit = checker.NearestPointNoHint({3e9 + 0.25, 0.25, 0.5});
    EXPECT_EQ(hit.facet, 1);
    EXPECT_FALSE(hit.onSide);
    // The point lies 0.5 above the facet, hence 0.25.
    EXPECT_NEAR(hit.distanceSquared, 0.25, 1e-6);
    // The filtered pass takes the near facet alone when it is within reach.
    EXPECT_EQ(checker.NearestPoint({0.25, 0.25, 0.5}, {0.25, 0.25}).facet, 0);
}

TEST(FacetChecker, DeviationsAboveTheLimitAreCollected)
{
    STriangulatorDatabase db;
    // z = 0.1 sin(pi u) sin(pi v): the flat facet misses its sides' middles.
    auto surface = db.Surface([](double u, double v) {
        return Cxyz<double>{u, v, 0.1 * std::sin(kPi * u) * std::sin(kPi * v)};
    });
    const FacetUV uv[3] = {{0, 0}, {1, 0}, {1, 1}};
    const Cxyz<double> p[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    // Null entries mean that no neighbour lies across any side.
    const Cxyz<double>* none[3] = {};

    // The surface stands 0.1 above the middle of the facet's diagonal, 0.01 when squared and far
    // over the 1e-4 limit used below.
    FacetChecker plain;
    plain.AddFacetPrecise(uv, p, *surface, none);
    EXPECT_GT(plain.MaxDeviation, 1e-3);
    EXPECT_TRUE(plain.DeviationPoints.empty());
    EXPECT_DOUBLE_EQ(plain.ParameterArea, 0.5);

    FacetChecker collecting(0.01, false, 0);
    // Starts at a wrong value to prove that an empty collection writes 0 as well as returning -1.
    std::int64_t beyond = -5;
    EXPECT_EQ(collecting.MaxCollectedDeviation(beyond), -1);
    EXPECT_EQ(beyond, 0);
    collecting.AddFacetPrecise(uv, p, *surface, none);
    EXPECT_LT(collecting.MaxDeviation, 1e-4) << "the large deviations went to the collection";
    EXPECT_FALSE(collecting.DeviationPoints.empty());
    // Collecting only moves the largest deviation elsewhere; its value matches the plain
    // checker's.
    EXPECT_NEAR(collecting.MaxCollectedDeviation(beyond), plain.MaxDeviation, 1e-12);
    EXPECT_GE(beyond, 1);
}

TEST(FacetChecker, NearestInParameterSpace)
{
    FacetChecker checker(1.0, 1.0);
    checker.AddParameterFacet({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{0, 0}, {1, 0}, {0, 1}});
    const FacetHit inside = checker.NearestInParameterSpace({0.25, 0.5});
    EXPECT_EQ(inside.facet, 0);
    EXPECT_FALSE(inside.onSide);
    // The weights belong to the second and third corners, so x is 0.25 * 10 = 2.5.
    EXPECT_NEAR(inside.weight1, 0.25, 1e-12);
    EXPECT_NEAR(inside.weight2, 0.5, 1e-12);
    EXPECT_NEAR(inside.point.x, 2.5, 1e-12);
    // Below the facet, the nearest place is (0.5, 0) on the side between the first two corners.
    const FacetHit side = checker.NearestInParameterSpace({0.5, -1});
    EXPECT_TRUE(side.onSide);
    EXPECT_NEAR(side.weight1, 0.5, 1e-12);
    EXPECT_EQ(side.weight2, 0);
}

TEST(FacetChecker, FreeFunctions)
{
    EXPECT_NEAR(CornerAngle({0, 0, 0}, {1, 0, 0}, {0, 2, 0}), 90, 1e-12);
    EXPECT_NEAR(CornerAngle({0, 0, 0}, {0, 0, 0}, {0, 2, 0}), 90, 1e-12)
        << "a zero-length side is not normalised";
    EXPECT_NEAR(PointFacetDistanceSquared({0.2, 0.2, 3}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 9,
                1e-12);
    // Beyond the facet the nearest point is the corner (1, 0, 0), giving 1 + 1 = 2.
    EXPECT_NEAR(PointFacetDistanceSquared({2, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 2, 1e-12);
    // Twice the area, 12, over the longest side, 5, is the smallest height.
    EXPECT_NEAR(TriangleHeight({0, 0, 0}, {4, 0, 0}, {0, 3, 0}), 12.0 / 5, 1e-12);
    EXPECT_EQ(TriangleHeight({0, 0, 0}, {1, 0, 0}, {2, 0, 0}), 0);
    const FacetNormalArea n = FacetNormal({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    EXPECT_EQ(n.normal, (Cxyz<double>{0, 0, 1}));
    // The true area, half of the cross product's length of 4.
    EXPECT_EQ(n.area, 2);
}

}  // namespace
