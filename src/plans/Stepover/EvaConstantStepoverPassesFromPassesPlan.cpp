/*
 * Starts every pocket from the passes of another plan instead of from a computed first step. The
 * constructor looks up the source plan's passes collection; StartPocket then joins its frags in
 * thinToolpath, gives the points to the pocket's scan as its previous pass, and writes the same
 * content out as a toolpath trimmed to the pocket. It never calls OffsetStep itself: the base's
 * offset loop picks up the queued scan and makes the first real offset from the pass stored here.
 */
#include "plans/Stepover/EvaConstantStepoverPassesFromPassesPlan.h"

#include <cmath>
#include <utility>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/Messages.h"
#include "Display/EvaToolpathFrag.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/PlanBase.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

using namespace MachParam;

namespace {
constexpr float kBoxSize = 10;
constexpr float kBoxMargin = 1;
const Quaternion kIdentity{0, 0, 0, 1};
}  // namespace

EvaConstantStepoverPassesFromPassesPlan::EvaConstantStepoverPassesFromPassesPlan(
    CEntityDatabase& database, CEntityKey planKey)
    : EvaConstantStepoverPassesPlan(database, planKey)
{
    CEntityKey source = kNoEntity;
    TryGetEntityKeyParameter(MachiningPassesIn, source);
    {
        CEntityHolderR<CPlanBase> plan(GetDatabase(), source);
        sourcePasses = plan->FindOutputKey(MachiningPasses);
    }
    // Nothing is read through this holder: opening it makes a wrong reference fail at construction
    // and not in the middle of a run.
    CEntityHolderR<CMachiningPassesCollection> passes(GetDatabase(), sourcePasses);
}

std::int32_t EvaConstantStepoverPassesFromPassesPlan::PocketSourceParameter() const
{
    return ConstraintBoundaries;
}

void EvaConstantStepoverPassesFromPassesPlan::StartPocket(const EntityList& keys,
                                                          LiveWorkUnit& unit)
{
    ToolBoxSet& pocket = AppendPocketSet(MakePocketBoundarySet(Database(), keys, CCutter()));
    pocket.chordTolerance = GetRealParameter(MachBoundaryArcTolerance);
    pocket.BuildToolBoxSetRoundEverything(false, kBoxSize, kBoxMargin);
    scanSettings = MainSettings();
    const auto resolution = static_cast<float>(GetRealParameter(MachWeaveResolution));
    // The scan counts towards the totals at once, since it is queued one time per pocket and no
    // attempt here can drop it.
    const auto node = QueueScan(pocket, 2 * resolution, true, true, unit);

    // The source passes are the pocket's first pass.
    thinToolpath.Init(CPipeThinSettings{}, CPipeThinSettings{});
    {
        CEntityHolderR<CMachiningPassesCollection> passes(GetDatabase(), sourcePasses);
        for (const CEntityKey key : passes->GetMembers().Elements()) {
            EvaluatorHolder<EvaToolpathFrag> frag(Database(), key, kIdentity, 0);
            const double length = frag->GetCachedFragLength();
            // A frag that is no number would be skipped as if it were empty.
            if (std::isnan(length))
                throw CPlanAbortException(kMsgBadInputData);
            if (length > 0)
                thinToolpath.AppendFrag(*frag.Get(), true, true);
        }
    }
    TMsArray raw;
    std::vector<TGridC> grids;
    // The grids must be taken while thinToolpath still holds the frags, because it is cleared
    // after the toolpath has been written.
    thinToolpath.ToValueGrids(raw, grids, true);
    TMsArray points;
    for (std::size_t k = 0; k < raw.PointCount(); ++k) {
        const Cxyz<float> p = raw.Point(k);
        // One bad coordinate stops the run here, before it becomes part of the reference for the
        // next offset.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            throw CPlanAbortException(kMsgBadInputData);
        points.AppendPoint(Lowered(p));
    }
    TArray<TGridC> rows;
    for (TGridC& grid : grids)
        rows.push_back(std::move(grid));
    node->TakePass(std::move(points), std::move(rows));

    EntityList frags;
    const CEntityKey key = WriteMillToolpath(frags);
    thinToolpath.Clear();
    // The next offset links its passes to the keys listed here, so the list holds only this
    // toolpath, or nothing when none was written.
    node->scan.previousFragKeys = EntityList(false);
    if (key != kNoEntity) {
        node->scan.previousFragKeys.Add(key);
        AddOutputFrag(key);
    }
    TrimPasses(frags, &pocket, unit);
}
