#include "PostProcessing/PushWalkSupport.h"

#include "Database/EntityDatabase.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

namespace {
constexpr std::int32_t kParamToolARotation = 6833;
constexpr std::int32_t kParamToolBRotation = 6834;
constexpr std::int32_t kParamToolCRotation = 7427;
}  // namespace

std::pair<Cxyz<double>, Cxyz<double>> FragTravelEnds(CEntityDatabase& database, CEntityKey frag)
{
    const CEntityHolderR<CToolpathFrag> record(&database, frag);
    const Cxyz<double> start = record->start.point;
    const Cxyz<double> end = record->end.point;
    if (record->reversed)
        return {end, start};
    return {start, end};
}

std::int32_t PlanTypeOf(CEntityDatabase& database, CEntityKey plan)
{
    CEntityHolderR<CPlanBase> holder(&database, plan);
    return holder->GetPlanType();
}

SAngleTriple ToolRotationAngles(EvaPlan& toolpathPlan)
{
    auto angle = [&](std::int32_t id) {
        return toolpathPlan.IsParameterDeclared(id) ? toolpathPlan.GetAngleParameter(id) : 0.0;
    };
    return {angle(kParamToolARotation), angle(kParamToolBRotation), angle(kParamToolCRotation)};
}
