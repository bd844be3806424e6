/*
 * Supplies the text for the large circular move message as a view over static storage.
 */
#include "Machining/Toolpath/PipeThinMessages.h"

namespace {
const SMessageText kPipeThinMessages[] = {
    {kMsgRemovedLargeCircularMove, "Removed toolpath segment containing large circular move"},
};
}  // namespace

std::span<const SMessageText> PipeThinMessageTexts()
{
    return kPipeThinMessages;
}
