// The plunge scan's cell pipeline over a real model: the box set of
// ../shared/bench/mount_rush.stl for a ball of 6 mm (built outside the
// timing), single-threaded, in two cases over the model's XY box inset by 5:
// - area: a judge that accepts contact normals within 30 degrees of the
//   vertical; walk, prepare, subdivide (limit 140), trace, group and emit
//   every group, at resolution 0.5 (and 0.25, at most 4.5 times the time);
// - offset: the rectangle's region cells rescanned against its outline
//   dropped onto the model at 0.1 mm steps, at offsets 2, 4 and 6 (endpoint
//   tolerance 0.002, smallest step 0.001), each subdivided and traced.
// Targets: each case under 1.5 s, peak memory under 64 MB. Before the
// timing every loop must close, the profile and group counts must equal the
// figures below on every run, and every point of the offset loops must lie
// within 0.002 + 1e-6 of its offset from the dropped outline, by brute force.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BenchMeshes.h"
#include "Core/MathConstants.h"
#include "Geometry/GridC.h"
#include "Geometry/GridVal.h"
#include "Geometry/MsArray.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/PlungeScan/PlungeScanClassConstStep.h"
#include "Machining/PlungeScan/PlungeScanFixtures.h"
#include "Machining/PlungeScan/PlungeScanOwner.h"
#include "Machining/ToolBoxSet/ContactPoint.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Machining/Tools/StepControl.h"
#include "MountRushBoxSet.h"

namespace {
// Together with the model's box this fixes the region both cases scan, so the figures below hold
// just for this inset.
constexpr double kInset = 5;              // mm inside the model's XY box
constexpr double kSteepestNormal = 30;    // degrees from the vertical
constexpr double kAreaTolerance = 0.01;   // the area scans' endpoint tolerance
constexpr double kMaxVerticalStep = 1.0;  // mm
constexpr double kEndTolerance = 0.002;   // the offset scans' endpoint tolerance
constexpr double kMinStep = 0.001;        // the offset scans' smallest step
constexpr double kCheckSlack = 1e-6;      // single-precision reference points
constexpr double kOutlineStep = 0.1;      // mm between the dropped outline's points
constexpr std::int32_t kSubdivisionLimit = 140;
// OffsetRun makes one run per entry, in this order, and the check pairs run, offset and expected
// figures by the same index. A new offset therefore needs its own entry in kOffsetFigures at the
// same place.
const double kOffsets[] = {2, 4, 6};

// The profile and group counts each case gives: a change of them is a
// change of the pipeline's answer.
struct SFigures
{
    std::size_t profiles, groups;
};
constexpr SFigures kArea50{65, 52};
constexpr SFigures kArea25{93, 80};
constexpr SFigures kOffsetFigures[] = {{1, 1}, {1, 1}, {1, 1}};

// Answers the engine's drop and judge calls from the box set and counts them. It keeps references
// to the set and the ball, so both must outlive it.
class CMeshOwner final : public IPlungeScanOwner
{
public:
    CMeshOwner(EvaBoxSet& set, const CCutter& ball)
        : m_set(set), m_ball(ball), m_steepest(std::cos(kSteepestNormal * Pi / 180))
    {
    }
    SDropContact PlungeDrop(double x, double y) override
    {
        ++drops;
        // The drop starts from the set's baseZ, the same height PlungeLowestHeight reports to the
        // engine.
        return m_set.DropCutter(x, y, m_set.baseZ, m_ball);
    }
    double PlungeJudge(const SDropContact& point) override
    {
        const Cxyz<float> n = DecodeContactNormal(point.contact, m_ball);
        // For a unit normal n.z is the cosine of its angle to the vertical, so the test needs no
        // arc cosine. The limit is cos 30 = 0.866: a normal 20 degrees off gives 0.940 and the
        // answer 0, one 40 degrees off gives 0.766 and -1. A normal that points down is negative
        // and also gets -1.
        return n.z >= m_steepest ? 0 : -1;
    }
    const CCutter& PlungeCutter() const override { return m_ball; }
    double PlungeLowestHeight() const override { return m_set.baseZ; }
    void PlungeSplitRefused() override { ++refused; }
    // Running totals over the owner's whole life. Nothing resets them, so a caller that wants the
    // count of a stretch takes the difference of two readings.
    std::int64_t drops = 0;
    std::int64_t refused = 0;

private:
    EvaBoxSet& m_set;
    const CCutter& m_ball;
    double m_steepest;
};

// The corners run counter-clockwise from the lower left at height 0. The box must be more than 10
// mm wide and deep, twice the inset, or the low and high sides change places.
std::vector<Cxyz<float>> Rectangle(const FloatBox& box)
{
    const auto xlo = static_cast<float>(box.xmin + kInset);
    const auto xhi = static_cast<float>(box.xmax - kInset);
    const auto ylo = static_cast<float>(box.ymin + kInset);
    const auto yhi = static_cast<float>(box.ymax - kInset);
    return ClosedOutline({{xlo, ylo, 0}, {xhi, ylo, 0}, {xhi, yhi, 0}, {xlo, yhi, 0}});
}

// What one run of a case gave.
struct SRun
{
    std::size_t profiles = 0, groups = 0;
    std::size_t stored = 0, cells = 0, subCells = 0, poolNodes = 0;
    // Starts true and is only ever lowered, so a run that emits no loops still counts as closed.
    // The comparison of the profile and group counts is what catches such a run.
    bool closed = true;
    TMsArray points{false};
};

// Counts the cells the rows hold and, when subCells is given, adds their sub-cells to it. It adds
// to the value already there, so the caller starts it at zero.
std::size_t StoredCells(const PlungeScanClassConstStep& engine, std::size_t* subCells)
{
    std::size_t n = 0;
    for (const TList<PathCell>& row : engine.rows)
        for (const PathCell& cell : row) {
            ++n;
            // The first seriesCount extras are taken as cuts one way and the rest as cuts the
            // other way, and n cuts make n + 1 strips. With seriesCount 2 and 5 extras that is 3 *
            // 4 = 12 sub-cells; a cell without extras counts as 1. The subtraction is unsigned, so
            // extras must hold at least seriesCount entries.
            if (subCells)
                *subCells += static_cast<std::size_t>(cell.seriesCount + 1) *
                             (cell.extras.size() - static_cast<std::size_t>(cell.seriesCount) + 1);
        }
    return n;
}

// The common tail of both cases, run once the cells are prepared and subdivided. The groups are
// lists of numbers passed on together with the profiles, so both must stay unchanged until the
// last group is emitted.
void TraceAndEmit(PlungeScanClassConstStep& engine, SRun& run, bool keepPoints)
{
    PlungeProfiles profiles;
    PlungeProfileGroups groups;
    engine.TraceProfiles(profiles);
    engine.GroupProfiles(groups, profiles);
    run.profiles = profiles.size();
    run.groups = groups.size();
    // Takes the points when the caller does not keep them, so that a timed run still does the
    // whole work of emitting.
    TMsArray points;
    TArray<TGridC> grids;
    for (const TArray<std::int32_t>& group : groups)
        engine.EmitProfileGroup(nullptr, nullptr, keepPoints ? run.points : points, grids, group,
                                profiles);
    // The grids of all groups gather in one array, so one pass at the end covers every loop. A
    // loop of fewer than three points fails even when it is marked closed.
    for (const TGridC& grid : grids)
        run.closed = run.closed && grid.closed && grid.count >= 3;
}

// One full pass of the area case with its own pool, pieces and engine, so no cells carry over from
// one run to the next. The owner and the mesh are shared between runs.
SRun AreaRun(SMountRushBoxSet& mesh, CMeshOwner& owner, const SPolylineReference& region,
             float resolution)
{
    // Declared outside the engine's block because the engine is given pointers to both: they
    // outlive it, and the pool's size can still be read once the engine is gone.
    ScanPointPool pool;
    TList<BetweenScanPieces> pieces;
    SRun run;
    {
        PlungeScanClassConstStep engine(&pool, &pieces, resolution, 0, 0, &owner, *region.set,
                                        nullptr);
        PlungeScanSettings settings = AreaSettings(kAreaTolerance, kSubdivisionLimit);
        settings.maxVerticalStep = kMaxVerticalStep;
        SStepControl limits;
        limits.minHorizontalChange = kAreaTolerance;
        limits.machTolerance = -1;
        // Follows the case's resolution, 0.5 or 0.25, while the other limits are the same in both
        // cases.
        limits.maxHorizontalChange = resolution;
        limits.contactPointChordChange = -1;
        limits.maxVerticalChange = kMaxVerticalStep;
        limits.cutter = &mesh.cutter;
        engine.WalkCells(settings, nullptr);
        // The size of the full grid, against which stored shows how few cells the rows keep: 200 x
        // fibres by 150 y fibres would make 30,000. The factors are widened before the product is
        // taken.
        run.cells = static_cast<std::size_t>(engine.weave.xFibres.count) *
                    static_cast<std::size_t>(engine.weave.yFibres.count);
        // No sub-cells are asked for here, as the cells are not subdivided yet.
        run.stored = StoredCells(engine, nullptr);
        engine.PrepareCells();
        engine.SubdivideCells(settings, nullptr, &limits, nullptr);
        // Only the sub-cells matter in this second count, so the result is dropped. It has to
        // stand after SubdivideCells and before ReleaseCells.
        StoredCells(engine, &run.subCells);
        TraceAndEmit(engine, run, false);
        engine.ReleaseCells();
    }
    run.poolNodes = pool.size();
    return run;
}

void BM_PlungeScanCellsArea(benchmark::State& state)
{
    SMountRushBoxSet mesh(3, 3);
    if (!mesh.ready) {
        state.SkipWithError(mesh.failure);
        return;
    }
    const float resolution = static_cast<float>(state.range(0)) / 100;
    // Every argument other than 50 is held to the figures of resolution 0.25, so a further
    // resolution needs its own figures and a case here.
    const SFigures& figures = state.range(0) == 50 ? kArea50 : kArea25;
    const SPolylineReference region(Rectangle(mesh.model.box));
    CMeshOwner owner(*mesh.set, mesh.cutter);
    // Two untimed runs on the same owner and mesh: the second shows that the first left nothing
    // behind that changes the answer.
    for (int check = 0; check < 2; ++check) {
        const SRun run = AreaRun(mesh, owner, region, resolution);
        if (!run.closed) {
            state.SkipWithError("a loop does not close");
            return;
        }
        if (run.profiles != figures.profiles || run.groups != figures.groups) {
            state.SkipWithError(("the area case gave " + std::to_string(run.profiles) +
                                 " profiles in " + std::to_string(run.groups) + " groups")
                                    .c_str());
            return;
        }
    }
    SRun last;
    // The checks above have already added to the owner's totals. Their share is taken off here so
    // that the counters give the average of the timed runs alone.
    const std::int64_t dropsBefore = owner.drops, refusedBefore = owner.refused;
    for (auto _ : state)
        last = AreaRun(mesh, owner, region, resolution);
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["drops"] = static_cast<double>(owner.drops - dropsBefore) / iterations;
    state.counters["refused_splits"] =
        static_cast<double>(owner.refused - refusedBefore) / iterations;
    state.counters["stored_cells"] = static_cast<double>(last.stored);
    state.counters["grid_cells"] = static_cast<double>(last.cells);
    state.counters["sub_cells"] = static_cast<double>(last.subCells);
    state.counters["profiles"] = static_cast<double>(last.profiles);
    state.counters["groups"] = static_cast<double>(last.groups);
    state.counters["pool_nodes"] = static_cast<double>(last.poolNodes);
}
BENCHMARK_ON_MESHES(BM_PlungeScanCellsArea)->Arg(50)->Arg(25)->Unit(benchmark::kMillisecond);

// The rectangle's outline dropped onto the model, as a raw set and as the
// points the check measures against.
struct SDroppedOutline
{
    // Walks the sides of a closed list of corners, whose last entry must repeat the first, and
    // drops the ball at even steps. The drops go straight to the set and not through a CMeshOwner,
    // so they are in no drops counter.
    SDroppedOutline(EvaBoxSet& set, const CCutter& ball, const std::vector<Cxyz<float>>& corners)
    {
        for (std::size_t k = 0; k + 1 < corners.size(); ++k) {
            const Cxyz<float>& a = corners[k];
            const Cxyz<float>& b = corners[k + 1];
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            // Rounding up keeps each step at or below 0.1 mm: a side of 10.03 mm gets 101 steps of
            // about 0.0993. The minimum of 1 keeps a side of no length from dividing zero by zero
            // below.
            const int steps = std::max(1, static_cast<int>(std::ceil(length / kOutlineStep)));
            // Stops short of the side's end, since that corner is the first point of the next side
            // and would otherwise appear twice.
            for (int s = 0; s < steps; ++s) {
                const double t = static_cast<double>(s) / steps;
                const SDropContact d =
                    set.DropCutter(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), set.baseZ, ball);
                points.push_back({static_cast<float>(d.tip.x), static_cast<float>(d.tip.y),
                                  static_cast<float>(d.tip.z)});
            }
        }
        // Closes the outline with the very same point instead of a new drop. It needs at least one
        // point, hence two or more corners.
        points.push_back(points.front());
        reference = std::make_unique<SPolylineReference>(points);
    }
    // The 3D distance from p to the outline.
    double Distance(const Cxyz<double>& p) const
    {
        // Larger than any distance in the model; it is returned as it stands if the outline has no
        // segment.
        double nearest = 1e30;
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            nearest = std::min(
                nearest, SegmentDistance(p, {points[i].x, points[i].y, points[i].z},
                                         {points[i + 1].x, points[i + 1].y, points[i + 1].z}));
        return nearest;
    }
    std::vector<Cxyz<float>> points;
    std::unique_ptr<SPolylineReference> reference;
};

// One offset run; the points of each level's loops when asked.
std::vector<SRun> OffsetRun(CMeshOwner& owner, const SPolylineReference& region,
                            const SDroppedOutline& outline, bool keepPoints)
{
    ScanPointPool pool;
    TList<BetweenScanPieces> pieces;
    std::vector<SRun> runs;
    {
        PlungeScanClassConstStep engine(&pool, &pieces, 0.5f, 0, 0, &owner, *region.set, nullptr);
        // The cells are built once and serve all the offsets, so the loop below only rescans them.
        engine.BuildRegionCells(false);
        for (const double offset : kOffsets) {
            const PlungeScanSettings settings =
                MakePlungeScanSettings(offset, 0.5, 1, kMaxVerticalStep, kMinStep, kEndTolerance,
                                       -1, -1, -1, 0.5, kSubdivisionLimit);
            // The reference is good until the next emplace_back may move the runs, so it is used
            // within this pass of the loop only.
            SRun& run = runs.emplace_back();
            engine.RescanCells(settings, *outline.reference->set, nullptr);
            engine.PrepareCells();
            engine.SubdivideCells(settings, outline.reference->set.get(), nullptr, nullptr);
            run.stored = StoredCells(engine, &run.subCells);
            TraceAndEmit(engine, run, keepPoints);
        }
        // Comes after the last offset, because each level works on the same cells.
        engine.ReleaseCells();
    }
    // The pool serves all levels, so its size is noted once, on the last run, where the counter
    // below looks for it.
    runs.back().poolNodes = pool.size();
    return runs;
}

void BM_PlungeScanCellsOffset(benchmark::State& state)
{
    SMountRushBoxSet mesh(3, 3);
    if (!mesh.ready) {
        state.SkipWithError(mesh.failure);
        return;
    }
    const std::vector<Cxyz<float>> corners = Rectangle(mesh.model.box);
    const SPolylineReference region(corners);
    const SDroppedOutline outline(*mesh.set, mesh.cutter, corners);
    CMeshOwner owner(*mesh.set, mesh.cutter);
    for (int check = 0; check < 2; ++check) {
        // Only the first check keeps the points: measuring each one against every segment of the
        // outline is slow, and the second run is there to confirm the counts.
        const std::vector<SRun> runs = OffsetRun(owner, region, outline, check == 0);
        for (std::size_t level = 0; level < runs.size(); ++level) {
            const SRun& run = runs[level];
            if (!run.closed) {
                state.SkipWithError("a loop does not close");
                return;
            }
            if (run.profiles != kOffsetFigures[level].profiles ||
                run.groups != kOffsetFigures[level].groups) {
                state.SkipWithError(("offset " + std::to_string(kOffsets[level]) + " gave " +
                                     std::to_string(run.profiles) + " profiles in " +
                                     std::to_string(run.groups) + " groups")
                                        .c_str());
                return;
            }
            for (std::size_t k = 0; check == 0 && k < run.points.PointCount(); ++k) {
                const Cxyz<float> p = run.points.Point(k);
                const double d = outline.Distance({p.x, p.y, p.z});
                // Too near and too far both fail: at offset 4 a distance from 3.997999 to 4.002001
                // passes.
                if (std::fabs(d - kOffsets[level]) > kEndTolerance + kCheckSlack) {
                    state.SkipWithError(("a point of offset " + std::to_string(kOffsets[level]) +
                                         " lies " + std::to_string(d) + " from the outline")
                                            .c_str());
                    return;
                }
            }
        }
    }
    std::vector<SRun> last;
    const std::int64_t dropsBefore = owner.drops, refusedBefore = owner.refused;
    for (auto _ : state)
        last = OffsetRun(owner, region, outline, false);
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["drops"] = static_cast<double>(owner.drops - dropsBefore) / iterations;
    state.counters["refused_splits"] =
        static_cast<double>(owner.refused - refusedBefore) / iterations;
    // The cell counts are summed over the three offsets, so they stand for one whole iteration, as
    // the drops do.
    std::size_t subCells = 0, stored = 0;
    for (const SRun& run : last) {
        subCells += run.subCells;
        stored += run.stored;
    }
    state.counters["stored_cells"] = static_cast<double>(stored);
    state.counters["sub_cells"] = static_cast<double>(subCells);
    state.counters["outline_points"] = static_cast<double>(outline.points.size());
    state.counters["pool_nodes"] = static_cast<double>(last.empty() ? 0 : last.back().poolNodes);
}
BENCHMARK_ON_MESHES(BM_PlungeScanCellsOffset)->Unit(benchmark::kMillisecond);
}  // namespace
