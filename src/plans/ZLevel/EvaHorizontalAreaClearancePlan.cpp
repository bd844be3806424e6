/*
 * Finds the flat areas of a model and makes passes for each flat level, together with area
 * clearance just above it. DetectFlatLevels fills FlatLevels once; NextFlatLevel then takes a
 * weave from LevelQueue, slices it above and below the next flat and adds the flat's bounded area
 * to it. RunHorizontalArea builds regions twice per level, first with that area for the flat
 * passes and then without it for the clearance, and LinkFlatRecords ties the two together.
 * PreviousWeave and ProbeWeave carry the slices between these steps, so their order matters.
 */
#include <cmath>
#include <memory>
#include <limits>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/Messages.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/BoxSet/SliceVisitors.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/ZLevel/FlatBands.h"
#include "Machining/Fibre/Weave.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Machining/ZLevel/ZBandProfile.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessLinear.h"
#include "plans/Framework/PlanBase.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/ZLevel/EvaZProfilePlan.h"

using namespace MachParam;

namespace {
// The flats are looked for this far beyond the plan's region, so that a
// flat cut by the boundary still counts with its whole area.
constexpr float kFlatSearchMargin = 10.0f;  // mm

// How far below the flat-area profiles their edge cutter's tip stands.
constexpr double kEdgeCutDepth = 0.5;  // mm

// The area-mode profile takes triangles only.
struct SFlatAreaTarget
{
    // Held by reference: the triangles land in the caller's profile, which must outlive the
    // target.
    ZBandProfile& bands;
    void AddTriangle(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c)
    {
        bands.AddTriangle(a, b, c);
    }
    // Points and segments have no area to add, so both are dropped.
    void AddPoint(const Cxyz<float>&) {}
    void AddSegment(const Cxyz<float>&, const Cxyz<float>&) {}
};
}  // namespace

// Collects triangles into an area-per-height profile, merges neighbouring bands and keeps those
// that are large enough. FlatLevels is rebuilt from scratch, and may end up empty.
void EvaHorizontalAreaClearancePlan::DetectFlatLevels()
{
    const double gradient = GetRealParameter(HorizontalInflexionGradient);
    const double t = thickness;
    const FloatBox& region = levelBoxSet->region;
    FloatBox box{6,
                 region.xmin - kFlatSearchMargin,
                 region.xmax + kFlatSearchMargin,
                 region.ymin - kFlatSearchMargin,
                 region.ymax + kFlatSearchMargin,
                 -std::numeric_limits<float>::max(),
                 std::numeric_limits<float>::max()};
    // The profile works in heights of the model's surface, hence the thickness taken off both
    // limits. It is added back when a level is stored: with thickness 0.5, a band from 10.0 to
    // 10.2 becomes a level from 10.5 to 10.7.
    ZBandProfile profile(SInterval{box.xmin, box.xmax}, SInterval{box.ymin, box.ymax},
                         SInterval{PosZLo - t, PosZHi - t}, t, ZBandProfile::kAreaMode, gradient,
                         true, false);
    SFlatAreaTarget target{profile};
    VisitFlatHeights(target, Surfaces(), box, true);

    std::vector<SFlatBand> bands;
    for (std::size_t k = 0; k < profile.Intervals().size(); ++k)
        bands.push_back(
            {profile.Intervals()[k].low, profile.Intervals()[k].high, profile.Values()[k]});
    MergeFlatBands(bands, GetRealParameter(HorizontalZEpsilonMerge));

    const double size = GetRealParameter(HorizontalFlatAreaSize);
    FlatLevels.clear();
    // Walking backwards turns bands that rise in height into levels that go down. Testing k before
    // lowering it keeps the unsigned index from wrapping when there are no bands.
    for (std::size_t k = bands.size(); k-- > 0;) {
        const SFlatBand& band = bands[k];
        // The parameter is the side of a square, not an area: a size of 5 keeps bands of 25 or
        // more. The negated test also drops an area that is not a number.
        if (!(band.area >= size * size))
            continue;
        CLogFilePtr(kLogInformation | kLogReportCategory, GetDatabase())
            .AppendText("HozLevel detected between ")
            .AppendDouble(band.lo)
            .AppendText(", ")
            .AppendDouble(band.hi)
            .AppendText(" with area ")
            .AppendDouble(band.area);
        FlatLevels.emplace_back(band.lo + t, band.hi + t);
    }
}

// Moves one queued weave on to its next flat level and builds its regions there. Returns false
// when that weave has no level left, after removing it from the queue; other weaves may still
// wait. The queue must not be empty, since the search starts from its first element.
bool EvaHorizontalAreaClearancePlan::NextFlatLevel(LiveWorkUnit& unit)
{
    auto chosen = LevelQueue.begin();
    // The weave with the smallest PartSize goes first, and of equal ones the earliest in the
    // queue.
    for (auto it = std::next(chosen); it != LevelQueue.end(); ++it)
        if (it->PartSize < chosen->PartSize)
            chosen = it;
    CurrentLevel = chosen;
    CZLevelWeave& w = *chosen;
    // The index is raised before use, so with two levels a weave that gets indices 0 and 1 is
    // erased at 2. This is what lets the caller's loop come to an end.
    const std::int32_t i = ++w.FlatLevelIndex;
    if (i < 0 || static_cast<std::size_t>(i) >= FlatLevels.size()) {
        LevelQueue.erase(chosen);
        CurrentLevel = LevelQueue.end();
        return false;
    }
    w.LastLevel = static_cast<std::size_t>(i) + 1 == FlatLevels.size();
    w.FirstLevel = false;
    const auto [lo, hi] = FlatLevels[static_cast<std::size_t>(i)];
    // The height of the level before, read here because LevelZ is overwritten further down; the
    // box top and the logged stepdown need the old value.
    const double p = w.LevelZ;
    const double t = thickness;
    const double below = GetRealParameter(HorizontalZEpsilonBelow);
    const double tol = GetRealParameter(StepDownInflexionTolerance);
    const double gradient = GetRealParameter(StepDownInflexionGradient);
    const double avoidance = GetRealParameter(StepDownInflexionToleranceAvoidance);
    const double above = GetRealParameter(HorizontalZEpsilonAbove);

    // Measured from the lowest height that may be sliced up to the model's top, so the box allows
    // for a cutter that is wider higher up, and never for less than its nominal radius.
    const double reach = static_cast<double>(modelTop) - (lo - below - tol);
    const double r = w.cutter.RadiusAtHeight(reach, -1);
    FitBoxToIntervals(w, std::max(r, w.cutter.radius));

    const std::unique_ptr<ZBandProfile> heights = CollectBandHeights(
        w, SInterval{lo - below - tol, above + hi + tol}, avoidance, gradient, false);
    // One slice height is sought just above the flat and one just below it. With a flat from 10.0
    // to 10.2, both epsilons 0.1 and a tolerance of 0.05, o is sought from 10.3 to 10.35 and u
    // from 9.85 to 9.9.
    const double o = heights->FindLevel(hi + above, hi + above + tol);
    const double u = heights->FindLevel(lo - below - tol, lo - below);

    const double bodyTop = w.cutter.profile.empty() ? 0.0 : w.cutter.profile.back().height;
    const auto ftol = static_cast<float>(tol);
    // The box must reach from the lower slice to the top of the cutter body standing at the
    // previous level, and has to be set before slicing.
    w.box[4] = static_cast<float>(u - t) - ftol;
    w.box[5] = static_cast<float>(bodyTop + p - t) + ftol;
    {
        LiveWorkUnit slice(unit, 0.9f);
        SliceWeave(w, o - t, slice);
    }
    // Both copies are taken before the flat area is merged into the weave. PreviousWeave keeps the
    // plain upper slice for the second round of regions, and ProbeWeave goes on to the lower
    // slice.
    PreviousWeave.CopyIntervals(w);
    ProbeWeave.CopyIntervals(w);
    {
        LiveWorkUnit slice(unit, 0.95f);
        SliceWeave(ProbeWeave, u - t, slice);
    }
    const double planar = ProbeWeave.sliceHeight + 10.0;
    // The profiles and the edges cut from them must use the same planar height, so one value goes
    // to both calls.
    BuildFlatAreaProfiles(false, o - u, planar);
    BoundFlatArea(planar);
    w.xFibres.MergeIntervals(ProbeWeave.xFibres);
    w.yFibres.MergeIntervals(ProbeWeave.yFibres);
    w.LevelZ = o;
    // The two heights differ on purpose: the level is the slice above the flat, while the passes
    // belong to the flat's top.
    w.PassZ = hi;
    CLogFilePtr(kLogInformation | kLogReportCategory, GetDatabase())
        .AppendText("non-adaptive Stepdown ")
        .AppendDouble(p - o)
        .AppendText(" to ")
        .AppendDouble(o);
    LiveWorkUnit regions(unit, 1.0f);
    w.ClearLevelData();
    BuildLevelRegions(w);
    return true;
}

// Shifts the limits of the flat area in ProbeWeave by the wall and tip offsets, by cutting bands
// along the profile edges in flatAreaPasses. It needs the profiles built for the same planar
// height.
void EvaHorizontalAreaClearancePlan::BoundFlatArea(double planar)
{
    const double wall = GetRealParameter(HorizontalWallEdgeOffsetOut);
    const double tip = GetRealParameter(HorizontalTipEdgeOffsetIn);
    // The edges go in with a flat cutter of the offset's size on the probe
    // alone; the plan's and the probe's own cutters stay as they are, for
    // the levels and rest marking that follow.
    const CCutter probeCutter = ProbeWeave.cutter;
    // Only the size of the offset counts here; FlatEdgeOffsetSteps gets the signed values and
    // settles the steps. The box is stretched to include a height 1 above the edges, the slice
    // height and cutter are put back afterwards, and the edge list is emptied, so a list can be
    // used only once.
    const auto addEdges = [&](CPipeThinToolpath& edges, double radius) {
        ProbeWeave.cutter.InitFromRadii(std::abs(radius), 0);
        const auto top = static_cast<float>(planar + 1.0);
        if (top < ProbeWeave.box[4])
            ProbeWeave.box[4] = top;
        else if (top > ProbeWeave.box[5])
            ProbeWeave.box[5] = top;
        // The edges lie at the planar height; the flat cutter's side just
        // below it cuts the band of its radius round each of them.
        const double slice = ProbeWeave.sliceHeight;
        ProbeWeave.sliceHeight = planar - kEdgeCutDepth;
        ProbeWeave.AddPassEdges(edges);
        ProbeWeave.sliceHeight = slice;
        edges.Clear();
        ProbeWeave.cutter = probeCutter;
    };
    // The order of the steps must be kept: a band added before an inversion ends up on the
    // opposite side from one added after it.
    for (const EFlatEdgeStep step : FlatEdgeOffsetSteps(wall, tip)) {
        switch (step) {
        case EFlatEdgeStep::Invert:
            ProbeWeave.xFibres.Invert(false);
            ProbeWeave.yFibres.Invert(false);
            ProbeWeave.CloseBorders();
            break;
        case EFlatEdgeStep::WallEdges:
            addEdges(flatAreaPasses[1], wall);
            break;
        case EFlatEdgeStep::TipEdges:
            addEdges(flatAreaPasses[0], tip);
            break;
        }
    }
}

// Links each flat toolpath to the clearance toolpath in which its peak point lies deepest, so both
// sets must already be written. Records without a toolpath are passed over on either side.
void EvaHorizontalAreaClearancePlan::LinkFlatRecords(ZLevelToolpaths& flats, CZLevelWeave& level)
{
    for (SZLevelToolpath& flat : flats) {
        if (flat.toolpathKey == kNoEntity)
            continue;
        SZLevelToolpath* match = nullptr;
        double deepest = 0;
        for (ZLevelToolpaths& records : level.RegionToolpaths)
            for (SZLevelToolpath& record : records) {
                if (record.toolpathKey == kNoEntity)
                    continue;
                const CEntityHolderR<CTessLinearBase> toolpath(&Database(), record.toolpathKey);
                const double d =
                    MeasureInteriorDistanceToGrids(Cxy<float>{flat.peakX, flat.peakY}, *toolpath);
                // The first of equal distances stays.
                if (match == nullptr || d > deepest) {
                    match = &record;
                    deepest = d;
                }
            }
        if (match == nullptr) {
            // A killed region over the flat leaves nothing to link to; the
            // flat's passes are still the plan's.
            CLogFilePtr(kLogWarning, GetDatabase())
                .AppendText("HozLevel passes without area clearance above them at ")
                .AppendDouble(level.PassZ)
                .AppendText(" are not linked");
            Database().GetEntityStore().CommitEntity(flat.toolpathKey);
            CreateToolpathFrags(Database(), flat.toolpathKey, false, {});
            AddOutputFrag(flat.toolpathKey);
            continue;
        }
        const EntityList frags = LinkSubToolpath(flat.toolpathKey, Database(), match->toolpathKey);
        // The flat's own sets are completed first, because the match then takes over the flat's
        // whole allFragKeys, new frags included.
        flat.fragKeys.Unite(frags);
        flat.allFragKeys.Unite(frags);
        match->toolpathKeys.Add(flat.toolpathKey);
        match->allFragKeys.Unite(flat.allFragKeys);
    }
}

namespace {
// Runs the plan from preparation to output. It stops early with false when the levels cannot be
// prepared; otherwise the result is that of FinishOutput.
bool RunHorizontalArea(EvaHorizontalAreaClearancePlan& plan, LiveWorkUnit& unit)
{
    {
        LiveWorkUnit prepare(unit, 0.1f);
        if (!plan.PrepareLevels(true, prepare))
            return false;
    }
    plan.DetectFlatLevels();
    CEntityDatabase& database = plan.Database();
    while (!plan.LevelQueue.empty()) {
        LiveWorkUnit level(unit, 0.5f);
        {
            LiveWorkUnit next(level, 0.3f);
            if (!plan.NextFlatLevel(next))
                continue;
        }
        {
            LiveWorkUnit pockets(level, 0.8f);
            plan.DoPockets(4, pockets);
        }
        CZLevelWeave& w = plan.Current();
        ZLevelToolpaths flats;
        for (ZLevelToolpaths& records : w.RegionToolpaths)
            for (SZLevelToolpath& record : records) {
                // A local counter stands in for ToolpathCounter, so writing the flats does not
                // touch the plan's own numbering.
                std::int32_t counter = -1;
                // Left open: the link to the level above commits it.
                record.WriteToolpath(database, counter, plan.ClearsAreas, true);
                // Copied after writing, so that the copy holds the toolpath's key, and before
                // ClearLevelData, because the same weave is filled again below.
                flats.push_back(record);
            }
        w.ClearLevelData();
        // Takes the weave back to the slice without the flat area; otherwise the second regions
        // would include it again.
        w.CopyIntervals(plan.PreviousWeave);
        {
            LiveWorkUnit regions(level, 0.85f);
            plan.BuildLevelRegions(w);
        }
        {
            LiveWorkUnit pockets(level, 0.9f);
            plan.DoPockets(1, pockets);
        }
        for (ZLevelToolpaths& records : w.RegionToolpaths)
            for (SZLevelToolpath& record : records)
                record.WriteToolpath(database, plan.ToolpathCounter, plan.ClearsAreas,
                                     plan.ZigZagKind);
        // Linking comes after the clearance records have their keys and before the level is
        // written, so the level goes out with the flats' keys and frags in its records.
        plan.LinkFlatRecords(flats, w);
        {
            LiveWorkUnit write(level, 0.95f);
            plan.WriteLevelToolpaths(true, write);
        }
        LiveWorkUnit split(level, 1.0f);
        plan.SplitLevel(true, split);
    }
    // A residual undercut empties the output: the run says so.
    LiveWorkUnit finish(unit, 1.0f);
    return plan.FinishOutput(finish);
}
}  // namespace

// Uses the caller's work unit, or a root unit of its own when given none.
bool EvaHorizontalAreaClearancePlan::Evaluate(LiveWorkUnit* workUnit)
{
    bool result = false;
    if (workUnit) {
        result = RunHorizontalArea(*this, *workUnit);
    } else {
        LiveWorkUnit root;
        result = RunHorizontalArea(*this, root);
    }
    // Committed for a false result as well, so the output collection does not stay open after an
    // unsuccessful run.
    Database().GetEntityStore().CommitEntity(GetPlan().FindOutputKey(MachiningPasses));
    return result;
}
