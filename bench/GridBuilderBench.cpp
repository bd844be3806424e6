#include <benchmark/benchmark.h>

#include <memory>

#include "Core/LiveWorkUnit.h"
#include "BicubicPatch.h"
#include "Tessellation/Triangulator/GridBuilder.h"
#include "Tessellation/Triangulator/TriangulatorTestSupport.h"  // GridRequest

namespace {

SBicubicPatch& Patch()
{
    // Rising 30 mm to its middle.
    static SBicubicPatch patch(53.3);
    return patch;
}

void GridBuild(benchmark::State& state, double tolerance, std::int64_t gridLines, bool adjust)
{
    EvaIGESRationalBSplineSurface surface(Patch().database, Patch().key, kNoEntity, 0, kNoEntity);
    SGridCellAdjustment cells;
    cells.NewTessellationAdjustGridCellSizes = adjust;
    cells.NewTessellationMaxCellSize = PlanDefaultMaxCellSize(tolerance);
    cells.NewTessellationMaxCellAspectRatio = 5.76;
    std::size_t triangles = 0, bytes = 0, vertices = 0;
    bool tooLarge = false;
    std::unique_ptr<PSMesh> mesh;
    for (auto _ : state) {
        mesh = std::make_unique<PSMesh>();
        GridBuilder builder;
        LiveWorkUnit unit;
        tooLarge =
            builder.Build(surface, GridRequest(tolerance, gridLines, cells, "patch"), *mesh, unit)
                .TooLarge;
        triangles = mesh->Triangles.size();
        vertices = mesh->Vertices.size();
        bytes = mesh->MemoryBytes();
        benchmark::DoNotOptimize(mesh->Triangles.data());
    }
    // The later stages look vertices up, which fills both maps.
    PSVertex first = mesh->Vertices.front();
    mesh->FindOrAddVertex(first, tolerance);
    state.counters["bytes_per_triangle_with_maps"] =
        static_cast<double>(mesh->MemoryBytes()) / static_cast<double>(triangles);
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["bytes_per_triangle"] =
        static_cast<double>(bytes) / static_cast<double>(triangles);
    state.counters["too_large"] = tooLarge;
    state.counters["time_per_triangle"] = benchmark::Counter(
        static_cast<double>(triangles),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(GridBuild, tolerance_0_1, 0.1, 1000, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GridBuild, tolerance_0_01, 0.01, 1000, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GridBuild, tolerance_0_001, 0.001, 1000, true)->Unit(benchmark::kMillisecond);
// The refinement stops at a million triangles.
BENCHMARK_CAPTURE(GridBuild, refine_stop_tolerance_1e_4, 1e-4, 1000, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// The grid is capped at 1000 by 1000 values and not refined.
BENCHMARK_CAPTURE(GridBuild, capped_tolerance_1e_7, 1e-7, 1000, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
