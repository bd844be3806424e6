#include "Database/DatabaseMessages.h"

#include <iterator>

#include "Core/MessageTable.h"

namespace {
const SMessageText kDatabaseMessages[] = {
    {kMsgUnknownEntityType, "Unknown entity type %d. Creating null entity."},
    {kMsgNonVDAInput, "Attempt to input a non-VDA type as a VDA record"},
    {kMsgEntityHeldByCaller,
     "The entity is already held by this thread; waiting for it would never end."},
    {kMsgPagedEntityMissing,
     "An entity that was moved out of memory is missing from the paging file."},
};

const CMessageRegistration kRegistration(kDatabaseMessages, std::size(kDatabaseMessages));
}  // namespace
