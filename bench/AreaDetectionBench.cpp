// Shallow area detection (5130's evaluator) on ../shared/bench/mount_rush.stl
// as a user runs it: a ball of diameter 6, contact angles 0 to 30 degrees,
// resolution 0.5 and one offset of 0.5, inside the boundary (-60, -45) to
// (65, 40). The model is loaded and the box sets are built outside the
// timing; timed is the scan, the outlines, their offset and their output.
// Target, single-threaded: under 3 s, peak memory under 96 MB. Counters: the
// cells rescanned for the offset and the profiles removed as small. Each run
// is checked outside the timing: it writes the recorded number of
// boundaries, or the case fails; before the runs the outlines as detected
// are checked against single drops of the ball. The silhouette case follows
// below.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "BenchMeshes.h"
#include "BenchModelLoad.h"
#include "Core/LiveWorkUnit.h"
#include "Display/DisplayFixtures.h"
#include "Machining/ToolBoxSet/ContactPoint.h"
#include "plans/Boundary/AreaDetectionFixture.h"
#include "plans/Boundary/SilhouetteBoundaryPlan.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

using namespace MachParam;

namespace {
// The boundaries the shallow areas of the model give.
constexpr std::size_t kBoundaries = 46;

std::size_t BoundaryCount(SAreaDetectionDatabase& db, CEntityKey plan)
{
    CEntityHolderR<CEntityCollection> collection(&db.database, db.OutputOf(plan));
    return collection->GetMembers().Elements().size();
}

// The region the shallow areas are detected in, and how far from its
// border an outline point is taken to lie on it (mm).
const FloatBox kRegion = SMachiningBaseDatabase::Box(-60, 65, -45, 40);
constexpr double kBorderBand = 1.0;
// The spacing of the drops along each of the four directions from an
// outline point (mm): finer than the slivers of slope near the limit that
// the scan's bisection finds.
constexpr double kReachSampleStep = 0.001;

// The outlines as detected (no offset) against drops of the plan's ball made
// one by one: beside every point off the region's border, within the scan's
// step along x or y, the ball touches the model beyond 30 degrees. The
// failure, or empty.
std::string CheckDetectedOutlines(SAreaDetectionDatabase& db, CEntityKey surfaces)
{
    const AreaTexts texts = {{MachWeaveResolution, "0.5"}, {MachConstStepover, "0"}};
    const CEntityKey plan = db.MakeAreaPlan(kTypeDetectShallowAreasPlan, surfaces, kRegion, texts);
    EvaAreaDetectShallowPlan evaluator(db.database, plan);
    LiveWorkUnit preparation;
    evaluator.PrepareBoxSets(0, preparation);
    LiveWorkUnit detection;
    evaluator.DetectAreas(detection);
    const double reach = std::max(evaluator.GetRealParameter(MachFibreEndpointTolerance),
                                  evaluator.GetRealParameter(MinHorizontalStepForward));
    const double steep = std::cos(30 * std::acos(-1.0) / 180);
    std::size_t checked = 0;
    CEntityHolderR<CEntityCollection> collection(&db.database, db.OutputOf(plan));
    for (const CEntityKey frag : collection->GetMembers().Elements()) {
        CEntityHolderR<CToolpathFrag> held(&db.database, frag);
        CEntityHolderR<CTessBoundary> boundary(&db.database, held->toolpathKey);
        for (const GridC& pass : boundary->passes)
            for (std::uint64_t i = 0; i < pass.count; ++i) {
                if (pass.GetGridVal(i).IsArcCentre())
                    continue;
                const Cxyz<float> p = boundary->points.Point(pass.GetGridVal(i).PointIndex());
                if (p.x < kRegion.xmin + kBorderBand || p.x > kRegion.xmax - kBorderBand ||
                    p.y < kRegion.ymin + kBorderBand || p.y > kRegion.ymax - kBorderBand)
                    continue;
                // The normal jumps between facets: the steep contact may lie
                // anywhere up to the reach, so the whole stretch is sampled.
                bool steepNearby = false;
                const int samples = static_cast<int>(std::ceil(reach / kReachSampleStep));
                for (int k = 0; k <= samples && !steepNearby; ++k) {
                    const double d = reach * k / samples;
                    for (const Cxy<double> dir : {Cxy<double>{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                        const SCutterLocation drop = evaluator.DropCutterAt(
                            {p.x + d * dir.x, p.y + d * dir.y}, evaluator.Surfaces().baseZ);
                        if (DecodeContactNormal(drop.contact, evaluator.GetCutter()).z < steep)
                            steepNearby = true;
                    }
                }
                if (!steepNearby)
                    return "no drop beyond 30 degrees within " + std::to_string(reach) + " of (" +
                           std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
                ++checked;
            }
    }
    if (checked == 0)
        return "no outline point to check";
    return {};
}

void BM_ShallowAreas(benchmark::State& state)
{
    const double residentBefore = StatusKilobytes("VmHWM");
    SAreaDetectionDatabase db;
    EntityList keys(false);
    if (const char* error = LoadBenchModel(db.database, keys)) {
        state.SkipWithError(error);
        return;
    }
    const CEntityKey surfaces = MakeCollection<CTessSurfaceCollection>(db.database, keys.Elements(),
                                                                       kTypeTessSurfaceCollection);
    if (const std::string failure = CheckDetectedOutlines(db, surfaces); !failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    const AreaTexts texts = {{MachWeaveResolution, "0.5"}, {MachConstStepover, "0.5"}};
    std::uint64_t rescanned = 0;
    std::size_t removed = 0;
    std::size_t boundaries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const CEntityKey plan =
            db.MakeAreaPlan(kTypeDetectShallowAreasPlan, surfaces, kRegion, texts);
        {
            EvaAreaDetectShallowPlan evaluator(db.database, plan);
            LiveWorkUnit preparation;
            evaluator.PrepareBoxSets(0, preparation);
            LiveWorkUnit detection;
            state.ResumeTiming();
            evaluator.DetectAreas(detection);
            state.PauseTiming();
            rescanned = evaluator.RescannedCells();
            removed = evaluator.RemovedProfiles();
        }
        boundaries = BoundaryCount(db, plan);
        state.ResumeTiming();
        if (boundaries != kBoundaries) {
            state.SkipWithError(("the run wrote " + std::to_string(boundaries) +
                                 " boundaries, not the recorded count")
                                    .c_str());
            return;
        }
    }
    state.counters["rescanned_cells"] = static_cast<double>(rescanned);
    state.counters["removed_profiles"] = static_cast<double>(removed);
    state.counters["boundaries"] = static_cast<double>(boundaries);
    state.counters["peak_growth_MB"] = (StatusKilobytes("VmHWM") - residentBefore) / 1024.0;
}
BENCHMARK_ON_MESHES(BM_ShallowAreas)->Unit(benchmark::kMillisecond);

// The loops the silhouette of the model gives inside the boundary: the
// model's outline and the boundary itself.
constexpr std::size_t kSilhouetteBoundaries = 2;

// The silhouette at aperture 0.1 and resolution 0.3 from below the model,
// inside the same boundary: timed is the evaluation (the constraint cells,
// the weave fill, the facet visit, the loop sweep and the boundaries'
// output); the model and the plan's evaluator (its surfaces' box set) are
// made outside the timing. Target, single-threaded: under 1 s.
void BM_Silhouette(benchmark::State& state)
{
    const double residentBefore = StatusKilobytes("VmHWM");
    SAreaDetectionDatabase db;
    EntityList keys(false);
    if (const char* error = LoadBenchModel(db.database, keys)) {
        state.SkipWithError(error);
        return;
    }
    const CEntityKey surfaces = MakeCollection<CTessSurfaceCollection>(db.database, keys.Elements(),
                                                                       kTypeTessSurfaceCollection);
    const CEntityKey constraint =
        db.MakeBoundaries({SMachiningBaseDatabase::Box(-60, 65, -45, 40)});
    std::size_t boundaries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CEntityKey plan = kNoEntity;
        db.database.CreateEntity(kTypeSilhouetteBoundaryPlan, plan);
        const CEntityKey output =
            db.MakeCollection<CTessBoundaryCollection>(kTypeTessBoundaryCollection);
        db.Edit(plan, [&](CPlanBase& p) {
            p.Outputs().insert(p.Outputs().begin(), {static_cast<std::uint32_t>(kOutputBoundaries),
                                                     kOutputKind, output, false});
        });
        db.SetText(plan, ToolShaftRadius, "0.1");
        db.SetText(plan, MachWeaveResolution, "0.3");
        db.BindInput(plan, ConstraintBoundaries, db.MakeSourcePlan(kOutputBoundaries, constraint));
        db.BindInput(plan, Surfaces, db.MakeSourcePlan(kOutputTessellations, surfaces));
        {
            EvaSilhouetteBoundaryPlan evaluator(db.database, plan);
            LiveWorkUnit unit;
            state.ResumeTiming();
            evaluator.Evaluate(&unit);
            state.PauseTiming();
        }
        boundaries = BoundaryCount(db, plan);
        state.ResumeTiming();
        if (boundaries != kSilhouetteBoundaries) {
            state.SkipWithError(("the run wrote " + std::to_string(boundaries) +
                                 " boundaries, not the recorded count")
                                    .c_str());
            return;
        }
    }
    state.counters["boundaries"] = static_cast<double>(boundaries);
    state.counters["peak_growth_MB"] = (StatusKilobytes("VmHWM") - residentBefore) / 1024.0;
}
BENCHMARK_ON_MESHES(BM_Silhouette)->Unit(benchmark::kMillisecond);
}  // namespace
