// Drilling through the plans, single-threaded.
//   BM_DrillingPointsFile/N: a drilling data plan reading a generated points
//     file of N points (5,000, 10,000, 20,000; a tenth of them repeats of
//     earlier points, some exact, some within 1e-6 mm): every point is
//     tested against the items already made, so the run must stay linear
//     (the O(N) fit) at no less than 50,000 points a second.
//   BM_DrillingCycleHoles: a drilling cycle plan over ../shared/bench/
//     mount_rush.stl with 10,000 holes on a grid over the model's extent,
//     above it, drilled to depth with the holder and tool protection: one
//     drop of the collision shape a hole, each hole shortened to where the
//     tool touches and written as its toolpath. The figure to hold is 20,000
//     holes a second. BM_DrillingCycleHoles drops the reduced Ø6 drill
//     alone (an empty holder list); BM_DrillingCycleHolesWithHolder the drill
//     and a Ø32 holder.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BenchMeshes.h"
#include "Core/LiveWorkUnit.h"
#include "plans/Drilling/EvaDrillingDataPlan.h"
#include "StlMesh.h"
#include "Support/ScratchFolder.h"
#include "plans/Drilling/DrillingCycleFixture.h"

namespace {
// N points on a 0.5 mm grid, the last tenth repeats of earlier ones.
std::string PointsText(std::int64_t n)
{
    std::mt19937 random(86);
    std::vector<Cxyz<double>> points;
    const std::int64_t distinct = n - n / 10;
    for (std::int64_t i = 0; i < distinct; ++i)
        points.push_back({static_cast<double>(i % 200) * 0.5, static_cast<double>(i / 200) * 0.5,
                          0.25 * static_cast<double>(i % 7)});
    std::uniform_int_distribution<std::int64_t> pick(0, distinct - 1);
    for (std::int64_t i = distinct; i < n; ++i) {
        const Cxyz<double> base = points[static_cast<std::size_t>(pick(random))];
        const double d = i % 2 == 0 ? 0 : 4e-7;
        points.push_back({base.x + d, base.y, base.z - d});
    }
    std::ostringstream text;
    text.precision(17);
    for (const Cxyz<double>& p : points)
        text << p.x << ' ' << p.y << ' ' << p.z << '\n';
    return text.str();
}

void BM_DrillingPointsFile(benchmark::State& state)
{
    CScratchFolder folder;
    const std::string path = folder / "points.txt";
    std::ofstream(path) << PointsText(state.range(0));
    SDrillingCycleDatabase f;
    const CEntityKey plan = f.DataPlan(
        {}, kNoEntity,
        {{kParamDrillingLoadFromTextFile, "true"}, {kParamDrillingFilename, "\"" + path + "\""}});
    for (auto _ : state) {
        EvaDrillingDataPlan evaluator(f.database, plan);
        LiveWorkUnit unit;
        if (!evaluator.Evaluate(&unit))
            state.SkipWithError("the plan failed");
    }
    state.SetItemsProcessed(state.range(0) * state.iterations());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DrillingPointsFile)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void DrillingCycleHoles(benchmark::State& state, const char* holder)
{
    const auto facets = BenchModel();
    if (facets.empty()) {
        state.SkipWithError("../shared/bench/mount_rush.stl is missing or short");
        return;
    }
    const SWeldedMesh model = WeldFacets(facets);
    SDrillingCycleDatabase f;
    const CEntityKey surface = MakeTriangulatedSurface(f.database, model.vertices, {model.words});
    CEntityKey surfaces = kNoEntity;
    {
        CEntityHolderW<CTessSurfaceCollection> collection(&f.database, kTypeTessSurfaceCollection,
                                                          surfaces);
        collection->AddKey(surface);
    }
    f.database.GetEntityStore().CommitEntity(surfaces);
    const int side = 100;
    std::vector<Cxyz<double>> tops;
    const FloatBox& box = model.box;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            tops.push_back({box.xmin + (box.xmax - box.xmin) * (i + 0.5) / side,
                            box.ymin + (box.ymax - box.ymin) * (j + 0.5) / side, box.zmax + 5.0});
    const CEntityKey data = f.DataPlan(tops);
    std::int64_t holes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const CEntityKey plan = f.CyclePlan({data}, surfaces,
                                            {{kParamDrillingGougeProtection, "2"},
                                             {kParamDrillingToDepth, "true"},
                                             {kParamDrillingCycleType, "0"},
                                             {ToolParam::ToolHolderDefinition, holder},
                                             {ToolParam::ToolShankDiameter, "6"}});
        state.ResumeTiming();
        if (!f.Run(plan))
            state.SkipWithError("the cycle failed");
        holes += static_cast<std::int64_t>(tops.size());
        state.PauseTiming();
        state.counters["kept"] = static_cast<double>(f.Read(plan).passes.size());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(holes);
}
void BM_DrillingCycleHoles(benchmark::State& state)
{
    DrillingCycleHoles(state, "[r: ]");
}
BENCHMARK_ON_MESHES(BM_DrillingCycleHoles)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DrillingCycleHolesWithHolder(benchmark::State& state)
{
    DrillingCycleHoles(state, "[r: 0, 0, 32, 0, 32, 50]");
}
BENCHMARK_ON_MESHES(BM_DrillingCycleHolesWithHolder)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
