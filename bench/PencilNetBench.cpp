// The pencil net over a real model and over a long V-groove. Timed: the
// weave and the build (grid, edge sampling, row scan, pairing) with a ball
// of diameter 6 and the pencil passes plan's defaults (cell 2.5, big cell
// 17.5, normal change 20 degrees; the flat angle and slot limit off). The
// model is ../shared/bench/mount_rush.stl, loaded by the STL reader outside
// the timed region; the groove is z = |y| along 2,000 mm of x, about 114
// scan rows. Single-threaded. The target on both: the net's own work takes
// no longer than its drops, measured by replaying the same drop points
// through the box set's node drop alone. Counters: drops, chains, rows, the
// pools' peak, the private heap's peak and own_over_drops (the net's time
// beyond its drops over the drop time; at most 1 meets the target).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchMeshes.h"
#include "Core/LiveWorkUnit.h"
#include "Core/ThreadHeap.h"
#include "Core/ValueList.h"
#include "Database/EntityDatabase.h"
#include "Display/DisplayFixtures.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/Pencil/FullPencilNet.h"
#include "Machining/Pencil/PencilFixtures.h"
#include "BenchModelLoad.h"
#include "StlMesh.h"
#include "Tessellation/TessSurfaceCollection.h"

namespace {
constexpr double kRadius = 3;
constexpr float kBigCell = 17.5f;

// The plan's limits for the ball: the pencil defaults, the flat angle and
// the slot limit off.
SPencilLimits BenchLimits()
{
    SPencilLimits limits;
    limits.cell = 2.5;
    limits.chord = 2 * std::sin(20 * std::acos(-1.0) / 180 / 2);
    return limits;
}

// An owner over a loaded surface collection.
class CModelOwner : public IPencilNetOwner
{
public:
    CModelOwner(CEntityDatabase& database, const CEntityKey& collection, const FloatBox& box,
                const SPencilBoundary& boundary)
        : m_boundary(boundary), m_cutter(CutterFromRadii(kRadius, kRadius)),
          m_surfaces(database, collection, Quaternion{0, 0, 0, 1}, 0)
    {
        m_surfaces.BuildForCutter(box.zmin, kRadius, kRadius, box, 1.0f);
    }
    ToolBoxSet& PencilToolBoxSet() override { return *m_boundary.set; }
    EvaBoxSet& PencilSurfaces() override { return m_surfaces; }
    const CCutter& PencilDropCutter() const override { return m_cutter; }
    const CCutter& PencilCutter() const override { return m_cutter; }
    bool PencilOverthicknessIsZero() const override { return true; }
    std::int32_t AdjustContactPoint(CSCutL&) override { return 0; }
    bool NodeInRange(const CSCutLB&) override { return true; }
    bool Built() const { return m_surfaces.built; }

private:
    const SPencilBoundary& m_boundary;
    CCutter m_cutter;
    EvaBoxSet m_surfaces;
};

using Clock = std::chrono::steady_clock;

// One timed build; the replay of its drops is timed apart and reported.
void RunNet(benchmark::State& state, IPencilNetOwner& owner)
{
    const SPencilLimits limits = BenchLimits();
    const SampleSpacingTest bi(limits.minimum, limits.cell, limits.chord, limits.stepforward,
                               owner.PencilDropCutter(), -1, -1);
    SampleSpacingTest step(limits.minimum, limits.maxStep, limits.stepChord, limits.maxVertical,
                           owner.PencilDropCutter(), -1, -1);
    step.cuspLimit = limits.tolerance;
    std::vector<std::pair<float, float>> points;
    double netSeconds = 0, dropSeconds = 0;
    std::size_t chains = 0, rows = 0, poolBytes = 0;
    std::uint64_t drops = 0;
    const std::uint64_t heapBefore = GetThreadHeap()->Statistics().chunkMemory;
    for (auto _ : state) {
        points.clear();
        const auto start = Clock::now();
        {
            FullPencilNet net;
            net.dropLog = &points;
            net.BuildWeave(kBigCell, 0, owner, 0, -1);
            LiveWorkUnit unit;
            net.Build(bi, step, unit);
            chains = net.chains.size();
            rows = static_cast<std::size_t>(std::max(net.columns, net.rows));
            drops = net.dropCount;
            poolBytes = net.NodeBlocks() * FullPencilNet::kPoolBlock * sizeof(CSCutLB) +
                        net.CrossingBlocks() * FullPencilNet::kPoolBlock * sizeof(PencilCrossing);
        }
        netSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        EvaBoxSet& surfaces = owner.PencilSurfaces();
        CSCutLB node;
        const auto replay = Clock::now();
        for (const auto& [x, y] : points)
            surfaces.DropCutterToNode(node, x, y, surfaces.baseZ, owner.PencilDropCutter(), true);
        benchmark::DoNotOptimize(node);
        dropSeconds = std::chrono::duration<double>(Clock::now() - replay).count();
        state.ResumeTiming();
    }
    const SThreadHeapStatistics& heap = GetThreadHeap()->Statistics();
    state.counters["drops"] = static_cast<double>(drops);
    state.counters["chains"] = static_cast<double>(chains);
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["pool_peak_MB"] = static_cast<double>(poolBytes) / (1 << 20);
    state.counters["heap_peak_MB"] =
        static_cast<double>(heap.chunkMemory - heapBefore + heap.peakLargeBytes) / (1 << 20);
    state.counters["drop_s"] = dropSeconds;
    state.counters["own_over_drops"] =
        dropSeconds > 0 ? (netSeconds - dropSeconds) / dropSeconds : 0;
}

void BM_PencilNetModel(benchmark::State& state)
{
    CEntityDatabase database;
    EntityList keys(false);
    if (const char* error = LoadBenchModel(database, keys)) {
        state.SkipWithError(error);
        return;
    }
    const CEntityKey collection = MakeCollection<CTessSurfaceCollection>(
        database, keys.Elements(), kTypeTessSurfaceCollection);
    FloatBox model{};
    for (const auto& f : BenchModel())
        for (const Cxyz<float>& p : f)
            model.Extend(p);
    FloatBox box = model;
    box.xmin -= 5, box.xmax += 5, box.ymin -= 5, box.ymax += 5, box.zmin -= 5, box.zmax += 5;
    SPencilBoundary boundary(model.xmin, model.ymin, model.xmax, model.ymax);
    CModelOwner owner(database, collection, box, boundary);
    if (!owner.Built()) {
        state.SkipWithError("the box set was not built");
        return;
    }
    RunNet(state, owner);
}
BENCHMARK_ON_MESHES(BM_PencilNetModel)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PencilNetGroove(benchmark::State& state)
{
    SPencilBoundary boundary(0, -9, 2000, 11);
    CMeshPencilOwner owner(VGrooveFacets(-20, 2020, 30), boundary, kRadius, kRadius, 0, -10);
    RunNet(state, owner);
}
BENCHMARK(BM_PencilNetGroove)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
