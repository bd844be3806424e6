// The triangle box set's build over a real model: the facets of
// ../shared/bench/mount_rush.stl (read here as binary STL), welded into one
// triangulated surface, filed for a ball of diameter 6 over the model's box
// widened by 5 with cells of 1.0, edge records included; then the same
// model split 1-to-4 once and twice, over the same region and cells. The
// time per triangle should hold across the three sizes (O(N)); the counters
// give the set's bytes beside the build's estimate.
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
    std::uint64_t held = 0, estimated = 0, records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            EvaBoxSet set(database, collection, Quaternion{0, 0, 0, 1}, 0);
            state.ResumeTiming();
            set.BuildForCutter(box.zmin, 3, 3, box, 1.0f);
            state.PauseTiming();
            if (!set.built)
                state.SkipWithError("the set was not built");
            held = set.HeldBytes();
            estimated = set.estimatedBytes;
            records = set.edgeRecordBytes;
        }
        state.ResumeTiming();
    }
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
}  // namespace
