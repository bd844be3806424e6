#include "plans/Framework/PlanChain.h"

#include <memory>
#include <set>

#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "plans/Framework/EvaPlan.h"

CEntityKey PlanInputKey(CEntityDatabase& database, CEntityKey plan, std::int32_t id)
{
    const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(database, plan);
    CEntityKey key = kNoEntity;
    if (evaluator->IsParameterDeclared(id))
        evaluator->TryGetEntityKeyParameter(id, key);
    return key;
}

CEntityKey FollowPlanChain(CEntityDatabase& database, CEntityKey plan,
                           std::int32_t (*inputOf)(std::int32_t type))
{
    CEntityStore& store = database.GetEntityStore();
    std::set<CEntityKey> visited;
    for (std::int32_t input = inputOf(store.GetEntityType(plan)); input != 0;
         input = inputOf(store.GetEntityType(plan))) {
        if (!visited.insert(plan).second)
            return kNoEntity;
        plan = PlanInputKey(database, plan, input);
    }
    return plan;
}
