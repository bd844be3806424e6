/*
 * Finds the areas where a plan's cutter makes an accepted contact and writes their outlines to the
 * plan's boundary output. A derived kind calls PrepareBoxSets first, which lays out the boundary
 * cells and gathers the surfaces over them, then DetectAreas, which walks the cells and hands over
 * to BuildBoundaries. Two settings records steer the scan: m_working for the walk and the first
 * subdivision, m_asBuilt for the rescans of the offset rounds. Outlines travel as a shared point
 * array plus grids that index into it, and an offset round replaces both.
 */
#include "plans/Boundary/EvaAreaDetectPlan.h"

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/ValueList.h"
#include "Geometry/GridC.h"
#include "Geometry/LoopCorners.h"
#include "Geometry/MsArray.h"
#include "Machining/PlungeScan/PlungeProfile.h"
#include "Machining/PlungeScan/PlungeScanClassConstStep.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Tessellation/TessBoundary.h"
#include "plans/Framework/PlanBase.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

using namespace MachParam;

namespace {
constexpr std::int32_t kOutputBoundaries = 6980;
constexpr std::int32_t kLogAreaInformation = kLogInformation | kLogReportCategory;
// The boundary set's cells: fixed size and margin (mm), as every area kind
// scans inside the same region.
constexpr float kBoundaryCellSize = 10.0f;
constexpr float kBoundaryCellMargin = 1.0f;
// A stepover this many resolutions wide offsets coarsely: the first
// subdivision need not go deeper than kWideStepSubdivisionLimit.
constexpr double kWideStepResolutions = 1.5;
constexpr std::int32_t kWideStepSubdivisionLimit = 14;
// The profiles swept into the offset weave lie this far above its slice
// (mm), clear of the slice plane itself.
constexpr double kProfileLift = 10.0;
// The pass kind the outlines are written with: a closed boundary loop.
constexpr std::int32_t kOutlinePassKind = 13;
}  // namespace

// An idle scan is made at once because DetectAreas and the destructor call ReleaseCells on m_scan
// without testing it for null.
EvaAreaDetectPlan::EvaAreaDetectPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaMachLocBasePlan(database, planKey), m_scan(std::make_unique<PlungeScanClassConstStep>())
{
}

EvaAreaDetectPlan::~EvaAreaDetectPlan()
{
    // The cells go first, while the pools they draw from still exist. The scan must not outlive
    // those pools either, which the reset below ensures.
    m_scan->ReleaseCells();
    CLogFilePtr(kLogAreaInformation, GetDatabase())
        .AppendText("  SbspS list contains ")
        .AppendUnsigned(m_pointPool.size())
        .AppendText(" elements,  and Spspc contains ")
        .AppendUnsigned(m_piecePool.size())
        .AppendText(" elements.");
    m_scan.reset();
}

void EvaAreaDetectPlan::PrepareBoxSets(double extraMargin, LiveWorkUnit& unit)
{
    // Surfaces without facets give no contact anywhere: an area plan over
    // them has nothing to judge, which is a failure, not an empty result.
    if (Surfaces().IsEmpty()) {
        CString text;
        LoadMessageText(text, kMsgNoSurfacesSelected);
        CLogFilePtr(kLogError, GetDatabase()).AppendString(text);
        throw CPlanAbortException(kMsgNoSurfacesSelected);
    }
    // The cells have to be built before the surfaces are prepared, as the region passed to
    // PrepareForPlan below belongs to this set.
    ToolBoxSet& boundaries = BoundaryToolBoxSet();
    boundaries.BuildToolBoxSetRoundEverything(true, kBoundaryCellSize, kBoundaryCellMargin);
    // With a resolution of 0.1, an endpoint tolerance of 0.01, an extra margin of 2 and a cutter
    // radius of 5, this gives 0.2 + 0.01 + 4 + 10 = 14.21 mm. The extra margin counts twice, so a
    // kind passes its plain reach.
    const double extra = 2 * GetRealParameter(MachWeaveResolution) +
                         GetRealParameter(MachFibreEndpointTolerance) + 2 * extraMargin +
                         2 * GetCutter().radius;
    const float margin = GetModelMargin(GetCutter(), extra);
    LiveWorkUnit child(unit, 1.0f);
    Surfaces().PrepareForPlan(*this, boundaries.region, margin, true, child);
}

bool EvaAreaDetectPlan::DetectAreas(LiveWorkUnit& unit)
{
    const double stepover = GetRealParameter(MachConstStepover);
    {
        // A nonzero stepover means offset rounds follow, so the walk takes a smaller share of the
        // progress and leaves more to BuildBoundaries.
        LiveWorkUnit scanning(unit, stepover != 0 ? 0.8f : 0.95f);
        double expansion = GetRealParameter(MachFibreEndpointTolerance);
        if (constraintSurfaceCheck && GetBoolParameter(BoundaryOffsetContactEnable))
            expansion += shaftRadius;

        const double resolution = GetRealParameter(MachWeaveResolution);
        const double endpointTolerance = GetRealParameter(MachFibreEndpointTolerance);
        m_asBuilt = MakePlungeScanSettings(
            stepover, resolution, 1.0, GetRealParameter(MaxVerticalStepForward),
            GetRealParameter(MinHorizontalStepForward),
            GetRealParameter(MachFibreOffsetEndpointTolerance),
            GetRealParameter(MidpointOffsetTolerancePositive),
            GetRealParameter(MidpointOffsetToleranceNegative),
            GetRealParameter(MachStepOffsetContactPointChordChange),
            GetRealParameter(ParallelnessConnect), GetIntParameter(MachCellSubdivisionLimit));
        // Set before the copy below, so that both records carry it, as does the step correction
        // that follows.
        m_asBuilt.dropInteriorPoints = 1;
        // A step of 0 would bisect without end, in the offset rescans as in
        // the walk: both records take the endpoint tolerance.
        if (m_asBuilt.minHorizontalStep == 0)
            m_asBuilt.minHorizontalStep = endpointTolerance;
        // From here on the records differ: area mode, the endpoint tolerance, the normal change
        // and the offset of -1 belong to the first scan, while the offset rounds use m_asBuilt
        // without them.
        m_working = m_asBuilt;
        m_working.areaMode = 1;
        m_working.endpointTolerance = endpointTolerance;
        const double normalChange = GetRealParameter(AreaDetectContactNormalChange);
        // Stored as a square, so a parameter of 0.5 becomes 0.25 here.
        m_working.normalChangeSquared = normalChange * normalChange;
        m_working.offset = -1.0;

        const auto offsets = static_cast<float>(GetIntParameter(MachConstNumberOfOffsets));
        // The scan is grown by the whole distance the offset rounds may cover: 3 offsets of 0.5 mm
        // make a margin of 1.5 mm.
        m_offsetMargin = offsets * static_cast<float>(stepover);
        // The reference sets are handed over when referenceCutter has a nonzero kind. Otherwise
        // the scan gets null, even if referenceBoxSets is filled.
        const TArray<EvaluatorHolder<ToolBoxSet>>* extraSets =
            referenceCutter.kind != 0 ? &referenceBoxSets : nullptr;
        // The new scan is constructed before the assignment destroys the old one, and both use the
        // same two pools, so the old cells are released beforehand.
        m_scan->ReleaseCells();
        m_scan = std::make_unique<PlungeScanClassConstStep>(
            &m_pointPool, &m_piecePool, static_cast<float>(resolution),
            static_cast<float>(expansion), m_offsetMargin, this, BoundaryToolBoxSet(), extraSets);
        LiveWorkUnit walk(scanning, 1.0f);
        m_scan->WalkCells(m_working, &walk);
    }
    LiveWorkUnit boundaries(unit, 1.0f);
    BuildBoundaries(boundaries);
    return true;
}

void EvaAreaDetectPlan::BuildBoundaries(LiveWorkUnit& unit)
{
    PlungeScanClassConstStep& scan = *m_scan;
    const double stepover = GetRealParameter(MachConstStepover);
    const double resolution = GetRealParameter(MachWeaveResolution);
    // With a resolution of 0.1 the cap applies to a stepover above 0.15: a limit of 20 then
    // becomes 14, while 10 or -1 stays as it is. m_asBuilt keeps its own limit for the offset
    // rounds.
    if (stepover > kWideStepResolutions * resolution &&
        m_working.subdivisionLimit >= kWideStepSubdivisionLimit)
        m_working.subdivisionLimit = kWideStepSubdivisionLimit;
    m_firstSubdivisionLimit = m_working.subdivisionLimit;
    const SStepControl firstLimits = ReadStepControl();
    const SStepControl laterLimits = ReadStepControl();
    // A subdivision limit of -1 means the subdivision gets no step control at all, passed as null.
    // The two limits are tested separately because the cap touches m_working alone.
    const SStepControl* first = m_working.subdivisionLimit != -1 ? &firstLimits : nullptr;
    const SStepControl* later = m_asBuilt.subdivisionLimit != -1 ? &laterLimits : nullptr;

    {
        LiveWorkUnit detached;
        scan.SubdivideCells(m_working, &BoundaryToolBoxSet(), first, &detached);
    }
    PlungeProfiles profiles;
    PlungeProfileGroups groups;
    scan.TraceProfiles(profiles);
    scan.GroupProfiles(groups, profiles);

    TMsArray points;
    TArray<TGridC> grids;
    TArray<std::int32_t> removed;
    const double minDiameter = GetRealParameter(MinDiameter);
    for (const TArray<std::int32_t>& group : groups) {
        // The grid count before the group is the point to roll back to if the group proves too
        // small. Its points stay in the array, since earlier and later grids address that array by
        // index.
        const std::size_t before = grids.size();
        const double diameter =
            scan.EmitProfileGroup(nullptr, nullptr, points, grids, group, profiles);
        // The comparison is strict: with MinDiameter at 2, a group of 1.5 is dropped and one of
        // exactly 2 stays.
        if (diameter < minDiameter) {
            removed.insert(removed.end(), group.begin(), group.end());
            grids.resize(before);
        }
    }
    m_removedProfiles = removed.size();
    if (!removed.empty()) {
        // Removal waits until the groups have all been measured, because the groups hold indices
        // into the traced profiles and those must keep their numbering during the loop.
        scan.RemoveProfiles(removed);
        CLogFilePtr(kLogAreaInformation, GetDatabase())
            .AppendText(" Deleting ")
            .AppendInt(static_cast<std::int32_t>(removed.size()))
            .AppendText(" small profiles before offset");
    }

    // A round starts from the outlines the previous one left. With zero offsets nothing is
    // smoothed or offset, and the outlines are written as traced.
    for (std::int32_t k = 0; k < GetIntParameter(MachConstNumberOfOffsets); ++k) {
        const double divergence = GetRealParameter(SmoothingDivergence);
        if (divergence != 0)
            for (TGridC& grid : grids)
                SmoothLoopCorners(FMsArray(points), grid, static_cast<float>(divergence));
        // Without a stepover the round ends after smoothing, so the corners are smoothed once per
        // configured offset and the outlines are never rescanned.
        if (GetRealParameter(MachConstStepover) == 0)
            continue;

        // A flat cutter, with corner radius 0: a resolution of 0.1 and an offset of 0.5 give a
        // radius of 0.7.
        scan.weave.cutter.InitFromRadii(2.0 * scan.resolution + m_asBuilt.offset, 0);
        // Intervals left from an earlier sweep would mix with those of the profiles added below.
        scan.weave.yFibres.ClearIntervals();
        const FMsArray pointView(points);
        for (const TGridC& grid : grids)
            scan.weave.AddGridProfile(pointView, grid, scan.weave.sliceHeight + kProfileLift);

        TArray<TGridC> copies(grids);
        std::vector<FGridC> views;
        views.reserve(copies.size());
        for (const TGridC& grid : copies)
            views.emplace_back(grid);
        // The current outlines become the boundary set of this round, in place of the plan's own,
        // so the rescan and the subdivision work from them.
        ToolBoxSetRaw raw(pointView, views.data(), static_cast<std::uint32_t>(views.size()), -1.0,
                          false, false, false);
        raw.BuildToolBoxSetRoundEverything(false, kBoundaryCellSize, kBoundaryCellMargin);
        {
            LiveWorkUnit rescan(unit, 0.5f);
            scan.RescanCells(m_asBuilt, raw, &rescan);
        }
        {
            LiveWorkUnit subdivision(unit, 1.0f);
            m_rescannedCells += scan.PrepareCells();
            scan.SubdivideCells(m_asBuilt, &raw, later, &subdivision);
        }
        // New outlines are gathered apart from points and grids, from which raw was built, and
        // replace them at the end of the round.
        TMsArray offsetPoints;
        TArray<TGridC> offsetGrids;
        profiles.clear();
        groups.clear();
        scan.TraceProfiles(profiles);
        scan.GroupProfiles(groups, profiles);
        // The returned diameter is not used here: the small-group test applies before the offsets,
        // so an outline that shrinks in a round is kept.
        for (const TArray<std::int32_t>& group : groups)
            scan.EmitProfileGroup(nullptr, nullptr, offsetPoints, offsetGrids, group, profiles);
        points = std::move(offsetPoints);
        grids = std::move(offsetGrids);
    }

    for (TGridC& grid : grids) {
        grid.passKind = kOutlinePassKind;
        WriteBoundary(points, grid);
    }
}

void EvaAreaDetectPlan::WriteBoundary(const TMsArray& points, const TGridC& grid)
{
    // An empty grid has no point 0 to start a pass with.
    if (grid.count == 0)
        return;
    thinToolpath.Init(thinSettings, CPipeThinSettings{0, 0.0, 0.0, 0.0, 0.0, false, 1.0, 0.0});
    const double lift = GetToolThicknessZ();
    FGridC view(grid);
    // A grid entry holds an index into the shared points. The height gets the tool's Z thickness
    // on top: 2.0 with a thickness of 0.5 is written as 2.5.
    const auto point = [&](std::uint64_t p) {
        const Cxyz<float> q = GetArrayPoint(points, GetGridPoint(view, p).PointIndex());
        return PipePoint{q.x, q.y, q.z + lift};
    };
    thinToolpath.StartPass(point(0), true, grid.passKind, false);
    for (std::uint64_t p = 1; p < view.count; ++p)
        thinToolpath.AddPoint(point(p), true);
    CEntityKey key = kNoEntity;
    EntityList frags;
    LiveWorkUnit root;
    // The pending run of points goes into the pass before it is written.
    thinToolpath.EndChain();
    thinToolpath.WriteToolpath(key, Database(), frags, nullptr, kTypeTessBoundary, root, -1);
    // A pass that leaves no frags adds nothing to the output collection.
    if (frags.Size() != 0)
        GetPlan().AddKeysToOutputCollection(kOutputBoundaries, frags);
}
