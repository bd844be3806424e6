#include <cmath>
#include <memory>

#include "Evaluator/EvaluatorFactory.h"
#include "Machining/Fibre/Weave.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Tessellation/TessCollections.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/Machining/EvaMachiningBasePlan.h"
#include "plans/Framework/ParameterFactory.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

using namespace MachParam;

namespace {
constexpr std::int32_t kOutputBoundaries = 6980;
constexpr std::int32_t kCoreRoughingTrimBoundaries = 7525;
constexpr std::int32_t kTrimBoundaries = 7801;
constexpr std::int32_t kMachineAlongCurveTrimOffset = 7803;
const Quaternion kIdentity{0, 0, 0, 1};

bool BoundarySelected(EvaPlan& plan)
{
    CString selected;
    return plan.TryGetStringParameter(HaveBoundarySelected, selected) && selected == "Yes";
}
}  // namespace

void WriteOffsetBoundaryLoops(CEntityDatabase& database, EvaToolBoxBoundaries& set, float offset,
                              float resolution, const CPipeThinSettings& thin, const CString& name,
                              EntityList& keys)
{
    CWeave weave(set, offset, resolution);
    set.BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);
    const std::int32_t side = offset < 0 ? -1 : (offset > 0 ? 1 : 0);
    weave.FillFromToolBoxSet(set, std::fabs(offset), side, true);

    CPipeThinToolpath toolpath(thin, CPipeThinSettings{});
    weave.ExtractLoops(toolpath);
    toolpath.FinishPasses();
    // The weave hands its loops over as moves that do not cut, and a
    // boundary is cut into frags only along cutting moves: every loop is
    // boundary here.
    for (CPipeThinPass& pass : toolpath.passes)
        for (CThinSeg& seg : pass.segs)
            seg.signal = 1;
    toolpath.WriteBoundaries(database, keys, name, 0.0);
}

EvaluatorHolder<EvaToolBoxFrags>& CreateToolBoxFragsHolder(EvaluatorHolder<EvaToolBoxFrags>& holder,
                                                           CEntityDatabase& database,
                                                           CEntityKey key,
                                                           const Quaternion& rotation)
{
    Quaternion orientation = rotation;
    holder.Assign(CreateEvaluator(database, key, orientation, 0));
    return holder;
}

void EvaMachiningBasePlan::BuildOffsetBoundaries(EvaToolBoxBoundaries& boxSet, float offset,
                                                 const CString& name, CEntityKey target)
{
    CEntityHolderW<CTessBoundaryCollection> collection;
    collection.Attach(&Database(), target);
    EntityList keys;
    WriteOffsetBoundaryLoops(Database(), boxSet, offset,
                             static_cast<float>(GetRealParameter(MachWeaveResolution)),
                             ReadThinSettings(), name, keys);
    collection->AddKeys(keys);
    collection->SetRotation(GetAngleParameter(ToolARotation), GetAngleParameter(ToolBRotation),
                            GetAngleParameter(ToolCRotation));
}

void EvaMachiningBasePlan::ResolveConstraintBoundaries()
{
    CEntityKey constraintPlan = kNoEntity;
    TryGetEntityKeyParameter(ConstraintBoundaries, constraintPlan);
    CEntityKey constraint = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(&Database(), constraintPlan);
        constraint = plan->FindOutputKey(kOutputBoundaries);
    }

    const auto offsetInto = [&](std::int32_t outputId, double offset) {
        const CEntityKey target = GetPlan().FindOutputKey(outputId);
        EvaluatorHolder<EvaToolBoxBoundaries> boundaries;
        MakeBoundaryEvaluator(boundaries, Database(), constraint, kIdentity);
        BuildOffsetBoundaries(*boundaries.Get(), static_cast<float>(offset),
                              CParameterFactory::Instance()->GetName(outputId), target);
        return target;
    };

    CEntityKey result = constraint;
    const std::int32_t kind = PlanKind();
    if (kind == kKindAxiallyOffsetPasses) {
        CEntityKey sourceKey = kNoEntity;
        for (const CPlanIORecord& input : GetPlan().Inputs())
            if (input.parameterId == static_cast<std::uint32_t>(MachiningPassesIn))
                sourceKey = input.key;
        const std::unique_ptr<EvaPlan> source = EvaPlan::EvaPlanInteractive(Database(), sourceKey);
        CEntityKey trim = kNoEntity;
        if (!BoundarySelected(*source) && source->TryGetEntityKeyParameter(kTrimBoundaries, trim) &&
            trim != kNoEntity)
            result = trim;
    } else if (kind == kKindCoreRoughingPasses) {
        result = offsetInto(kCoreRoughingTrimBoundaries, GetRealParameter(CoreRoughingTrimOffset));
    } else if (kind == kKindMachineAlongCurve && !BoundarySelected(*this)) {
        result = offsetInto(kTrimBoundaries, GetRealParameter(kMachineAlongCurveTrimOffset));
    }

    CToolBoxFragsHolder& shared = SharedBoundaryBoxSet();
    shared.Reset();
    CreateToolBoxFragsHolder(shared, Database(), result, kIdentity);
    shared->BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);
}
