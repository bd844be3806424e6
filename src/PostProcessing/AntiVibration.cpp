#include "PostProcessing/AntiVibration.h"

#include <memory>

#include "Core/EntityTypeNumbers.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Display/EvaToolpathFrag.h"
#include "Machining/Toolpath/ToolpathBuffer.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessLinear.h"
#include "PostProcessing/PushWalkSupport.h"
#include "plans/Framework/EvaPlan.h"

namespace {
constexpr std::int32_t kParamGeometry = 6806;
constexpr std::int32_t kParamMachiningPasses = 6832;
constexpr std::int32_t kParamSourcePlan = 6841;
constexpr std::int32_t kParamToolpathIn = 6966;
constexpr std::int32_t kParamAntiVibration = 7774;
constexpr std::int32_t kParamAntiVibrationStepup = 7776;

constexpr std::int32_t kCategoryFiveAxisPlan = 11;

constexpr std::int32_t kOuterPassKind = 30;
constexpr std::int32_t kOuterArcPassKind = 31;

// The input a wrapper plan kind passes its toolpath through; 0 for the
// kinds that make their own.
std::int32_t WrappedInput(std::int32_t type)
{
    switch (type) {
    case kTypeShaftProfilePlan:
    case kTypeMetaPlan:
    case kTypeSelectPlan:
        return kParamSourcePlan;
    case kTypeTransformToolpathPlan:
        return kParamGeometry;
    case kTypeToolpathSisterToolingPlan:
        return kParamToolpathIn;
    default:
        return 0;
    }
}

}  // namespace

double FindAntiVibrationStepup(CEntityDatabase& database, CEntityKey toolpathPlan)
{
    CEntityKey linking = PlanInputKey(database, toolpathPlan, kParamToolpathIn);
    // A plan that names no toolpath source (a machining plan posted
    // directly) has no linking plan to look behind.
    if (linking == kNoEntity)
        return 0;
    linking = FollowPlanChain(database, linking, &WrappedInput);
    const std::int32_t type = database.GetEntityStore().GetEntityType(linking);
    if (type == kTypeLoadToolpathsPlan || type == kTypeToolpathCheckerPlan ||
        GetEntityCategory(type) == kCategoryFiveAxisPlan)
        return 0;
    const CEntityKey machining = PlanInputKey(database, linking, kParamMachiningPasses);
    if (machining == kNoEntity)
        return 0;
    const std::unique_ptr<EvaPlan> plan = EvaPlan::EvaPlanInteractive(database, machining);
    bool wanted = false;
    if (!plan->IsParameterDeclared(kParamAntiVibration) ||
        !plan->TryGetBoolParameter(kParamAntiVibration, wanted) || !wanted)
        return 0;
    double stepup = 0;
    if (!plan->TryGetRealParameter(kParamAntiVibrationStepup, stepup))
        return 0;
    return stepup;
}

bool IsAntiVibrationFrag(CEntityDatabase& database, CEntityKey frag)
{
    EvaluatorHolder<EvaToolpathFrag> evaluator(database, frag, IdentityOrientation(), 0);
    const CToolpathFrag& record = evaluator->GetFrag();
    const CEntityHolderR<CTessToolpath> toolpath(&database, record.toolpathKey);
    if (record.passIndex >= toolpath->passes.size())
        return false;
    const std::int32_t kind = toolpath->passes[record.passIndex].passKind;
    return kind == kOuterPassKind || kind == kOuterArcPassKind;
}

void ApplyAntiVibrationStepup(CEntityDatabase& database, CEntityKey toolpathPlan,
                              CToolpathBuffer& buffer)
{
    const double stepup = FindAntiVibrationStepup(database, toolpathPlan);
    if (stepup == 0)
        return;
    for (CToolpathBuffer::FragListEntry& frag : buffer.frags) {
        if (!IsAntiVibrationFrag(database, frag.fragKey))
            continue;
        for (CToolpathBuffer::FragSeg& segment : frag.segments) {
            segment.start.z += stepup;
            segment.end.z += stepup;
            if (!segment.isLine)
                segment.centre.z += stepup;
        }
    }
}
