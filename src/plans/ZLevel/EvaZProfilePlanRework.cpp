#include "plans/ZLevel/EvaZProfilePlan.h"

#include <algorithm>

#include "Core/LiveWorkUnit.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/Stepover/SurfaceTrimming.h"

namespace {
// A copy of a stored pass with its kind and closed flag.
TGridC CopyPass(const GridC& pass)
{
    FGridC view(pass);
    std::vector<CGridVal> codes;
    codes.reserve(view.count);
    for (std::uint64_t p = 0; p < view.count; ++p)
        codes.push_back(GetGridPoint(view, p));
    TGridC copy(codes.data(), codes.size());
    copy.passKind = pass.passKind;
    copy.closed = pass.closed;
    return copy;
}

FragPosition PassPosition(const FMsArray& points, FGridC& view, std::uint64_t index,
                          std::uint64_t pointAt, std::int32_t code)
{
    FragPosition position;
    position.index = index;
    const Cxyz<float> p = points.Point(GetGridPoint(view, pointAt).PointIndex());
    position.point = {p.x, p.y, p.z};
    position.code = code;
    return position;
}
}  // namespace

void EvaZProfilePlan::TrimLevelToolpath(SZLevelToolpath& record, bool copy, LevelPieces& pieces,
                                        LiveWorkUnit& unit)
{
    const std::vector<TGridC>& source = copy ? record.loopGrids : record.passGrids;
    {
        LiveWorkUnit trimming(unit, 0.1f);
        // A trimmer never asked for keeps every pass whole; one asked for
        // and not set up refuses rather than drop the passes.
        IPassTrimmer* trimmer = surfaceTrimming.passTrimmer;
        if (!trimmer && WantsTrimToSurfaces(*this))
            RefuseSurfaceTrimming(*this);
        const bool toSurfaces = trimmer != nullptr;
        if (!trimmer)
            trimmer = &surfaceTrimming.trimmer;
        const TMsArray& points = copy ? record.loopPoints : record.passPoints;
        pieces = trimmer->Trim(FMsArray(points), source, trimming);
        // The passes the plan cuts, not the loops that bound its regions.
        if (toSurfaces) {
            std::uint64_t came = 0, kept = 0;
            for (std::size_t i = 0; i < source.size(); ++i) {
                if (source[i].count == 0 || IsBoundaryLoopKind(source[i].passKind))
                    continue;
                ++came;
                kept += i < pieces.size() && !pieces[i].empty() ? 1 : 0;
            }
            NoteSurfaceTrim(came, kept);
        }
    }
    if (!copy) {
        record.loopPoints = record.passPoints;
        record.loopGrids = record.passGrids;
    }
    for (std::size_t i = record.loopGrids.size(); i-- > 0;) {
        if (i < pieces.size() && !pieces[i].empty())
            continue;
        if (IsBoundaryLoopKind(record.loopGrids[i].passKind))
            continue;
        record.loopGrids[i] = TGridC();
        std::int64_t working = static_cast<std::int64_t>(i);
        if (copy) {
            // The working pass that the copy's pass came from; a copy pass
            // the map does not name has no working pass to empty.
            const auto it = std::find_if(record.remap.begin(), record.remap.end(),
                                         [i](const LevelRemap& entry) {
                                             return entry.second == static_cast<std::int32_t>(i);
                                         });
            working = it == record.remap.end() ? -1 : it->first;
        }
        if (working >= 0 && static_cast<std::size_t>(working) < record.passGrids.size())
            record.passGrids[static_cast<std::size_t>(working)] = TGridC();
    }
}

void EvaZProfilePlan::TrimWrittenToolpath(SZLevelToolpath& record, LevelPieces& pieces,
                                          LiveWorkUnit& unit)
{
    // Raises for a record that was never written.
    const CEntityHolderR<CTessToolpath> toolpath(&Database(), record.toolpathKey);
    LiveWorkUnit trimming(unit, 0.1f);
    CSurfaceTrimmer& trimmer = surfaceTrimming.trimmer;
    // A trimmer never asked for keeps every piece; one asked for and not
    // set up refuses rather than drop the pieces.
    if (!trimmer.IsSetUp()) {
        if (WantsTrimToSurfaces(*this))
            RefuseSurfaceTrimming(*this);
        return;
    }
    const FMsArray points(toolpath->points);
    for (std::size_t i = 0; i < pieces.size() && i < toolpath->passes.size(); ++i) {
        const FGridC grid(toolpath->passes[i]);
        if (pieces[i].empty() || grid.count == 0)
            continue;
        LiveWorkUnit pass(trimming, static_cast<float>(i + 1) / static_cast<float>(pieces.size()));
        pieces[i] = trimmer.TrimPieces(CTrimmedFrag(points, grid, i), pieces[i], pass);
    }
}

void EvaZProfilePlan::ReworkWrittenToolpath(SZLevelToolpath& record, std::vector<LevelLink>& pairs,
                                            LevelPieces& pieces)
{
    TMsArray points;
    std::vector<TGridC> grids;
    {
        const CEntityHolderR<CTessToolpath> toolpath(&Database(), record.toolpathKey);
        const MsArray& stored = toolpath->points;
        points = TMsArray(stored.planar, stored.directionCos, stored.directionSin, stored.offset);
        points.floats.assign(stored.floats.begin(), stored.floats.end());
        grids.reserve(toolpath->passes.size());
        for (const GridC& pass : toolpath->passes)
            grids.push_back(CopyPass(pass));
    }
    const FMsArray view(points);
    std::vector<FGridC> views = MakeGridViews(grids);
    for (std::size_t k = 0; k < views.size(); ++k) {
        if (k > 0)
            pairs.emplace_back(static_cast<std::int32_t>(k - 1), static_cast<std::int32_t>(k));
        pieces.emplace_back();
        FGridC& grid = views[k];
        if (grid.count == 0)
            continue;
        const std::uint64_t first = grid.count > 1 && GetGridPoint(grid, 1).IsArcCentre() ? 2 : 1;
        // The whole pass: from its first point to its last, so that the
        // frag made of the piece covers every segment.
        const std::uint64_t last = grid.count - 1;
        pieces.back().emplace_back(
            PassPosition(view, grid, first, 0, FragPosition::kStart),
            PassPosition(view, grid, std::max(first, last), last, FragPosition::kEnd));
    }
    ReworkPasses(view, views, points, grids, pairs, pieces);
    // The hook may have appended points and passes.
    views = MakeGridViews(grids);

    {
        CEntityHolderW<CTessToolpathHorizontalArea> toolpath;
        toolpath.Attach(&Database(), record.toolpathKey);
        toolpath->SetGeometry(FMsArray(points), views);
        toolpath->passPairs.assign(pairs.begin(), pairs.end());
        std::sort(toolpath->passPairs.begin(), toolpath->passPairs.end());
    }
    Database().GetEntityStore().CommitEntity(record.toolpathKey);
}
