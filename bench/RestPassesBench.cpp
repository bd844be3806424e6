// Rest finishing passes. The model case: ../shared/bench/mount_rush.stl
// (loaded by the STL reader outside the timed region) under a rest
// finishing plan with a ball of diameter 4, the default reference ball of
// diameter 10, stepover 0.5, stepdown 0.5 and every other setting at its
// default, inside the boundary (-60, -45) to (65, 40). The whole plan runs
// once (total_s); its stages run once more by hand so that the projection
// of the sequences can be timed on its own (projection_s), without the
// writing of the toolpaths. The targets: projection queries a second at
// least a third of DropCutterRaster's drops a second (bench/
// DropCutterBench.cpp, ball 6, measured on the same machine at the same
// time: the rates of both move with the machine's load), and the projection's
// peak private heap at most twice the size of the projected passes
// (heap_over_passes <= 2), read on a thread of the projection's own whose
// heap starts empty. The refinement case: one along pass over a
// straight floor-wall fillet of 500, 5,000 and 50,000 sections a hundredth
// apart, pushed against the corner's box set with a step limit of 0.006, a
// little over half the section spacing, so that about 1,000, 10,000 and
// 100,000 samples result;
// the target is a constant rate of samples a second at every size (linear).
// Single-threaded. Counters: sequences, passes, samples, inserted samples,
// projection queries and the projection's peak private heap.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "BenchMeshes.h"
#include "BenchModelLoad.h"
#include "RestBenchSupport.h"
#include "Core/LiveWorkUnit.h"
#include "Core/ThreadHeap.h"
#include "Machining/BoxSet/BoxSetFixtures.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/RestFinishing/FilletContext.h"
#include "Machining/RestFinishing/FilletFixtures.h"
#include "Machining/RestFinishing/FilletProjection.h"
#include "plans/Framework/MachiningBaseFixture.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/RestFinishing/EvaRestFinishingPassesPlan.h"
#include "plans/RestFinishing/RestFinishingPassesPlan.h"

using namespace MachParam;

namespace {
struct SPassCounts
{
    std::uint64_t passes = 0, samples = 0;
};

SPassCounts Count(const TList<CProjectedFilletSequence>& projected)
{
    SPassCounts counts;
    for (const CProjectedFilletSequence& sequence : projected)
        for (const ProjectedPass& pass : sequence.passes) {
            counts.passes += pass.empty() ? 0 : 1;
            counts.samples += pass.size();
        }
    return counts;
}

void BM_RestPassesModel(benchmark::State& state)
{
    SMachiningBaseDatabase db;
    CEntityKey surfaces = kNoEntity, boundaries = kNoEntity;
    if (!LoadRestModel(state, db, surfaces, boundaries))
        return;
    const std::vector<std::pair<std::int32_t, CString>> texts = {{ToolCutterDiameter, "4"},
                                                                 {ToolCornerRadius, "2"},
                                                                 {MachStepover, "0.5"},
                                                                 {Stepdown, "0.5"}};
    double totalSeconds = 0, projectionSeconds = 0;
    std::uint64_t sequences = 0, queries = 0, inserted = 0, heapPeak = 0;
    SPassCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        const CEntityKey plan =
            db.MakeKindPlan(kTypeRestFinishingPassesPlan, texts, boundaries, surfaces);
        {
            state.ResumeTiming();
            const auto start = RestBenchClock::now();
            EvaRestFinishingPassesPlan whole(db.database, plan);
            whole.Evaluate(nullptr);
            totalSeconds = SecondsSince(start);
            state.PauseTiming();
        }
        {
            EvaRestFinishingPassesPlan engine(db.database, plan);
            LiveWorkUnit unit;
            CCutter own;
            if (!ReadRestInputs(state, engine, unit, own))
                return;
            BuildRestChains(engine, unit, own);
            engine.PrepareFilletPlan();
            engine.BuildFillets();
            CFilletContext& context = engine.FilletContext();
            sequences = context.sequences.size();
            context.insertedSamples = 0;
            const std::uint64_t queriesBefore = context.plan->queries;
            // The projection runs on a thread of its own, whose private heap
            // starts empty: the heap's peak there is what the projection
            // held at once, its passes included, and none of the earlier
            // stages' peaks, which the main thread's counters keep.
            state.ResumeTiming();
            std::thread([&] {
                LiveWorkUnit own;
                TList<CProjectedFilletSequence> projected;
                const auto start = RestBenchClock::now();
                context.ProjectSequences(projected, own);
                projectionSeconds = SecondsSince(start);
                heapPeak = HeapPeak();
                counts = Count(projected);
            }).join();
            state.PauseTiming();
            queries = context.plan->queries - queriesBefore;
            inserted = context.insertedSamples;
        }
        state.ResumeTiming();
    }
    const double passBytes = static_cast<double>(counts.samples) * sizeof(CFilletProjection);
    state.counters["sequences"] = static_cast<double>(sequences);
    state.counters["passes"] = static_cast<double>(counts.passes);
    state.counters["samples"] = static_cast<double>(counts.samples);
    state.counters["inserted"] = static_cast<double>(inserted);
    state.counters["queries"] = static_cast<double>(queries);
    state.counters["total_s"] = totalSeconds;
    state.counters["projection_s"] = projectionSeconds;
    state.counters["queries_per_s"] =
        projectionSeconds > 0 ? static_cast<double>(queries) / projectionSeconds : 0;
    state.counters["heap_peak_MB"] = static_cast<double>(heapPeak) / (1 << 20);
    state.counters["passes_MB"] = passBytes / (1 << 20);
    state.counters["heap_over_passes"] =
        passBytes > 0 ? static_cast<double>(heapPeak) / passBytes : 0;
}
BENCHMARK_ON_MESHES(BM_RestPassesModel)->Unit(benchmark::kMillisecond)->Iterations(1);

using Facet = std::array<Cxyz<float>, 3>;

void AddQuad(std::vector<Facet>& facets, Cxyz<float> a, Cxyz<float> b, Cxyz<float> c, Cxyz<float> d)
{
    facets.push_back({a, b, c});
    facets.push_back({a, c, d});
}

// The floor z = 0 over x 0..30 and the wall x = 0 up to z 30 along y
// -10..length + 10, its box set for a Ø4 ball, and the floor-wall fillet of
// a Ø10 reference ball along y 0..length of the given sections.
struct SCornerPass
{
    explicit SCornerPass(std::int32_t sections)
    {
        const float length = 0.01f * static_cast<float>(sections);
        std::vector<Facet> facets;
        AddQuad(facets, {0, -10, 0}, {30, -10, 0}, {30, length + 10, 0}, {0, length + 10, 0});
        AddQuad(facets, {0, -10, 0}, {0, length + 10, 0}, {0, length + 10, 30}, {0, -10, 30});
        collection = MakeSurfaceCollection(database, {MakeFacets(database, facets)});
        cutter.InitFromRadii(2, 2);
        reference.InitFromRadii(5, 5);
        auto built = std::make_unique<EvaBoxSet>(database, collection, IdentityOrientation(), 0);
        built->BuildForCutter(-20, 2, 2, {1, -40, 40, -40, length + 40, -20, 40}, 1);
        built->KeepRawFacetCopies();
        holder.Assign(std::move(built));
        plan.surfaces = holder.Get();
        plan.cutter = &cutter;
        plan.reference = &reference;
        plan.machTolerance = 0.01;
        plan.steps = {0.001, 0.01, 0.006, -1, -1};
        plan.PrepareCutters();
        context.plan = &plan;
        context.settings.minDepthOfCut = 0.01;
        context.settings.maxDepthOfCut = 2;
        context.settings.lowestZ = -10;
        const PencilChain& chain = hand.Chain(FloorWallCorner(5, 0, 0.01, sections));
        fillet = CFillet(chain, chain.begin(), chain.end(), hand.cutter, false);
        sequence.pieces.push_back(&fillet);
        sequence.positions = {0.5};
    }

    CEntityDatabase database;
    CEntityKey collection = kNoEntity;
    EvaluatorHolder<EvaBoxSet> holder;
    CCutter cutter, reference;
    SFilletPlan plan;
    CFilletContext context;
    CHandChains hand{5};
    CFillet fillet;
    CFilletSequence sequence;
};

void BM_RefineAlongPass(benchmark::State& state)
{
    const auto sections = static_cast<std::int32_t>(state.range(0));
    SCornerPass corner(sections);
    std::uint64_t samples = 0, inserted = 0;
    for (auto _ : state) {
        corner.context.insertedSamples = 0;
        CProjectedFilletSequence projected;
        corner.context.AlongPasses(corner.sequence, projected, true);
        benchmark::ClobberMemory();
        state.PauseTiming();
        samples = 0;
        for (const ProjectedPass& pass : projected.passes)
            samples += pass.size();
        inserted = corner.context.insertedSamples;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(samples));
    state.counters["sections"] = static_cast<double>(sections);
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["inserted"] = static_cast<double>(inserted);
    state.counters["samples_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * samples), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RefineAlongPass)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
}  // namespace
