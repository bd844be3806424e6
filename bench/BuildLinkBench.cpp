// Link moves over a real model: the box set of ../shared/bench/mount_rush.stl
// (welded into one triangulated surface, filed for a ball of radius 5 over
// the model's box widened by 6 with cells of 2.0), then 1,000 links between
// pairs of points on the surface 20 to 200 mm apart (fixed seed), each a new
// CLinkMovementConnect built by BuildLink with finishing, spacing 0.05 to
// 0.5 mm, end clearance 2; style 1 (plain) and style 3 (surface ramp with
// wandering, over short ramp frags at the ends), single-threaded. The
// counters give the links per second, the nodes of the paths built, and the
// allocations made after the first link: operator new calls and bytes the
// thread's private heap took from the system (none expected: the nodes of
// each move come back to the private heap's free lists and are reused).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "BenchMeshes.h"
#include "Core/ThreadHeap.h"
#include "BenchLinkLinker.h"
#include "CountedAllocations.h"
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
constexpr int kLinks = 1000;
constexpr double kRadius = 5;

void BM_BuildLink(benchmark::State& state, std::int32_t style)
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
    CBenchLinker linker(set, cutter, spacing, database);

    // Pairs on the surface, 20 to 200 mm apart, inside the model's box.
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> ux(model.box.xmin, model.box.xmax);
    std::uniform_real_distribution<double> uy(model.box.ymin, model.box.ymax);
    std::uniform_real_distribution<double> distance(20, 200), angle(0, 6.283185307179586);
    const double top = model.box.zmax + 10;
    // A drop rises from its start: from the set's floor onto the model.
    const auto onSurface = [&](double x, double y) {
        return Cxyz<double>{x, y, set.DropCutter(x, y, set.baseZ, cutter).tip.z};
    };
    struct SPair
    {
        Cxyz<double> start, end;
    };
    std::vector<SPair> pairs;
    std::vector<SOrderPass> passes;
    while (static_cast<int>(pairs.size()) < kLinks) {
        const double x = ux(random), y = uy(random), d = distance(random), a = angle(random);
        const double x1 = x + d * std::cos(a), y1 = y + d * std::sin(a);
        if (x1 < model.box.xmin || x1 > model.box.xmax || y1 < model.box.ymin ||
            y1 > model.box.ymax)
            continue;
        const SPair pair{onSurface(x, y), onSurface(x1, y1)};
        pairs.push_back(pair);
        const auto f = [](double v) { return static_cast<float>(v); };
        passes.push_back({{{f(x - 3), f(y), f(pair.start.z)}, {f(x), f(y), f(pair.start.z)}}});
        passes.push_back({{{f(x1), f(y1), f(pair.end.z)}, {f(x1 + 3), f(y1), f(pair.end.z)}}});
    }
    std::vector<CEntityKey> frags;
    if (style == 3)
        frags = bench.fixture.FragsOf(passes);
    std::vector<OrderedFragEntry> entries(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        entries[i].kind = style;
        if (style == 3) {
            entries[i].previous = frags[2 * i];
            entries[i].next = frags[2 * i + 1];
        }
    }
    CLinkMovementConnect::SSettings settings;
    settings.minArcAngle = 5 * 3.141592653589793 / 180;
    settings.smoothingRadius = 1;
    settings.minSmoothingAngle = 175 * 3.141592653589793 / 180;
    settings.wanderMidpoints = style == 3;
    settings.wanderInitialOffset = 3;
    settings.wanderRatios = {0.5, 2};
    settings.wanderDropHeight = top;

    std::int64_t allocations = 0, nodes = 0, failed = 0, capped = 0;
    std::uint64_t systemBytes = 0;
    double length = 0, chord = 0;
    for (const SPair& pair : pairs)
        chord += Length(pair.end - pair.start);
    for (auto _ : state) {
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const std::int64_t before = g_allocations;
            const std::uint64_t heapBefore = GetThreadHeap()->Statistics().totalBytesAllocated;
            CLinkMovementConnect move(linker, nullptr, &spacing, 0, 2, &entries[i], settings);
            move.BuildLink(pairs[i].start, pairs[i].end, true);
            length += move.LinkLength();
            nodes += move.PointCount();
            failed += move.Failed() ? 1 : 0;
            capped += move.TighteningCapped() ? 1 : 0;
            if (i > 0) {
                allocations += g_allocations - before;
                systemBytes += GetThreadHeap()->Statistics().totalBytesAllocated - heapBefore;
            }
        }
    }
    // The lengths reach a counter, so nothing needs DoNotOptimize: GCC 12
    // miscompiles its read-write form ("+m,r") on this accumulated double,
    // reading it back from a stale stack slot (a heap byte count here).
    const double links =
        static_cast<double>(pairs.size()) * static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(links));
    state.counters["links_per_s"] = benchmark::Counter(links, benchmark::Counter::kIsRate);
    state.counters["nodes_per_link"] = static_cast<double>(nodes) / links;
    state.counters["failed"] = static_cast<double>(failed);
    state.counters["tightening_capped"] = static_cast<double>(capped);
    state.counters["mean_length_mm"] = length / links;
    state.counters["mean_chord_mm"] = chord / static_cast<double>(pairs.size());
    state.counters["new_after_first"] = static_cast<double>(allocations);
    state.counters["heap_bytes_after_first"] = static_cast<double>(systemBytes);
}
BENCHMARK_CAPTURE_ON_MODEL(BM_BuildLink, plain, 1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE_ON_MODEL(BM_BuildLink, surfaceRamp, 3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
}  // namespace
