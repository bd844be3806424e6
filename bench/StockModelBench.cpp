// The stock model's draw accelerator over a synthetic 500 x 500-node stock
// with a fifth of its cells complex (one to four samples on each sampled
// side, random classes and crossings). Building it should be linear in the
// complex cells; replaying every complex cell from it should pass a million
// cells a second on one thread, the rings borrowing one buffer.
//
// The stock model plan over ../shared/bench/mount_rush.stl's extent at a
// resolution giving about a million nodes, cut by a raster of a ball of 6
// (lines 0.5 apart, each following the surface every 1 mm) and a flat
// end mill of 10 on every tenth line 2 mm above it. Chopping the nodes
// should pass at least 200,000 nodes a second for each tool set (the rate of
// BM_ToolBoxSetChop); sampling the edges should be linear in the edges over
// a quarter, a half and the whole grid. What a case adds to the resident
// memory at its peak should stay within 1.25 times 16 bytes a node, 48 a
// sample list and 16 a sample, with what each tool set's build estimated
// for its cells (the counters give the terms, the bound and the ratio).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Machining/StockModel/EvaStockModel.h"
#include "Machining/StockModel/StockFixtures.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "BenchLinkLinker.h"
#include "Core/LiveWorkUnit.h"
#include "plans/StockModel/EvaStockModelPlan.h"
#include "plans/StockModel/StockModelPlanFixture.h"

namespace {
constexpr std::int32_t kNodes = 500;
// Sampling the top and right edges of this share of cells makes about a
// fifth of all cells complex: each sampled cell and its upper and right
// neighbours.
constexpr double kSampledShare = 0.072;

struct SStock
{
    CEntityDatabase database;
    CEntityKey key = kNoEntity;
    std::vector<std::pair<std::int32_t, std::int32_t>> complexCells;
};

// The stock whose sampled cells are the first quarters / 4 of one random
// choice, so that the three sizes nest.
SStock& Stock(std::int64_t quarters)
{
    static std::map<std::int64_t, std::unique_ptr<SStock>> stocks;
    std::unique_ptr<SStock>& stock = stocks[quarters];
    if (stock)
        return *stock;
    stock = std::make_unique<SStock>();
    using namespace StockFixtures;
    auto model = Grid(kNodes, kNodes, 1);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> samples(1, 4), toolClass(1, 3);
    for (SStockNode& node : model->Nodes)
        node.Z = static_cast<float>(unit(random));
    std::vector<std::pair<std::int32_t, std::int32_t>> chosen;
    for (std::int32_t t = 1; t < kNodes; ++t)
        for (std::int32_t m = 1; m < kNodes; ++m)
            if (unit(random) < kSampledShare)
                chosen.push_back({m, t});
    chosen.resize(chosen.size() * static_cast<std::size_t>(quarters) / 4);
    const auto side = [&](std::vector<SStockEdgeSample>& list) {
        const int n = samples(random);
        for (int k = 1; k <= n; ++k)
            list.push_back(Sample(k / (n + 1.0), static_cast<float>(unit(random)),
                                  static_cast<std::uint8_t>(toolClass(random)), unit(random) < 0.2,
                                  unit(random) < 0.2));
    };
    for (const auto& [m, t] : chosen) {
        SStockSampleLists& lists = ListsOf(*model, m, t);
        side(lists.XEdgeSamples);
        side(lists.YEdgeSamples);
    }
    SStockCell cell;
    for (std::int32_t t = 1; t < kNodes; ++t)
        for (std::int32_t m = 1; m < kNodes; ++m) {
            FillStockCell(cell, m - 1, m, t - 1, t, *model);
            if (cell.IsPlain())
                continue;
            MarkSlot(*model, m, t);
            stock->complexCells.push_back({m, t});
        }
    model->XBlockBounds = {0, 100, 200, 300, 400, kNodes - 1};
    model->YBlockBounds = model->XBlockBounds;
    model->BlockExtents.resize(model->BlockCount());
    model->ComputeBlockExtents();
    stock->key = Store(stock->database, *model);
    return *stock;
}

void BM_StockBuildDrawAccelerator(benchmark::State& state)
{
    SStock& stock = Stock(state.range(0));
    for (auto _ : state) {
        EvaStockModel eva(stock.database, stock.key, 1, 1, 0);
        benchmark::DoNotOptimize(eva.GetCodes().data());
    }
    state.SetComplexityN(static_cast<std::int64_t>(stock.complexCells.size()));
    state.counters["complex cells"] = static_cast<double>(stock.complexCells.size());
}
BENCHMARK(BM_StockBuildDrawAccelerator)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_StockReplayComplexCells(benchmark::State& state)
{
    SStock& stock = Stock(4);
    EvaStockModel eva(stock.database, stock.key, 1, 1, 0);
    const CStockModel& model = eva.GetModel();
    std::int64_t triangles = 0;
    SStockCell cell;
    for (auto _ : state) {
        for (const auto& [m, t] : stock.complexCells) {
            FillStockCell(cell, m - 1, m, t - 1, t, model);
            StockRing ring(&eva.GetRingBuffer());
            eva.ReplayCell(ring, cell, [&](const StockTriangleCode::STriangle& tr) {
                triangles += tr.a + tr.b + tr.c;
            });
        }
    }
    benchmark::DoNotOptimize(triangles);
    state.SetItemsProcessed(state.iterations() *
                            static_cast<std::int64_t>(stock.complexCells.size()));
    state.counters["complex cells"] = static_cast<double>(stock.complexCells.size());
    state.counters["accelerated"] = eva.HasDrawAccelerator() ? 1 : 0;
}
BENCHMARK(BM_StockReplayComplexCells)->Unit(benchmark::kMillisecond);

constexpr double kBallRadius = 3;
constexpr double kFlatRadius = 5;
constexpr float kLineSpacing = 0.5f;
constexpr float kPointStep = 1;
constexpr double kTargetNodes = 1e6;

// The plans over the model: the raster's lines dropped on it, the flat
// lines raised, both linked; one stock model plan for each share of the
// model's box in x.
struct SStockPlanBench : SStockPlans
{
    SStockPlanBench() : link(kBallRadius)
    {
        if (link.error) {
            error = link.error;
            return;
        }
        const FloatBox& box = link.model.box;
        const double top = box.zmax + 10;
        std::vector<CEntityKey> ball, flat;
        std::int32_t line = 0;
        for (float y = box.ymin; y <= box.ymax; y += kLineSpacing, ++line) {
            STestPass pass;
            for (float x = box.xmin; x <= box.xmax; x += kPointStep) {
                const double z = link.set->DropCutter(x, y, top, link.cutter).tip.z;
                pass.points.push_back({x, y, static_cast<float>(z)});
                pass.codes.push_back(pass.codes.empty() ? 0 : 1);
            }
            ball.push_back(CreateTestFrag(database, pass, 5076, line % 2 == 1));
            if (line % 10 != 0)
                continue;
            for (Cxyz<float>& p : pass.points)
                p.z += 2;
            flat.push_back(CreateTestFrag(database, pass, 5076, false));
        }
        folder = MakeFolder({MakeToolpathPlan(MakeToolpaths(ball, kBallRadius, kBallRadius)),
                             MakeToolpathPlan(MakeToolpaths(flat, kFlatRadius, 0))});
        const double area = static_cast<double>(box.xmax - box.xmin) * (box.ymax - box.ymin);
        resolution = std::sqrt(area / kTargetNodes);
    }

    // The plan over the first quarters / 4 of the box in x.
    CEntityKey Plan(std::int64_t quarters)
    {
        CEntityKey& plan = plans[quarters];
        if (plan != kNoEntity)
            return plan;
        const FloatBox& box = link.model.box;
        const float x1 = box.xmin + (box.xmax - box.xmin) * static_cast<float>(quarters) / 4;
        plan = MakeStockPlan(kTypeStockModelPlan, Box(box.xmin, x1, box.ymin, box.ymax), folder,
                             {{MachParam::MachWeaveResolution, CString(std::to_string(resolution))},
                              {MachParam::PosZLo, CString(std::to_string(box.zmin - 1))},
                              {MachParam::PosZHi, CString(std::to_string(box.zmax + 1))}});
        return plan;
    }

    SBenchLinkModel link;
    const char* error = nullptr;
    CEntityKey folder = kNoEntity;
    double resolution = 1;
    std::map<std::int64_t, CEntityKey> plans;
};

// Kept to the end of the process: its database outlives the benchmarks'
// own statics.
SStockPlanBench& PlanBench()
{
    static SStockPlanBench* bench = new SStockPlanBench;
    return *bench;
}

// One evaluation up to the chop: tool sets built, grid laid out.
struct SStockRun
{
    SStockRun(SStockPlanBench& bench, CEntityKey plan) : eva(bench.database, plan)
    {
        LiveWorkUnit unit;
        eva.PrepareToolSets(unit);
        EvaToolBoxBoundaries& boundary = eva.BoundaryToolBoxSet();
        eva.Weave = CWeave(boundary, 0, eva.Resolution);
        eva.Weave.FillFromToolBoxSet(boundary, 0, 0, false);
        eva.StockModel = std::make_unique<CEntityHolderW<CStockModel>>(
            &bench.database, kTypeStockModel, eva.StockModelKey);
        eva.InitialiseGrid();
    }
    CStockModel& Model() { return *eva.StockModel->Get(); }
    EvaStockModelPlan eva;
};

// What the build of a set estimated against its budget, from the stores
// the fill sized to that count.
std::uint64_t BuildEstimate(const ToolBoxSet& set)
{
    if (!set.built)
        return 0;
    ToolBoxSetCount record;
    record.pointCount = static_cast<std::int64_t>(set.points.capacity());
    record.lineCount = static_cast<std::int64_t>(set.lineEntries.size());
    record.arcCount = static_cast<std::int64_t>(set.arcEntries.size());
    return ToolBoxSet::EstimateBytes(record, set.grid.count);
}

// The terms of the memory bound of a run's model.
struct SStockMemory
{
    explicit SStockMemory(SStockRun& run)
    {
        const CStockModel& model = run.Model();
        nodes = static_cast<double>(model.Nodes.size());
        lists = static_cast<double>(model.SampleLists.size());
        for (const SStockSampleLists& list : model.SampleLists)
            samples += static_cast<double>(list.XEdgeSamples.size() + list.YEdgeSamples.size());
        for (const auto& holder : run.eva.ToolSets)
            toolSets += static_cast<double>(BuildEstimate(*holder.Get()));
    }
    void AddCounters(benchmark::State& state) const
    {
        constexpr double kMegabyte = 1024.0 * 1024.0;
        state.counters["sample lists"] = lists;
        state.counters["tool sets_MB"] = toolSets / kMegabyte;
        // The harness divides the case's peak growth by this.
        state.counters["memory_bound_MB"] =
            (16 * nodes + 48 * lists + 16 * samples + toolSets) / kMegabyte;
    }
    double nodes = 0, lists = 0, samples = 0, toolSets = 0;
};

void BM_StockModelChopNodes(benchmark::State& state)
{
    SStockPlanBench& bench = PlanBench();
    if (bench.error) {
        state.SkipWithError(bench.error);
        return;
    }
    const CEntityKey plan = bench.Plan(4);
    std::int64_t nodes = 0, sets = 0;
    std::optional<SStockMemory> memory;
    for (auto _ : state) {
        state.PauseTiming();
        SStockRun run(bench, plan);
        nodes = static_cast<std::int64_t>(run.Model().Nodes.size());
        sets = static_cast<std::int64_t>(run.eva.ToolSets.size());
        LiveWorkUnit unit;
        state.ResumeTiming();
        run.eva.ChopNodes(unit);
        state.PauseTiming();
        memory.emplace(run);
        state.ResumeTiming();
    }
    memory->AddCounters(state);
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["tool sets"] = static_cast<double>(sets);
    state.counters["chops"] = static_cast<double>(nodes * sets);
    // Nodes a second for each tool set.
    state.counters["chops_per_s"] = benchmark::Counter(static_cast<double>(nodes * sets) *
                                                           static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StockModelChopNodes)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StockModelSampleEdges(benchmark::State& state)
{
    SStockPlanBench& bench = PlanBench();
    if (bench.error) {
        state.SkipWithError(bench.error);
        return;
    }
    const CEntityKey plan = bench.Plan(state.range(0));
    std::int64_t edges = 0, samples = 0, complexCells = 0, nodes = 0;
    std::optional<SStockMemory> memory;
    for (auto _ : state) {
        state.PauseTiming();
        SStockRun run(bench, plan);
        LiveWorkUnit unit;
        run.eva.ChopNodes(unit);
        state.ResumeTiming();
        run.eva.SampleEdges(unit);
        state.PauseTiming();
        const CStockModel& model = run.Model();
        const std::int64_t nx = model.XCount(), ny = model.YCount();
        nodes = nx * ny;
        edges = (nx - 1) * ny + nx * (ny - 1);
        samples = complexCells = 0;
        for (const SStockSampleLists& lists : model.SampleLists) {
            samples +=
                static_cast<std::int64_t>(lists.XEdgeSamples.size() + lists.YEdgeSamples.size());
            complexCells += !lists.XEdgeSamples.empty() || !lists.YEdgeSamples.empty();
        }
        memory.emplace(run);
        state.ResumeTiming();
    }
    memory->AddCounters(state);
    state.SetComplexityN(edges);
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["edges"] = static_cast<double>(edges);
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["complex cells"] = static_cast<double>(complexCells);
}
BENCHMARK(BM_StockModelSampleEdges)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oN);
}  // namespace
