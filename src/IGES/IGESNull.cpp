#include "IGES/IGESNull.h"

#include <initializer_list>

#include "Database/EntityDatabase.h"
#include "Database/PendingEntity.h"
#include "Templates/TypedDtbObjectPtr.h"

namespace {
bool StandsForOneOf(CEntityDatabase& database, CEntityKey key, std::initializer_list<std::int32_t> types)
{
    const std::int32_t recorded = database.GetEntityStore().GetEntityType(key);
    for (const std::int32_t type : types)
        if (recorded == type)
            return true;
    if (recorded != 0)
        return false;
    CTypedDtbObjectPtrR<IGESNull> placeholder;
    placeholder.Attach(&database, key);
    for (const std::int32_t type : types)
        if (placeholder->GetIGESEntityType() == type)
            return true;
    return false;
}
}  // namespace

void IGESBase::CheckReference(CEntityKey& key, std::int32_t expectedType)
{
    if (key != kNoEntity && !StandsForOneOf(*GetDatabase(), key, {expectedType}))
        key = kNoEntity;
}

void IGESBase::CheckViewReference(CEntityKey& key)
{
    if (key != kNoEntity && !StandsForOneOf(*GetDatabase(), key, {402, 410}))
        key = kNoEntity;
}

void IGESNull::Save(EntityArchive&)
{
    RefusePendingEntitySave();
}
