#include "IGES/IGESNull.h"

#include "Database/PendingEntity.h"

void IGESNull::Save(EntityArchive&)
{
    RefusePendingEntitySave();
}
