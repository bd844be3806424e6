// The count and fill build of a tool box set over a raster toolpath of
// 1,000,000 straight segments and 10,000 flat arcs: 10,000 passes of 100
// segments along x, each ending in a half turn up to the next row, one frag
// a pass, over two toolpaths (a point code names at most 2^20 points). The
// build should pass 2 million segments a second, linearly; the bytes per
// segment of the stores are reported beside the build's own estimate
// 32 (cells + arcs) + 12 points + 24 lines. Chop queries on the built set
// of 10,000 passes, at random points over the raster, should pass 200,000 a
// second on one thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "Core/ValueList.h"
#include "Database/EntityStore.h"
#include "Geometry/GridC.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/ToolBoxSet/ToolChopPos.h"
#include "Machining/Tools/Cutter.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Support/LogCapture.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
constexpr int kSegmentsPerPass = 100;
constexpr double kPassLength = 1000;  // mm
constexpr double kRowStep = 1;        // mm
constexpr std::uint64_t kAnticlockwise = 0x5000000;

struct SRaster
{
    SCapturedLogDatabase captured;
    EntityList frags{false};
};

// The raster of the given number of passes, made once.
SRaster& Raster(int passes)
{
    static std::map<int, std::unique_ptr<SRaster>> rasters;
    std::unique_ptr<SRaster>& raster = rasters[passes];
    if (raster)
        return *raster;
    raster = std::make_unique<SRaster>();
    CEntityDatabase& db = raster->captured.database;
    const int perToolpath = std::min(passes, 5000);
    for (int first = 0; first < passes; first += perToolpath) {
        CEntityKey key = kNoEntity;
        const int count = std::min(perToolpath, passes - first);
        {
            CEntityHolderW<CTessToolpathMill> toolpath(&db, kTypeTessToolpathMill, key);
            MsArray points;
            std::vector<GridC> grids;
            std::uint64_t next = 0;
            for (int p = first; p < first + count; ++p) {
                const bool forwards = p % 2 == 0;
                const double y = p * kRowStep;
                std::vector<CGridVal> codes;
                for (int i = 0; i <= kSegmentsPerPass; ++i) {
                    const double t = double(i) / kSegmentsPerPass;
                    const double x = (forwards ? t : 1 - t) * kPassLength;
                    points.AppendPoint({float(x), float(y), 0});
                    codes.push_back(CGridVal::FromCode(next++));
                }
                // The half turn to the next row's start, about the point between.
                const float x = forwards ? float(kPassLength) : 0;
                points.AppendPoint({x, float(y + kRowStep / 2), 0});
                codes.push_back(
                    CGridVal::FromCode(next++ | (forwards ? kAnticlockwise : 0x4000000)));
                points.AppendPoint({x, float(y + kRowStep), 0});
                codes.push_back(CGridVal::FromCode(next++));
                grids.push_back(ToStoredGrid(TGridC(codes.data(), codes.size())));
            }
            toolpath->AppendPasses(points, grids);
            toolpath->RecomputeBox();
        }
        db.GetEntityStore().CommitEntity(key);
        for (int p = 0; p < count; ++p) {
            CEntityKey frag = kNoEntity;
            const std::uint64_t last = kSegmentsPerPass + 2;
            CreateFragOfToolpath(frag, db, key, std::uint64_t(p), true, FragPosition{0, {}, 0},
                                 true, FragPosition{last, {}, 2}, false, false, false);
            raster->frags.Add(frag);
        }
    }
    // The store's archiver writes the new entities' pages in the background:
    // part of making the raster, not of building over it, so it is let finish
    // here rather than share the core with the timed builds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!db.GetEntityStore().GetArchiveQueue().empty() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return *raster;
}

void BM_ToolBoxSetBuild(benchmark::State& state)
{
    const int passes = static_cast<int>(state.range(0));
    SRaster& raster = Raster(passes);
    std::int64_t lines = 0, arcs = 0, cells = 0, points = 0, stamps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto set = std::make_unique<EvaToolBoxFrags>(raster.captured.database, raster.frags,
                                                     Quaternion{0, 0, 0, 1}, 0);
        state.ResumeTiming();
        set->BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);
        state.PauseTiming();
        if (!set->built)
            state.SkipWithError("the set was not built");
        lines = std::int64_t(set->lineEntries.size());
        arcs = std::int64_t(set->arcEntries.size());
        cells = set->grid.count;
        points = set->pointCount;
        stamps = std::int64_t(set->stamps.size());
        set.reset();
        state.ResumeTiming();
    }
    const double segments = double(passes) * (kSegmentsPerPass + 1);
    state.SetItemsProcessed(state.iterations() * std::int64_t(segments));
    const double bytes =
        double(sizeof(CellRange<LineEntry>) + sizeof(CellRange<ArcEntry>)) * cells +
        double(sizeof(ArcEntry)) * arcs + double(sizeof(Point3f)) * points +
        double(sizeof(LineEntry)) * lines + double(sizeof(std::int32_t)) * stamps;
    state.counters["bytes_per_segment"] = bytes / segments;
    state.counters["estimate_per_segment"] =
        double(32 * (cells + arcs) + 12 * points + 24 * lines) / segments;
    state.counters["cells"] = double(cells);
    state.counters["line_entries"] = double(lines);
    state.counters["arc_entries"] = double(arcs);
}

void BM_ToolBoxSetChop(benchmark::State& state, double radius, double corner)
{
    constexpr int kPasses = 10000;
    SRaster& raster = Raster(kPasses);
    // Built on the thread that queries it, whose private heap holds the
    // stores; the build stays outside the timed loop.
    auto set = std::make_unique<EvaToolBoxFrags>(raster.captured.database, raster.frags,
                                                 Quaternion{0, 0, 0, 1}, 0);
    // Argument: the cell size, -1 automatic (10 over this raster).
    set->BuildToolBoxSetRoundEverything(true, static_cast<float>(state.range(0)), 1.0f);
    if (!set->built) {
        state.SkipWithError("the set was not built");
        return;
    }
    CCutter cutter;
    cutter.InitFromRadii(radius, corner);
    // The points are drawn before the timed loop so that the generator's
    // cost stays out of the figure; the queue is long enough to leave the
    // caches cold for most queries.
    std::mt19937 random(48);
    std::uniform_real_distribution<double> x(0, kPassLength);
    std::uniform_real_distribution<double> y(0, kPasses * kRowStep);
    std::vector<std::pair<double, double>> queries(1 << 16);
    for (auto& q : queries)
        q = {x(random), y(random)};
    const Quaternion identity{0, 0, 0, 1};
    std::size_t i = 0;
    double sum = 0;
    for (auto _ : state) {
        const auto& [qx, qy] = queries[i++ & (queries.size() - 1)];
        CToolChopPos chop(qx, qy, 10.0, cutter, 0.01);
        chop.ChopToolBoxSet(*set, identity);
        sum += chop.height;
        benchmark::DoNotOptimize(chop.height);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["cell_size"] = set->grid.cellSize;
    state.counters["mean_height"] = sum / double(state.iterations());
}
}  // namespace

BENCHMARK(BM_ToolBoxSetBuild)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToolBoxSetChop, ball6, 3.0, 3.0)->Arg(-1)->Arg(3);
BENCHMARK_CAPTURE(BM_ToolBoxSetChop, flat6, 3.0, 0.0)->Arg(-1)->Arg(3);
