#pragma once
#include <cstdint>

#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Support/TestEntities.h"
#include "Templates/EntityHolder.h"

// Loads a record into a new entity of the database and commits it, as the
// archive reader does.
template <class T>
CEntityKey LoadInto(CEntityDatabase& database, std::int32_t type, EntityArchive& archive)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<T> entity(&database, static_cast<std::uint32_t>(type), key);
        entity->Load(archive);
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}
