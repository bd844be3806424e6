// Raster passes over a mesh welded into one triangulated surface: a ball of
// radius 3, stepover 0.5, tolerance 0.01, angle 0, single-threaded, the
// whole evaluation (cells, pattern, drops, marking, writing, trimming)
// timed.
//   BM_RasterWithinOutline: ../shared/bench/mount_rush.stl inside the
//     model's box in XY (case 1) or a box about the same centre ten times as
//     wide and as deep (case 10);
//   BM_InsertWithinSquare: examples/parts/insert.stl (120 x 80 mm, from the
//     project's root) inside the square of half side 62 or 1000 mm;
//   BM_InsertFineRaster: the same model inside +-63 x +-43 at stepover 0.1
//     and tolerance 0.002, the drop cutter's heaviest plan.
// Nothing beyond the model's box and the ball's reach can be touched, so the
// two cases of each should take the same time and peak memory within 1.5
// times; the counters give the drops made and the points written.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>
#include <map>
#include <memory>

#include "BenchMeshes.h"
#include "Core/LiveWorkUnit.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "RasterReachModel.h"
#include "StlMesh.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "Tessellation/TessLinear.h"
#include "plans/Pattern/EvaLinearPassesPlan.h"
#include "plans/Pattern/PatternFixture.h"

using namespace MachParam;

namespace {
SReachModel& MountRush()
{
    static SReachModel model(BenchModel(), "mount_rush.stl not found (set KAVREL_BENCH_MODEL)");
    return model;
}

SReachModel& Insert()
{
    static SReachModel model(ReadBinaryStl("examples/parts/insert.stl"),
                             "examples/parts/insert.stl not found (run from the project's root)");
    return model;
}

// The points of every toolpath the plan wrote.
std::uint64_t WrittenPoints(SPatternDatabase& db, CEntityKey plan)
{
    std::uint64_t points = 0;
    for (const SWrittenPass& pass : db.Read(plan).passes)
        points += pass.points.size();
    return points;
}

void RunRaster(benchmark::State& state, SReachModel& model, CEntityKey plan)
{
    std::uint64_t drops = 0;
    for (auto _ : state) {
        EvaRasterPassesPlan engine(model.db.database, plan);
        LiveWorkUnit unit;
        benchmark::DoNotOptimize(engine.Evaluate(&unit));
        drops = engine.DropCount();
    }
    state.counters["drops"] = static_cast<double>(drops);
    state.counters["points"] = static_cast<double>(WrittenPoints(model.db, plan));
}

void BM_RasterWithinOutline(benchmark::State& state)
{
    SReachModel& model = MountRush();
    if (model.error) {
        state.SkipWithError(model.error);
        return;
    }
    RunRaster(state, model, model.Plan(static_cast<double>(state.range(0))));
}
BENCHMARK_ON_MESHES(BM_RasterWithinOutline)
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_InsertWithinSquare(benchmark::State& state)
{
    SReachModel& model = Insert();
    if (model.error) {
        state.SkipWithError(model.error);
        return;
    }
    const auto h = static_cast<double>(state.range(0));
    RunRaster(state, model, model.Plan(-h, h, -h, h));
}
BENCHMARK(BM_InsertWithinSquare)->Arg(62)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_InsertFineRaster(benchmark::State& state)
{
    SReachModel& model = Insert();
    if (model.error) {
        state.SkipWithError(model.error);
        return;
    }
    RunRaster(state, model, model.Plan(-63, 63, -43, 43, 0.1, 0.002));
}
BENCHMARK(BM_InsertFineRaster)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
