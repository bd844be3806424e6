/*
 * Refuses every save of a source entity through RefusePendingEntitySave.
 */
#include "plans/Framework/SourceEntity.h"

#include "Database/PendingEntity.h"

void CSourceEntity::Save(EntityArchive&)
{
    RefusePendingEntitySave();
}
