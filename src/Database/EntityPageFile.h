#pragma once
#include <memory>

#include "Database/EntityKey.h"

class CEntityBase;

// The database's paging file, from which the store reads back entities that
// were moved out of memory. Owned by the database; used under the store lock.
// Placeholder: the temporary file, its records and its archive stream are still missing.
class EntityPageFile
{
public:
    virtual ~EntityPageFile() = default;
    // A new entity from the newest record of the key, owned by the caller;
    // null when the file holds no record of it.
    virtual std::unique_ptr<CEntityBase> ReadEntityRecord(CEntityKey key);
};
