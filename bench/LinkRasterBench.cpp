// The linking engine over a raster: the box set of ../shared/bench/mount_rush.stl
// (welded into one triangulated surface, filed for a ball of radius 5 over
// the model's box widened by 6 with cells of 2.0), then 100, 250 and 500
// raster lines across it in y, each following the surface in x every 2 mm,
// every other one reversed, linked one after another with direct links
// (record kind 1) between an approach and a final retract, single-threaded.
// The time should grow linearly with the number of lines; the counters give
// the links per second and the frags handed to the output per line.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "BenchMeshes.h"
#include "Core/LiveWorkUnit.h"
#include "Database/EntityDatabase.h"
#include "Display/DisplayFixtures.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/FragOrder/FragOrderFixture.h"
#include "Machining/FragOrder/LinkMoveLinker.h"
#include "Machining/Linker/LinkerEngine.h"
#include "Machining/ToolBoxSet/SampleSpacing.h"
#include "Machining/Tools/Cutter.h"
#include "BenchLinkLinker.h"
#include "StlMesh.h"
#include "Support/TestToolpaths.h"
#include "Tessellation/TessSurfaceCollection.h"

namespace {
constexpr double kRadius = 5;
constexpr float kSampleStep = 2;

// The benchmarks' linker, and a plan that counts what it is handed.
class CBenchLinkerHost : public CBenchLinker, public ILinkerEngineHost
{
public:
    CBenchLinkerHost(EvaBoxSet& surfaces, const CCutter& cutter, const SampleSpacingTest& spacing,
                     CEntityDatabase& database)
        : CBenchLinker(surfaces, cutter, spacing, database, 0, 0)
    {
    }
    ILinkMoveLinker& MoveLinker() override { return *this; }
    void RecordInaccessibleFrag(CEntityKey, double) override {}
    void OutputLinkedFrags(const EntityList& batch, LiveWorkUnit&) override
    {
        output += static_cast<std::int64_t>(batch.Size());
    }
    bool NearTrimBoundary(const Cxyz<double>&) override { return false; }
    bool NearestExtensionBoundaryPoint(const Cxy<double>&, Cxy<double>&) override { return false; }

    std::int64_t output = 0;
};

void BM_LinkRaster(benchmark::State& state)
{
    const auto lines = static_cast<std::int32_t>(state.range(0));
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
    CBenchLinkerHost host(set, cutter, spacing, database);

    // Lines across the model in y, each on the surface in x.
    const double top = model.box.zmax + 10;
    EntityList frags(false);
    const double dy = (model.box.ymax - model.box.ymin) / lines;
    for (std::int32_t i = 0; i < lines; ++i) {
        const double y = model.box.ymin + (i + 0.5) * dy;
        STestPass pass;
        for (float x = model.box.xmin; x <= model.box.xmax; x += kSampleStep) {
            const double z = set.DropCutter(x, y, top, cutter).tip.z;
            pass.points.push_back({x, static_cast<float>(y), static_cast<float>(z)});
            pass.codes.push_back(pass.codes.empty() ? 0 : 1);
        }
        frags.Add(CreateWholePassFrag(database, CreateTestToolpath(database, pass),
                                      kTypeTestToolpath, i % 2 == 1));
    }

    SLinkerSettings settings;
    settings.PassesKind = 1;
    SLinkerContext context;
    context.settings = &settings;
    context.database = &database;
    context.ZClearance = top;
    context.EffectiveZClearance = top;
    context.SafeZ = top + 10;
    context.secondThinning.mode = 1;
    context.secondThinning.values = {0.01, std::cos(0.1), 0, 0};
    OrderedFragEntry direct;
    direct.kind = 1;
    std::int64_t runs = 0;
    for (auto _ : state) {
        CLinkerEngine engine(host, settings, context);
        LiveWorkUnit unit;
        engine.Prepare(frags, nullptr);
        for (const CEntityKey frag : frags.Elements())
            engine.LinkFrag(frag, direct, unit);
        engine.LinkLastFrag(OrderedFragEntry{}, false, unit);
        engine.FlushOutput(unit);
        ++runs;
    }
    const double links = static_cast<double>(lines - 1) * static_cast<double>(runs);
    state.counters["links_per_s"] = benchmark::Counter(links, benchmark::Counter::kIsRate);
    state.counters["output_per_line"] =
        static_cast<double>(host.output) / (static_cast<double>(lines) * static_cast<double>(runs));
}
BENCHMARK_ON_MESHES(BM_LinkRaster)
    ->Arg(100)
    ->Arg(250)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
}  // namespace
