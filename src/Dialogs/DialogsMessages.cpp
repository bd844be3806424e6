#include "Dialogs/DialogsMessages.h"

#include <iterator>

#include "Core/MessageTable.h"

namespace {
const SMessageText kDialogsMessages[] = {
    {kMsgUserAdvancedCaption, "User Advanced"},
    {kMsgAllTypesFilterText, "All Types (%s)"},
    {kMsgAllFilesFilterText, "All Files (*.*)"},
    {kMsgFileChoiceCancelled, "No file was chosen; the file name stays \"%s\"."},
};

const CMessageRegistration kRegistration(kDialogsMessages, std::size(kDialogsMessages));
}  // namespace
