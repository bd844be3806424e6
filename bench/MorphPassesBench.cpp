// The morphing steps that grow with the boundaries' size. Bridge choice:
// two concentric closed polygons of N points each (radii 10 and 30) choose
// their bridge: N x N candidates scored and sorted, crossing tests up to the
// score limit, then the sampled choice; target under 2 s at N = 2,000.
// Boundary graph: a grid of 100 horizontal and 100 vertical polylines of
// 1,000 points each, meeting at 10,000 shared vertices; the build is one
// sort of all points and a scan, so time per point should stay flat as the
// boundaries grow. Counters: candidates or points, and time per item.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "plans/Pattern/MorphBridges.h"
#include "plans/Pattern/MorphGraph.h"

namespace {
MorphBoundary Polygon(double radius, std::int32_t n)
{
    MorphBoundary b;
    b.closed = true;
    for (std::int32_t k = 0; k < n; ++k) {
        const double a = 2 * 3.141592653589793 * k / n;
        b.positions.push_back({static_cast<float>(radius * std::cos(a)),
                               static_cast<float>(radius * std::sin(a)), 0});
    }
    b.positions.push_back(b.positions.front());
    return b;
}

void MorphBridgeChoice(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        MorphBoundaryList boundaries;
        boundaries.push_back(Polygon(10, n));
        boundaries.push_back(Polygon(30, n));
        AddMorphBridges(boundaries, nullptr);
        benchmark::DoNotOptimize(boundaries.size());
    }
    state.counters["candidates"] = static_cast<double>(n) * n;
}
BENCHMARK(MorphBridgeChoice)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void MorphBoundaryGraph(benchmark::State& state)
{
    const auto points = static_cast<std::int32_t>(state.range(0));
    MorphBoundaryList boundaries;
    // Lines 10 apart whose points lie on the unit spacing meet exactly.
    const float step = static_cast<float>(points) / 1000.0f;
    for (int k = 0; k < 100; ++k)
        for (const bool vertical : {false, true}) {
            MorphBoundary& b = boundaries.emplace_back();
            b.perpendicular = vertical;
            for (std::int32_t p = 0; p < points; ++p) {
                const float along = static_cast<float>(p);
                const float across = static_cast<float>(k) * 10.0f * step;
                b.positions.push_back(vertical ? MorphPosition{across, along, 0}
                                               : MorphPosition{along, across, 0});
            }
        }
    for (auto _ : state) {
        MorphGraph graph(boundaries, nullptr);
        graph.BuildBoundaryGraph();
        benchmark::DoNotOptimize(graph.Edges.size());
    }
    state.counters["points"] = 200.0 * points;
    state.counters["per point"] =
        benchmark::Counter(200.0 * points, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}
BENCHMARK(MorphBoundaryGraph)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
}  // namespace
