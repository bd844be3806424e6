#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/ZLevel/CurveTrimmer.h"
#include "Machining/ZLevel/LevelPasses.h"

namespace {
// One closed outer loop of spans segments: a circle of radius 50 with a
// wave of the given count and phase, at height z.
struct SWavyLevel
{
    SWavyLevel(int spans, int waves, double phase, float z) : points(true, 0, 0, z)
    {
        std::vector<CGridVal> codes;
        for (int i = 0; i < spans; ++i) {
            const double a = 2 * M_PI * i / spans;
            const double r = 50 + 0.5 * std::sin(waves * a + phase);
            points.AppendPoint(
                {static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)), z});
            codes.emplace_back(static_cast<std::uint64_t>(i));
        }
        codes.emplace_back(0);
        grids.emplace_back(codes.data(), codes.size());
        grids.back().passKind = kOuterLoopKind;
        grids.back().closed = true;
        views = MakeGridViews(grids);
    }
    TMsArray points;
    std::vector<TGridC> grids;
    std::vector<FGridC> views;
};

// The lower level against the one above, the waves crossing 80 times.
void BM_TrimToolpath(benchmark::State& state)
{
    const int spans = static_cast<int>(state.range(0));
    const SWavyLevel c(spans, 40, 0, -1);
    const SWavyLevel b(spans, 40, 1.0, 0);
    std::size_t loops = 0;
    for (auto _ : state) {
        std::int32_t counter = 0;
        CurveTrimmer trimmer(false, 1e-6, 100, counter);
        TMsArray points;
        std::vector<TGridC> grids;
        std::vector<TrimPair> pairs;
        UndercutFailure failure;
        // StepMachTolerance 0: at most two attempts; the first must do.
        const bool trimmed = trimmer.TrimToolpath(
            FMsArray(c.points), c.views.data(), c.views.size(), FMsArray(b.points), b.views.data(),
            b.views.size(), 0, points, grids, false, pairs, failure);
        if (!trimmed || failure.failed) {
            state.SkipWithError("the trimming failed");
            break;
        }
        loops = grids.size();
        benchmark::DoNotOptimize(grids.data());
    }
    state.counters["loops"] = static_cast<double>(loops);
    state.SetComplexityN(spans);
}
BENCHMARK(BM_TrimToolpath)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
}  // namespace
