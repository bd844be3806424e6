/*
 * Gives tests a stored passes collection with a known cutter, so that they need not build one move
 * by move.
 */
#pragma once
#include <vector>

#include "Support/TestToolpaths.h"

// A committed passes collection of the frags whose tool record holds a
// cutter of the radii.
inline CEntityKey CollectionWithCutter(CEntityDatabase& database,
                                       const std::vector<CEntityKey>& frags, double cutterRadius,
                                       double cornerRadius = 0)
{
    // Filled in by the holder, which creates the entity.
    CEntityKey key = kNoEntity;
    {
        // The holder has its own scope so that writing has ended before the key is committed
        // below.
        CEntityHolderW<CMachiningPassesCollection> collection(&database,
                                                              kTypeMachiningPassesCollection, key);
        EntityList members(false);
        for (const CEntityKey frag : frags)
            members.Add(frag);
        collection->AddKeys(members);
        collection->toolGeometry.CutterRadius = cutterRadius;
        collection->toolGeometry.ToolCornerRadius = cornerRadius;
        // Marks the collection as having its tool recorded, to go with the two radii set above.
        collection->toolMode = CTessBoundaryCollection::kModeToolRecorded;
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}
