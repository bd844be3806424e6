// The plunge scan's offset scans over a real model: the box set of
// ../shared/bench/mount_rush.stl for a ball of 6 mm (welded into one
// triangulated surface, cells of 1.0 over the model's box widened by 5), the
// reference the drop-cutter pass along y = -3 at 0.1 mm steps where the ball
// rests on the model, held as a raw tool box set in cells of 1 mm; then 161 scans between
// crossing samples along Y at x = -40 + 0.5 k from y = -24 to 18 against that
// reference at offset 2 (resolution 0.5, smallest step 0.001, endpoint
// tolerance 0.002), single-threaded. Targets: at least 100,000 samples a
// second (one drop and one measure each) and the set under 50 ms; from the
// second iteration on the point pool ends every iteration at one size and no
// iteration allocates more point nodes than it frees. Before the timing every line below
// x = 43 must give exactly two cuts whose effective ends lie at the offset
// from the reference within the tolerance, by brute force over its segments.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "BenchMeshes.h"
#include "Geometry/GridC.h"
#include "Geometry/GridVal.h"
#include "Geometry/MsArray.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/PlungeScan/PlungeScanClassConstStep.h"
#include "Machining/PlungeScan/PlungeScanFixtures.h"
#include "Machining/PlungeScan/PlungeScanOwner.h"
#include "Machining/PlungeScan/ScanSeries.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "MountRushBoxSet.h"

namespace {
constexpr double kOffset = 2;
constexpr double kResolution = 0.5;
constexpr double kMinStep = 0.001;
constexpr double kEndTolerance = 0.002;
// Larger height steps between neighbouring samples are refined.
constexpr double kMaxVerticalStep = 1.0;
// The reference's cells: 1 mm, the width of the model's cells.
constexpr float kReferenceCell = 1.0f;
// The ends are judged against single-precision reference points.
constexpr double kCheckSlack = 1e-6;
// A drop that rests this little above the floor met nothing of the model.
constexpr double kOffModel = 1e-3;
constexpr int kLines = 161;
constexpr double kReferenceY = -3;
constexpr double kLastCheckedX = 43;

class CBoxSetOwner final : public IPlungeScanOwner
{
public:
    CBoxSetOwner(EvaBoxSet& set, const CCutter& ball) : m_set(set), m_ball(ball) {}
    SDropContact PlungeDrop(double x, double y) override
    {
        ++drops;
        return m_set.DropCutter(x, y, m_set.baseZ, m_ball);
    }
    double PlungeJudge(const SDropContact&) override { return -1; }
    const CCutter& PlungeCutter() const override { return m_ball; }
    double PlungeLowestHeight() const override { return m_set.baseZ; }
    std::int64_t drops = 0;

private:
    EvaBoxSet& m_set;
    const CCutter& m_ball;
};

void ScanLines(BPseries* lines, PlungeScanClassConstStep& engine,
               const PlungeScanSettings& settings, ToolBoxSet& reference)
{
    for (int k = 0; k < kLines; ++k) {
        const double x = -40 + 0.5 * k;
        const BetweenScanPoint a = engine.ScanPoint({x, -24}, settings, &reference, false);
        const BetweenScanPoint b = engine.ScanPoint({x, 18}, settings, &reference, false);
        lines[k].ScanBetween(true, x, a, b, false, false, engine, settings, &reference);
    }
}

void BM_PlungeScanOffsetLines(benchmark::State& state)
{
    SMountRushBoxSet mesh(3, 3);
    if (!mesh.ready) {
        state.SkipWithError(mesh.failure);
        return;
    }
    const FloatBox& box = mesh.box;
    EvaBoxSet& set = *mesh.set;
    const CCutter& ball = mesh.cutter;

    // The reference pass: the drops along y = -3 that rest on the model.
    TMsArray points;
    TGridC row;
    std::vector<Cxyz<double>> pass;
    for (double x = box.xmin; x <= box.xmax; x += 0.1) {
        const SDropContact drop = set.DropCutter(x, kReferenceY, set.baseZ, ball);
        if (drop.tip.z <= set.baseZ + kOffModel) {
            if (!pass.empty())
                break;
            continue;
        }
        row.AppendExplicit(CGridVal::FromCode(static_cast<std::uint64_t>(pass.size())));
        points.AppendPoint(Cxyz<float>{static_cast<float>(drop.tip.x),
                                       static_cast<float>(drop.tip.y),
                                       static_cast<float>(drop.tip.z)});
        pass.push_back({static_cast<float>(drop.tip.x), static_cast<float>(drop.tip.y),
                        static_cast<float>(drop.tip.z)});
    }
    if (pass.size() < 2) {
        state.SkipWithError("the reference pass is empty");
        return;
    }
    const FGridC view(row);
    ToolBoxSetRaw reference(FMsArray(points), &view, 1, -1, true, false, true);
    reference.BuildToolBoxSetRoundEverything(true, kReferenceCell, 1);

    CBoxSetOwner owner(set, ball);
    ScanPointPool pool;
    PlungeScanClassConstStep engine;
    engine.evaluator = &owner;
    engine.pointPool = &pool;
    const PlungeScanSettings settings = MakePlungeScanSettings(
        kOffset, kResolution, 1, kMaxVerticalStep, kMinStep, kEndTolerance, -1, -1, -1, 0, 1);
    std::vector<BPseries> lines(kLines);

    // The check: two cuts a line below x = 43, each at the offset.
    ScanLines(lines.data(), engine, settings, reference);
    for (int k = 0; k < kLines; ++k) {
        const double x = -40 + 0.5 * k;
        if (x >= kLastCheckedX)
            break;
        std::vector<BetweenScanPoint> cuts;
        for (const BetweenScanPieces& piece : lines[k]) {
            if (piece.start.kind != ScanEndOpen)
                cuts.push_back(piece.EndPosition(true));
            if (piece.finish.kind != ScanEndOpen)
                cuts.push_back(piece.EndPosition(false));
        }
        if (cuts.size() != 2) {
            state.SkipWithError(("line at x = " + std::to_string(x) + " has " +
                                 std::to_string(cuts.size()) + " cuts")
                                    .c_str());
            return;
        }
        for (const BetweenScanPoint& e : cuts) {
            double nearest = 1e30;
            for (std::size_t i = 0; i + 1 < pass.size(); ++i)
                nearest = std::min(nearest, SegmentDistance({e.x, e.y, e.z}, pass[i], pass[i + 1]));
            if (std::fabs(nearest - kOffset) > kEndTolerance + kCheckSlack) {
                state.SkipWithError(("a cut at x = " + std::to_string(x) + " lies " +
                                     std::to_string(nearest) + " from the reference")
                                        .c_str());
                return;
            }
        }
    }
    for (BPseries& line : lines)
        line.ReleaseAll(pool);

    std::int64_t drops = 0;
    std::int64_t iterations = 0;
    std::size_t poolSize = 0;
    bool poolSteady = true;
    std::uint64_t laterAllocations = 0;
    for (auto _ : state) {
        const std::int64_t before = owner.drops;
        const std::uint64_t allocatedBefore = pool.allocated, freedBefore = pool.freed;
        ScanLines(lines.data(), engine, settings, reference);
        for (BPseries& line : lines)
            line.ReleaseAll(pool);
        drops += owner.drops - before;
        if (iterations > 0) {
            poolSteady = poolSteady && pool.size() == poolSize;
            const std::uint64_t made = pool.allocated - allocatedBefore;
            const std::uint64_t freed = pool.freed - freedBefore;
            laterAllocations += made > freed ? made - freed : 0;
        }
        poolSize = pool.size();
        ++iterations;
    }
    if (!poolSteady || laterAllocations > 0)
        state.SkipWithError("the point pool grew after the first iteration");
    state.SetItemsProcessed(drops);
    state.counters["samples"] = static_cast<double>(drops) / static_cast<double>(iterations);
    state.counters["samples_per_s"] =
        benchmark::Counter(static_cast<double>(drops), benchmark::Counter::kIsRate);
    state.counters["pool_nodes"] = static_cast<double>(pool.size());
    state.counters["nodes_allocated"] = static_cast<double>(pool.allocated);
    state.counters["nodes_freed"] = static_cast<double>(pool.freed);
    state.counters["reference_points"] = static_cast<double>(pass.size());
}
BENCHMARK_ON_MESHES(BM_PlungeScanOffsetLines)->Unit(benchmark::kMillisecond);
}  // namespace
