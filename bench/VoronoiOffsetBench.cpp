// Offset diagrams, offset loops and race curves of the wavy pocket's
// regions, from 2,500 to 20,000 spans.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "VoronoiPockets.h"
#include "Voronoi/XoiDiagram.h"
#include "Voronoi/XoiPositionOffsets.h"
#include "Voronoi/XoiRaceCurve.h"

namespace {

// Counts the moves of the passes instead of keeping them.
class CCountingSink : public IRaceCurveSink
{
public:
    double Height() const override { return 0; }
    void BeginPass(const Cxy<double>&, bool, std::int32_t) override { ++passes; }
    void AddPoint(const Cxy<double>&, bool) override { ++moves; }
    void AddArcPoint(const Cxy<double>&, const Cxy<double>&, double, bool, bool, bool) override
    {
        ++moves;
    }
    void FinishPass() override {}

    std::int64_t passes = 0;
    std::int64_t moves = 0;
};

constexpr double kToolRadius = 0.9;  // the region offset
constexpr double kMinOffset = 1;

void WavyPocketOffsets(benchmark::State& state)
{
    const int spans = static_cast<int>(state.range(0));
    const SPocket pocket(bench_pockets::WavyPocket(spans));
    VoiDiagram voronoi(1e6, 2e-5, 2e-5);
    if (!pocket.Build(voronoi)) {
        state.SkipWithError("the diagram was not built");
        return;
    }
    const int regions = LabelOffsetRegions(voronoi, kToolRadius);
    CCountingSink sink;
    std::size_t records = 0;
    for (auto _ : state) {
        sink = {};
        records = 0;
        for (int r = 0; r < regions; ++r) {
            XoiDiagram diagram(1e-6, 1e-4, 0.5);
            BuildXoiDiagram(diagram, voronoi, r, kToolRadius);
            PositionOffsets offsets;
            ComputePositionOffsets(diagram, offsets, kMinOffset, kMinOffset, 0.1, kMinOffset,
                                   kMinOffset, 0.1, 0.1);
            for (std::size_t i = 0; i < offsets.size(); ++i)
                MakeCyclicRaceCurve(diagram, sink, offsets[i], 0.001, i == 0 ? 2.0 : -1, 0.001,
                                    0.001, offsets[i].Outer.empty() ? 30 : 32, true);
            records += offsets.size();
        }
        benchmark::DoNotOptimize(sink.moves);
    }
    state.SetComplexityN(sink.moves);
    state.counters["regions"] = regions;
    state.counters["loops"] = static_cast<double>(records);
    state.counters["corners"] = static_cast<double>(sink.moves);
    state.counters["time_per_corner"] = benchmark::Counter(
        static_cast<double>(sink.moves),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(WavyPocketOffsets)
    ->Name("VoronoiOffsetsWavyPocket")
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
