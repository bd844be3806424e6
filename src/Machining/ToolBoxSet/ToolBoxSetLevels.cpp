#include <algorithm>
#include <cmath>

#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/ToolBoxSet/HorizStockModel.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/ToolBoxSet/ToolBoxSetWalks.h"

namespace {
bool OnGrid(const CBoxGrid& grid, std::int32_t column, std::int32_t row)
{
    return column >= 0 && column < grid.nx && row >= 0 && row < grid.ny;
}
}  // namespace

std::span<const double> ToolBoxSet::LevelHeights()
{
    const EvaToolBoxHorizStockModel* model = LevelModel();
    if (!model)
        return {};
    return {model->levels.data(), model->levels.size()};
}

ToolBoxSet& ToolBoxSet::SegmentSet()
{
    EvaToolBoxHorizStockModel* model = LevelModel();
    return model && model->searchSet ? *model->searchSet : *this;
}

Quaternion ToolBoxSet::LevelOrientation()
{
    const EvaToolBoxHorizStockModel* model = LevelModel();
    return model ? model->rotation : kToolBoxIdentity;
}

void ToolBoxSet::PrepareLevels(const CCutter& cutter)
{
    if (EvaToolBoxHorizStockModel* model = LevelModel())
        model->PrepareLevels(cutter);
}

bool ToolBoxSet::LevelContains(double x, double y, std::int32_t level, std::int32_t mode)
{
    EvaToolBoxHorizStockModel* model = LevelModel();
    return model && model->PointInLevel(x, y, level, mode == 1);
}

bool ToolBoxSet::LevelContains(double x, double y, std::int32_t level, std::int32_t column,
                               std::int32_t row)
{
    EvaToolBoxHorizStockModel* model = LevelModel();
    if (!model || level < 0 || static_cast<std::size_t>(level) >= model->levels.size())
        return false;
    if (!model->built)
        return model->PointInLevel(x, y, level, true);
    if (!OnGrid(model->grid, column, row))
        return false;
    if (model->cellTrees.empty())
        model->BuildCellTrees();
    // Every ray claims the entries it counts: each test needs its own stamp.
    model->NextVisitStamp();
    return model->RayCastLevel(x, y, level, column, row);
}

void EvaToolBoxHorizStockModel::PrepareLevels(const CCutter& cutter)
{
    if (levelsPrepared && SameCutterProfile(preparedCutter, cutter))
        return;
    // Cells built after the trees were (an unbuilt model has none) need
    // them again.
    if (cellTrees.size() != static_cast<std::size_t>(std::max(grid.count, 0)) || !levelsPrepared) {
        BuildCellTrees();
        BuildRowSkipTables();
        if (searchSet && searchSet != this)
            searchSet->BuildRowSkipTables();
    }
    // The circles depend on the cutter: tables made for another one would
    // lift or sink this one.
    BuildTiltProfile(cutter);
    preparedCutter = cutter;
    levelsPrepared = true;
}

std::pair<double, double> EvaToolBoxHorizStockModel::TiltCircle(std::int64_t row) const
{
    if (row <= 0 || static_cast<std::size_t>(row) >= preparedCutter.profile.size())
        return {tiltReach, tiltLift};
    const CCutterProfileRow& entry = preparedCutter.profile[static_cast<std::size_t>(row)];
    return {entry.radius, entry.height};
}

Cxyz<double> EvaToolBoxHorizStockModel::UphillPointOnLevel(double x, double y, double rho,
                                                           std::size_t level) const
{
    // Level planes N.p = h in the turned frame, N the axis with its z made
    // non-negative, so a flipped axis negates the heights.
    const double offset = (flipped ? -1.0 : 1.0) * levels[level];
    const double o = (rho * axisTilt + offset - (y * axisY + x * axisX)) / axisZ;
    return {x + rho * tiltDirX, y + rho * tiltDirY, o};
}

void CToolDropPos::DropOnLevels(ToolBoxSet& set)
{
    EvaToolBoxHorizStockModel* model = set.LevelModel();
    if (!model || model->levels.empty() || !Cutter)
        return;
    if (!model->levelsPrepared)
        model->PrepareLevels(*Cutter);
    set.NextVisitStamp();
    if (model->rotation.w != 1) {
        DropOnTiltedLevels(set, 0);
        return;
    }
    if (!set.built)
        return;
    const std::int32_t column = set.grid.CellX(X);
    const std::int32_t row = set.grid.CellY(Y);
    if (!OnGrid(set.grid, column, row))
        return;
    const TArray<double>& heights = model->levels;
    // The levels at or above the tip, highest first.
    const auto above = static_cast<std::int32_t>(
        std::partition_point(heights.begin(), heights.end(), [&](double h) { return h >= TipZ; }) -
        heights.begin());
    // Levels nest: a point inside one lies inside every lower one, so the
    // highest level holding the axis is found by halving.
    std::int32_t lo = 0, hi = above;
    while (lo < hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        if (set.LevelContains(X, Y, mid, column, row))
            hi = mid;
        else
            lo = mid + 1;
    }
    if (lo < above) {
        const double height = heights[static_cast<std::size_t>(lo)];
        Raise(height, {X, Y, height}, {0, 0, 1}, 0, false, false);
    }
}

void CToolDropPos::DropOnTiltedLevels(ToolBoxSet& set, std::int32_t mode)
{
    EvaToolBoxHorizStockModel* model = set.LevelModel();
    if (!model || model->axisMatrix[2] == 0 || model->levels.empty() || !Cutter)
        return;
    model->PrepareLevels(*Cutter);
    const TArray<std::pair<double, double>>& circles = model->tiltProfile;
    // A flipped axis meets the levels from the bottom up.
    const Cxyz<double> normal{model->axisX, model->axisY, model->axisZ};
    const double sigma = model->axisTilt;
    const std::size_t m = model->levels.size();
    const bool byCells = mode == 0 && model->built;
    // The circles are sorted by how far below the plane's height at the
    // axis their tip would stand, so one that cannot raise the tip rules out
    // every later one, on this level and on every lower level.
    std::size_t alive = circles.size();
    for (std::size_t k = 0; k < m && alive > 0; ++k) {
        const std::size_t level = model->flipped ? m - 1 - k : k;
        for (std::size_t j = 0; j < alive; ++j) {
            const auto row = static_cast<std::int64_t>(circles[j].second);
            const auto [rho, eta] = model->TiltCircle(row);
            const Cxyz<double> uphill = model->UphillPointOnLevel(X, Y, rho, level);
            const double o = uphill.z;
            if (!(o - eta > TipZ)) {
                alive = j;
                break;
            }
            const Cxyz<double> flat = QuaternionRotateBack(model->rotation, uphill);
            const auto index = static_cast<std::int32_t>(level);
            const bool inside =
                byCells ? set.LevelContains(flat.x, flat.y, index, model->grid.CellX(flat.x),
                                            model->grid.CellY(flat.y))
                        : model->PointInLevel(flat.x, flat.y, index, true);
            if (!inside)
                continue;
            const bool byNormal = row != 0 || sigma != 0 || Cutter->kind == kCutterOutline;
            Raise(o - eta, uphill, normal, static_cast<std::int32_t>(row), byNormal, false);
        }
    }
}

void CToolDropPos::DropOnStockLevels(ToolBoxSet& set)
{
    EvaToolBoxHorizStockModel* model = set.LevelModel();
    if (!model)
        return;
    if (model->rotation.w != 1) {
        DropOnTiltedLevels(set, 1);
        return;
    }
    for (std::size_t level = 0; level < model->levels.size(); ++level) {
        const double height = model->levels[level];
        if (TipZ >= height)
            return;
        if (model->PointInLevel(X, Y, static_cast<std::int32_t>(level), true)) {
            Raise(height, {X, Y, height}, {0, 0, 1}, 0, false, false);
            return;
        }
    }
}
