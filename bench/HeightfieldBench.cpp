// The drop cutter and its box set over the generated scale input: the
// 500,000-triangle heightfield of Support/GeneratedHeightfield.h (seed 84) as one triangulated
// surface, filed for a ball of diameter 6 over the surface's box widened by
// 5 with cells of 1.0, edge records included.
//   BM_BuildForCutterHeightfield: the box set's build alone; it should take
//     within 40 times the build over mount_rush.stl (BM_BuildForCutter/0),
//     the build being linear in triangles (32 times as many here).
//   BM_DropCutterHeightfield/regular: EvaBoxSet::DropCutter from the set's
//     floor below the surface at every point of the 0.5 mm raster over the
//     surface (501 x 501 points); the target is under 5 s and under 150 MB
//     at the peak.
//   BM_DropCutterHeightfield/jittered: the same points each moved by up to
//     0.25 mm in x and y (a fixed seed): within 1.5 times the regular grid,
//     so that no speed comes from the points lining up with the cells.
// Single-threaded; items are drops.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Display/DisplayFixtures.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Support/GeneratedHeightfield.h"
#include "Tessellation/TessSurfaceCollection.h"

namespace {
const SHeightfieldMesh& Surface()
{
    static const SHeightfieldMesh mesh = SHeightfield(kHeightfieldSeed).Mesh();
    return mesh;
}

// The surface's database and its collection, the box the set covers.
struct SHeightfieldModel
{
    SHeightfieldModel()
    {
        const SHeightfieldMesh& mesh = Surface();
        const CEntityKey surface = MakeTriangulatedSurface(database, mesh.vertices, {mesh.words});
        collection =
            MakeCollection<CTessSurfaceCollection>(database, {surface}, kTypeTessSurfaceCollection);
        box = mesh.box;
        box.xmin -= 5, box.xmax += 5, box.ymin -= 5, box.ymax += 5, box.zmin -= 5, box.zmax += 5;
    }

    CEntityDatabase database;
    CEntityKey collection = kNoEntity;
    FloatBox box{};
};

void BM_BuildForCutterHeightfield(benchmark::State& state)
{
    SHeightfieldModel model;
    for (auto _ : state) {
        state.PauseTiming();
        {
            EvaBoxSet set(model.database, model.collection, Quaternion{0, 0, 0, 1}, 0);
            state.ResumeTiming();
            set.BuildForCutter(model.box.zmin, 3, 3, model.box, 1.0f);
            state.PauseTiming();
            if (!set.built)
                state.SkipWithError("the set was not built");
        }
        state.ResumeTiming();
    }
    const auto triangles = static_cast<std::int64_t>(Surface().words.size() / 3);
    state.SetItemsProcessed(triangles * state.iterations());
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_BuildForCutterHeightfield)->Unit(benchmark::kMillisecond);

void BM_DropCutterHeightfield(benchmark::State& state, double jitter)
{
    SHeightfieldModel model;
    EvaBoxSet set(model.database, model.collection, Quaternion{0, 0, 0, 1}, 0);
    set.BuildForCutter(model.box.zmin, 3, 3, model.box, 1.0f);
    if (!set.built) {
        state.SkipWithError("the set was not built");
        return;
    }
    CCutter cutter;
    cutter.InitFromRadii(3, 3);
    const int n = SHeightfield::kCells + 1;
    const double step = SHeightfield::kSize / SHeightfield::kCells;
    std::vector<double> xy;
    xy.reserve(2 * static_cast<std::size_t>(n) * n);
    std::mt19937 words(kHeightfieldSeed + 1);
    const auto offset = [&] {
        return jitter * (2.0 * static_cast<double>(words()) / 4294967295.0 - 1.0);
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            xy.push_back(i * step + offset());
            xy.push_back(j * step + offset());
        }
    // The cutter rises from the set's floor onto the surface.
    const double start = set.baseZ;
    double sum = 0;
    for (auto _ : state)
        for (std::size_t k = 0; k < xy.size(); k += 2)
            sum += set.DropCutter(xy[k], xy[k + 1], start, cutter).tip.z;
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<std::int64_t>(xy.size() / 2) * state.iterations());
}
BENCHMARK_CAPTURE(BM_DropCutterHeightfield, regular, 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DropCutterHeightfield, jittered, 0.25)->Unit(benchmark::kMillisecond);
}  // namespace
