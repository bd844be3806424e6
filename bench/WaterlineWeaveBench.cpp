// Waterlines of a real model: ../shared/bench/mount_rush.stl loaded by the
// STL reader into its mesh (outside the timed region), then, timed, the
// triangle box set for a ball of diameter 6 over the model's box widened by
// 5 with cells of 1.0, and at each of the levels z = -20, -15, -10, -5, 0 a
// Z-level weave of 0.1 mm fibres over the model's XY box with the cutter's
// radius as offset: the slice, the closed borders, the loops built with the
// box set's side-profile test, and every grouped loop's points read off its
// crossings. Single-threaded; the target is under 2 s and 34 MB at the peak.
// Once, outside timing, the loops are checked: their count per level is the
// figure recorded below, every loop comes back to its first crossing, and
// every point stands at the cutter's contact height (no facet nearer than
// R - 0.001 to the cutter's core, the ball centre and the axis above it, and
// one within R + 0.001).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchMeshes.h"
#include "Core/LiveWorkUnit.h"
#include "Core/ThreadHeap.h"
#include "Core/ValueList.h"
#include "Database/EntityDatabase.h"
#include "Display/DisplayFixtures.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/Fibre/ZProfileWeave.h"
#include "BenchModelLoad.h"
#include "StlMesh.h"
#include "Tessellation/TessSurfaceCollection.h"

namespace {
constexpr double kRadius = 3;
constexpr float kSpacing = 0.1f;
constexpr std::array<double, 5> kLevels = {-20, -15, -10, -5, 0};
// Grouped closed loops per level, as the first correct run found them.
// At -20 the cutter meets the model everywhere and at 0 nowhere: no gap
// region is bounded, so no loop is grouped.
constexpr std::array<std::size_t, 5> kLoopCounts = {0, 2, 2, 3, 0};

using Facet = std::array<Cxyz<float>, 3>;
using Loop = std::vector<Cxy<float>>;

// ---- the contact-height check

using V = Cxyz<double>;
V D(const Cxyz<float>& p)
{
    return {p.x, p.y, p.z};
}
double Dot(const V& a, const V& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V Cross(const V& a, const V& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Closest point of triangle abc to p (the region walk of the Voronoi regions).
V ClosestOnTriangle(const V& p, const V& a, const V& b, const V& c)
{
    const V ab = b - a, ac = c - a, ap = p - a;
    const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const V bp = p - b;
    const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + ab * (d1 / (d1 - d3));
    const V cp = p - c;
    const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + ac * (d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const double denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Squared distance between the segments p0-p1 and q0-q1.
double SegmentSegment2(const V& p0, const V& p1, const V& q0, const V& q1)
{
    const V d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const double a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
    double s = 0, t = 0;
    if (a <= 1e-30 && e <= 1e-30) {
    } else if (a <= 1e-30) {
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        const double c = Dot(d1, r);
        if (e <= 1e-30) {
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            const double b = Dot(d1, d2), denom = a * e - b * b;
            s = denom > 0 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    const V u = (p0 + d1 * s) - (q0 + d2 * t);
    return Dot(u, u);
}

// Squared distance from the segment p0-p1 to triangle abc.
double SegmentTriangle2(const V& p0, const V& p1, const V& a, const V& b, const V& c)
{
    const V n = Cross(b - a, c - a);
    const double s0 = Dot(n, p0 - a), s1 = Dot(n, p1 - a);
    if ((s0 <= 0 && s1 >= 0) || (s0 >= 0 && s1 <= 0)) {
        if (s0 != s1) {
            const V x = p0 + (p1 - p0) * (s0 / (s0 - s1));
            const V q = ClosestOnTriangle(x, a, b, c);
            if (Dot(q - x, q - x) < 1e-18)
                return 0;
        }
    }
    const V q0 = ClosestOnTriangle(p0, a, b, c), q1 = ClosestOnTriangle(p1, a, b, c);
    double best = std::min(Dot(q0 - p0, q0 - p0), Dot(q1 - p1, q1 - p1));
    best = std::min(best, SegmentSegment2(p0, p1, a, b));
    best = std::min(best, SegmentSegment2(p0, p1, b, c));
    best = std::min(best, SegmentSegment2(p0, p1, c, a));
    return best;
}

// The facets in 3 mm buckets of their XY boxes grown by the radius.
struct SFacetBuckets
{
    explicit SFacetBuckets(const std::vector<Facet>& all) : facets(all)
    {
        for (const Facet& f : facets)
            for (const Cxyz<float>& p : f)
                box.Extend(p);
        nx = static_cast<int>((box.xmax - box.xmin) / kCell) + 3;
        ny = static_cast<int>((box.ymax - box.ymin) / kCell) + 3;
        cells.resize(static_cast<std::size_t>(nx * ny));
        for (std::size_t k = 0; k < facets.size(); ++k) {
            float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
            for (const Cxyz<float>& p : facets[k]) {
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
            for (int j = Row(y0 - 3.01f); j <= Row(y1 + 3.01f); ++j)
                for (int i = Column(x0 - 3.01f); i <= Column(x1 + 3.01f); ++i)
                    cells[static_cast<std::size_t>(i + j * nx)].push_back(k);
        }
    }
    int Column(float x) const
    {
        return std::clamp(static_cast<int>(std::floor((x - box.xmin) / kCell)) + 1, 0, nx - 1);
    }
    int Row(float y) const
    {
        return std::clamp(static_cast<int>(std::floor((y - box.ymin) / kCell)) + 1, 0, ny - 1);
    }
    // The nearest facet's distance to the cutter's core over (x, y).
    double CoreDistance(float x, float y, double z) const
    {
        const V centre{x, y, z + kRadius};
        const V top{x, y, static_cast<double>(box.zmax) + 10};
        double best = 1e30;
        for (std::size_t k : cells[static_cast<std::size_t>(Column(x) + Row(y) * nx)]) {
            const Facet& f = facets[k];
            best = std::min(best, SegmentTriangle2(centre, top, D(f[0]), D(f[1]), D(f[2])));
        }
        return std::sqrt(best);
    }
    static constexpr float kCell = 3;
    const std::vector<Facet>& facets;
    FloatBox box{};
    int nx = 0, ny = 0;
    std::vector<std::vector<std::size_t>> cells;
};

struct SLevelLoops
{
    std::vector<Loop> loops;
    bool allClosed = true;
};

SLevelLoops ReadLoops(const CZProfileWeave& weave)
{
    SLevelLoops out;
    for (const WeaveLoopGroup& group : weave.loopGroups)
        for (const auto& [loop, first] : group) {
            Loop points;
            std::int32_t c = first;
            do {
                points.push_back(weave.CrossingPoint(weave.crossings[static_cast<std::size_t>(c)]));
                c = weave.crossings[static_cast<std::size_t>(c)].next;
            } while (c != first && c >= 0 && points.size() <= weave.crossings.size());
            out.allClosed = out.allClosed && c == first;
            out.loops.push_back(std::move(points));
        }
    return out;
}

void BM_WaterlineWeave(benchmark::State& state)
{
    const double residentBefore = StatusKilobytes("VmHWM");
    CEntityDatabase database;
    EntityList keys(false);
    if (const char* error = LoadBenchModel(database, keys)) {
        state.SkipWithError(error);
        return;
    }
    const std::vector<CEntityKey> members = keys.Elements();
    const CEntityKey collection =
        MakeCollection<CTessSurfaceCollection>(database, members, kTypeTessSurfaceCollection);
    const std::vector<Facet> facets = BenchModel();
    FloatBox model{};
    for (const Facet& f : facets)
        for (const Cxyz<float>& p : f)
            model.Extend(p);
    FloatBox box = model;
    box.xmin -= 5, box.xmax += 5, box.ymin -= 5, box.ymax += 5, box.zmin -= 5, box.zmax += 5;
    CCutter cutter;
    cutter.InitFromRadii(kRadius, kRadius);

    std::vector<SLevelLoops> first;
    std::uint64_t heapPeak = 0;
    bool checked = false;
    for (auto _ : state) {
        std::vector<SLevelLoops> levels;
        {
            EvaBoxSet set(database, collection, Quaternion{0, 0, 0, 1}, 0);
            set.BuildForCutter(box.zmin, kRadius, kRadius, box, 1.0f);
            if (!set.built) {
                state.SkipWithError("the box set was not built");
                return;
            }
            LiveWorkUnit unit;
            for (std::size_t l = 0; l < kLevels.size(); ++l) {
                CZProfileWeave weave(model, static_cast<float>(kRadius), kSpacing, kLevels[l], 5,
                                     cutter);
                weave.SliceAtHeight(kLevels[l], set, unit);
                weave.CloseBorders();
                weave.BuildLoops(&set, nullptr, false);
                levels.push_back(ReadLoops(weave));
            }
            const SThreadHeapStatistics& heap = GetThreadHeap()->Statistics();
            heapPeak = std::max<std::uint64_t>(heapPeak, heap.peakLargeBytes + heap.chunkMemory);
        }
        if (checked) {
            for (std::size_t l = 0; l < levels.size(); ++l)
                if (levels[l].loops.size() != first[l].loops.size()) {
                    state.SkipWithError("the loop count changed between runs");
                    break;
                }
            continue;
        }
        state.PauseTiming();
        first = levels;
        checked = true;
        const char* error = nullptr;
        const SFacetBuckets buckets(facets);
        for (std::size_t l = 0; l < levels.size(); ++l) {
            if (levels[l].loops.size() != kLoopCounts[l])
                error = "a level's loop count differs from the recorded figure";
            if (!levels[l].allClosed)
                error = "a loop does not come back to its first point";
            std::size_t near = 0, touching = 0, points = 0;
            for (const Loop& loop : levels[l].loops)
                for (const Cxy<float>& p : loop) {
                    const double d = buckets.CoreDistance(p.x, p.y, kLevels[l]);
                    ++points;
                    near += d < kRadius - 0.001 ? 1 : 0;
                    touching += d <= kRadius + 0.001 ? 1 : 0;
                }
            if (near != 0 || touching != points)
                error = "a loop point is off the contact height";
            state.counters["loops_z" + std::to_string(static_cast<int>(kLevels[l]))] =
                static_cast<double>(levels[l].loops.size());
        }
        state.ResumeTiming();
        if (error != nullptr) {
            state.SkipWithError(error);
            break;
        }
    }
    state.counters["heap_peak_MB"] = static_cast<double>(heapPeak) * 1e-6;
    state.counters["peak_growth_MB"] = (StatusKilobytes("VmHWM") - residentBefore) / 1024.0;
}
BENCHMARK_ON_MESHES(BM_WaterlineWeave)->Unit(benchmark::kMillisecond);
}  // namespace
