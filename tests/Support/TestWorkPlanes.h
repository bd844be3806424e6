#pragma once
#include <vector>

#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessWorkPlane.h"

// A committed work plane of the steps, five reals a step, and its key.
inline CEntityKey AddTestWorkPlane(CEntityDatabase& database, const std::vector<double>& reals)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessWorkPlane> plane(&database, kTypeTessWorkPlane, key);
        plane->SetTransform(CWorkPlaneTransform::FromRealList(reals), 1);
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}
