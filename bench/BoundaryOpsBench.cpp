// The boundary operations, single-threaded, over the 15,592 triangles of
// ../shared/bench/mount_rush.stl projected to XY, one closed three-point
// boundary each, made outside the timing.
//   BM_BoundaryUnion: their union at resolution 0.5; target under 2 s and a
//     peak resident memory under 64 MB. The union's outer loop must hold
//     every projected vertex within 0.5.
//   BM_BoundaryOffsetOut: Offset Out 1 of the union's loops; under 0.5 s.
//   BM_ConvexHullVertices: the convex hull of the 46,776 vertices; under
//     0.2 s. The hull must hold every vertex.
//   BM_CompactMemory: compact memory over 100,000 generated entities, half
//     of them in the delete-from collection; under 2 s, counting at
//     100 MB/s or more.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "BenchMeshes.h"
#include "StlMesh.h"
#include "Support/TestEntities.h"
#include "plans/Boundary/BoundaryPlanFixture.h"
#include "plans/Boundary/CombinedBoundariesPlan.h"
#include "plans/Boundary/CompactMemoryPlan.h"
#include "plans/Boundary/ConvexHull.h"

namespace {
struct SProjected
{
    std::vector<XYLoop> triangles;
    std::vector<XYPoint> vertices;
};

SProjected ProjectedModel()
{
    SProjected projected;
    for (const auto& facet : BenchModel()) {
        XYLoop loop;
        for (const Cxyz<float>& p : facet) {
            loop.push_back({p.x, p.y});
            projected.vertices.push_back({p.x, p.y});
        }
        projected.triangles.push_back(loop);
    }
    return projected;
}

double SegmentDistance(const XYPoint& p, const XYPoint& a, const XYPoint& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    const double t =
        l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Inside the polygon, or within tolerance of its edges.
bool Holds(const std::vector<XYPoint>& polygon, const XYPoint& p, double tolerance)
{
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const XYPoint& a = polygon[i];
        const XYPoint& b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    if (inside)
        return true;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
        if (SegmentDistance(p, polygon[j], polygon[i]) <= tolerance)
            return true;
    return false;
}

struct SBoundaryBench : SBoundaryPlanFixture
{
    CEntityKey source = kNoEntity;

    explicit SBoundaryBench(const SProjected& model)
    {
        std::vector<CEntityKey> frags;
        frags.reserve(model.triangles.size());
        for (const XYLoop& triangle : model.triangles)
            frags.push_back(Loop(triangle));
        source = Holding(Collection(frags));
    }

    CEntityKey Plan(std::int32_t kind, CEntityKey input,
                    const std::vector<std::pair<std::int32_t, const char*>>& settings)
    {
        return Make(kind, kParamBoundariesIn, input, [&](CPlanBase& plan) {
            for (const auto& [id, text] : settings)
                plan.FindParameter(id)->defaultText = text;
        });
    }

    // The vertices of the made loop of the widest extent.
    std::vector<XYPoint> OuterLoop(CEntityKey plan)
    {
        std::vector<XYPoint> outer;
        double widest = -1;
        for (const CEntityKey frag : Members(OutputOf(plan))) {
            std::vector<XYPoint> loop = BoundaryVertices(frag);
            double xmin = 1e30, xmax = -1e30;
            for (const XYPoint& p : loop) {
                xmin = std::min(xmin, p.x);
                xmax = std::max(xmax, p.x);
            }
            if (xmax - xmin > widest) {
                widest = xmax - xmin;
                outer = std::move(loop);
            }
        }
        return outer;
    }
};

const SProjected& Model()
{
    static const SProjected model = ProjectedModel();
    return model;
}

void BM_BoundaryUnion(benchmark::State& state)
{
    const SProjected& model = Model();
    if (model.triangles.empty()) {
        state.SkipWithError("../shared/bench/mount_rush.stl is missing or short");
        return;
    }
    SBoundaryBench f(model);
    for (auto _ : state) {
        state.PauseTiming();
        const CEntityKey plan =
            f.Plan(kTypeUnionBoundariesPlan, f.source, {{kParamMachWeaveResolution, "0.5"}});
        state.ResumeTiming();
        if (!f.Run(plan)) {
            state.SkipWithError("the union failed");
            return;
        }
        state.PauseTiming();
        const std::vector<XYPoint> outer = f.OuterLoop(plan);
        if (outer.size() < 3) {
            state.SkipWithError("the union made no outer loop");
            return;
        }
        for (const XYPoint& p : model.vertices)
            if (!Holds(outer, p, 0.5)) {
                state.SkipWithError("a vertex lies outside the union's outer loop");
                return;
            }
        state.counters["loops"] = static_cast<double>(f.Members(f.OutputOf(plan)).size());
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = StatusKilobytes("VmHWM") / 1024;
    state.SetItemsProcessed(static_cast<std::int64_t>(model.triangles.size()) * state.iterations());
}
BENCHMARK_ON_MESHES(BM_BoundaryUnion)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BoundaryOffsetOut(benchmark::State& state)
{
    const SProjected& model = Model();
    if (model.triangles.empty()) {
        state.SkipWithError("../shared/bench/mount_rush.stl is missing or short");
        return;
    }
    SBoundaryBench f(model);
    const CEntityKey unionPlan =
        f.Plan(kTypeUnionBoundariesPlan, f.source, {{kParamMachWeaveResolution, "0.5"}});
    if (!f.Run(unionPlan)) {
        state.SkipWithError("the union failed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const CEntityKey plan = f.Plan(kTypeOffsetBoundariesPlan, unionPlan,
                                       {{kParamOffsetDistance, "1"}, {kParamOffsetDirection, "0"}});
        state.ResumeTiming();
        if (!f.Run(plan)) {
            state.SkipWithError("the offset failed");
            return;
        }
    }
}
BENCHMARK_ON_MESHES(BM_BoundaryOffsetOut)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ConvexHullVertices(benchmark::State& state)
{
    const SProjected& model = Model();
    if (model.vertices.empty()) {
        state.SkipWithError("../shared/bench/mount_rush.stl is missing or short");
        return;
    }
    for (auto _ : state) {
        TGridC grid;
        {
            const CConvexHull hull(model.vertices, model.vertices.size());
            hull.ToGrid(grid);
        }
        state.PauseTiming();
        std::vector<XYPoint> polygon;
        for (std::uint64_t i = 0; i + 1 < grid.count; ++i)
            polygon.push_back(model.vertices[grid.GetGridVal(i).PointIndex()]);
        if (polygon.size() < 3) {
            state.SkipWithError("no hull");
            return;
        }
        for (const XYPoint& p : model.vertices)
            if (!Holds(polygon, p, 1e-9)) {
                state.SkipWithError("a vertex lies outside the hull");
                return;
            }
        state.counters["corners"] = static_cast<double>(polygon.size());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(model.vertices.size()) * state.iterations());
}
BENCHMARK_ON_MESHES(BM_ConvexHullVertices)->Unit(benchmark::kMillisecond);

void BM_CompactMemory(benchmark::State& state)
{
    RegisterTestEntityTypes();
    constexpr int kEntities = 100000;
    constexpr std::size_t kPayload = 1000;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SBoundaryPlanFixture f;
        std::vector<CEntityKey> doomed;
        for (int i = 0; i < kEntities; ++i) {
            CEntityKey key = kNoEntity;
            {
                CEntityHolderW<CTestEntity> entity(&f.database, kTypeTestEntity, key);
                entity->payloadBytes = kPayload;
            }
            f.Commit(key);
            if (i % 2 == 0)
                doomed.push_back(key);
        }
        const auto plain = [&](const std::vector<CEntityKey>& members) {
            CEntityKey key = kNoEntity;
            {
                CEntityHolderW<CEntityCollection> collection(
                    &f.database, static_cast<std::uint32_t>(kTypeEntityCollection), key);
                EntityList list(false);
                for (const CEntityKey member : members)
                    list.Add(member);
                collection->AddKeys(list);
            }
            return f.Commit(key);
        };
        const CEntityKey deleteFrom = plain(doomed);
        const CEntityKey retain = plain({});
        const CEntityKey plan = f.Create(kTypeCompactMemoryPlan);
        f.Edit(plan, [&](CPlanBase& p) {
            p.Inputs()[0].key = deleteFrom;
            p.Inputs()[1].key = retain;
        });
        f.Commit(plan);
        state.ResumeTiming();
        if (!f.Run(plan)) {
            state.SkipWithError("the compaction failed");
            return;
        }
        bytes += static_cast<std::int64_t>(kEntities) * static_cast<std::int64_t>(kPayload);
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(static_cast<std::int64_t>(kEntities) * state.iterations());
}
BENCHMARK(BM_CompactMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
