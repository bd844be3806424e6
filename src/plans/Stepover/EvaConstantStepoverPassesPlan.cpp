/*
 * Runs the constant-stepover method: every pocket has a queue of scans, and each scan repeatedly
 * offsets its last pass into the next until nothing is left. Evaluate checks the parameters,
 * PrepareScan splits the source boundaries into pockets, and the derived StartPocket fills the
 * queue. RunOffsetLoop then calls OffsetStep on the newest scan, which writes passes, links them
 * to their predecessors, and either removes the scan, keeps it or splits it into several. The
 * queue, the point and piece pools, thinToolpath and the work totals are shared by all steps, so
 * the code works on one scan at a time.
 */
#include "plans/Stepover/EvaConstantStepoverPassesPlan.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/Messages.h"
#include "Display/EvaToolpathFrag.h"
#include "Machining/ConstantStepover/BoundaryPockets.h"
#include "Tessellation/TessCollections.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/Machining/MachiningBaseMessages.h"
#include "plans/Framework/PlanBase.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

using namespace MachParam;

namespace {
constexpr std::int32_t kOutputBoundaries = 6980;
constexpr std::int32_t kLogStepInformation = kLogInformation | kLogReportCategory;
constexpr float kBoxSize = 10;
constexpr float kBoxMargin = 1;
constexpr float kRegionFraction = 0.8f;
constexpr float kRescanFraction = 0.5f;
constexpr float kSubdivideFraction = 0.9f;
constexpr float kOffsetLoopFraction = 0.9f;
// The growth of the work estimate carries a little of the weight with it.
constexpr double kWorkGrowth = static_cast<double>(0.01f);
const Quaternion kIdentity{0, 0, 0, 1};
// The triangle box set keeps no count of shared cells: the line that
// reports it reports none.
constexpr std::int32_t kBoxSetCommonCount = 0;

// A count of 0 marks an empty box, whose limits must not widen the other one. The merged box keeps
// the count of a, so that count shows only that the box is not empty.
FloatBox Merged(const FloatBox& a, const FloatBox& b)
{
    if (a.count == 0)
        return b;
    if (b.count == 0)
        return a;
    FloatBox box = a;
    box.xmin = std::min(a.xmin, b.xmin);
    box.xmax = std::max(a.xmax, b.xmax);
    box.ymin = std::min(a.ymin, b.ymin);
    box.ymax = std::max(a.ymax, b.ymax);
    box.zmin = std::min(a.zmin, b.zmin);
    box.zmax = std::max(a.zmax, b.zmax);
    return box;
}

// The cells split where the offset's profiles need it, then the profiles
// traced through them and grouped, as a step and its closing pass both do.
void SubdivideAndGroup(PlungeScanClassConstStep& scan, const PlungeScanSettings& settings,
                       ToolBoxSet& reference, const SStepControl& limits, LiveWorkUnit& unit,
                       PlungeProfiles& profiles, PlungeProfileGroups& groups)
{
    {
        LiveWorkUnit subdivide(unit, kSubdivideFraction);
        scan.SubdivideCells(settings, &reference, &limits, &subdivide);
    }
    scan.TraceProfiles(profiles);
    scan.GroupProfiles(groups, profiles);
}

bool FiniteBox(const FloatBox& box)
{
    for (const float v : {box.xmin, box.xmax, box.ymin, box.ymax, box.zmin, box.zmax})
        if (!std::isfinite(v))
            return false;
    return true;
}

// Whether every point of the set's boundaries is a number: the box of the
// points passes over one that is not.
bool FinitePoints(const EvaToolBoxBoundaries& set)
{
    for (const SToolBoxFragElement& element : set.frags) {
        TMsArray points;
        TGridC grid;
        element.frag->AppendToGrid(points, grid);
        for (std::size_t k = 0; k < points.PointCount(); ++k) {
            const Cxyz<float> p = points.Point(k);
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                return false;
        }
    }
    return true;
}

// The finite test refuses infinity as well as NaN; the comparison then refuses zero and negative
// values.
bool PositiveNumber(double value)
{
    return std::isfinite(value) && value > 0;
}
}  // namespace

EvaConstantStepoverPassesPlan::EvaConstantStepoverPassesPlan(CEntityDatabase& database,
                                                             CEntityKey planKey)
    : EvaMachiningBasePlan(database, planKey), boundaryKeys(false)
{
}

EvaConstantStepoverPassesPlan::~EvaConstantStepoverPassesPlan()
{
    // Scans can still be queued here when a run was broken off by an exception. Their cells are
    // released before the pools they were built with go away, and before the pool sizes are logged
    // below.
    while (!scanQueue.empty()) {
        scanQueue.back().scan.ReleaseCells();
        scanQueue.pop_back();
    }
    if (subdivisionOverflows != 0)
        CLogFilePtr(kLogStepInformation, GetDatabase())
            .AppendText("Exceeded cell subdivision ")
            .AppendUnsigned(subdivisionOverflows)
            .AppendText(" times.");
    CLogFilePtr(kLogStepInformation, GetDatabase())
        .AppendText("  SbspS list contains ")
        .AppendUnsigned(pointPool.size())
        .AppendText(" elements,  and Spspc contains ")
        .AppendUnsigned(piecePool.size())
        .AppendText(" elements.");
}

std::int32_t EvaConstantStepoverPassesPlan::PocketSourceParameter() const
{
    return DriveBoundaries;
}

// Chooses the set that passes are trimmed with: the shared constraint boundaries, or null when
// trimming is off. The setting is the same one under which PrepareScan resolves those boundaries.
ToolBoxSet* EvaConstantStepoverPassesPlan::TrimSet(SConstStepScan&)
{
    return GetBoolParameter(EnableTrimToBoundaries) ? &TrimBoundaryBoxSet() : nullptr;
}

EvaluatorHolder<EvaToolBoxBoundaries>
EvaConstantStepoverPassesPlan::MakePocketBoundarySet(CEntityDatabase& database,
                                                     const EntityList& keys, const CCutter& tool)
{
    EvaluatorHolder<EvaToolBoxBoundaries> holder;
    holder.Assign(std::make_unique<EvaToolBoxBoundaries>(database, keys, tool));
    return holder;
}

// Holds the set in pocketSets for as long as the evaluator needs it. Scans store only a plain
// pointer to their pocket set, so a set that was not kept here would leave them dangling. The
// reference returned is to the set itself, not to the list entry.
ToolBoxSet&
EvaConstantStepoverPassesPlan::AppendPocketSet(const EvaluatorHolder<EvaToolBoxBoundaries>& set)
{
    pocketSets.push_back(set);
    return *pocketSets.back().Get();
}

// Turns the source boundaries into pockets and readies the surfaces for scanning. It has to run
// before any StartPocket, which relies on boundaryKeys, the prepared surfaces and counters that
// start at zero.
void EvaConstantStepoverPassesPlan::PrepareScan(LiveWorkUnit& unit)
{
    BoundaryToolBoxSet().BuildToolBoxSetRoundEverything(false, kBoxSize, kBoxMargin);
    if (GetBoolParameter(EnableTrimToBoundaries))
        ResolveConstraintBoundaries();
    subdivisionOverflows = 0;
    totalCells = 0;
    totalWork = 0;

    CEntityKey sourcePlan = kNoEntity;
    TryGetEntityKeyParameter(PocketSourceParameter(), sourcePlan);
    CEntityKey collectionKey = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(GetDatabase(), sourcePlan);
        collectionKey = plan->FindOutputKey(kOutputBoundaries);
        // Drives that are the constraint boundaries themselves are read as
        // those are, without loops that cancel in pairs.
        CEntityKey constraintPlan = kNoEntity;
        if (TryGetEntityKeyParameter(ConstraintBoundaries, constraintPlan) &&
            constraintPlan == sourcePlan && collectionKey != kNoEntity)
            collectionKey = ReadConstraintBoundariesOutput();
        CEntityHolderR<CTessCollection> collection(GetDatabase(), collectionKey);
        // The pockets refer to boundaries by position, so boundaryKeys must have the same order as
        // the collection; it therefore takes over whether that list is sorted.
        boundaryKeys = EntityList(collection->GetMembers().IsSorted());
        for (const CEntityKey key : collection->GetMembers().Elements())
            boundaryKeys.Add(key);
    }

    MakeBoundaryEvaluator(m_pocketSource, Database(), collectionKey, kIdentity);
    EvaToolBoxBoundaries& source = *m_pocketSource.Get();
    // A source without frags has no points to check and goes on, giving no pockets to start from.
    if (!source.frags.empty() && (!FiniteBox(source.region) || !FinitePoints(source)))
        throw CPlanAbortException(kMsgBadInputData);
    source.storeColors = true;
    source.includeAll = true;
    source.BuildToolBoxSetRoundEverything(true, kBoxSize, kBoxMargin);
    pockets = FindBoundaryPockets(source);

    const double resolution = GetRealParameter(MachWeaveResolution);
    const float margin = GetModelMargin(GetCutter(), 3 * resolution);
    // The surfaces must cover both the trimming boundaries and the pocket sources. Either box may
    // be empty, in which case the other one alone decides.
    const FloatBox region = Merged(BoundaryToolBoxSet().region, source.region);
    {
        LiveWorkUnit child(unit, kRegionFraction);
        Surfaces().PrepareForPlan(*this, region, margin, true, child);
    }
    // The source can be dropped now: pockets holds positions, not pointers into it, and its region
    // has been merged by value.
    m_pocketSource.Reset();
}

// Gives the ratio of horizontal to vertical stepover, so heights can be weighed against lengths: 2
// across and 4 down give 0.5. In 2D mode the result is 0, which leaves height out and also avoids
// dividing by a vertical stepover that Evaluate does not check in that mode.
double EvaConstantStepoverPassesPlan::HeightScale()
{
    if (GetBoolParameter(MachConstStepover2D))
        return 0;
    return GetRealParameter(MachConstStepoverHorizontal) /
           GetRealParameter(MachConstStepoverVertical);
}

PlungeScanSettings EvaConstantStepoverPassesPlan::MainSettings()
{
    return MakePlungeScanSettings(
        GetRealParameter(MachConstStepoverHorizontal), GetRealParameter(MachWeaveResolution),
        HeightScale(), GetRealParameter(MaxVerticalStepForward),
        GetRealParameter(MinHorizontalStepForward),
        GetRealParameter(MachFibreOffsetEndpointTolerance),
        GetRealParameter(MidpointOffsetTolerancePositive),
        GetRealParameter(MidpointOffsetToleranceNegative),
        GetRealParameter(MachStepOffsetContactPointChordChange),
        GetRealParameter(ParallelnessConnect), GetIntParameter(MachCellSubdivisionLimit));
}

// Moves a pass point down by the tool thickness: with a thickness of 3, a point at z 10 goes to 7.
// StartPocket uses it on points that come from boundaries or source passes before a scan takes
// them as its previous pass.
Cxyz<float> EvaConstantStepoverPassesPlan::Lowered(const Cxyz<float>& p)
{
    return {p.x, p.y, p.z - static_cast<float>(GetToolThicknessZ())};
}

// Appends a scan and returns an iterator that callers hold while others are added: OffsetStep goes
// on using its node after it has appended spawned scans. The container must therefore keep
// iterators and element addresses valid on append.
EvaConstantStepoverPassesPlan::ScanQueue::iterator
EvaConstantStepoverPassesPlan::QueueScan(ToolBoxSet& pocketSet, float margin, bool border,
                                         bool addToTotals, LiveWorkUnit& unit)
{
    const auto resolution = static_cast<float>(GetRealParameter(MachWeaveResolution));
    scanQueue.emplace_back(&pointPool, &piecePool, resolution, margin, this, pocketSet);
    const auto node = std::prev(scanQueue.end());
    PlungeScanClassConstStep& scan = node->scan;
    scan.pocketSet = &pocketSet;
    scan.BuildRegionCells(border);
    scan.cellCount = scan.PrepareCells();
    // A new scan has made no offsets yet, so its cells count at full weight.
    scan.weightedCellCount = scan.cellCount;
    if (addToTotals) {
        totalCells += static_cast<std::int32_t>(scan.cellCount);
        totalWork += static_cast<double>(scan.weightedCellCount);
    }
    unit.SetProgress(LiveWorkUnit::kKeepProgress);
    return node;
}

// Writes what thinToolpath holds as one mill toolpath, adding its frags to the list given. The
// toolpath number is the present size of the output list, so with 4 outputs it is 4; callers must
// add the key to the outputs before writing another. The key is kNoEntity when nothing was
// written, and clearing thinToolpath is left to the caller.
CEntityKey EvaConstantStepoverPassesPlan::WriteMillToolpath(EntityList& frags)
{
    CEntityKey key = kNoEntity;
    LiveWorkUnit detached;
    thinToolpath.WriteToolpath(key, Database(), frags, SimultaneousPassTrimmer(*this),
                               kTypeTessToolpathMill, detached,
                               static_cast<std::int32_t>(OutputFrags().Size()));
    return key;
}

// Gives the cells back before the node is destroyed, in the same order as the destructor. The
// iterator is invalid afterwards.
void EvaConstantStepoverPassesPlan::RemoveScan(ScanQueue::iterator node)
{
    CLogFilePtr(kLogStepInformation, GetDatabase())
        .AppendText("psc.pmbp->evboxset->Ncommoncount = ")
        .AppendInt(kBoxSetCommonCount);
    node->scan.ReleaseCells();
    scanQueue.erase(node);
}

// Makes the next pass or passes of one scan. It rescans the cells against the previous pass,
// traces and groups the profiles, and writes one toolpath per usable group. True means that the
// scan stays queued with its new pass; false means that the node has been erased and must not be
// touched again. A first step, called from StartPocket, leaves the remaining and total work alone.
bool EvaConstantStepoverPassesPlan::OffsetStep(ScanQueue::iterator node,
                                               const PlungeScanSettings& settings,
                                               LiveWorkUnit& unit, bool first)
{
    PlungeScanClassConstStep& scan = node->scan;
    // Takes the scan's old share out of the remaining work; its new share is added at the end if
    // it goes on. First steps are left out because the remaining work is set only after all
    // pockets have started.
    if (!first) {
        remainingCells -= static_cast<std::int32_t>(scan.cellCount);
        remainingWork -= static_cast<double>(scan.weightedCellCount);
    }
    const double arcTolerance = GetRealParameter(MachBoundaryArcTolerance);
    // An offset of -1 means a step without offset, which is measured against the pocket set and
    // not against a previous pass.
    const bool offsetting = settings.offset != -1;

    // The previous pass passes into the keeping of the set built over it.
    EvaluatorHolder<ToolBoxSet> ownReference;
    if (offsetting)
        ownReference.Assign(
            std::make_unique<COffsetReferenceSet>(node->ReleasePass(), arcTolerance));
    ToolBoxSet& reference = offsetting ? *ownReference.Get() : *scan.pocketSet;

    PrepareOffsetWeave(scan, reference, settings.offset, arcTolerance);
    if (offsetting) {
        // The box size follows the cell resolution but stays within 1 to 10: a resolution of 0.25
        // gives 1, and 25 gives 10.
        const double size = std::clamp(GetRealParameter(MachWeaveResolution), 1.0, 10.0);
        reference.BuildToolBoxSetRoundEverything(false, static_cast<float>(size), kBoxMargin);
    }
    // The cells as the last pass left them, for the pass that closes what
    // the step passes by: copied only where they may hold such a part, most
    // steps leave none and must not pay for the copy and the second pass.
    TArray<TList<PathCell>> before;
    // This has to be decided and copied before RescanCells, which changes the cells.
    const bool closing = offsetting && !first && scan.MayLeavePartUnreached(settings, reference);
    if (closing)
        before = scan.CopyRows();
    {
        LiveWorkUnit hold(unit, LiveWorkUnit::kKeepProgress);
        LiveWorkUnit rescan(hold, kRescanFraction);
        scan.RescanCells(settings, reference, &rescan);
    }
    if (offsetting)
        ++scan.offsetsDone;

    const bool limited = GetBoolParameter(MachConstLimitOffsets);
    const std::int32_t limit = GetIntParameter(MachConstNumberOfOffsets);
    // The fewer offsets are still allowed, the less work the cells stand for: after 3 of 10
    // offsets the weight is 0.7, so 1000 cells count as 700. A limit of 0 keeps the weight at 1
    // and so avoids a division by zero.
    const double weight =
        limited && limit != 0 ? 1.0 - static_cast<double>(scan.offsetsDone) / limit : 1.0;
    scan.cellCount = scan.PrepareCells();
    scan.weightedCellCount = static_cast<std::uint64_t>(weight * scan.cellCount);

    float end = 1.0f;
    // Progress is the part of all work that is no longer waiting. With a total of 1000, 300 left
    // in other scans and 200 in this one, the step ends at 0.5. The total is an estimate that may
    // be off, hence the clamp.
    if (!first && totalWork != 0)
        end = static_cast<float>(1 - (remainingWork + static_cast<double>(scan.weightedCellCount)) /
                                         totalWork);
    end = std::clamp(end, 0.0f, 1.0f);
    LiveWorkUnit step(unit, end);
    {
        LiveWorkUnit half(step, kRescanFraction);
    }
    PlungeProfiles profiles;
    PlungeProfileGroups groups;
    SubdivideAndGroup(scan, settings, reference, StepControl(), step, profiles, groups);
    scan.LabelPiecesByGroup(profiles);
    // The scan shares the reference set from here on, so the set outlives this call.
    if (offsetting)
        scan.rawSet = ownReference;

    struct SGroupPass
    {
        TMsArray points;
        TArray<TGridC> grids;
        CEntityKey key = kNoEntity;
    };
    TArray<SGroupPass> passes(groups.size());
    EntityList allKeys;
    std::int64_t firstWithPass = -1;
    bool allFailed = true;
    for (std::size_t l = 0; l < groups.size(); ++l) {
        SGroupPass& pass = passes[l];
        // Groups that fail the outside test are skipped before anything is emitted; they keep an
        // empty entry in passes, so indexes still match groups.
        if (settings.useCrossings &&
            !PassesOutsideTest(groups[l], profiles, settings, reference, GetDatabase())) {
            step.SetProgress(LiveWorkUnit::kKeepProgress);
            continue;
        }
        thinToolpath.Init(thinSettings, CPipeThinSettings{});
        thinToolpath.andRule = true;
        const double result =
            scan.EmitProfileGroup(&thinToolpath, &StepControl().minHorizontalChange, pass.points,
                                  pass.grids, groups[l], profiles);
        // A result of -1 marks a group that could not be emitted. One group with another result is
        // enough to keep allFailed from ending the scan.
        if (result != -1)
            allFailed = false;
        // A pass that did not move from its reference ends its scan.
        const bool repeats =
            offsetting && result >= 0 && PassRepeatsReference(pass.points, settings, reference);
        CEntityKey key = kNoEntity;
        if (result >= 0 && !repeats) {
            EntityList frags;
            key = WriteMillToolpath(frags);
            allKeys.Unite(frags);
        }
        thinToolpath.Clear();
        if (key != kNoEntity) {
            pass.key = key;
            AddOutputFrag(key);
            // Each new pass is linked to the pass it was offset from. When a pocket splits, every
            // part gets its own link from that same predecessor.
            for (const CEntityKey previous : scan.previousFragKeys.Elements())
                LinkFrags(previous, key);
            // Remembers the first group that gave a toolpath, since that group stays in this node
            // while later ones move to new scans.
            if (firstWithPass == -1)
                firstWithPass = static_cast<std::int64_t>(l);
        }
        step.SetProgress(LiveWorkUnit::kKeepProgress);
    }
    // The frags of all groups are trimmed together, after the links between whole toolpaths have
    // been made.
    TrimPasses(allKeys, TrimSet(*node), step);
    step.Complete();
    if (closing) {
        // A few points of each loop: one of them may lie on the region's
        // border, where the closing loops run along it too.
        TArray<Cxyz<float>> goingOn;
        // Takes the points at the start, one third and two thirds of each pass: 0, 3 and 6 of 9
        // points. Short passes repeat a point, so 2 points give 0, 0 and 1, which does no harm to
        // the test they serve.
        for (const SGroupPass& pass : passes)
            for (std::size_t third = 0; third < 3; ++third)
                if (pass.points.PointCount() != 0)
                    goingOn.push_back(pass.points.Point(third * pass.points.PointCount() / 3));
        WriteClosingPasses(*node, settings, reference, before, goingOn, unit);
        // WriteClosingPasses has prepared the weave for its own offset, so the step's offset is
        // put back before the scan is used further.
        PrepareOffsetWeave(scan, reference, settings.offset, arcTolerance);
    }
    scan.ForgetKnownCorners();
    // The record points at this call's passes and reference, so an observer must copy what it
    // wants to keep. It is called before the passes are moved into scans below, while their points
    // are still in place.
    if (stepObserver) {
        SOffsetStepRecord record;
        record.offsetting = offsetting;
        record.cells = scan.cellCount;
        if (offsetting) {
            const auto& previous = static_cast<const COffsetReferenceSet&>(*ownReference.Get());
            record.previous = {&previous.Points(), &previous.Grids()};
        }
        for (const SGroupPass& pass : passes)
            if (pass.key != kNoEntity)
                record.kept.push_back({&pass.points, &pass.grids});
        stepObserver(record);
    }

    // The scan ends when no group gave a toolpath, when every group failed, or when the offset
    // limit is reached. In the last case the passes just written remain in the output; only
    // further steps are dropped.
    if (firstWithPass == -1 || allFailed || (limited && scan.offsetsDone >= limit)) {
        RemoveScan(node);
        return false;
    }

    // The counts before any split are kept, to see below whether the split has raised the work.
    const auto c0 = static_cast<std::int32_t>(scan.cellCount);
    const auto w0 = static_cast<double>(scan.weightedCellCount);
    std::int64_t u = 0;
    double v = 0;
    const auto keep = static_cast<std::size_t>(firstWithPass);
    // Every later group with a toolpath becomes a scan of its own, with that pass as its
    // predecessor. Earlier groups need no look, as keep is the first one with a toolpath. This
    // must come before RebuildRows, because Assign still takes its group from the undivided scan.
    for (std::size_t i = keep + 1; i < groups.size(); ++i) {
        if (passes[i].key == kNoEntity)
            continue;
        SConstStepScan& spawned = scanQueue.emplace_back();
        spawned.scan.Assign(scan, static_cast<std::int32_t>(i));
        spawned.scan.cellCount = spawned.scan.PrepareCells();
        spawned.scan.weightedCellCount =
            static_cast<std::uint64_t>(weight * spawned.scan.cellCount);
        spawned.scan.pocketSet = scan.pocketSet;
        spawned.TakePass(std::move(passes[i].points), std::move(passes[i].grids));
        spawned.scan.previousFragKeys = EntityList(false);
        spawned.scan.previousFragKeys.Add(passes[i].key);
        u += spawned.scan.cellCount;
        v += static_cast<double>(spawned.scan.weightedCellCount);
    }
    scan.previousFragKeys = EntityList(false);
    scan.previousFragKeys.Add(passes[keep].key);
    // Tests the number of groups, not of passes: even when just one group gave a toolpath, the
    // node is rebuilt for group keep alone and its cells are counted anew.
    if (groups.size() >= 2) {
        CLogFilePtr(kLogStepInformation, GetDatabase())
            .AppendText("Possible spawning offset pockets: ")
            .AppendUnsigned(groups.size());
        scan.RebuildRows(static_cast<std::int32_t>(keep));
        scan.cellCount = scan.PrepareCells();
        scan.weightedCellCount = static_cast<std::uint64_t>(weight * scan.cellCount);
        u += scan.cellCount;
        v += static_cast<double>(scan.weightedCellCount);
    } else {
        u = scan.cellCount;
        v = static_cast<double>(scan.weightedCellCount);
    }
    node->TakePass(std::move(passes[keep].points), std::move(passes[keep].grids));

    // Returns the work of this scan and its spawned ones to the remaining amounts.
    if (!first) {
        remainingCells += static_cast<std::int32_t>(u);
        remainingWork += v;
        // When a split raises the cell count, the total grows in proportion, so progress does not
        // fall back sharply. With a total of 1000, c0 of 100, u of 150 and 550 now remaining, the
        // increase is 1 + 50 * 1000 / 500 = 101. The lower bound of 1 keeps the divisor from
        // reaching zero.
        if (u > c0)
            totalCells += static_cast<std::int32_t>(
                1.0f + static_cast<float>(u - c0) * static_cast<float>(totalCells) /
                           static_cast<float>(std::max<std::int64_t>(remainingCells - u + c0, 1)));
        // The same growth for the weighted work, in double and with a small term in place of the
        // 1.
        if (v > w0)
            totalWork += totalWork * (v - w0) / std::max(remainingWork - (v - w0), 1.0) +
                         kWorkGrowth * weight;
    }
    return true;
}

// Writes passes for parts the ordinary step would leave uncut. It repeats the offset with closing
// settings on the cells as they were before the step, and keeps only groups that hold no loop of
// the step. The passes are ends: they are linked and trimmed, but no scan goes on from them. It
// must run before OffsetStep replaces previousFragKeys, as the links come from the same previous
// pass.
void EvaConstantStepoverPassesPlan::WriteClosingPasses(
    SConstStepScan& node, const PlungeScanSettings& settings, ToolBoxSet& reference,
    TArray<TList<PathCell>>& before, const TArray<Cxyz<float>>& goingOn, LiveWorkUnit& unit)
{
    PlungeScanClassConstStep& scan = node.scan;
    const PlungeScanSettings closing = ClosingSettings(settings);
    // The step's own cells wait in before while the closing offset works
    // on the cells as they were.
    scan.rows.swap(before);
    PrepareOffsetWeave(scan, reference, closing.offset, GetRealParameter(MachBoundaryArcTolerance));
    LiveWorkUnit hold(unit, LiveWorkUnit::kKeepProgress);
    {
        LiveWorkUnit rescan(hold, kRescanFraction);
        scan.RescanCells(closing, reference, &rescan);
    }
    // The count returned is not stored, so the scan's work figures still describe the step's own
    // cells.
    scan.PrepareCells();
    PlungeProfiles profiles;
    PlungeProfileGroups groups;
    SubdivideAndGroup(scan, closing, reference, StepControl(), hold, profiles, groups);
    EntityList allKeys;
    for (const TArray<std::int32_t>& group : groups) {
        if (settings.useCrossings &&
            !PassesOutsideTest(group, profiles, closing, reference, GetDatabase()))
            continue;
        thinToolpath.Init(thinSettings, CPipeThinSettings{});
        thinToolpath.andRule = true;
        TMsArray points;
        TArray<TGridC> grids;
        const double result = scan.EmitProfileGroup(
            &thinToolpath, &StepControl().minHorizontalChange, points, grids, group, profiles);
        // A loop of the step lies in the group: the step goes on there.
        const bool goesOn = std::any_of(goingOn.begin(), goingOn.end(), [&](const Cxyz<float>& p) {
            return GroupEncloses(points, grids, p.x, p.y);
        });
        CEntityKey key = kNoEntity;
        // Three things keep a group from being written: it failed to emit, the step already goes
        // on inside it, or it only retraces the previous pass.
        if (result >= 0 && !goesOn && !PassRepeatsReference(points, closing, reference)) {
            EntityList frags;
            key = WriteMillToolpath(frags);
            allKeys.Unite(frags);
        }
        thinToolpath.Clear();
        if (key != kNoEntity) {
            AddOutputFrag(key);
            for (const CEntityKey previous : scan.previousFragKeys.Elements())
                LinkFrags(previous, key);
        }
        hold.SetProgress(LiveWorkUnit::kKeepProgress);
    }
    TrimPasses(allKeys, TrimSet(node), hold);
    // Hands the step's own rows back to the scan, which OffsetStep then splits or carries on with;
    // without this the next offset would start from old cells.
    scan.RestoreRows(before);
}

// Takes the newest scan each time, so the parts of a split pocket are finished before older
// pockets are returned to. Each step either erases its node or leaves it with a new pass, and the
// loop ends when the last scan has been erased.
void EvaConstantStepoverPassesPlan::RunOffsetLoop(LiveWorkUnit& unit)
{
    while (!scanQueue.empty()) {
        OffsetStep(std::prev(scanQueue.end()), scanSettings, unit, false);
        unit.SetProgress(LiveWorkUnit::kKeepProgress);
    }
}

// Runs the stages in a fixed order: checks, preparation, pockets, offset loop, shaft profile and,
// last, the adjacency commit. A refused resolution returns false and bad values throw, in both
// cases before that commit.
bool EvaConstantStepoverPassesPlan::Evaluate(LiveWorkUnit* workUnit)
{
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit != nullptr ? *workUnit : detached;
    // A stepover of no length would repeat one pass without end.
    if (!PositiveNumber(GetRealParameter(MachConstStepoverHorizontal)) ||
        (!GetBoolParameter(MachConstStepover2D) &&
         !PositiveNumber(GetRealParameter(MachConstStepoverVertical))))
        throw CPlanAbortException(kMsgBadInputData);
    // Cells that wide are subdivided over and over and never settle.
    if (!LengthFitsTheModel(kMsgScanResolutionPastModel, "MachWeaveResolution",
                            GetRealParameter(MachWeaveResolution)))
        return false;
    {
        LiveWorkUnit setup(unit, SetupFraction());
        PrepareScan(setup);
    }
    {
        LiveWorkUnit all(unit, PocketsFraction());
        const std::size_t n = pockets.size();
        for (std::size_t i = 0; i < n; ++i) {
            EntityList keys(false);
            // Translates pocket positions into entity keys; at() throws if a position lies outside
            // the list.
            for (const std::uint64_t k : pockets[i])
                keys.Add(boundaryKeys.Elements().at(k));
            {
                // Each share is the point reached after that pocket, so 4 pockets give 0.25, 0.5,
                // 0.75 and 1.
                LiveWorkUnit child(all, static_cast<float>(static_cast<double>(i + 1) / n));
                StartPocket(keys, child);
            }
            all.SetProgress(LiveWorkUnit::kKeepProgress);
        }
    }
    // For plans whose StartPocket leaves its scans out of the totals, the queue is summed once
    // every pocket has started, so scans already erased are not counted while spawned ones are.
    if (CountsAfterPockets())
        for (const SConstStepScan& queued : scanQueue) {
            totalCells += static_cast<std::int32_t>(queued.scan.cellCount);
            totalWork += static_cast<double>(queued.scan.weightedCellCount);
        }
    // From here on, OffsetStep keeps the remaining amounts up to date, which is why they are set
    // only after the last first step.
    remainingCells = totalCells;
    remainingWork = totalWork;
    {
        LiveWorkUnit loop(unit, kOffsetLoopFraction);
        RunOffsetLoop(loop);
    }
    // The shaft profile is applied to the finished set of passes, after the queue has run empty
    // and before the links are committed.
    if (GetBoolParameter(ShaftProfileEnable)) {
        LiveWorkUnit child(unit, 1.0f);
        ApplyShaftProfile(child);
    }
    CommitFragAdjacency();
    return true;
}
