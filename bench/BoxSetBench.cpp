// The triangle box set's build over a real model: the facets of
// ../shared/bench/mount_rush.stl (read here as binary STL), welded into one
// triangulated surface, filed for a ball of diameter 6 over the model's box
// widened by 5 with cells of 1.0, edge records included; then the same
// model split 1-to-4 once and twice, over the same region and cells. The
// time per triangle should hold across the three sizes (O(N)); the counters
// give the set's bytes beside the build's estimate. Then a million triangles
// spread or stacked on one place, which should fill in the same time.
#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <tuple>
#include <vector>

#include "BenchMeshes.h"
#include "Database/EntityDatabase.h"
#include "Display/DisplayFixtures.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "StlMesh.h"
#include "Tessellation/TessSurfaceCollection.h"

namespace {
using Facet = std::array<Cxyz<float>, 3>;

Cxyz<float> Middle(const Cxyz<float>& a, const Cxyz<float>& b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

// Each facet into four by its edge midpoints, windings kept.
std::vector<Facet> Split(const std::vector<Facet>& facets)
{
    std::vector<Facet> out;
    out.reserve(4 * facets.size());
    for (const Facet& f : facets) {
        const Cxyz<float> ab = Middle(f[0], f[1]), bc = Middle(f[1], f[2]), ca = Middle(f[2], f[0]);
        out.push_back({f[0], ab, ca});
        out.push_back({ab, f[1], bc});
        out.push_back({ca, bc, f[2]});
        out.push_back({ab, bc, ca});
    }
    return out;
}

const std::vector<Facet>& Facets(int splits)
{
    static const std::array<std::vector<Facet>, 3> levels = [] {
        std::array<std::vector<Facet>, 3> l;
        l[0] = BenchModel();
        if (!l[0].empty()) {
            l[1] = Split(l[0]);
            l[2] = Split(l[1]);
        }
        return l;
    }();
    return levels[static_cast<std::size_t>(splits)];
}

// The bytes of a built set: its lists, the build's estimate, the edge records.
struct SBuildBytes
{
    std::uint64_t held = 0, estimated = 0, records = 0;
};

// Times the build of a fresh set for a ball of diameter 6 over the box with
// cells of 1, once an iteration; the bytes of the last one.
SBuildBytes TimeBuilds(benchmark::State& state, CEntityDatabase& database, CEntityKey collection,
                       const FloatBox& box)
{
    SBuildBytes bytes;
    for (auto _ : state) {
        state.PauseTiming();
        {
            EvaBoxSet set(database, collection, Quaternion{0, 0, 0, 1}, 0);
            state.ResumeTiming();
            set.BuildForCutter(box.zmin, 3, 3, box, 1.0f);
            state.PauseTiming();
            if (!set.built)
                state.SkipWithError("the set was not built");
            bytes = {set.HeldBytes(), set.estimatedBytes, set.edgeRecordBytes};
        }
        state.ResumeTiming();
    }
    return bytes;
}

void BM_BuildForCutter(benchmark::State& state)
{
    const std::vector<Facet>& facets = Facets(static_cast<int>(state.range(0)));
    if (facets.empty()) {
        state.SkipWithError("../shared/bench/mount_rush.stl is missing or short");
        return;
    }
    const SWeldedMesh model = WeldFacets(facets);
    CEntityDatabase database;
    const CEntityKey surface = MakeTriangulatedSurface(database, model.vertices, {model.words});
    const CEntityKey collection =
        MakeCollection<CTessSurfaceCollection>(database, {surface}, kTypeTessSurfaceCollection);
    // The region is the unsplit model's, so that every size has the same cells.
    FloatBox box{};
    for (const Facet& f : Facets(0))
        for (const Cxyz<float>& p : f)
            box.Extend(p);
    box.xmin -= 5, box.xmax += 5, box.ymin -= 5, box.ymax += 5, box.zmin -= 5, box.zmax += 5;
    const auto [held, estimated, records] = TimeBuilds(state, database, collection, box);
    const double triangles = static_cast<double>(facets.size());
    state.SetComplexityN(static_cast<benchmark::IterationCount>(facets.size()));
    state.counters["triangles"] = triangles;
    state.counters["ns_per_triangle"] =
        benchmark::Counter(triangles * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                 benchmark::Counter::kInvert);
    state.counters["set_MB"] = static_cast<double>(held + records) * 1e-6;
    state.counters["estimate_MB"] = static_cast<double>(estimated) * 1e-6;
    state.counters["edge_records_MB"] = static_cast<double>(records) * 1e-6;
}
BENCHMARK_ON_MESHES(BM_BuildForCutter)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A million triangles over a square of side 100, filed in cells of 1: a
// welded grid mesh (0); stacked, every one on the same place with corners of
// its own, as a tessellation swept over many turns of a surface gives, one of
// the grid's triangles (1) or one of legs 5 (2). The fill should cost the
// same whatever the overlap: the stacked ones within 3 times the spread.
constexpr int kSquares = 708;  // per side: 2 x 708^2 = 1,002,528 triangles
constexpr float kSide = 100;   // mm

SWeldedMesh OverlapMesh(int kind)
{
    SWeldedMesh mesh;
    const float step = kSide / kSquares;
    const auto height = [](float x, float y) { return 0.1f * x + 0.05f * y; };
    const auto add = [&](float x, float y) {
        mesh.vertices.push_back({x, y, height(x, y)});
        mesh.box.Extend(mesh.vertices.back());
        return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
    };
    const auto word = [&](std::uint32_t index) {
        mesh.words.push_back(mesh.words.empty() ? FacetRunStart(kRunTriangleList, index) : index);
    };
    if (kind != 0) {
        const float x = kSide / 2, y = kSide / 2, leg = kind == 1 ? step : 5;
        for (int i = 0; i < 2 * kSquares * kSquares; ++i) {
            word(add(x, y));
            word(add(x + leg, y));
            word(add(x, y + leg));
        }
        // The region of the spread mesh, so that both have the same cells.
        mesh.box.Extend({0, 0, 0});
        mesh.box.Extend({kSide, kSide, height(kSide, kSide)});
        return mesh;
    }
    for (int j = 0; j <= kSquares; ++j)
        for (int i = 0; i <= kSquares; ++i)
            add(static_cast<float>(i) * step, static_cast<float>(j) * step);
    const auto at = [](int i, int j) { return static_cast<std::uint32_t>(i + j * (kSquares + 1)); };
    for (int j = 0; j < kSquares; ++j)
        for (int i = 0; i < kSquares; ++i) {
            for (const std::uint32_t k : {at(i, j), at(i + 1, j), at(i + 1, j + 1)})
                word(k);
            for (const std::uint32_t k : {at(i, j), at(i + 1, j + 1), at(i, j + 1)})
                word(k);
        }
    return mesh;
}

void BM_FillSpreadOrStacked(benchmark::State& state)
{
    const SWeldedMesh mesh = OverlapMesh(static_cast<int>(state.range(0)));
    CEntityDatabase database;
    const CEntityKey surface = MakeTriangulatedSurface(database, mesh.vertices, {mesh.words});
    const CEntityKey collection =
        MakeCollection<CTessSurfaceCollection>(database, {surface}, kTypeTessSurfaceCollection);
    FloatBox box = mesh.box;
    box.zmin -= 5, box.zmax += 5;
    const SBuildBytes bytes = TimeBuilds(state, database, collection, box);
    state.counters["triangles"] = static_cast<double>(mesh.words.size() / 3);
    state.counters["set_MB"] = static_cast<double>(bytes.held + bytes.records) * 1e-6;
}
BENCHMARK(BM_FillSpreadOrStacked)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
}  // namespace
