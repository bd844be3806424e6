#include "Dialogs/DialogsMessages.h"

namespace {
const SMessageText kDialogsMessages[] = {
    {kMsgUserVariableReference, "sv(%d)"},
    {kMsgUserVariablesUnresolved,
     "Unable to evaluate the user variables.\nCheck the dependencies of variables on each other."},
    {kMsgUserVariableNotExpression,
     "User variable %d does not hold a single expression; it was not put into %s."},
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
