#include "IGES/IGESSourceEntity.h"

#include "Database/EntityDatabase.h"
#include "Database/SourceEntity.h"
#include "Templates/EntityHolder.h"

CEntityKey MakeIGESSourceEntity(CEntityDatabase& database, const CString& path,
                                const CString& system, const CString& preprocessor,
                                float unitFactor)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CSourceEntity> source(&database, kTypeSourceEntity, key);
        source->text1 = path;
        source->text2 = system;
        source->text3 = preprocessor;
        source->scale = unitFactor;
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}
