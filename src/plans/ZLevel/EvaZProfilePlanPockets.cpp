#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/LiveWorkUnit.h"
#include "Geometry/KernelWarning.h"
#include "Geometry/PolygonCheck.h"
#include "Machining/ToolBoxSet/GridCrossingRemoval.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Voronoi/VoiDiagram.h"
#include "Voronoi/VoronoiFunctions.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/ZLevel/EvaZProfilePlan.h"
#include "plans/ZLevel/ZLevelMessages.h"

namespace {
// The turn limit of the profile's thinning: the single-precision constant
// the chord settings were tuned with, widened.
constexpr double kProfileTurnAngle = static_cast<double>(1e-4f);

// Tolerances come from macros and archives: a tolerance far below the
// largest one would make the attempts of one region count without end.
constexpr std::int32_t kMaxPocketAttempts = 1000;

// How far the residual crossing test looks from a chord of the outer
// boundary: only a chord that meets an island answers 0.
constexpr double kIslandContactDistance = 0.001;  // mm

// A closed loop of two distinct points and the closing repeat.
constexpr std::uint64_t kDegenerateLoopCount = 3;

// Folds and spikes enclose exactly nothing; a region whose outer loop
// encloses less than this is float noise round one, with nothing in it to
// tell the user of.
constexpr double kLeastUnmachinedArea = 0.01;  // mm^2

SZProfileSettings ProfileSettings(double tolerance, double angle, double minSegmentLength)
{
    SZProfileSettings s;
    s.chordTolerance = tolerance;
    s.angle = std::cos(angle);
    s.minSegmentLength = minSegmentLength;
    s.value4 = 0.0;
    s.value5 = 0;
    s.value6 = std::cos(kProfileTurnAngle);
    s.value7 = std::sin(kProfileTurnAngle);
    return s;
}

// Whether a chord of the outer boundary still meets an island after the
// removal: a crossing it could not cut out.
bool MeetsIslands(const CPipeThinPass& outer, ToolBoxSet& islands)
{
    for (const CThinSeg& seg : outer.segs) {
        if (seg.kind == CCurveSegBase::kChainEnd || seg.kind == CCurveSegBase::kOpen)
            continue;
        if (LineToSegmentsDistance2D(seg.Start(), seg.End(), kIslandContactDistance, islands)
                .dist <= 0)
            return true;
    }
    return false;
}

// The offset of the flat radius is pushed clear of the clearances where its
// loops change by RadPushUp, and no further than RadPushUpLimit, but never
// by more than these shares of the flat radius itself: on a tool of 0.05 mm
// the lengths that suit a tool of millimetres pushed the offset by 0.02 mm,
// the stock left 0.0025 mm, and the levels' outer loops ran too far apart
// for the level above to trim the one below.
constexpr double kLeastPushUpShare = 0.01;
constexpr double kPushUpLimitShare = 0.1;

// The area the closed loop encloses: (sum of x_i y_{i+1} - x_{i+1} y_i) / 2
// over its positions, the last repeating the first.
double EnclosedArea(const FMsArray& points, FGridC loop)
{
    double sum = 0;
    for (std::uint64_t k = 0; k + 1 < loop.count; ++k) {
        const Cxyz<float> a = points.Point(GetGridPoint(loop, k).PointIndex());
        const Cxyz<float> b = points.Point(GetGridPoint(loop, k + 1).PointIndex());
        sum += double(a.x) * double(b.y) - double(b.x) * double(a.y);
    }
    return std::abs(sum) / 2;
}

std::unique_ptr<VoiDiagram> MakeDiagram(EvaPlan& plan)
{
    using namespace MachParam;
    const double split = plan.GetRealParameter(VoronoiSmallBisectorSplit);
    const double length = plan.GetRealParameter(VoronoiSmallBisectorLength);
    const double reciprocal = plan.GetRealParameter(VoronoiParallelVanishingDistanceReciprocal);
    return std::make_unique<VoiDiagram>(1.0 / reciprocal, length, split);
}

// The loops of the toolpath as one point array and one grid per pass.
struct SRegionLoops
{
    TMsArray points;
    std::vector<TGridC> grids;
    std::vector<FGridC> views;

    void From(CPipeThinToolpath& toolpath)
    {
        points = TMsArray();
        grids.clear();
        toolpath.ToValueGrids(points, grids, true);
    }
    const std::vector<FGridC>& Views()
    {
        views = MakeGridViews(grids);
        return views;
    }
};
}  // namespace

bool AllPolygonsChecked(const FMsArray& points, const std::vector<FGridC>& loops)
{
    const auto n = static_cast<std::int32_t>(loops.size());
    for (std::int32_t k = 0; k < n; ++k) {
        FGridC loop = loops[static_cast<std::size_t>(k)];
        if (loop.count == kDegenerateLoopCount) {
            if (k != 0)
                continue;
            KernelWarning().AppendText("AllPolygonsChecked outer profile 3 nodes of ").AppendInt(n);
            return false;
        }
        const int d = CheckPoly(points, loop);
        const int expected = k == 0 ? -1 : 1;
        if (d != expected) {
            KernelWarning()
                .AppendText("AllPolygonsChecked failed direction check: direction ")
                .AppendInt(d)
                .AppendText(" on profile ")
                .AppendInt(k)
                .AppendText(" of ")
                .AppendInt(n)
                .AppendText(" with size ")
                .AppendInt(static_cast<std::int32_t>(loops[static_cast<std::size_t>(k)].count));
            return false;
        }
    }
    return true;
}

void EvaZProfilePlan::DoPockets(std::int32_t mode, LiveWorkUnit& unit)
{
    using namespace MachParam;
    const double t0 = GetRealParameter(VoronoiInputCurveTolerance);
    const double tmax = GetRealParameter(StepMachTolerance);
    const double angle = GetAngleParameter(VoronoiInputCurveAngleTolerance);
    const double minSegmentLength = GetRealParameter(VoronoiInputCurveMinSegmentLength);

    CZLevelWeave& w = Current();
    CurrentRegion = 0;
    const auto n = static_cast<std::int32_t>(w.Regions.size());
    if (n == 0)
        return;
    // A tolerance that is not positive would never grow towards the largest
    // one; no profile can be thinned at it either.
    const bool usable = t0 > 0 && std::isfinite(t0);
    for (std::int32_t r = 0; r < n; ++r) {
        CurrentRegion = r;
        LiveWorkUnit regionUnit(unit, static_cast<float>(r + 1) / static_cast<float>(n));
        if (!usable) {
            w.KilledRegions[static_cast<std::size_t>(r)] = true;
            continue;
        }
        double t = t0;
        for (std::int32_t attempt = 1;; ++attempt) {
            {
                LiveWorkUnit profileUnit(regionUnit, 0.1f);
                BuildRegionProfile(ProfileSettings(t, angle, minSegmentLength), profileUnit);
            }
            bool done = false;
            {
                LiveWorkUnit pocketUnit(regionUnit, 1.0f);
                done = PocketRegion(mode, pocketUnit);
            }
            if (done)
                break;
            CLogFilePtr(kLogWarning | kLogKernelCategory, GetDatabase())
                .AppendText("DoPockets : Trapped Voronoi failure with tolerance ")
                .AppendDouble(t)
                .AppendText(" at level ")
                .AppendDouble(w.sliceHeight);
            t += t0;
            if (t > tmax || attempt >= kMaxPocketAttempts) {
                CLogFilePtr(kLogWarning, GetDatabase())
                    .AppendString(MessageText(kMsgMachiningProfilesFailed, w.sliceHeight));
                // The rest of the level is kept: the user is told where the
                // region that was given up lies.
                CLogFilePtr(kLogWarning, GetDatabase())
                    .AppendString(MessageText(kMsgRegionLeftUnmachined, FailedRegionAt.x,
                                              FailedRegionAt.y, w.LevelZ));
                break;
            }
        }
    }
}

bool EvaZProfilePlan::PocketRegion(std::int32_t mode, LiveWorkUnit& unit)
{
    using namespace MachParam;
    CZLevelWeave& w = Current();
    const auto r = static_cast<std::size_t>(CurrentRegion);

    SRegionLoops loops;
    loops.From(VoronoiInput);
    w.RegionToolpaths[r].clear();
    w.FailedRegions[r] = false;
    w.KilledRegions[r] = false;
    w.ProfileFailed = false;

    // Islands of two points bound nothing; an outer boundary of two is left
    // to the check, which gives the region up.
    for (std::size_t g = loops.grids.size(); g-- > 1;)
        if (loops.grids[g].count == kDegenerateLoopCount)
            loops.grids.erase(loops.grids.begin() + static_cast<std::ptrdiff_t>(g));

    std::unique_ptr<VoiDiagram> diagram = MakeDiagram(*this);
    bool built = false;
    bool buildFailed = false;
    {
        const FMsArray points(loops.points);
        const std::vector<FGridC>& views = loops.Views();
        if (AllPolygonsChecked(points, views)) {
            built = BuildVoronoiDiagramPerturbed(*diagram, points, views,
                                                 GetRealParameter(VoronoiPerturbationTolerance));
            buildFailed = !built;
        } else {
            KernelWarning().AppendText("AllPolygonsChecked failed");
        }
    }

    bool repaired = false;
    if (!built) {
        std::int32_t crossings = 0;
        {
            const FMsArray points(loops.points);
            const std::vector<FGridC>& views = loops.Views();
            const std::uint32_t islands =
                views.size() > 1 ? static_cast<std::uint32_t>(views.size() - 1) : 0;
            ToolBoxSetRaw islandSet(points, islands != 0 ? views.data() + 1 : nullptr, islands, -1,
                                    true, false, true);
            // A crossing counts once found, also when it cannot be cut out:
            // the removal counts only what it cut.
            for (CPipeThinPass& pass : VoronoiInput.passes) {
                const std::int32_t cut = pass.RemoveSelfIntersections();
                crossings += cut;
                if (pass.FindCrossing().answer != 0)
                    ++crossings;
            }
            if (!VoronoiInput.passes.empty() && islands != 0) {
                CPipeThinPass& outer = VoronoiInput.passes.front();
                crossings += RemoveCrossingsWithGrids(outer, islandSet);
                if (MeetsIslands(outer, islandSet))
                    ++crossings;
            }
        }
        if (crossings >= 1) {
            repaired = true;
            loops.From(VoronoiInput);
            diagram = MakeDiagram(*this);
            const FMsArray points(loops.points);
            built = BuildVoronoiDiagramPerturbed(*diagram, points, loops.Views(),
                                                 GetRealParameter(VoronoiPerturbationTolerance));
            buildFailed = !built;
            if (buildFailed)
                CLogFilePtr(kLogWarning | kLogReportCategory, GetDatabase())
                    .AppendText("GenerateVoronoi failed second level");
        }
    }

    if (!built && loops.points.PointCount() != 0) {
        const Cxyz<float> p = loops.points.Point(0);
        FailedRegionAt = {p.x, p.y};
    }
    bool answer = true;
    if (!built && !repaired) {
        w.KilledRegions[r] = true;
        answer = !buildFailed;
        // Loops unfit for the diagram with nothing to repair end the region
        // at once: where they enclose an area, the user is told it is left.
        if (answer && !loops.grids.empty() &&
            EnclosedArea(FMsArray(loops.points), FGridC(loops.grids.front())) >=
                kLeastUnmachinedArea)
            CLogFilePtr(kLogWarning, GetDatabase())
                .AppendString(MessageText(kMsgRegionLeftUnmachined, FailedRegionAt.x,
                                          FailedRegionAt.y, w.LevelZ));
    } else if (!built) {
        w.ProfileFailed = true;
        w.FailedRegions[r] = true;
        CLogFilePtr(kLogWarning, GetDatabase())
            .AppendString(MessageText(kMsgZProfileLevelFailed, w.LevelZ));
        w.KilledRegions[r] = false;
        w.RegionToolpaths[r].emplace_back();
        answer = false;
    } else {
        double h = 0;
        if (VorProfileFlatRad != 0) {
            // A negative flat radius (a corner radius above the shaft radius,
            // or a typed value) already widened the weave's cutter; the
            // offset diagram has no clearance below 0, so offsets start at
            // the boundary loops themselves.
            if (VorProfileFlatRad > 0)
                h = FindOffsetRangeGap(
                    *diagram, VorProfileFlatRad,
                    std::min(GetRealParameter(RadPushUp), VorProfileFlatRad * kLeastPushUpShare),
                    std::min(GetRealParameter(RadPushUpLimit),
                             VorProfileFlatRad * kPushUpLimitShare));
            if (h != VorProfileFlatRad)
                CLogFilePtr(kLogInformation | kLogReportCategory, GetDatabase())
                    .AppendText("Inflexion offset radius moved in from ")
                    .AppendDouble(VorProfileFlatRad)
                    .AppendText(" to ")
                    .AppendDouble(h);
        }
        const int components = LabelOffsetRegions(*diagram, h);
        for (int i = 0; i < components; ++i) {
            SZLevelToolpath record;
            OffsetComponent(*this, record, *diagram, i, h, mode, w.PassZ, unit);
            if (!record.passGrids.empty())
                w.RegionToolpaths[r].push_back(std::move(record));
        }
        w.KilledRegions[r] = w.RegionToolpaths[r].empty();
    }
    unit.SetProgress(-1.0f);
    VoronoiInput.Clear();
    return answer;
}
