// The drop cutter over a real model: the box set of
// ../shared/bench/mount_rush.stl (welded into one triangulated surface, filed
// for the cutter over the model's box widened by 5 with cells of 1.0, edge
// records included), then EvaBoxSet::DropCutter from the set's floor below
// the model at every point of the 0.1 mm raster of 859 x 432 points from the
// box's lower corner, single-threaded. Ball 6 is the figure to hold (at least 185,544 drops a
// second); flat 6 and bull-nose 6 r1 beside it. The counters give the drops
// per second, the heap allocations made inside the drops (none expected) and
// the peak resident growth of the run in MB.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "BenchMeshes.h"
#include "CountedAllocations.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "MountRushBoxSet.h"

namespace {
void BM_DropCutterRaster(benchmark::State& state, double radius, double corner)
{
    const double residentBefore = StatusKilobytes("VmRSS");
    SMountRushBoxSet mesh(radius, corner);
    if (!mesh.ready) {
        state.SkipWithError(mesh.failure);
        return;
    }
    const SWeldedMesh& model = mesh.model;
    EvaBoxSet& set = *mesh.set;
    const CCutter& cutter = mesh.cutter;
    const int columns = 859, rows = 432;
    // A drop rises from its start onto the model: started above the model
    // it would stay there and time no contact at all.
    const double start = set.baseZ;
    std::int64_t allocations = 0, fellBack = 0;
    double sum = 0;
    for (auto _ : state) {
        const std::int64_t before = g_allocations;
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i) {
                const SDropContact c = set.DropCutter(model.box.xmin + 0.1 * i,
                                                      model.box.ymin + 0.1 * j, start, cutter);
                sum += c.tip.z;
            }
        allocations += g_allocations - before;
    }
    benchmark::DoNotOptimize(sum);
    (void)fellBack;
    const double points = static_cast<double>(columns) * rows;
    state.SetItemsProcessed(static_cast<std::int64_t>(points) * state.iterations());
    state.counters["allocations_per_drop"] =
        static_cast<double>(allocations) / (points * static_cast<double>(state.iterations()));
    state.counters["peak_growth_MB"] = (StatusKilobytes("VmHWM") - residentBefore) / 1024.0;
}
BENCHMARK_CAPTURE_ON_MODEL(BM_DropCutterRaster, ball6, 3.0, 3.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE_ON_MODEL(BM_DropCutterRaster, flat6, 3.0, 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE_ON_MODEL(BM_DropCutterRaster, bullnose6r1, 3.0, 1.0)
    ->Unit(benchmark::kMillisecond);
}  // namespace
