/*
 * Starts the pockets of the two boundary-driven constant-stepover evaluators; the shared base then
 * offsets them inward or onward step by step. Each StartPocket builds a tool box set from the
 * pocket's boundary keys, queues a scan over it and runs a first OffsetStep. The 2D kind takes its
 * first pass straight from the pocket set, without an offset. The 3D kind hands the boundary
 * itself over as the previous pass and offsets from that, going through a list of growing radii
 * prepared in its constructor.
 */
#include "plans/Stepover/EvaConstantStepoverBoundaryPlans.h"

#include <cmath>
#include <utility>

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Display/EvaToolpathFrag.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/Stepover/ConstantStepoverPlans.h"

using namespace MachParam;

namespace {
constexpr float kBoxSize = 10;
constexpr float kBoxMargin = 1;
constexpr std::int32_t kLogStepWarning = kLogWarning | kLogReportCategory;

const ILogContext* ThreadLog(EvaPlan& plan)
{
    return plan.GetDatabase();
}
}  // namespace

EvaConstantStepoverPassesFrom2DBoundariesPlan::EvaConstantStepoverPassesFrom2DBoundariesPlan(
    CEntityDatabase& database, CEntityKey planKey)
    : EvaConstantStepoverPassesPlan(database, planKey)
{
}

void EvaConstantStepoverPassesFrom2DBoundariesPlan::StartPocket(const EntityList& keys,
                                                                LiveWorkUnit& unit)
{
    ToolBoxSet& pocket = AppendPocketSet(MakePocketBoundarySet(Database(), keys, CCutter()));
    pocket.BuildToolBoxSetRoundEverything(true, kBoxSize, kBoxMargin);
    scanSettings = MainSettings();
    const auto node = QueueScan(pocket, 0, false, true, unit);
    // The leading -1 is the offset, which OffsetStep reads as no offset: it works against the
    // pocket set itself, needs no previous pass and leaves the count of offsets alone.
    const PlungeScanSettings first = MakePlungeScanSettings(
        -1, GetRealParameter(MachWeaveResolution), 1.0, -1, StepControl().minHorizontalChange,
        GetRealParameter(MachFibreOffsetEndpointTolerance), -1, -1, -1, -1, -1);
    OffsetStep(node, first, unit, true);
}

EvaConstantStepoverPassesFrom3DBoundariesPlan::EvaConstantStepoverPassesFrom3DBoundariesPlan(
    CEntityDatabase& database, CEntityKey planKey)
    : EvaConstantStepoverPassesPlan(database, planKey)
{
    scanSettings = MainSettings();
    const double stepover = GetRealParameter(MachConstStepoverHorizontal);
    double radius = GetRealParameter(StepoverParam::Mach3DBoundaryTolerance);
    // Each attempt has its own settings. A radius of 0.1 gives 0.1, 0.15, 0.225 and 0.3375. The
    // midpoint tolerances shrink with the radius: at a stepover of 2 the first factor is 0.05, so
    // a tolerance of 0.2 becomes 0.01.
    for (int i = 0; i < kFirstOffsetAttempts; ++i) {
        PlungeScanSettings s = MakePlungeScanSettings(
            radius, GetRealParameter(MachWeaveResolution), HeightScale(),
            GetRealParameter(MaxVerticalStepForward), GetRealParameter(MinHorizontalStepForward),
            GetRealParameter(MachFibreOffsetEndpointTolerance),
            radius / stepover * GetRealParameter(MidpointOffsetTolerancePositive),
            radius / stepover * GetRealParameter(MidpointOffsetToleranceNegative),
            GetRealParameter(MachStepOffsetContactPointChordChange), -1,
            GetIntParameter(MachCellSubdivisionLimit));
        // Makes OffsetStep put each profile group through PassesOutsideTest before it writes a
        // pass.
        s.useCrossings = 1;
        firstOffsetSettings.push_back(s);
        radius *= kRetryGrowth;
    }
}

void EvaConstantStepoverPassesFrom3DBoundariesPlan::StartPocket(const EntityList& keys,
                                                                LiveWorkUnit& unit)
{
    EvaluatorHolder<EvaToolBoxBoundaries> set = MakePocketBoundarySet(Database(), keys, CCutter());
    ToolBoxSet& pocket = AppendPocketSet(set);
    pocket.chordTolerance = GetRealParameter(MachBoundaryArcTolerance);
    pocket.BuildToolBoxSetRoundEverything(false, kBoxSize, kBoxMargin);
    const auto resolution = static_cast<float>(GetRealParameter(MachWeaveResolution));
    for (std::size_t i = 0; i < firstOffsetSettings.size(); ++i) {
        const PlungeScanSettings& first = firstOffsetSettings[i];
        // The scan has to reach past the boundary by the offset and two cells more: a resolution
        // of 0.5 and an offset of 0.1 give 1.1.
        const auto margin = static_cast<float>(2 * resolution + first.offset);
        // Each attempt queues a new scan, because an OffsetStep that returns false has erased its
        // node. The cells stay out of the totals here, or failed attempts would be counted;
        // CountsAfterPockets has Evaluate add up what is left in the queue.
        const auto node = QueueScan(pocket, margin, true, false, unit);

        // The boundaries themselves are the pass the first offset measures.
        TMsArray raw;
        TArray<TGridC> grids;
        for (const SToolBoxFragElement& element : set->frags) {
            TGridC& grid = grids.emplace_back();
            element.frag->AppendToGrid(raw, grid);
        }
        TMsArray points;
        for (std::size_t k = 0; k < raw.PointCount(); ++k)
            points.AppendPoint(Lowered(raw.Point(k)));
        // Kept for the log message and taken before the points are moved away; a boundary without
        // points reports -1 in each coordinate.
        const Cxyz<float> start =
            points.PointCount() > 0 ? points.Point(0) : Cxyz<float>{-1, -1, -1};
        node->TakePass(std::move(points), std::move(grids));

        // True means that the scan is still queued with its first pass, ready for the offset loop,
        // so the larger radii are not tried.
        if (OffsetStep(node, first, unit, true))
            return;
        if (i + 1 < firstOffsetSettings.size()) {
            CLogFilePtr(kLogStepWarning, ThreadLog(*this))
                .AppendText("First offset failed.  Retry with rad = ")
                .AppendDouble(firstOffsetSettings[i + 1].offset);
        } else {
            CLogFilePtr(kLogStepWarning, ThreadLog(*this))
                .AppendText("All first offset attempts failed on this profile.  ")
                .AppendFloat(start.x)
                .AppendText(",")
                .AppendFloat(start.y)
                .AppendText(",")
                .AppendFloat(start.z);
        }
    }
}
