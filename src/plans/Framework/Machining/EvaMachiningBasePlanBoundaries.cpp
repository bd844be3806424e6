#include <cmath>
#include <memory>

#include "Evaluator/EvaluatorFactory.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Tessellation/TessCollections.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/Machining/EvaMachiningBasePlan.h"
#include "plans/Framework/ParameterFactory.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

using namespace MachParam;

namespace {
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
    {
        // Raised here as it always was, not with the read parameter named.
        CEntityHolderR<CPlanBase> plan(&Database(), constraintPlan);
    }
    const CEntityKey constraint = ReadConstraintBoundariesOutput();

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
    if (kind == kTypeAxiallyOffsetPassesPlan) {
        CEntityKey sourceKey = kNoEntity;
        for (const CPlanIORecord& input : GetPlan().Inputs())
            if (input.parameterId == static_cast<std::uint32_t>(MachiningPassesIn))
                sourceKey = input.key;
        const std::unique_ptr<EvaPlan> source = EvaPlan::EvaPlanInteractive(Database(), sourceKey);
        CEntityKey trim = kNoEntity;
        if (!BoundarySelected(*source) && source->TryGetEntityKeyParameter(kTrimBoundaries, trim) &&
            trim != kNoEntity)
            result = trim;
    } else if (kind == kTypeCoreRoughingPassesPlan) {
        result = offsetInto(kCoreRoughingTrimBoundaries, GetRealParameter(CoreRoughingTrimOffset));
    } else if (kind == kTypeMachineAlongCurvePlan && !BoundarySelected(*this)) {
        result = offsetInto(kTrimBoundaries, GetRealParameter(kMachineAlongCurveTrimOffset));
    }

    CToolBoxFragsHolder& shared = SharedBoundaryBoxSet();
    shared.Reset();
    CreateToolBoxFragsHolder(shared, Database(), result, kIdentity);
    shared->BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);
}
