#include "Database/PendingEntity.h"

#include "Core/Exceptions.h"
#include "Database/DatabaseMessages.h"

void RefusePendingEntitySave()
{
    ThrowSourceLocationException(kMsgPendingEntitySave);
}
