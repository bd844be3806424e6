#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "BenchMeshes.h"
#include "Core/LiveWorkUnit.h"
#include "Machining/Fibre/ToolProjection.h"
#include "Machining/Tools/Cutter.h"
#include "StlMesh.h"

namespace {
using Facet = std::array<Cxyz<float>, 3>;

// The model as one area; every facet is offered to the query, as the facet
// walk offers the facets of each area it visits.
class CModelSurfaces final : public IProjectionSurfaces
{
public:
    explicit CModelSurfaces(std::vector<Facet> facets) : m_facets(std::move(facets)) {}
    std::int32_t AreaCount() const override { return 1; }
    bool AreaBox(std::int32_t, float (&)[6]) const override { return false; }
    void VisitAreaFacets(std::int32_t, CToolProjectPos& projection) const override
    {
        for (const Facet& f : m_facets)
            projection.VisitFacet(f[0], f[1], f[2]);
    }
    SProjectionDrop DropCutter(const CCutter&, double, double, double start) const override
    {
        SProjectionDrop drop;
        drop.tipHeight = start;
        return drop;
    }

private:
    std::vector<Facet> m_facets;
};

void BM_ProjectAlongInclinedLines(benchmark::State& state)
{
    auto facets = BenchModel();
    if (facets.empty()) {
        state.SkipWithError("mount_rush.stl not found (set KAVREL_BENCH_MODEL)");
        return;
    }
    const CModelSurfaces surfaces(std::move(facets));
    CCutter ball;
    ball.InitFromRadii(3, 3);
    const double n = std::sqrt(1.25);
    const Cxyz<double> direction{1 / n, 0, -0.5 / n};
    constexpr int kQueries = 1000;
    std::int64_t solved = 0;
    for (auto _ : state) {
        for (int i = 0; i < kQueries; ++i) {
            // Lines over the model's plan, 10 above its top.
            const double y = -24 + 42.0 * (i % 50) / 49;
            const double x = -60 + 2.0 * (i / 50);
            CToolProjectPos query(ball, direction, {x, y, 12}, {0, 120}, -40, 2);
            LiveWorkUnit unit;
            query.Project(surfaces, unit);
            benchmark::DoNotOptimize(query.resultParameter);
            solved += query.FacetsSolved();
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
    state.counters["facetsSolved"] = benchmark::Counter(static_cast<double>(solved) / kQueries,
                                                        benchmark::Counter::kAvgIterations);
}
BENCHMARK_ON_MESHES(BM_ProjectAlongInclinedLines)->Unit(benchmark::kMillisecond);
}  // namespace
