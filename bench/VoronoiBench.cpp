// The Voronoi diagram of a pocket and its offset regions on three families
// of pockets, from 1,250 to 20,000 spans.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "VoronoiPockets.h"
#include "Voronoi/VoronoiTestSupport.h"

namespace {

using namespace bench_pockets;

template <std::vector<Loop> (*Make)(int)> void BuildAndLabel(benchmark::State& state)
{
    const int spans = static_cast<int>(state.range(0));
    const SPocket pocket(Make(spans));
    const FMsArray points(pocket.points);
    const std::vector<FGridC> views = pocket.Views();
    std::size_t vertices = 0, edges = 0;
    bool perturbed = false;
    for (auto _ : state) {
        VoiDiagram diagram(1e6, 2e-5, 2e-5);
        const bool built = BuildVoronoiDiagramPerturbed(diagram, points, views, 0.002);
        if (!built) {
            state.SkipWithError("the diagram was not built");
            return;
        }
        benchmark::DoNotOptimize(LabelOffsetRegions(diagram, 0.9));
        vertices = diagram.Vertices.size() + diagram.Bottlenecks.size();
        edges = diagram.Edges.size();
        perturbed = diagram.Perturbation != 0;
    }
    state.SetComplexityN(spans);
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["edges"] = static_cast<double>(edges);
    // 1 where the first attempt failed and a perturbed retry built the diagram.
    state.counters["perturbed"] = perturbed ? 1 : 0;
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int n = 1250; n <= 20000; n *= 2)
        b->Arg(n);
    b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
}

}  // namespace

BENCHMARK(BuildAndLabel<WavyPocket>)->Name("VoronoiWavyPocket")->Apply(Sizes);
BENCHMARK(BuildAndLabel<SlotPocket>)->Name("VoronoiSlot")->Apply(Sizes);
BENCHMARK(BuildAndLabel<IslandsPocket>)->Name("VoronoiManyIslands")->Apply(Sizes);
