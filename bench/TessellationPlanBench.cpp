#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "plans/Tessellation/TessellationPlanFixture.h"

namespace {
namespace P = TessellationParam;

// A loader's geometry of 1,000 planar patches of 2 mm in a grid.
struct SPatchModel : STessellationDatabase
{
    SPatchModel()
    {
        std::vector<SIGESTestEntry> entries;
        for (int i = 0; i < 1000; ++i)
            entries.push_back({128, PatchParameters(3.0 * (i % 40), 3.0 * (i / 40), 2)});
        geometry = GeometryPlan(Load(entries));
    }

    CEntityKey geometry = kNoEntity;
};

SPatchModel& Model()
{
    static SPatchModel model;
    return model;
}

// Erases a measured plan and its outputs, so that the next run has the
// siblings the case names and not every earlier iteration's besides.
void Forget(SPatchModel& model, CEntityKey plan)
{
    std::vector<CEntityKey> keys = model.OutputKeys(plan);
    keys.push_back(plan);
    model.database.GetEntityStore().EraseEntities(keys);
}

// Each run at a tolerance of its own, so that nothing is reused.
void BM_SurfaceTessellationFirstRun(benchmark::State& state)
{
    SPatchModel& model = Model();
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const CEntityKey plan = model.SurfacePlan(
            model.geometry, {{P::Tolerance, FormatParameterReal(0.02 + 1e-6 * ++run)}});
        state.ResumeTiming();
        benchmark::DoNotOptimize(model.RunPlan(plan));
        state.PauseTiming();
        Forget(model, plan);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SurfaceTessellationFirstRun)->Unit(benchmark::kMillisecond)->Iterations(2);

// A second plan whose settings equal the first one's: every surface is
// reused.
void BM_SurfaceTessellationReusingRun(benchmark::State& state)
{
    SPatchModel& model = Model();
    const ParameterTexts texts = {{P::Tolerance, "0.03"}};
    model.RunPlan(model.SurfacePlan(model.geometry, texts));
    for (auto _ : state) {
        state.PauseTiming();
        const CEntityKey plan = model.SurfacePlan(model.geometry, texts);
        state.ResumeTiming();
        benchmark::DoNotOptimize(model.RunPlan(plan));
        state.PauseTiming();
        Forget(model, plan);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SurfaceTessellationReusingRun)->Unit(benchmark::kMillisecond)->Iterations(5);
}  // namespace

namespace {
// The reuse map of a plan beside 50 siblings of equal settings that all list
// the same 1,000 tessellations: one settings comparison per sibling.
void BM_CollectReusableTessellationsOf50Siblings(benchmark::State& state)
{
    SPatchModel& model = Model();
    const ParameterTexts texts = {{P::Tolerance, "0.04"}};
    static const bool made = [&] {
        for (int i = 0; i < 50; ++i)
            model.RunPlan(model.SurfacePlan(model.geometry, texts));
        return true;
    }();
    benchmark::DoNotOptimize(made);
    const CEntityKey plan = model.SurfacePlan(model.geometry, texts);
    for (auto _ : state) {
        EvaSurfaceTessellationPlan evaluator(model.database, plan);
        TessellationReuseMap map;
        evaluator.CollectReusableTessellations(map);
        benchmark::DoNotOptimize(map.size());
    }
}
BENCHMARK(BM_CollectReusableTessellationsOf50Siblings)->Unit(benchmark::kMillisecond);
}  // namespace
