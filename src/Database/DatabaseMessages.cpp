#include "Database/DatabaseMessages.h"

#include <iterator>

#include "Core/MessageTable.h"

namespace {
const SMessageText kDatabaseMessages[] = {
    {kMsgUnknownEntityType, "Unknown entity type %d. Creating null entity."},
    {kMsgDefaultColorFor, "Default color for %s"},
    {kMsgSelectionColor, "Selection Color"},
    {kMsgAxesBoundaryColor, "Axes/Boundary Color"},
    {kMsgBackgroundColor, "Background color"},
    {kMsgFrontFaceColor, "Front Face Color"},
    {kMsgBackFaceColor, "Back Face Color"},
    {kMsgNonVDAInput, "Attempt to input a non-VDA type as a VDA record"},
    {kMsgEntityHeldByCaller,
     "The entity is already held by this thread; waiting for it would never end."},
    {kMsgPagedEntityMissing,
     "An entity that was moved out of memory is missing from the paging file."},
    {kMsgPendingEntitySave,
     "This kind of entity cannot be saved: its class is missing from this build."},
    {kMsgPageFileWriteFailed,
     "The paging file could not be written (%s); entities stay in memory from now on."},
    {kMsgPageFileEntitySkipped,
     "Entity %llu could not be written to the paging file (%s); it stays in memory."},
};

const CMessageRegistration kRegistration(kDatabaseMessages, std::size(kDatabaseMessages));
}  // namespace
