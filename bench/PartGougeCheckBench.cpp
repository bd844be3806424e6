// The gouge check of a ball-nose finishing raster (radius 3, stepover 0.5,
// a point every 0.5 mm along X, each dropped onto the part) and of a flat
// end mill raster (radius 5) keeping about 0.5 (dropped as radius 5.5, then
// lifted 0.5), over the example
// mould insert (examples/parts/insert.stl, 46,634 triangles) and over
// ../shared/bench/mount_rush.stl; then the scallop check of the raster. The
// items are the cutter positions (every kCheckSampleStep) or the grid points tested.
// Single-threaded so that the figures compare across machines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "BenchMeshes.h"
#include "StlMesh.h"
#include "Support/PartGougeCheck.h"

namespace {
using V = SCheckPoint;
constexpr double kBallRadius = 3;
constexpr double kFlatRadius = 5;
constexpr double kStock = 0.5;  // kept by the flat, dropped as a cutter wider by it
constexpr double kStepover = 0.5;
constexpr double kPointSpacing = 0.5;

// The highest centre of a ball of radius r over (x, y) that touches the
// triangle: on its face, on an edge or at a corner.
double TouchingCentre(const SPartTriangle& t, double x, double y, double r)
{
    double best = -1e300;
    const std::array<V, 3> p{t.a, t.b, t.c};
    for (const V& v : p) {
        const double d2 = (v.x - x) * (v.x - x) + (v.y - y) * (v.y - y);
        if (d2 <= r * r)
            best = std::max(best, v.z + std::sqrt(r * r - d2));
    }
    for (int i = 0; i < 3; ++i) {
        const V& a = p[i];
        const V& b = p[(i + 1) % 3];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double run = std::hypot(ex, ey);
        if (run == 0)
            continue;
        // In the vertical plane of the edge the ball is a circle of radius
        // rc about the foot at s0 along the edge.
        const double s0 = ((x - a.x) * ex + (y - a.y) * ey) / run;
        const double d = std::abs((x - a.x) * ey - (y - a.y) * ex) / run;
        if (d >= r)
            continue;
        const double rc = std::sqrt(r * r - d * d);
        const double m = (b.z - a.z) / run;
        const double s = s0 + rc * m / std::sqrt(1 + m * m);
        if (s >= 0 && s <= run)
            best = std::max(best, a.z + m * s0 + rc * std::sqrt(1 + m * m));
    }
    V n = Cross(t.b - t.a, t.c - t.a);
    const double length = Length(n);
    if (length > 0 && std::abs(n.z) > 1e-12) {
        n = n / length;
        if (n.z < 0)
            n = -n;
        const double qx = x - r * n.x, qy = y - r * n.y;
        const auto side = [&](const V& u, const V& w) {
            return (w.x - u.x) * (qy - u.y) - (w.y - u.y) * (qx - u.x);
        };
        const double s1 = side(t.a, t.b), s2 = side(t.b, t.c), s3 = side(t.c, t.a);
        if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) {
            const double qz = t.a.z - (n.x * (qx - t.a.x) + n.y * (qy - t.a.y)) / n.z;
            best = std::max(best, qz + r * n.z);
        }
    }
    return best;
}

// The highest tip of a flat end mill of radius r over (x, y) that touches
// the triangle: the highest point of the triangle within r of the axis, at
// a corner, where an edge crosses the circle, or where the face rises most.
double TouchingTip(const SPartTriangle& t, double x, double y, double r)
{
    double best = -1e300;
    const std::array<V, 3> p{t.a, t.b, t.c};
    for (int i = 0; i < 3; ++i) {
        const V& a = p[i];
        const V& b = p[(i + 1) % 3];
        if ((a.x - x) * (a.x - x) + (a.y - y) * (a.y - y) <= r * r)
            best = std::max(best, a.z);
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double wx = a.x - x, wy = a.y - y;
        const double qa = ex * ex + ey * ey, qb = 2 * (wx * ex + wy * ey),
                     qc = wx * wx + wy * wy - r * r;
        const double disc = qb * qb - 4 * qa * qc;
        if (qa > 0 && disc >= 0)
            for (const double sign : {-1.0, 1.0}) {
                const double u = (-qb + sign * std::sqrt(disc)) / (2 * qa);
                if (u >= 0 && u <= 1)
                    best = std::max(best, a.z + u * (b.z - a.z));
            }
    }
    V n = Cross(t.b - t.a, t.c - t.a);
    if (std::abs(n.z) > 1e-12 * Length(n)) {
        if (n.z < 0)
            n = -n;
        const double nxy = std::hypot(n.x, n.y);
        const double qx = nxy > 0 ? x - r * n.x / nxy : x, qy = nxy > 0 ? y - r * n.y / nxy : y;
        const auto side = [&](const V& u, const V& w) {
            return (w.x - u.x) * (qy - u.y) - (w.y - u.y) * (qx - u.x);
        };
        const double s1 = side(t.a, t.b), s2 = side(t.b, t.c), s3 = side(t.c, t.a);
        if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0))
            best = std::max(best, t.a.z - (n.x * (qx - t.a.x) + n.y * (qy - t.a.y)) / n.z);
    }
    return best;
}

struct SRaster
{
    std::vector<SPartTriangle> part;
    std::vector<SCanonMove> moves;
    std::size_t samples = 0;
};

// Passes along X every kStepover over the part's box, each point dropped
// onto the part through a coarse bucket grid of its triangles, lift above
// it. A step of more than kStair up or down goes straight up first or down
// last, so that the straight moves do not cut across the part's edges.
constexpr double kStair = 0.2;

SRaster MakeRaster(std::vector<SPartTriangle> part, int tool, double radius, double lift)
{
    SRaster raster;
    raster.part = std::move(part);
    if (raster.part.empty())
        return raster;
    V low = raster.part[0].a, high = raster.part[0].a;
    for (const SPartTriangle& t : raster.part)
        for (const V& p : {t.a, t.b, t.c}) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
    constexpr double kBucket = 4;
    const int nx = static_cast<int>((high.x - low.x) / kBucket) + 1;
    const int ny = static_cast<int>((high.y - low.y) / kBucket) + 1;
    std::vector<std::vector<std::size_t>> buckets(std::size_t(nx) * ny);
    for (std::size_t i = 0; i < raster.part.size(); ++i) {
        const SPartTriangle& t = raster.part[i];
        const int x0 = std::clamp(int((std::min({t.a.x, t.b.x, t.c.x}) - radius - low.x) / kBucket),
                                  0, nx - 1);
        const int x1 = std::clamp(int((std::max({t.a.x, t.b.x, t.c.x}) + radius - low.x) / kBucket),
                                  0, nx - 1);
        const int y0 = std::clamp(int((std::min({t.a.y, t.b.y, t.c.y}) - radius - low.y) / kBucket),
                                  0, ny - 1);
        const int y1 = std::clamp(int((std::max({t.a.y, t.b.y, t.c.y}) + radius - low.y) / kBucket),
                                  0, ny - 1);
        for (int j = y0; j <= y1; ++j)
            for (int k = x0; k <= x1; ++k)
                buckets[std::size_t(j) * nx + k].push_back(i);
    }
    const auto drop = [&](double x, double y) {
        const int k = std::clamp(int((x - low.x) / kBucket), 0, nx - 1);
        const int j = std::clamp(int((y - low.y) / kBucket), 0, ny - 1);
        double tip = low.z;
        for (const std::size_t i : buckets[std::size_t(j) * nx + k])
            tip = std::max(tip, tool == 2 ? TouchingCentre(raster.part[i], x, y, radius) - radius
                                          : TouchingTip(raster.part[i], x, y, radius));
        return tip + lift;
    };
    V at{low.x, low.y, high.z + 10};
    const auto go = [&](ECanonMoveKind kind, const V& to) {
        SCanonMove move;
        move.kind = kind;
        move.tool = tool;
        move.start = at;
        move.end = to;
        raster.moves.push_back(move);
        at = to;
    };
    for (double y = low.y; y <= high.y; y += kStepover) {
        go(ECanonMoveKind::kTraverse, {low.x, y, drop(low.x, y)});
        for (double x = low.x + kPointSpacing; x <= high.x; x += kPointSpacing) {
            const V to{x, y, drop(x, y)};
            if (to.z > at.z + kStair)
                go(ECanonMoveKind::kFeed, {at.x, at.y, to.z});
            else if (to.z < at.z - kStair)
                go(ECanonMoveKind::kFeed, {to.x, to.y, at.z});
            go(ECanonMoveKind::kFeed, to);
        }
    }
    for (const SCanonMove& move : raster.moves)
        if (move.kind == ECanonMoveKind::kFeed)
            raster.samples += SampleMove(move, kCheckSampleStep).size();
    return raster;
}

std::vector<SPartTriangle> Insert()
{
    try {
        return ReadPartTriangles("examples/parts/insert.stl");
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<SPartTriangle> MountRush()
{
    std::vector<SPartTriangle> part;
    for (const auto& f : BenchModel())
        part.push_back(
            {{f[0].x, f[0].y, f[0].z}, {f[1].x, f[1].y, f[1].z}, {f[2].x, f[2].y, f[2].z}});
    return part;
}

const SRaster& Raster(int model, bool flat)
{
    static const std::array<SRaster, 4> rasters = [] {
        std::array<SRaster, 4> r;
        r[0] = MakeRaster(Insert(), 2, kBallRadius, 0);
        r[1] = MakeRaster(r[0].part, 1, kFlatRadius + kStock, kStock);
        r[2] = MakeRaster(MountRush(), 2, kBallRadius, 0);
        r[3] = MakeRaster(r[2].part, 1, kFlatRadius + kStock, kStock);
        return r;
    }();
    return rasters[std::size_t(2 * model + (flat ? 1 : 0))];
}

const CheckToolTable kTools{{1, {ECheckCutterShape::kFlatEnd, kFlatRadius, 0.486}},
                            {2, {ECheckCutterShape::kBallNose, kBallRadius, -0.014}}};

void BM_GougeCheck(benchmark::State& state)
{
    const SRaster& raster = Raster(static_cast<int>(state.range(0)), state.range(1) != 0);
    if (raster.part.empty()) {
        state.SkipWithError("the part's STL is missing (run from the repository's root)");
        return;
    }
    SGougeReport report;
    for (auto _ : state) {
        report = CheckGouges(raster.moves, raster.part, kTools, 1);
        benchmark::DoNotOptimize(report);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * report.samples));
    state.counters["triangles"] = static_cast<double>(raster.part.size());
    state.counters["positions"] = static_cast<double>(report.samples);
    state.counters["margin_um"] = report.margin * 1000;
}
BENCHMARK(BM_GougeCheck)
    ->ArgsProduct({{0}, {0, 1}})
    ->ArgNames({"mount_rush", "flat"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_ON_MESHES(BM_GougeCheck)
    ->ArgsProduct({{1}, {0, 1}})
    ->ArgNames({"mount_rush", "flat"})
    ->Unit(benchmark::kMillisecond);

void BM_ScallopCheck(benchmark::State& state)
{
    const SRaster& raster = Raster(static_cast<int>(state.range(0)), false);
    if (raster.part.empty()) {
        state.SkipWithError("the part's STL is missing (run from the repository's root)");
        return;
    }
    SScallopOptions options;
    options.tool = 2;
    options.stepover = kStepover;
    SScallopReport report;
    for (auto _ : state) {
        report = CheckScallops(raster.moves, raster.part, kTools, options);
        benchmark::DoNotOptimize(report);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * report.points));
    state.counters["points"] = static_cast<double>(report.points);
    state.counters["highest_um"] = report.highest * 1000;
}
BENCHMARK(BM_ScallopCheck)->Arg(0)->ArgName("mount_rush")->Unit(benchmark::kMillisecond);
BENCHMARK_ON_MESHES(BM_ScallopCheck)->Arg(1)->ArgName("mount_rush")->Unit(benchmark::kMillisecond);
}  // namespace
