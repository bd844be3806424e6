// The cutter-position smoothing over the shared meshes: each model of
// ../shared/models and ../shared/bench/mount_rush.stl welded into one
// triangulated surface, its vertices prepared and its edge table built once;
// each iteration runs the smoothing with the display defaults (a ball of
// radius 4) over the whole table. The counters give the edges.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchMeshes.h"
#include "Database/EntityDatabase.h"
#include "Display/DisplayFixtures.h"
#include "Display/EvaTriangulatedSurface.h"
#include "StlMesh.h"
#include "Support/PartGougeCheck.h"

namespace {
const char* const kModels[] = {"models/sphere.stl", "models/30sphere.stl", "models/sphere2.stl",
                               "models/carpet2.stl", "bench/mount_rush.stl"};

Cxyz<float> Narrowed(const SCheckPoint& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// One model's area with its edge table, in a database of its own.
struct SSmoothedModel
{
    explicit SSmoothedModel(const std::string& path)
    {
        std::vector<std::array<Cxyz<float>, 3>> facets;
        for (const SPartTriangle& t : ReadPartTriangles(path))
            facets.push_back({Narrowed(t.a), Narrowed(t.b), Narrowed(t.c)});
        mesh = WeldFacets(facets);
        area = std::make_unique<EvaTriangulatedSurface>(
            database, MakeTriangulatedSurface(database, mesh.vertices, {mesh.words}), 12, 12, 0);
        area->PrepareVertices();
        area->BuildEdgeTable();
    }

    SWeldedMesh mesh;
    CEntityDatabase database;
    std::unique_ptr<EvaTriangulatedSurface> area;
};

void BM_SmoothPositions(benchmark::State& state)
{
    const std::string path = BenchMeshPath(kModels[static_cast<std::size_t>(state.range(0))]);
    std::unique_ptr<SSmoothedModel> model;
    try {
        model = std::make_unique<SSmoothedModel>(path);
    } catch (const std::runtime_error& error) {
        state.SkipWithError(error.what());
        return;
    }
    SmoothingParameters parameters;
    parameters.SetDisplayDefaults();
    for (auto _ : state)
        benchmark::DoNotOptimize(model->area->SmoothPositions(parameters));
    const auto edges = static_cast<double>(model->area->GetEdges().size());
    state.counters["edges"] = edges;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * edges));
    state.SetLabel(kModels[static_cast<std::size_t>(state.range(0))]);
}
BENCHMARK_ON_MESHES(BM_SmoothPositions, kModels[0], kModels[1], kModels[2], kModels[3], kModels[4])
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond);
}  // namespace
