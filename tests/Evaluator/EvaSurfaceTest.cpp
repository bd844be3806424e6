#include "Evaluator/EvaSurface.h"

#include <gtest/gtest.h>

#include "EvaluatorTestSupport.h"

namespace {

Cxyz<double> Flat(double u, double v)
{
    return {u, v, 0};
}

struct SSurfaceFixture : SEvaluatorDatabase
{
    CEntityKey entity = MakeLine(database, {}, {1, 0, 0});
};

TEST(EvaSurface, BreakpointWindowsAndAdjustment)
{
    SSurfaceFixture f;
    EvaFunctionSurface surface(f.database, f.entity, {0, 1, 3}, {0, 1}, Flat);
    surface.BuildParameterWindows();
    const TArray<SBreakpointWindow>& windows = surface.GetUWindows();
    ASSERT_EQ(windows.size(), 3u);
    const SBreakpointWindow expected[] = {{0, 0.01, -1}, {0.99, 1.02, 1}, {2.98, 3, 4}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(windows[i].low, expected[i].low);
        EXPECT_DOUBLE_EQ(windows[i].high, expected[i].high);
        EXPECT_DOUBLE_EQ(windows[i].side, expected[i].side);
    }
    struct Case
    {
        double u, adjusted;
    };
    const Case cases[] = {{1.0, 0.99}, {1.01, 1.02}, {0.005, 0.01}, {2.99, 2.98}, {0.5, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u);
        double u = c.u;
        double v = 0.5;
        EXPECT_TRUE(surface.AdjustParameter(u, v));
        EXPECT_DOUBLE_EQ(u, c.adjusted);
        EXPECT_EQ(v, 0.5);
    }
    // Built again, the windows are not doubled.
    surface.BuildParameterWindows();
    EXPECT_EQ(surface.GetUWindows().size(), 3u);
    EXPECT_EQ(surface.GetVWindows().size(), 2u);
}

TEST(EvaSurface, SingleBreakpointWindowKeepsTheParameter)
{
    SSurfaceFixture f;
    EvaFunctionSurface surface(f.database, f.entity, {2}, {0, 1}, Flat);
    surface.BuildParameterWindows();
    ASSERT_EQ(surface.GetUWindows().size(), 1u);
    EXPECT_EQ(surface.GetUWindows()[0].low, 2);
    EXPECT_EQ(surface.GetUWindows()[0].high, 2);
    EXPECT_EQ(surface.GetUWindows()[0].side, 2);
    double u = 2;
    double v = 0.5;
    EXPECT_TRUE(surface.AdjustParameter(u, v));
    EXPECT_EQ(u, 2);
}

TEST(EvaSurface, CollapsedSpanPushesToTheEdgeInsideTheRange)
{
    SSurfaceFixture f;
    // Over [1, 2] in U the surface does not move.
    EvaFunctionSurface surface(f.database, f.entity, {0, 1, 2}, {0, 1}, [](double u, double v) {
        const double m = std::min(u, 1.0);
        return Cxyz<double>{m, m * v, 0};
    });
    surface.BuildParameterWindows();
    ASSERT_EQ(surface.GetUDegenerate().size(), 1u);
    EXPECT_DOUBLE_EQ(surface.GetUDegenerate()[0].low, 0.99);
    EXPECT_DOUBLE_EQ(surface.GetUDegenerate()[0].high, 2.01);
    EXPECT_TRUE(surface.GetVDegenerate().empty());
    for (const double start : {1.2, 1.8}) {
        SCOPED_TRACE(start);
        double u = start;
        double v = 0.5;
        EXPECT_TRUE(surface.AdjustParameter(u, v));
        EXPECT_DOUBLE_EQ(u, 0.99) << "the upper edge lies outside the range";
    }
}

TEST(EvaSurface, WhollyCollapsedSurfaceHasNoNormal)
{
    SSurfaceFixture f;
    EvaFunctionSurface surface(
        f.database, f.entity, {0, 1}, {0, 1},
        [](double, double v) {
            return Cxyz<double>{0, v, 0};
        },
        [](double, double) {
            return Cxyz<double>{0, 0, 0};
        },
        [](double, double) {
            return Cxyz<double>{0, 1, 0};
        });
    surface.BuildParameterWindows();
    double u = 0.5;
    double v = 0.5;
    EXPECT_FALSE(surface.AdjustParameter(u, v));
    ExpectPointNear(surface.UnitNormal(0.5, 0.5), {0, 0, 0}, 0);
}

TEST(EvaSurface, UnitNormalOfFlatAndParallelDerivatives)
{
    SSurfaceFixture f;
    EvaFunctionSurface tilted(
        f.database, f.entity, {0, 1}, {0, 1}, Flat,
        [](double, double) {
            return Cxyz<double>{2, 0, 0};
        },
        [](double, double) {
            return Cxyz<double>{0, 0, 3};
        });
    tilted.BuildParameterWindows();
    ExpectPointNear(tilted.UnitNormal(0.5, 0.5), {0, -1, 0}, 1e-15);
    EvaFunctionSurface parallel(
        f.database, f.entity, {0, 1}, {0, 1}, Flat,
        [](double, double) {
            return Cxyz<double>{1, 0, 0};
        },
        [](double, double) {
            return Cxyz<double>{2, 0, 0};
        });
    ExpectPointNear(parallel.UnitNormal(0.5, 0.5), {0, 0, 0}, 0);
}

TEST(EvaSurface, MidAndCentroidParameters)
{
    SSurfaceFixture f;
    EvaFunctionSurface surface(f.database, f.entity, {0, 1}, {0, 1}, Flat);
    const SParameterPair odd{0.1, 0.30000000000000004};
    const SParameterPair mid = surface.MidParameter(odd, odd);
    EXPECT_EQ(mid.u, odd.u);
    EXPECT_EQ(mid.v, odd.v);
    const SParameterPair between = surface.MidParameter({0, 0}, {1, 3});
    EXPECT_EQ(between.u, 0.5);
    EXPECT_EQ(between.v, 1.5);
    const SParameterPair centroid = surface.CentroidParameter({0, 0}, {1, 0}, {0, 1});
    EXPECT_EQ(centroid.u, 0.3333333333333333);
    EXPECT_EQ(centroid.v, 0.3333333333333333);
}

}  // namespace
