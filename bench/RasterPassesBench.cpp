// Raster passes over a synthetic heightfield of 500,000 triangles (200 x 200
// mm, two triangles a cell of 0.4 mm: rolling waves and a hemisphere), a
// ball of radius 3, stepover 0.5, angle 0, single-threaded. Timed:
//   BM_RasterPasses: the whole evaluation (box set cells, pattern,
//     clipping, adaptive drop-cutter sampling, marking, writing, trimming);
//   BM_PrepareModel: the box set cells alone;
//   BM_DropsAlone: as many plain drops as the evaluation made, spread over
//     the same lines.
// The evaluation also times its own drops (drop_share): the sampler's drops
// gather on slopes, where a drop costs more than the evenly spread ones of
// BM_DropsAlone, so the run less the other two overstates the rest. The
// target is that what lies outside EvaBoxSet::DropCutter, the box set's
// cells aside, stays under a quarter of the run (outside_share), with the
// time linear in the drops (time_per_drop steady over stepovers 0.5, 1 and 2,
// the cases 0, 1 and 2).
// pattern_bytes counts the pattern's points and grid values: 8 bytes a point
// and 4 a grid value.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "plans/Pattern/EvaLinearPassesPlan.h"
#include "plans/Pattern/PatternFixture.h"

using namespace MachParam;

namespace {
double Waves(double x, double y)
{
    const double d2 = (x - 100) * (x - 100) + (y - 100) * (y - 100);
    return 5 * std::sin(x / 15) * std::cos(y / 20) + (d2 < 1600 ? std::sqrt(1600 - d2) : 0.0);
}

struct SBenchModel
{
    SBenchModel()
    {
        // 500 x 500 cells of two triangles.
        const CEntityKey surfaces = db.MakeHeightfield(Waves, 0, 200, 0, 200, 0.4f);
        boundaries = db.MakeBoundaries({SMachiningBaseDatabase::Box(0, 200, 0, 200)});
        for (const char* stepover : {"0.5", "1", "2"})
            plans.push_back(db.MakeBallPlan(
                5124, {{MachStepover, stepover}, {kParamRasterAngle, "0"}}, boundaries, surfaces));
        plan = plans.front();
    }

    SPatternDatabase db;
    CEntityKey boundaries = kNoEntity;
    // Stepovers 0.5, 1 and 2: the drops halve with each, and so should the
    // time when it is linear in them.
    std::vector<CEntityKey> plans;
    CEntityKey plan = kNoEntity;
};

SBenchModel& Model()
{
    static SBenchModel model;
    return model;
}

std::uint64_t g_drops = 0;

using Clock = std::chrono::steady_clock;

// The raster evaluation with the time spent in its drops added up.
class CTimedRaster final : public EvaRasterPassesPlan
{
public:
    using EvaRasterPassesPlan::EvaRasterPassesPlan;

    Clock::duration dropTime{};

private:
    CSCutL Drop(const Cxy<double>& at) override
    {
        const Clock::time_point start = Clock::now();
        const CSCutL location = EvaRasterPassesPlan::Drop(at);
        dropTime += Clock::now() - start;
        return location;
    }
};

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_RasterPasses(benchmark::State& state)
{
    SBenchModel& model = Model();
    const CEntityKey plan = model.plans[static_cast<std::size_t>(state.range(0))];
    std::uint64_t points = 0, values = 0;
    double run = 0, drops = 0, cells = 0;
    {
        // What the first cells of a model build once (its facet tables) is
        // built before the timing, so that the cells timed below cost what
        // they cost within the run.
        CTimedRaster warm(model.db.database, plan);
        LiveWorkUnit warmUnit;
        warm.PrepareModel(warmUnit);
    }
    for (auto _ : state) {
        {
            // The cells alone, untimed, to tell them from the rest of the run.
            state.PauseTiming();
            CTimedRaster cellsOnly(model.db.database, plan);
            LiveWorkUnit cellsUnit;
            const Clock::time_point before = Clock::now();
            cellsOnly.PrepareModel(cellsUnit);
            cells = Seconds(Clock::now() - before);
            state.ResumeTiming();
        }
        const Clock::time_point start = Clock::now();
        CTimedRaster engine(model.db.database, plan);
        LiveWorkUnit unit;
        benchmark::DoNotOptimize(engine.Evaluate(&unit));
        run = Seconds(Clock::now() - start);
        drops = Seconds(engine.dropTime);
        g_drops = engine.DropCount();
        points = engine.PatternPoints.PointCount();
        values = 0;
        for (const PassPolylineList& pass : engine.PassPolylines)
            for (const PatternPolyline& polyline : pass)
                values += polyline.size();
    }
    state.counters["drops"] = static_cast<double>(g_drops);
    state.counters["time_per_drop"] = benchmark::Counter(
        static_cast<double>(g_drops),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["pattern_bytes"] = static_cast<double>(points * 8 + values * 4);
    state.counters["drop_share"] = run > 0 ? drops / run : 0;
    state.counters["cells_share"] = run > 0 ? cells / run : 0;
    state.counters["outside_share"] = run > 0 ? (run - drops - cells) / run : 0;
}
BENCHMARK(BM_RasterPasses)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PrepareModel(benchmark::State& state)
{
    SBenchModel& model = Model();
    for (auto _ : state) {
        EvaRasterPassesPlan engine(model.db.database, model.plan);
        LiveWorkUnit unit;
        engine.PrepareModel(unit);
    }
}
BENCHMARK(BM_PrepareModel)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DropsAlone(benchmark::State& state)
{
    SBenchModel& model = Model();
    const std::uint64_t drops = g_drops != 0 ? g_drops : 400000;
    for (auto _ : state) {
        state.PauseTiming();
        EvaRasterPassesPlan engine(model.db.database, model.plan);
        LiveWorkUnit unit;
        engine.PrepareModel(unit);
        EvaBoxSet& surfaces = engine.Surfaces();
        const double start = surfaces.baseZ;
        state.ResumeTiming();
        // The lines of the pattern, 401 of them, the drops spread evenly.
        const std::uint64_t perLine = drops / 401 + 1;
        double sum = 0;
        for (int line = 0; line <= 400; ++line) {
            const double y = 0.5 * line;
            for (std::uint64_t k = 0; k < perLine; ++k) {
                const double x = 200.0 * static_cast<double>(k) / static_cast<double>(perLine);
                sum += surfaces.DropCutter(x, y, start, engine.GetCutter()).tip.z;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["drops"] = static_cast<double>(drops);
}
BENCHMARK(BM_DropsAlone)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
