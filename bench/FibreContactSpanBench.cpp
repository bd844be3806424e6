#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "BenchMeshes.h"
#include "Machining/Fibre/FibreContactSpan.h"
#include "Machining/Tools/Cutter.h"
#include "CountedAllocations.h"
#include "StlMesh.h"

namespace {
constexpr double kSpacing = 0.1;  // mm between fibres
constexpr double kSliceZ = -10;   // tip height of every fibre
constexpr double kReachMargin = 0.003;

// One facet against one fibre that the layout pre-tests let through.
struct SPair
{
    std::uint32_t facet;
    float position;
    bool runsAlongX;
};

// The pairs of the two fibre families, 0.1 mm apart over the model, that
// pass the reach test of the weave's slicing: within the cutter's radius at
// the facet's top height of the facet's range across the fibres.
std::vector<SPair> PassingPairs(const std::vector<std::array<Cxyz<float>, 3>>& facets,
                                const CCutter& cutter)
{
    std::vector<SPair> pairs;
    for (std::uint32_t i = 0; i < facets.size(); ++i) {
        const auto& f = facets[i];
        const double top = std::max({f[0].z, f[1].z, f[2].z}) - kSliceZ;
        if (top <= 0)
            continue;
        const double rho = cutter.RadiusAtHeight(top, -1);
        for (const bool alongX : {false, true}) {
            const auto across = [alongX](const Cxyz<float>& p) { return alongX ? p.y : p.x; };
            const double lo = std::min({across(f[0]), across(f[1]), across(f[2])});
            const double hi = std::max({across(f[0]), across(f[1]), across(f[2])});
            const auto first = static_cast<long>(std::ceil((lo - rho - kReachMargin) / kSpacing));
            const auto last = static_cast<long>(std::floor((hi + rho + kReachMargin) / kSpacing));
            for (long k = first; k <= last; ++k) {
                const double position = k * kSpacing;
                const double d = position < lo ? lo - position : position > hi ? position - hi : 0;
                if (rho * rho - d * d >= 0)
                    pairs.push_back({i, static_cast<float>(position), alongX});
            }
        }
    }
    return pairs;
}

void BM_AddFacetOverFibres(benchmark::State& state)
{
    const auto facets = BenchModel();
    if (facets.empty()) {
        state.SkipWithError("mount_rush.stl not found (set KAVREL_BENCH_MODEL)");
        return;
    }
    CCutter ball;
    ball.InitFromRadii(3, 3);
    const std::vector<SPair> pairs = PassingPairs(facets, ball);
    std::int64_t found = 0;
    std::int64_t allocations = 0;
    for (auto _ : state) {
        const std::int64_t before = g_allocations;
        for (const SPair& pair : pairs) {
            const auto& f = facets[pair.facet];
            const auto local = [&](const Cxyz<float>& p) {
                return pair.runsAlongX ? Cxyz<double>{p.x, p.y - pair.position, p.z - kSliceZ}
                                       : Cxyz<double>{p.y, p.x - pair.position, p.z - kSliceZ};
            };
            SFibreContactSpan span(ball);
            found += span.AddFacet(local(f[0]), local(f[1]), local(f[2]));
            benchmark::DoNotOptimize(span.lo);
        }
        allocations += g_allocations - before;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pairs.size()));
    state.counters["spans"] = static_cast<double>(pairs.size());
    state.counters["found"] =
        benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK_ON_MESHES(BM_AddFacetOverFibres)->Unit(benchmark::kMillisecond);
}  // namespace
