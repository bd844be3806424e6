// Constant-stepover passes from 2D boundaries over ../shared/bench/mount_rush.stl
// (loaded outside the timing): kind 5132's evaluator with a ball of diameter
// 6 inside the model's XY box inset by 5, stepover 1 horizontally and
// vertically (height scale 1), resolution 0.5, offsets limited to 10. The
// plan and its evaluator are made outside the timing; the timed region is
// the evaluation: set-up (which prepares the triangle box set), the
// outline, the ten offset steps, the trim and the commit. Targets,
// single-threaded: the run under 5 s, peak memory under 128 MB.
// Outside the timing the pass count (frags in the output) must be the same
// on every run and equal the figure below, and every point node a run took
// must be back in the point pool when it ends. Counters: passes, refused
// splits, pool nodes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchModelLoad.h"
#include "Core/LiveWorkUnit.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessToolpathCollections.h"
#include "plans/Framework/MachiningBaseFixture.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/Stepover/ConstantStepoverPlans.h"
#include "plans/Stepover/EvaConstantStepoverBoundaryPlans.h"

using namespace MachParam;

namespace {
constexpr float kInset = 5;  // mm inside the model's XY box
// The frags the run writes into its passes collection: a change of it is a
// change of the answer.
constexpr std::size_t kPasses = 14;

struct SRun
{
    std::size_t passes = 0;
    std::uint32_t refused = 0;
    std::uint64_t poolNodes = 0;
    std::uint64_t allocated = 0;
    bool ok = false;
};

CEntityKey MakePlan(SMachiningBaseDatabase& db, CEntityKey surfaces, CEntityKey boundaries)
{
    const std::vector<std::pair<std::int32_t, CString>> texts = {
        {ToolParam::ToolCutterDiameter, "6"}, {ToolParam::ToolCornerRadius, "3"},
        {MachConstStepoverHorizontal, "1"},   {MachConstStepoverVertical, "1"},
        {MachWeaveResolution, "0.5"},         {MachConstLimitOffsets, "true"},
        {MachConstNumberOfOffsets, "10"},
    };
    const CEntityKey plan = db.MakeKindPlan(CConstantStepoverPassesFrom2DBoundariesPlan::kKind,
                                            texts, boundaries, surfaces);
    db.BindInput(plan, DriveBoundaries, db.MakeSourcePlan(kOutputBoundaries, boundaries));
    return plan;
}

std::size_t OutputPasses(SMachiningBaseDatabase& db, CEntityKey plan)
{
    CEntityHolderR<CPlanBase> read(&db.database, plan);
    CEntityHolderR<CMachiningPassesCollection> passes(&db.database,
                                                      read->FindOutputKey(MachiningPasses));
    return passes->GetMembers().Size();
}

void BM_ConstantStepoverFrom2DBoundaries(benchmark::State& state)
{
    SMachiningBaseDatabase db;
    CEntityKey surfaces = kNoEntity;
    if (const char* error = LoadBenchCollection(db.database, surfaces)) {
        state.SkipWithError(error);
        return;
    }
    FloatBox box;
    {
        CEntityHolderR<CTessCollection> collection(&db.database, surfaces);
        box = collection->GetExtents(0, 0, 0);
    }
    const CEntityKey boundaries = db.MakeBoundaries({SMachiningBaseDatabase::Box(
        box.xmin + kInset, box.xmax - kInset, box.ymin + kInset, box.ymax - kInset)});

    SRun last;
    std::size_t first = 0;
    bool firstRun = true;
    for (auto _ : state) {
        state.PauseTiming();
        const CEntityKey plan = MakePlan(db, surfaces, boundaries);
        SRun run;
        {
            EvaConstantStepoverPassesFrom2DBoundariesPlan evaluator(db.database, plan);
            LiveWorkUnit unit;
            state.ResumeTiming();
            run.ok = evaluator.Evaluate(&unit);
            state.PauseTiming();
            run.refused = evaluator.subdivisionOverflows;
            run.poolNodes = evaluator.pointPool.size();
            run.allocated = evaluator.pointPool.allocated - evaluator.pointPool.freed;
        }
        run.passes = OutputPasses(db, plan);
        if (!run.ok) {
            state.SkipWithError("the evaluation failed");
            return;
        }
        if (run.poolNodes != run.allocated) {
            state.SkipWithError(
                ("point nodes outside the pool: " + std::to_string(run.allocated - run.poolNodes))
                    .c_str());
            return;
        }
        if (firstRun)
            first = run.passes;
        firstRun = false;
        if (run.passes != first || run.passes != kPasses) {
            state.SkipWithError(
                ("the run wrote " + std::to_string(run.passes) + " passes").c_str());
            return;
        }
        last = run;
        state.ResumeTiming();
    }
    state.counters["passes"] = static_cast<double>(last.passes);
    state.counters["refused_splits"] = static_cast<double>(last.refused);
    state.counters["pool_nodes"] = static_cast<double>(last.poolNodes);
}
BENCHMARK(BM_ConstantStepoverFrom2DBoundaries)->Unit(benchmark::kMillisecond)->Iterations(2);
}  // namespace
