#include "Machining/Toolpath/ToolpathFrag.h"

#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Database/PendingEntity.h"
#include "Templates/EntityHolder.h"

void CToolpathFrag::Save(EntityArchive&)
{
    // Its record is not built yet: a frag must never reach a file half written.
    RefusePendingEntitySave();
}

std::int32_t FragMoveClassOfType(std::int32_t toolpathType)
{
    switch (toolpathType) {
    case 5037:
    case 5072:
    case 5073:
        return 0;
    case 5078:
        return 1;
    case 5036:
    case 5068:
    case 5069:
    case 5076:
    case 5089:
    case 5099:
    case 5113:
    case 5114:
    case 5115:
    case 5117:
    case 5249:
    case 5250:
        return 2;
    case 5077:
        return 3;
    default:
        return -1;
    }
}

CEntityKey CreateToolpathFrag(CEntityDatabase& database, std::int32_t toolpathType,
                              CEntityKey toolpathKey, std::uint64_t passIndex,
                              const FragPosition& start, const FragPosition& end, bool closed,
                              bool reversed, bool wraps, const FloatBox& box)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CToolpathFrag> frag(&database, kTypeToolpathFrag, key);
        frag->toolpathType = toolpathType;
        frag->toolpathKey = toolpathKey;
        frag->passIndex = passIndex;
        frag->start = start;
        frag->end = end;
        frag->closed = closed;
        frag->reversed = reversed;
        frag->wraps = wraps;
        frag->moveClass = FragMoveClassOfType(toolpathType);
        frag->box = box;
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}
