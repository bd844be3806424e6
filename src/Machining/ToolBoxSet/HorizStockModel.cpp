/*
 * Sorts closed outlines into height levels and tells whether a point lies inside a level by the
 * parity of a ray's crossings. The constructor fixes the heights and levels; Build then fills the
 * cells and has the tables over them prepared. PointInLevel either takes the cells, where
 * RayCastLevel asks FindLevelEntry for the entries at the level, or walks the level's frags. The
 * cell path matches heights by exact equality, so they must stay rounded to single precision.
 * BuildTiltProfile separately describes the cutter against the tilted planes of a rotated model.
 */
#include "Machining/ToolBoxSet/HorizStockModel.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "Core/LogFile.h"
#include "Geometry/SortRecords16.h"
#include "Machining/Fibre/Weave.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/ToolBoxSet/KernelSegmentVisitors.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetWalks.h"
#include "Machining/Tools/Cutter.h"

namespace {
// Below this the rotated axis is taken as lying in the XY plane.
constexpr double kHorizontalAxis = 1e-11;
// The per-cell trees hold at most five levels.
constexpr std::size_t kMaxTreeNodes = 31;
// How far the element-wise inside test searches (mm).
constexpr double kElementSearchRadius = 1000;

// The height a stock outline is read at: a flat frag's planar height, any
// other frag's start height, both in single precision as the cells key them,
// so that two levels never share one key.
double OutlineHeight(const EvaToolpathFrag& frag)
{
    const double h = frag.IsFlat() ? frag.GetPlanarHeight() : frag.GetFragStartPoint().z;
    // A double 0.1 would not equal the cell key 0.1f, which widens to about 0.10000000149;
    // rounding here is what lets FindLevelEntry match with ==.
    return static_cast<float>(h);
}

void SetOutlineHeights(EvaToolBoxFrags& set)
{
    for (SToolBoxFragElement& element : set.frags) {
        // An element without a frag keeps the height it had. It still takes a slot in levelOrder,
        // so a walk over a level must test for it.
        if (!element.frag)
            continue;
        element.hasFixedHeight = true;
        element.fixedHeight = OutlineHeight(*element.frag.Get());
    }
}

// The implicit tree over sorted run starts: node n holds the middle of its
// range, its children 2n + 1 (earlier, higher keys) and 2n + 2 (later).
void FillTree(TArray<std::int32_t>& tree, const TArray<std::int32_t>& starts, std::size_t node,
              std::size_t lo, std::size_t hi)
{
    // At most 31 starts halve to nothing within five levels, so the node bound loses none of them.
    // Three starts {0, 2, 4} give the tree {2, 0, 4}.
    if (lo >= hi || node >= tree.size())
        return;
    const std::size_t mid = lo + (hi - lo) / 2;
    tree[node] = starts[mid];
    FillTree(tree, starts, 2 * node + 1, lo, mid);
    FillTree(tree, starts, 2 * node + 2, mid + 1, hi);
}

}  // namespace

EvaToolBoxHorizStockModel::EvaToolBoxHorizStockModel(CEntityDatabase& database,
                                                     const EntityList& keys, float tolerance,
                                                     const Quaternion& q, std::int32_t level)
    : EvaToolBoxFrags(database, keys, Quaternion{0, 0, 0, 1}, level), rotation(q)
{
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    // The rows of the rotation matrix of q, the third row first: elements 0 to 2 are the turned z
    // axis seen in the model's frame, so their dot product with a model point is its turned
    // height. A quarter turn about x gives (0, 1, 0).
    axisMatrix[0] = 2 * (x * z - w * y);
    axisMatrix[1] = 2 * (w * x + y * z);
    axisMatrix[2] = 1 - 2 * (x * x + y * y);
    axisMatrix[3] = 1 - 2 * (z * z + y * y);
    axisMatrix[4] = 2 * (x * y - z * w);
    axisMatrix[5] = 2 * (x * z + w * y);
    axisMatrix[6] = 2 * (x * y + z * w);
    axisMatrix[7] = 1 - 2 * (x * x + z * z);
    axisMatrix[8] = 2 * (y * z - w * x);
    if (std::abs(axisMatrix[2]) < kHorizontalAxis) {
        CLogFilePtr(kLogWarning, LogContext()).AppendText("Converging hsmqrz to horizontal");
        // Set to exactly zero because the tilt code tests for == 0 before it divides by this
        // component.
        axisMatrix[2] = 0;
    }
    SetOutlineHeights(*this);
    if (q.w != 1) {
        auto inner = std::make_unique<EvaToolBoxFrags>(database, keys, q, level);
        inner->gridFlag = true;
        inner->chordTolerance = tolerance;
        inner->keyOrder = 1;
        SetOutlineHeights(*inner);
        // innerSet owns the rotated set; searchSet only points at it, or at the model itself when
        // there is no rotation, and must not be deleted.
        searchSet = inner.get();
        innerSet.Assign(std::unique_ptr<EvaBase>(std::move(inner)));
    } else {
        searchSet = this;
    }
    gridFlag = true;
    chordTolerance = tolerance;
    keyOrder = 1;

    // Negated heights turn the ascending sort into highest first. Frags at 5, 10 and 10 give
    // levels {10, 5} and levelStarts {0, 2, 3}.
    for (std::size_t i = 0; i < frags.size(); ++i)
        levelOrder.push_back({-frags[i].fixedHeight, static_cast<std::int32_t>(i)});
    SortRecords16(std::span(levelOrder.data(), levelOrder.size()));
    for (std::size_t k = 0; k < levelOrder.size(); ++k) {
        const double height = -levelOrder[k].first;
        if (levels.empty() || height != levels.back()) {
            levels.push_back(height);
            levelStarts.push_back(static_cast<std::int32_t>(k));
        }
    }
    // The closing entry lets level L always read its end from levelStarts[L + 1], the last level
    // included.
    levelStarts.push_back(static_cast<std::int32_t>(levelOrder.size()));
}

EvaToolBoxHorizStockModel::~EvaToolBoxHorizStockModel() = default;

void EvaToolBoxHorizStockModel::Build(float cellSize, float margin, const CCutter& cutter)
{
    BuildToolBoxSetRoundEverything(true, cellSize, margin);
    // With no rotation searchSet is the model, whose cells the call above has dealt with. An empty
    // region has no box to turn, so the rotated set then stays without cells.
    if (searchSet != this && !searchSet->built && region.count != 0) {
        // The model's region turned into its frame.
        const FloatBox turned = TurnedFloatBox(region, rotation);
        const float grow = margin + 1.0f;
        const std::pair<float, float> xr{turned.xmin - grow, turned.xmax + grow};
        const std::pair<float, float> yr{turned.ymin - grow, turned.ymax + grow};
        const float size = cellSize > 0 ? cellSize : AutomaticToolBoxCellSize(xr, yr);
        searchSet->BuildCells(xr, yr, {turned.zmin - 1.0f, turned.zmax + 1.0f}, size, true,
                              rotation);
    }
    // The trees hold indices into the cells' line entries, so tables made earlier must not be
    // kept, even for the same cutter.
    levelsPrepared = false;
    PrepareLevels(cutter);
}

// The level searches read the model's own upright cells: those of the
// rotated set are keyed by the turned heights, which no level matches.
std::int32_t EvaToolBoxHorizStockModel::FindLevelEntry(std::int32_t cell, double z) const
{
    if (cell < 0 || static_cast<std::size_t>(cell) >= cellLines.size())
        return -1;
    const CellRange<LineEntry>& lines = cellLines[static_cast<std::size_t>(cell)];
    if (lines.empty())
        return -1;
    const auto count = static_cast<std::int32_t>(lines.end - lines.begin);
    const auto key = [&](std::int32_t i) { return static_cast<double>(lines.begin[i].Key()); };
    // Keys run from high to low within a cell, so a height outside the first and last key is
    // absent.
    if (z > key(0) || z < key(count - 1))
        return -1;
    std::int32_t remembered = 0;
    if (static_cast<std::size_t>(cell) < cellTrees.size()) {
        const TArray<std::int32_t>& tree = cellTrees[static_cast<std::size_t>(cell)];
        // Finds the last run start in the tree whose key is not below z. With keys 9, 9, 7, 7, 4
        // and z = 7, node 0 holds index 2, which is remembered; node 2 holds index 4, whose key 4
        // is too low, and the descent ends. For z = 8 it remembers index 0.
        for (std::size_t node = 0; node < tree.size() && tree[node] >= 0;) {
            const std::int32_t index = tree[node];
            if (z > key(index)) {
                node = 2 * node + 1;
            } else {
                remembered = index;
                node = 2 * node + 2;
            }
        }
    }
    std::int32_t i = remembered;
    // Without a tree this scans from the first entry. Starting at a run start not below z, it
    // cannot step past the first entry at z.
    while (i < count && key(i) > z)
        ++i;
    return i < count && key(i) == z ? i : -1;
}

void EvaToolBoxHorizStockModel::BuildCellTrees()
{
    const auto cells = static_cast<std::size_t>(std::max(grid.count, 0));
    cellTrees.clear();
    cellTrees.resize(cells);
    if (cellLines.size() < cells)
        return;
    TArray<std::int32_t> starts;
    for (std::size_t c = 0; c < cells; ++c) {
        const CellRange<LineEntry>& lines = cellLines[c];
        if (lines.empty())
            continue;
        starts.clear();
        const auto count = static_cast<std::int32_t>(lines.end - lines.begin);
        for (std::int32_t i = 0; i < count; ++i)
            if (i == 0 || lines.begin[i].Key() != lines.begin[i - 1].Key())
                starts.push_back(i);
        // More runs than nodes: an even sample of them, the first kept; the
        // descent then may end before the run it seeks, and the forward scan
        // reaches it.
        if (starts.size() > kMaxTreeNodes) {
            TArray<std::int32_t> sample;
            // Integer scaling spreads the picks: 62 runs keep every second one, 0, 2, up to 60.
            // More than 31 runs never yield the same pick twice.
            for (std::size_t k = 0; k < kMaxTreeNodes; ++k)
                sample.push_back(starts[k * starts.size() / kMaxTreeNodes]);
            starts.swap(sample);
        }
        TArray<std::int32_t>& tree = cellTrees[c];
        tree.assign(kMaxTreeNodes, -1);
        FillTree(tree, starts, 0, 0, starts.size());
        // Only unused nodes at the end go; those in between stay -1, and the descent stops at
        // them.
        while (!tree.empty() && tree.back() < 0)
            tree.pop_back();
    }
}

bool EvaToolBoxHorizStockModel::RayCastLevel(double x, double y, std::int32_t level,
                                             std::int32_t column, std::int32_t row)
{
    // Level and column must be in range, since neither is checked here; PointInLevel does so
    // first. A row outside the grid simply meets nothing.
    const double z = levels[static_cast<std::size_t>(level)];
    const std::int32_t nx = grid.nx;
    const std::int32_t ny = grid.ny;
    // Casts towards the nearer edge of the grid to visit fewer rows: of 10 rows, row 7 goes up
    // through 7, 8 and 9, row 3 down to 0.
    const bool up = row >= ny / 2;
    MeasureInterior2D ray(x, y, 0, z);
    const bool skipTables = !rowUp.empty() && !rowDown.empty();
    const SSegmentTag tag;
    for (std::int32_t r = row; r >= 0 && r < ny;) {
        const std::int32_t cell = r * nx + column;
        const std::int32_t first = FindLevelEntry(cell, z);
        if (first >= 0) {
            const CellRange<LineEntry>& lines = cellLines[static_cast<std::size_t>(cell)];
            // Equal keys lie together, so the first lower key ends the run. ClaimEntry lets an
            // entry count once per query; counting it again in a further cell would flip the
            // parity.
            for (LineEntry* entry = lines.begin + first;
                 entry != lines.end && !(static_cast<double>(entry->Key()) < z); ++entry)
                if (ClaimEntry(entry->stamp) && !entry->IsVerticalChord())
                    ray.Line(ToDouble(entry->points[0]), ToDouble(entry->points[1]), tag);
        }
        // Arc entries are not sorted: every one at the level counts.
        const CellRange<ArcEntry>& arcs = cellArcs[static_cast<std::size_t>(cell)];
        for (ArcEntry* entry = arcs.begin; entry != arcs.end; ++entry)
            if (static_cast<double>(entry->Key()) == z && ClaimEntry(entry->stamp))
                ray.Helix(entry->arcSense, ToDouble(entry->points[0]), ToDouble(entry->points[1]),
                          ToDouble(entry->points[2]), tag);
        // The table gives the next row to look at in the cast's direction; a value outside the
        // grid ends the loop.
        if (skipTables)
            r = up ? rowUp[static_cast<std::size_t>(cell)]
                   : rowDown[static_cast<std::size_t>(cell)];
        else
            r += up ? 1 : -1;
    }
    // Only the side the cast ran towards has been gathered in full, so only its count may decide.
    // A point within two nested outlines crosses two and counts as outside.
    return ((up ? ray.crossingsAbove : ray.crossingsBelow) & 1) != 0;
}

bool EvaToolBoxHorizStockModel::PointInLevel(double x, double y, std::int32_t level,
                                             bool byElements)
{
    if (level < 0 || static_cast<std::size_t>(level) >= levels.size())
        return false;
    if (!byElements && built) {
        const std::int32_t column = grid.CellX(x);
        const std::int32_t row = grid.CellY(y);
        if (column < 0 || column >= grid.nx || row < 0 || row >= grid.ny)
            return false;
        if (cellTrees.empty())
            BuildCellTrees();
        // A fresh stamp releases the entries claimed by the previous query; without it they would
        // be missed here.
        NextVisitStamp();
        return RayCastLevel(x, y, level, column, row);
    }
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    MeasureInterior2D measure(x, y, kElementSearchRadius, levels[static_cast<std::size_t>(level)]);
    const auto n = static_cast<std::int64_t>(frags.size());
    for (std::int32_t k = levelStarts[static_cast<std::size_t>(level)];
         k < levelStarts[static_cast<std::size_t>(level) + 1]; ++k) {
        const std::int32_t i = levelOrder[static_cast<std::size_t>(k)].second;
        const SToolBoxFragElement& element = frags[static_cast<std::size_t>(i)];
        if (!element.frag)
            continue;
        // A vertical ray crosses no outline whose x range misses it, and a
        // closed outline wholly above or below the point crosses it an even
        // number of times, so only the x range may rule a frag out.
        const FloatBox& box = FragElementBox(element);
        // A box with no points in it says nothing about the x range, so such a frag is visited
        // rather than ruled out.
        if (box.count != 0 &&
            (box.xmin > x + kElementSearchRadius || box.xmax < x - kElementSearchRadius))
            continue;
        VisitFragElement(element, measure, kToolBoxIdentity, zOffset, n, i, measureFlag);
    }
    return (measure.crossingsAbove & 1) != 0;
}

void EvaToolBoxHorizStockModel::BuildTiltProfile(const CCutter& cutter)
{
    tiltProfile.clear();
    if (axisMatrix[2] == 0)
        return;
    // An axis pointing down is reversed so that axisZ is positive below. SliceFibresTilted reads
    // the flag to take the levels in the opposite order.
    flipped = axisMatrix[2] < 0;
    const double sign = flipped ? -1.0 : 1.0;
    axisX = sign * axisMatrix[0];
    axisY = sign * axisMatrix[1];
    axisZ = sign * axisMatrix[2];
    axisTilt = std::sqrt(axisX * axisX + axisY * axisY);
    if (axisTilt != 0) {
        // A level's plane is normal to the axis, so it climbs against the axis's horizontal part,
        // by axisTilt / axisZ per unit of length.
        tiltDirX = -axisX / axisTilt;
        tiltDirY = -axisY / axisTilt;
        // The corner's contact circle: its radius off the cutter axis and its height above the
        // tip. Corner radius 1, flat radius 4 and a tilt of 30 degrees give 0.5 + 4 = 4.5 and 1 -
        // 0.866 = 0.134. The profile value below is then 0.134 - 4.5 * 0.577, about -2.46.
        tiltReach = axisTilt * cutter.cornerRadius + cutter.flatRadius;
        tiltLift = (1 - axisZ) * cutter.cornerRadius;
        // A cutter of radii has its corner from the tip up, so the corner's
        // contact circle is always on it; an outline's only below its first
        // segment.
        if (cutter.outline.empty() || tiltLift < cutter.outline[0].y0)
            tiltProfile.push_back({tiltLift - tiltReach / axisZ * axisTilt, 0.0});
        TArray<std::pair<double, std::int64_t>> corners;
        cutter.ListConvexCorners(corners, axisZ, axisTilt);
        for (const auto& [lift, row] : corners)
            tiltProfile.push_back({lift, static_cast<double>(row)});
    } else {
        tiltLift = cutter.profile.empty() ? 0.0 : cutter.profile[0].height;
        // With no tilt there is no uphill side; any unit direction serves, as the reach is zero.
        tiltDirX = 1;
        tiltDirY = 0;
        tiltReach = 0;
        tiltProfile.push_back({0.0, 0.0});
    }
    // The plane's height over the cutter axis less a circle's value is the tip height that circle
    // needs, so the smallest value, the most demanding circle, comes first.
    std::sort(tiltProfile.begin(), tiltProfile.end());
}

void DropOnStockModel(CToolDropPos& drop, EvaToolBoxHorizStockModel& model)
{
    drop.DropOnStockLevels(model);
}

std::unique_ptr<EvaBase> MakeHorizStockModel(CEntityDatabase& database, const EntityList& keys,
                                             float chordTolerance, const Quaternion& rotation,
                                             std::int32_t level)
{
    // The model comes back with its levels sorted but without cells; until Build has run,
    // PointInLevel answers from the frags.
    return std::make_unique<EvaToolBoxHorizStockModel>(database, keys, chordTolerance, rotation,
                                                       level);
}
