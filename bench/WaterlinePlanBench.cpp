// Waterline finishing (5174) of a real model as a user runs it: the STL
// reader loads ../shared/bench/mount_rush.stl (outside the timed region),
// a boundary about 20 mm outside the model, (-60, -45) to (65, 40), a ball of
// diameter 6 within 0.01, and the five levels 0, -5, -10, -15, -20 without
// inflexion avoidance. Timed: the whole plan, from its tool box set to the
// written passes; at the default fibres (Arg 0) and at MachWeaveResolution
// 0.1 (Arg 1). The targets are under 0.5 s and 1 s, and 40 MB at the peak.
// Each run is checked: every level holds the recorded number of closed
// loops, or the case fails. A second case runs the strategy matrix's job at
// two stepdowns (below).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchMeshes.h"
#include "BenchModelLoad.h"
#include "Core/ThreadHeap.h"
#include "Display/DisplayFixtures.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/Framework/MachiningBaseFixture.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/ZLevel/EvaZProfilePlan.h"

using namespace MachParam;

namespace {
// Closed loops per level from -20 up: the outer loop, and the small one
// round the summit at 0.
constexpr std::array<std::size_t, 5> kLoopCounts = {1, 2, 2, 3, 1};
constexpr std::array<float, 5> kLevels = {-20, -15, -10, -5, 0};

// The closed cutting frags of the plan's output per level; a frag at any
// other height or an open one makes the answer empty.
std::vector<std::size_t> ClosedLoops(SMachiningBaseDatabase& db, CEntityKey plan)
{
    std::vector<std::size_t> counts(kLevels.size(), 0);
    CEntityHolderR<CPlanBase> read(&db.database, plan);
    CEntityHolderR<CMachiningPassesCollection> passes(&db.database,
                                                      read->FindOutputKey(MachiningPasses));
    for (const CEntityKey member : passes->GetMembers().Elements()) {
        if (db.database.GetEntityStore().GetEntityType(member) != kTypeToolpathFrag)
            continue;
        CEntityHolderR<CToolpathFrag> frag(&db.database, member);
        CEntityHolderR<CTessToolpath> toolpath(&db.database, frag->toolpathKey);
        const auto at =
            std::find(kLevels.begin(), kLevels.end(), static_cast<float>(toolpath->points.offset));
        if (at == kLevels.end() || !frag->closed)
            return {};
        ++counts[static_cast<std::size_t>(at - kLevels.begin())];
    }
    return counts;
}

void BM_WaterlinePlan(benchmark::State& state)
{
    const double residentBefore = StatusKilobytes("VmHWM");
    SMachiningBaseDatabase db;
    EntityList keys(false);
    if (const char* error = LoadBenchModel(db.database, keys)) {
        state.SkipWithError(error);
        return;
    }
    const CEntityKey surfaces = MakeCollection<CTessSurfaceCollection>(db.database, keys.Elements(),
                                                                       kTypeTessSurfaceCollection);
    const CEntityKey boundaries =
        db.MakeBoundaries({SMachiningBaseDatabase::Box(-60, 65, -45, 40)});
    std::vector<std::pair<std::int32_t, CString>> texts = {
        {ToolCutterDiameter, "6"},
        {ToolCornerRadius, "3"},
        {Tolerance, "0.01"},
        {ToolThickness, "0"},
        {Stepdown, "5"},
        {PosZLo, "-20"},
        {PosZHi, "0"},
        {StepDownInflexionToleranceEnable, "false"}};
    if (state.range(0) == 1)
        texts.push_back({MachWeaveResolution, "0.1"});
    std::uint64_t heapPeak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const CEntityKey plan = db.MakeKindPlan(5174, texts, boundaries, surfaces);
        state.ResumeTiming();
        bool done = false;
        {
            EvaWaterlinePassesPlan engine(db.database, plan);
            done = engine.Evaluate(nullptr);
            const SThreadHeapStatistics& heap = GetThreadHeap()->Statistics();
            heapPeak = std::max<std::uint64_t>(heapPeak, heap.peakLargeBytes + heap.chunkMemory);
        }
        state.PauseTiming();
        const std::vector<std::size_t> loops = ClosedLoops(db, plan);
        state.ResumeTiming();
        if (!done || loops != std::vector<std::size_t>(kLoopCounts.begin(), kLoopCounts.end())) {
            state.SkipWithError("the levels differ from the true closed loops");
            return;
        }
    }
    state.counters["heap_peak_MB"] = static_cast<double>(heapPeak) * 1e-6;
    state.counters["peak_growth_MB"] = (StatusKilobytes("VmHWM") - residentBefore) / 1024.0;
}
BENCHMARK_ON_MESHES(BM_WaterlinePlan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The strategy matrix's waterline job on the same model: a ball of its
// diagonal / 40 within its diagonal / 20,000, over its outline grown by the
// ball's diameter, at the plan's own levels, at Stepdown 0.624 (Arg 624),
// where a level once lost part of its area and the slivers it left trapped
// the Voronoi offset a thousand times, and beside it at 0.63 (Arg 630).
// Timed: the whole plan. Compare the two interleaved, for example with
// --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true: the
// target is that 0.624 takes no longer than 0.63. Each run must end with
// passes written.
void BM_WaterlineTerrainStepdown(benchmark::State& state)
{
    constexpr double kBall = 2.4964059188026906;         // mm
    constexpr double kTolerance = 0.004992811837605381;  // mm
    SMachiningBaseDatabase db;
    EntityList keys(false);
    if (const char* error = LoadBenchModel(db.database, keys)) {
        state.SkipWithError(error);
        return;
    }
    const CEntityKey surfaces = MakeCollection<CTessSurfaceCollection>(db.database, keys.Elements(),
                                                                       kTypeTessSurfaceCollection);
    // The model's box, (-40.958, -24.696) to (44.862, 18.492), grown by the
    // ball's diameter.
    const CEntityKey boundaries =
        db.MakeBoundaries({SMachiningBaseDatabase::Box(-43.45462, 47.35852, -27.19290, 20.98798)});
    const auto text = [](double v) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%.17g", v);
        return CString(digits);
    };
    const std::vector<std::pair<std::int32_t, CString>> texts = {
        {ToolCutterDiameter, text(kBall)},
        {ToolCornerRadius, text(kBall / 2)},
        {Tolerance, text(kTolerance)},
        {ToolThickness, "0"},
        {Stepdown, text(static_cast<double>(state.range(0)) / 1000)}};
    for (auto _ : state) {
        state.PauseTiming();
        const CEntityKey plan = db.MakeKindPlan(5174, texts, boundaries, surfaces);
        state.ResumeTiming();
        EvaWaterlinePassesPlan engine(db.database, plan);
        if (!engine.Evaluate(nullptr)) {
            state.SkipWithError("the plan failed");
            return;
        }
    }
}
BENCHMARK_ON_MESHES(BM_WaterlineTerrainStepdown)->Arg(624)->Arg(630)->Unit(benchmark::kMillisecond);
}  // namespace
