#include "Database/EntityPageFile.h"

#include "Database/EntityBase.h"

std::unique_ptr<CEntityBase> EntityPageFile::ReadEntityRecord(CEntityKey)
{
    return nullptr;
}
