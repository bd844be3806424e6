#include "plans/Framework/SourcePlanType.h"

#include "Templates/EntityHolder.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanOutputCollections.h"

std::int32_t SourcePlanType(const CPlanBase& plan, std::int32_t inputId)
{
    CEntityHolderR<CPlanBase> source(plan.GetDatabase(), FindInputKey(plan, inputId));
    return source->GetPlanType();
}
