/*
 * Empties the collections behind a plan's outputs, and looks up the members of its first output or
 * the key of one input.
 */
#include "plans/Framework/PlanOutputCollections.h"

#include "Database/EntityDatabase.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/PlanBase.h"

void EmptyOutputCollections(CEntityDatabase& database, const CPlanBase& plan)
{
    for (const CPlanIORecord& output : plan.Outputs()) {
        // An output without a collection has nothing to empty.
        if (output.key == kNoEntity)
            continue;
        CEntityHolderW<CEntityCollection> collection;
        collection.Attach(&database, output.key);
        collection->Clear();
    }
}

EntityList ReadFirstOutputMembers(CEntityDatabase& database, CEntityKey planKey)
{
    const CEntityHolderR<CPlanBase> plan(&database, planKey);
    const CEntityHolderR<CEntityCollection> collection(&database, plan->GetOutputKey(0));
    return collection->GetMembers();
}

CEntityKey FindInputKey(const CPlanBase& plan, std::int32_t id)
{
    for (const CPlanIORecord& record : plan.Inputs())
        if (record.parameterId == static_cast<std::uint32_t>(id))
            return record.key;
    // The null key is also returned for an input that exists but is unset, so callers cannot tell
    // the two apart.
    return kNoEntity;
}
