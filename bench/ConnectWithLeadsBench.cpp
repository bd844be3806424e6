// Lead-joined connections over a real model: the box set of
// ../shared/bench/mount_rush.stl (welded into one triangulated surface,
// filed for a ball of radius 5 over the model's box widened by 6 with cells
// of 2.0), a zig-zag raster over it of rows 4 mm apart cut into pieces of
// 20 mm whose points lie on the surface every mm, and 1,000 pairs of pieces
// that a raster links: the end of a piece on one row to the start of the
// piece that runs back on the next. Each connection is a new
// CLinkMovementConnect built by ConnectWithLeads with vertical leads of
// radius 2, the overlap search on (trimming allowed, resolution 0.05 mm),
// curls of radius 2, a clear-surface distance of 2, spacing 0.05 to 0.5 mm
// and an end clearance of 2, single-threaded. The counters give the
// connections per second, the overlap trials of the lead arc search per
// connection, the nodes per connection and the failed ones.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "BenchMeshes.h"
#include "BenchLinkLinker.h"
#include "Database/EntityDatabase.h"
#include "Display/DisplayFixtures.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/FragOrder/FragOrderFixture.h"
#include "Machining/FragOrder/FragOrderTables.h"
#include "Machining/FragOrder/LinkMoveLinker.h"
#include "Machining/FragOrder/LinkMovementConnect.h"
#include "Machining/ToolBoxSet/SampleSpacing.h"
#include "StlMesh.h"
#include "Tessellation/TessSurfaceCollection.h"

namespace {
constexpr int kPairs = 1000;
constexpr double kRadius = 5;
constexpr double kLeadRadius = 2;
constexpr float kRowStep = 4;
constexpr float kPieceLength = 20;

void BM_ConnectWithLeads(benchmark::State& state)
{
    SBenchLinkModel bench(kRadius);
    if (bench.error) {
        state.SkipWithError(bench.error);
        return;
    }
    const SWeldedMesh& model = bench.model;
    CEntityDatabase& database = bench.database;
    EvaBoxSet& set = *bench.set;
    const CCutter& cutter = bench.cutter;
    const SampleSpacingTest& spacing = *bench.spacing;
    CBenchLinker linker(set, cutter, spacing, database, kLeadRadius, 2);

    // The raster: row pieces on the surface, paired with the piece that
    // runs back on the next row from above the first one's end.
    // A drop rises from its start: from the set's floor onto the model.
    const auto onSurface = [&](float x, float y) {
        return Cxyz<float>{x, y, static_cast<float>(set.DropCutter(x, y, set.baseZ, cutter).tip.z)};
    };
    const auto piece = [&](float x0, float y, float direction) {
        SOrderPass pass;
        for (int i = 0; i <= static_cast<int>(kPieceLength); ++i)
            pass.points.push_back(onSurface(x0 + direction * static_cast<float>(i), y));
        return pass;
    };
    std::vector<SOrderPass> passes;
    const float x0 = model.box.xmin + 2, x1 = model.box.xmax - 2 - kPieceLength;
    for (float y = model.box.ymin + 2; static_cast<int>(passes.size()) < 2 * kPairs;) {
        for (float x = x0; x <= x1 && static_cast<int>(passes.size()) < 2 * kPairs;
             x += kPieceLength) {
            passes.push_back(piece(x, y, 1));
            passes.push_back(piece(x + kPieceLength, y + kRowStep, -1));
        }
        y += kRowStep;
        if (y + kRowStep > model.box.ymax - 2)
            y = model.box.ymin + 2;
    }
    const std::vector<CEntityKey> frags = bench.fixture.FragsOf(passes);
    std::vector<CFragQueriesHolder> evaluators;
    evaluators.reserve(frags.size());
    for (const CEntityKey key : frags)
        evaluators.emplace_back(database, key, Quaternion{0, 0, 0, 1}, 0);
    std::vector<OrderedFragEntry> entries(kPairs);
    for (int i = 0; i < kPairs; ++i) {
        entries[i].kind = 2;
        entries[i].leadOutFrag = frags[2 * i];
        entries[i].leadInFrag = frags[2 * i + 1];
    }
    CLinkMovementConnect::SSettings settings;
    settings.clearSurfaceWithin = 2;
    settings.minArcAngle = 5 * 3.141592653589793 / 180;
    settings.trimMinOverlapDiff = 0.05;
    settings.smoothingRadius = 1;
    settings.minSmoothingAngle = 175 * 3.141592653589793 / 180;

    std::int64_t trials = 0, nodes = 0, failed = 0, capped = 0;
    double length = 0;
    for (auto _ : state) {
        for (int i = 0; i < kPairs; ++i) {
            CLinkMovementConnect move(linker, nullptr, &spacing, 0, 2, &entries[i], settings);
            move.ConnectWithLeads(evaluators[2 * i].Get(), evaluators[2 * i + 1].Get(), false,
                                  false, true, true);
            trials += move.ArcTrials();
            nodes += move.PointCount();
            failed += move.Failed() ? 1 : 0;
            capped += move.TighteningCapped() ? 1 : 0;
            length += move.LinkLength();
        }
    }
    // The lengths reach a counter, so nothing needs DoNotOptimize: GCC 12
    // miscompiles its read-write form ("+m,r") on this accumulated double,
    // reading it back from a stale stack slot (a heap byte count here).
    const double connections =
        static_cast<double>(kPairs) * static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(connections));
    state.counters["connections_per_s"] =
        benchmark::Counter(connections, benchmark::Counter::kIsRate);
    state.counters["arc_trials_per_connection"] = static_cast<double>(trials) / connections;
    state.counters["nodes_per_connection"] = static_cast<double>(nodes) / connections;
    state.counters["failed"] = static_cast<double>(failed);
    state.counters["tightening_capped"] = static_cast<double>(capped);
    state.counters["mean_length_mm"] = length / connections;
}
BENCHMARK_ON_MESHES(BM_ConnectWithLeads)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
