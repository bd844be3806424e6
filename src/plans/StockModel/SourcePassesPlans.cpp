/*
 * Walks from a plan back through its inputs to the plan that machines the passes.
 * CollectSourcePassesPlans does this for the members of a plan of plans, ResolveSourcePassesPlan
 * drives the walk, and NextSource supplies one step at a time.
 */
#include "plans/StockModel/SourcePassesPlans.h"

#include <cstdint>
#include <set>

#include "Core/EntityTypeNumbers.h"
#include "Database/EntityBase.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanGroups.h"

namespace {
constexpr std::int32_t kGroupPassesPlans = 8;
constexpr std::int32_t kGroupDrillingCycle = 20;
constexpr std::int32_t kParamMachiningPassesIn = 7088;

bool MachinesItsOwnPasses(std::int32_t type)
{
    const std::int32_t group = PlanGroupOfType(type);
    return group == kGroupPassesPlans || group == kGroupDrillingCycle ||
           type == kTypeLoadToolpathsPlan;
}

// The input the walk follows from a plan that is not a source itself; the
// plan's own key when it has none to follow.
CEntityKey NextSource(CEntityDatabase& database, CEntityKey key, std::int32_t type)
{
    CEntityHolderR<CPlanBase> plan(&database, key);
    if (type == kTypeToolpathEditingPlan) {
        // The passes input is matched by parameter id, so its position among the inputs does not
        // matter.
        for (const CPlanIORecord& input : plan->Inputs())
            if (input.parameterId == static_cast<std::uint32_t>(kParamMachiningPassesIn))
                return input.key;
        return kNoEntity;
    }
    return plan->Inputs().empty() ? key : plan->Inputs().front().key;
}
}  // namespace

CEntityKey ResolveSourcePassesPlan(CEntityDatabase& database, CEntityKey key)
{
    std::set<CEntityKey> passed;
    // Remembering the visited keys ends a circular chain: with A feeding B and B feeding A, the
    // second insert of A fails and the result is kNoEntity.
    while (key != kNoEntity && passed.insert(key).second) {
        const std::int32_t type = database.GetEntityStore().GetEntityType(key);
        if (MachinesItsOwnPasses(type))
            return key;
        const CEntityKey next = NextSource(database, key, type);
        // A plan without inputs hands back its own key and so counts as the source, whatever its
        // type.
        if (next == key)
            return key;
        key = next;
    }
    return kNoEntity;
}

void CollectSourcePassesPlans(CEntityDatabase& database, EntityList& keys, CEntityKey planKey)
{
    CEntityKey collectionKey = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(&database, planKey);
        // Any other plan type, or a plan without inputs, leaves keys untouched.
        if (plan->GetPlanType() != kTypePlanOfPlans || plan->Inputs().empty())
            return;
        collectionKey = plan->Inputs().front().key;
    }
    if (database.GetEntityStore().GetEntityType(collectionKey) != kTypePlanCollection)
        return;
    CEntityHolderR<CEntityCollection> collection(&database, collectionKey);
    for (const CEntityKey member : collection->GetMembers().Elements())
        if (member != kNoEntity)
            keys.Add(ResolveSourcePassesPlan(database, member));
}
