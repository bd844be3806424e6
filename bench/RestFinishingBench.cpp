// Rest finishing fillets. The model case: ../shared/bench/mount_rush.stl
// (loaded by the STL reader outside the timed region) under a rest
// finishing plan with a ball of diameter 6, the default reference ball of
// diameter 10 and every other setting at its default, inside the boundary
// (-60, -45) to (65, 40). The plan's inputs and pencil net are built first
// (not timed), then the timed stage: the net's paths cut into chains,
// repaired and cleaned, their contact paths judged against the boundaries,
// and the fillets made and smoothed. The same net is then built once more
// on its own for FullPencilNet::Build's time (build_s). The target: the
// stage takes at most a quarter of the build (stage_over_build <= 0.25).
// The smoothing case: SmoothFillet on shallow floor-wall fillets of 10,000,
// 30,000 and 100,000 sections whose contacts wander by 0.02 radians; the
// target is 50,000 sections a second at every size (linear). Single-threaded.
// Counters: chains, fillets, sections and the private heap's peak.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "BenchMeshes.h"
#include "BenchModelLoad.h"
#include "RestBenchSupport.h"
#include "Core/LiveWorkUnit.h"
#include "Core/ThreadHeap.h"
#include "Machining/RestFinishing/FilletSmoothing.h"
#include "plans/Framework/MachiningBaseFixture.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/RestFinishing/EvaRestFinishingPassesPlan.h"
#include "plans/RestFinishing/RestFinishingPassesPlan.h"

using namespace MachParam;

namespace {
void BM_RestFilletsModel(benchmark::State& state)
{
    SMachiningBaseDatabase db;
    CEntityKey surfaces = kNoEntity, boundaries = kNoEntity;
    if (!LoadRestModel(state, db, surfaces, boundaries))
        return;
    const std::vector<std::pair<std::int32_t, CString>> texts = {{ToolCutterDiameter, "6"},
                                                                 {ToolCornerRadius, "3"}};
    double stageSeconds = 0, buildSeconds = 0;
    std::size_t chains = 0, fillets = 0, sections = 0;
    std::uint64_t heapPeak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const CEntityKey plan =
            db.MakeKindPlan(kTypeRestFinishingPassesPlan, texts, boundaries, surfaces);
        {
            EvaRestFinishingPassesPlan engine(db.database, plan);
            LiveWorkUnit unit;
            CCutter own;
            if (!ReadRestInputs(state, engine, unit, own))
                return;
            state.ResumeTiming();
            const auto start = RestBenchClock::now();
            BuildRestChains(engine, unit, own);
            engine.BuildFillets();
            stageSeconds = SecondsSince(start);
            state.PauseTiming();

            chains = 0;
            for (const TList<PencilChain>& list : engine.PencilChains())
                chains += list.size();
            const CFilletContext& context = engine.FilletContext();
            fillets = context.steepFillets.size() + context.shallowFillets.size();
            sections = 0;
            for (const CFillet& fillet : context.steepFillets)
                sections += fillet.sections.size();
            for (const CFillet& fillet : context.shallowFillets)
                sections += fillet.sections.size();

            // The net once more, with the same owner, limits and cutter.
            engine.cutter = engine.ReferenceCutter();
            FullPencilNet net;
            net.BuildWeave(static_cast<float>(engine.GetRealParameter(PencilBigCellResolution)), 0,
                           engine, engine.PencilNet().overthickness, -1);
            const auto build = RestBenchClock::now();
            net.Build(*engine.PencilSpacing().test, engine.StepTest(), unit);
            buildSeconds = SecondsSince(build);
            engine.cutter = own;
            heapPeak = std::max(heapPeak, HeapPeak());
        }
        state.ResumeTiming();
    }
    state.counters["chains"] = static_cast<double>(chains);
    state.counters["fillets"] = static_cast<double>(fillets);
    state.counters["sections"] = static_cast<double>(sections);
    state.counters["heap_peak_MB"] = static_cast<double>(heapPeak) / (1 << 20);
    state.counters["stage_s"] = stageSeconds;
    state.counters["build_s"] = buildSeconds;
    state.counters["stage_over_build"] = buildSeconds > 0 ? stageSeconds / buildSeconds : 0;
}
BENCHMARK_ON_MESHES(BM_RestFilletsModel)->Unit(benchmark::kMillisecond)->Iterations(1);

// A floor-wall corner along +y of radius 5, one section a millimetre, its
// contacts turned about the corner by up to noise radians.
CFillet ShallowFillet(std::int64_t count, double noise)
{
    constexpr double kRadius = 5;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> angle(-noise, noise);
    CFillet fillet;
    for (std::int64_t k = 0; k < count; ++k) {
        const FilletPoint c{0, static_cast<double>(k), 0};
        const double a = angle(random), b = angle(random);
        // Wall side -x turned in xz, floor side -z turned in xz.
        const FilletPoint wall{-std::cos(a), 0, std::sin(a)};
        const FilletPoint floor{std::sin(b), 0, -std::cos(b)};
        CFilletSection section;
        section.Build(c + wall * kRadius, c, c + floor * kRadius, kRadius);
        fillet.sections.push_back(section);
    }
    fillet.Reparametrise();
    return fillet;
}

void BM_SmoothShallowFillet(benchmark::State& state)
{
    const std::int64_t count = state.range(0);
    std::uint64_t heapPeak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CFillet fillet = ShallowFillet(count, 0.02);
        state.ResumeTiming();
        SmoothFillet(fillet, 0.02, true);
        benchmark::ClobberMemory();
        state.PauseTiming();
        heapPeak = std::max(heapPeak, HeapPeak());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["sections"] = static_cast<double>(count);
    state.counters["sections_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * count), benchmark::Counter::kIsRate);
    state.counters["heap_peak_MB"] = static_cast<double>(heapPeak) / (1 << 20);
}
BENCHMARK(BM_SmoothShallowFillet)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
}  // namespace
