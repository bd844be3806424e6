#include "Dialogs/DialogsMessages.h"

namespace {
const SMessageText kDialogsMessages[] = {
    {kMsgUserAdvancedCaption, "User Advanced"},
    {kMsgAllTypesFilterText, "All Types (%s)"},
    {kMsgAllFilesFilterText, "All Files (*.*)"},
    {kMsgFileChoiceCancelled, "No file was chosen; the file name stays \"%s\"."},
};

}  // namespace

std::span<const SMessageText> DialogsMessageTexts()
{
    return kDialogsMessages;
}
