#include "Evaluator/EvaRationalBSplineSurface.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "EvaluatorTestSupport.h"
#include "Support/FailureText.h"

namespace {

const std::string kBadInput =
    "Bad input data. [exception thrown from evaluator\\EvaRationalBSplineSurface, line ";

KnotVector Knots(std::int32_t m, const std::vector<double>& values)
{
    KnotVector knots;
    knots.start = -m;
    knots.knots.assign(values.begin(), values.end());
    return knots;
}

struct SSurfaceFixture : SEvaluatorDatabase
{
    CEntityKey entity = MakeLine(database, {}, {1, 0, 0});

    std::unique_ptr<EvaRationalBSplineSurface> Surface()
    {
        return std::make_unique<EvaRationalBSplineSurface>(database, entity, kNoEntity, 0,
                                                           kNoEntity);
    }

    // Bilinear over [0, 2] x [0, 1] with a knot at 1 in U: control point
    // (i, j) at (i, j, i j).
    std::unique_ptr<EvaRationalBSplineSurface> Bilinear()
    {
        auto surface = Surface();
        surface->SetSizes(2, 1, 2, 1, 1, 1);
        TArray<Cxyz<double>> points;
        for (int i = 0; i <= 2; ++i)
            for (int j = 0; j <= 1; ++j)
                points.push_back(
                    {static_cast<double>(i), static_cast<double>(j), static_cast<double>(i * j)});
        surface->SetControlPointList(points);
        surface->SetKnots(Knots(1, {0, 0, 1, 2, 2}), Knots(1, {0, 0, 1, 1}));
        surface->SetUnitWeights();
        surface->SetKnotRange();
        return surface;
    }
};

// A homogeneous point: the weighted point and its weight.
using Homogeneous = std::array<double, 4>;

// De Boor's algorithm over the knots t_0 ... (the evaluator's T(-M) onwards).
Homogeneous DeBoor(const std::vector<double>& t, int p, const std::vector<Homogeneous>& control,
                   double x)
{
    const int n = static_cast<int>(control.size()) - 1;
    int k = p;
    while (k < n && t[static_cast<std::size_t>(k + 1)] <= x)
        ++k;
    std::vector<Homogeneous> d(static_cast<std::size_t>(p) + 1);
    for (int j = 0; j <= p; ++j)
        d[static_cast<std::size_t>(j)] = control[static_cast<std::size_t>(j + k - p)];
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const double lo = t[static_cast<std::size_t>(j + k - p)];
            const double alpha = (x - lo) / (t[static_cast<std::size_t>(j + 1 + k - r)] - lo);
            for (int c = 0; c < 4; ++c)
                d[static_cast<std::size_t>(j)][c] =
                    (1 - alpha) * d[static_cast<std::size_t>(j - 1)][c] +
                    alpha * d[static_cast<std::size_t>(j)][c];
        }
    return d[static_cast<std::size_t>(p)];
}

TEST(EvaRationalBSplineSurface, MatchesDeBoorOnRandomSurfaces)
{
    SSurfaceFixture f;
    std::mt19937 random(20261215);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> degree(1, 5);
    std::uniform_int_distribution<int> extra(0, 4);
    const auto sortedKnots = [&](int count) {
        std::vector<double> knots;
        for (int i = 0; i < count; ++i)
            knots.push_back(10 * unit(random));
        std::sort(knots.begin(), knots.end());
        return knots;
    };
    for (int trial = 0; trial < 150; ++trial) {
        SCOPED_TRACE(trial);
        const int m1 = degree(random), m2 = degree(random);
        const int k1 = m1 + extra(random), k2 = m2 + extra(random);
        const int n1 = k1 - m1 + 1, n2 = k2 - m2 + 1;
        const std::vector<double> uKnots = sortedKnots(2 * m1 + n1 + 1);
        const std::vector<double> vKnots = sortedKnots(2 * m2 + n2 + 1);
        TArray<double> x, y, z, w;
        for (int n = 0; n < (k1 + 1) * (k2 + 1); ++n) {
            x.push_back(unit(random) * 20 - 10);
            y.push_back(unit(random) * 20 - 10);
            z.push_back(unit(random) * 20 - 10);
            w.push_back(0.5 + 1.5 * unit(random));
        }
        auto surface = f.Surface();
        surface->SetSizes(k1, m1, n1, k2, m2, n2);
        surface->SetControlPoints(x, y, z);
        surface->SetKnots(Knots(m1, uKnots), Knots(m2, vKnots));
        surface->SetWeights(false, w);
        surface->SetKnotRange();
        for (int sample = 0; sample < 6; ++sample) {
            const double u =
                surface->GetUStart() + (surface->GetUEnd() - surface->GetUStart()) * unit(random);
            const double v =
                surface->GetVStart() + (surface->GetVEnd() - surface->GetVStart()) * unit(random);
            // Each row of the grid along V first, then the column of results along U.
            std::vector<Homogeneous> column;
            for (int i = 0; i <= k1; ++i) {
                std::vector<Homogeneous> row;
                for (int j = 0; j <= k2; ++j) {
                    const std::size_t n = surface->PointIndex(i, j);
                    row.push_back({x[n] * w[n], y[n] * w[n], z[n] * w[n], w[n]});
                }
                column.push_back(DeBoor(vKnots, m2, row, v));
            }
            const Homogeneous h = DeBoor(uKnots, m1, column, u);
            ExpectPointNear(surface->Position(u, v), {h[0] / h[3], h[1] / h[3], h[2] / h[3]},
                            1e-10);
        }
    }
    EXPECT_TRUE(f.window.Lines().empty());
}

TEST(EvaRationalBSplineSurface, DerivativesMatchDifferences)
{
    SSurfaceFixture f;
    auto surface = f.Surface();
    surface->SetSizes(3, 2, 2, 2, 2, 1);
    TArray<double> x, y, z, w;
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 2; ++j) {
            x.push_back(i);
            y.push_back(j + 0.3 * i);
            z.push_back((i - 1.5) * (j - 1) + 0.2 * i * i);
            w.push_back(1 + 0.25 * ((i + j) % 3));
        }
    surface->SetControlPoints(x, y, z);
    surface->SetKnots(Knots(2, {0, 0, 0, 0.4, 1, 1, 1}), Knots(2, {0, 0, 0, 1, 1, 1}));
    surface->SetWeights(false, w);
    surface->SetKnotRange();
    const double h = 1e-6;
    for (const auto& [u, v] :
         std::vector<std::pair<double, double>>{{0.1, 0.2}, {0.5, 0.5}, {0.9, 0.8}}) {
        SCOPED_TRACE(u);
        ExpectPointNear(surface->DerivativeU(u, v),
                        (surface->Position(u + h, v) - surface->Position(u - h, v)) / (2 * h),
                        1e-7);
        ExpectPointNear(surface->DerivativeV(u, v),
                        (surface->Position(u, v + h) - surface->Position(u, v - h)) / (2 * h),
                        1e-7);
    }
}

TEST(EvaRationalBSplineSurface, BreakpointsReplaceTheList)
{
    SSurfaceFixture f;
    auto surface = f.Bilinear();
    TArray<double> list{7.0, 8.0};
    EXPECT_EQ(surface->GetBreakpointsU(list), 3);
    EXPECT_EQ(std::vector<double>(list.begin(), list.end()), (std::vector<double>{0, 1, 2}));
    surface->SetParameterRange(0.5, 1, 0, 1);
    EXPECT_EQ(surface->GetBreakpointsU(list), 2) << "a knot equal to the end is listed once";
    EXPECT_EQ(std::vector<double>(list.begin(), list.end()), (std::vector<double>{0.5, 1}));
    surface->SetParameterRange(0.5, 2, 0, 1);
    surface->GetBreakpointsU(list);
    EXPECT_EQ(std::vector<double>(list.begin(), list.end()), (std::vector<double>{0.5, 1, 2}));
    surface->GetBreakpointsV(list);
    EXPECT_EQ(std::vector<double>(list.begin(), list.end()), (std::vector<double>{0, 1}));
    ExpectPointNear(surface->Position(1.5, 0.5), {1.5, 0.5, 0.75}, 1e-15);
}

TEST(EvaRationalBSplineSurface, KnotFailuresStopAtTheFirstDirection)
{
    SSurfaceFixture f;
    auto surface = f.Surface();
    surface->SetSizes(1, 1, 1, 1, 1, 1);
    EXPECT_EQ(FailureText([&] {
                  surface->SetKnots(Knots(1, {3, 2, 1, 0}), Knots(1, {0, 0, 1, 1}));
              }),
              kBadInput + "161.]");
    EXPECT_TRUE(surface->GetVKnots().knots.empty()) << "V is not read";
    EXPECT_EQ(f.window.Texts(),
              std::vector<std::string>{
                  "error: Parameter record 0: rational b-spline knot sequence decreases.\n"});
    surface->SetKnots(Knots(1, {0, 1, 0.5, 1}), Knots(1, {0, 0, 1, 1}));
    EXPECT_EQ(surface->GetUKnots().At(0), 0.75);
}

TEST(EvaRationalBSplineSurface, WeightRules)
{
    SSurfaceFixture f;
    auto surface = f.Surface();
    surface->SetSizes(1, 1, 1, 1, 1, 1);
    TArray<TArray<double>> grid(2, TArray<double>(2, 1.0));
    grid[1][0] = 0;
    EXPECT_EQ(FailureText([&] { surface->SetWeightGrid(grid); }), kBadInput + "251.]");
    EXPECT_EQ(f.window.Texts(),
              std::vector<std::string>{
                  "error: Parameter record 0: rational b-spline surface has 1 non-positive "
                  "weight(s).\n"});
    grid[1][0] = 2;
    surface->SetWeightGrid(grid);
    EXPECT_FALSE(surface->IsPolynomial());
    EXPECT_EQ(surface->GetWeights()[2], 2);
    surface->SetWeights(true, TArray<double>(4, 0.0));
    EXPECT_TRUE(surface->IsPolynomial());
    EXPECT_EQ(std::vector<double>(surface->GetWeights().begin(), surface->GetWeights().end()),
              (std::vector<double>{1, 1, 1, 1}));
    EXPECT_EQ(FailureText([&] {
                  surface->SetWeights(false, TArray<double>{1, -1, 0, 1});
              }),
              kBadInput + "222.]");
}

TEST(EvaRationalBSplineSurface, SizesIndexingRangesAndDefault)
{
    SSurfaceFixture f;
    auto surface = f.Surface();
    EXPECT_EQ(FailureText([&] { surface->SetSizes(2, 1, 1, 1, 1, 1); }), kBadInput + "120.]");
    surface->SetSizes(2, 1, 2, 1, 1, 1);
    EXPECT_EQ(surface->PointIndex(2, 1), 5u);
    EXPECT_EQ(FailureText([&] {
                  surface->SetControlPoints({0, 1}, {0, 1}, {0, 1});
              }),
              kBadInput + "140.]");
    EXPECT_EQ(FailureText([&] { surface->Position(0, 0); }), kBadInput + "330.]");

    auto ranged = f.Bilinear();
    ranged->SetParameterRange(-1, 2.5, 0, 1);
    EXPECT_EQ(ranged->GetUStart(), 0);
    EXPECT_EQ(ranged->GetUEnd(), 2);
    const std::vector<std::string> lines = f.window.Texts();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(
        lines[0],
        "warning: Parameter record 0: rational b-spline surface has invalid starting parameter "
        "value (-1.000000000000000) in U direction. Correcting to 0.000000000000000.\n");

    const CEntityKey moved =
        MakeLine(f.database, {}, {1, 0, 0}, MakeMatrix(f.database, kIdentityRows, {1, 2, 3}));
    EvaRationalBSplineSurface constant(f.database, moved, kNoEntity, 0, kNoEntity);
    constant.SetDefault();
    EXPECT_EQ(constant.GetUEnd(), 1);
    EXPECT_EQ(constant.GetVEnd(), 1);
    for (const double u : {0.0, 0.5, 1.0}) {
        ExpectPointNear(constant.Position(u, 1 - u), {1, 2, 3}, 0);
        ExpectPointNear(constant.DerivativeU(u, 1 - u), {0, 0, 0}, 0);
        ExpectPointNear(constant.DerivativeV(u, 1 - u), {0, 0, 0}, 0);
    }
}

}  // namespace
