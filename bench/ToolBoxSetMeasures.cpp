#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"

namespace {
// Rows of point codes over one array, with the raw set over them.
struct SRawSet
{
    TMsArray points;
    std::vector<TGridC> grids;
    std::vector<FGridC> rows;
    std::unique_ptr<ToolBoxSetRaw> set;

    void AddRow(std::size_t first, std::size_t count, bool closed)
    {
        std::vector<CGridVal> codes;
        for (std::size_t i = 0; i < count; ++i)
            codes.emplace_back(first + i);
        if (closed)
            codes.emplace_back(first);
        grids.emplace_back(codes.data(), codes.size());
        grids.back().closed = closed;
    }
    ToolBoxSetRaw& Build()
    {
        for (const TGridC& g : grids)
            rows.emplace_back(g);
        set = std::make_unique<ToolBoxSetRaw>(FMsArray(points), rows.data(),
                                              static_cast<std::uint32_t>(rows.size()), -1, true,
                                              true, true);
        set->BuildToolBoxSetRoundEverything(false, -1, 0);
        return *set;
    }
};

// loops closed loops of 100 segments each, circles of radius 4 to 9 with a
// wobble, scattered over a square that gives each about 20 x 20.
std::unique_ptr<SRawSet> Loops(int loops)
{
    constexpr int kSegments = 100;
    auto raw = std::make_unique<SRawSet>();
    std::mt19937 random(49);
    std::uniform_real_distribution<double> u(0, 1);
    const double side = 20 * std::sqrt(static_cast<double>(loops));
    for (int l = 0; l < loops; ++l) {
        const double cx = u(random) * side, cy = u(random) * side, r = 4 + 5 * u(random);
        const std::size_t first = raw->points.PointCount();
        for (int i = 0; i < kSegments; ++i) {
            const double a = 2 * 3.141592653589793 * i / kSegments;
            const double w = r * (1 + 0.1 * std::sin(7 * a));
            raw->points.AppendPoint({static_cast<float>(cx + w * std::cos(a)),
                                     static_cast<float>(cy + w * std::sin(a)), 0});
        }
        raw->AddRow(first, kSegments, true);
    }
    return raw;
}

void InteriorDistanceQueries(benchmark::State& state)
{
    const auto raw = Loops(1000);
    ToolBoxSet& set = raw->Build();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(set.region.xmin, set.region.xmax);
    std::uniform_real_distribution<double> y(set.region.ymin, set.region.ymax);
    std::vector<std::pair<double, double>> queries(4096);
    for (auto& q : queries)
        q = {x(random), y(random)};
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [qx, qy] = queries[i++ % queries.size()];
        benchmark::DoNotOptimize(MeasureInteriorDistance2D(qx, qy, 0.01, set));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(InteriorDistanceQueries)->Unit(benchmark::kMicrosecond);

void CountAndFill(benchmark::State& state)
{
    const auto loops = static_cast<int>(state.range(0) / 100);
    const auto raw = Loops(loops);
    for (const TGridC& g : raw->grids)
        raw->rows.emplace_back(g);
    for (auto _ : state) {
        ToolBoxSetRaw set(FMsArray(raw->points), raw->rows.data(),
                          static_cast<std::uint32_t>(raw->rows.size()), -1, true, true, true);
        set.BuildToolBoxSetRoundEverything(false, -1, 0);
        benchmark::DoNotOptimize(set.built);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CountAndFill)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

// The raster of the build benchmark: 1,000 rows of 1,000 segments over
// 1,000 x 1,000 mm.
void PointDistanceQueriesOnRaster(benchmark::State& state)
{
    SRawSet raw;
    for (int row = 0; row < 1000; ++row) {
        const std::size_t first = raw.points.PointCount();
        for (int i = 0; i <= 1000; ++i)
            raw.points.AppendPoint({static_cast<float>(i), static_cast<float>(row), 0});
        raw.AddRow(first, 1001, false);
    }
    ToolBoxSet& set = raw.Build();
    std::mt19937 random(48);
    std::uniform_real_distribution<double> u(0, 1000);
    std::vector<std::pair<double, double>> queries(4096);
    for (auto& q : queries)
        q = {u(random), u(random)};
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [qx, qy] = queries[i++ % queries.size()];
        std::int64_t col;
        benchmark::DoNotOptimize(NearestSegmentDistance2DColor(qx, qy, 2, set, 1, -1, col));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PointDistanceQueriesOnRaster)->Unit(benchmark::kMicrosecond);
}  // namespace
