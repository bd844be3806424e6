/*
 * Holds the text for the missing engine message, keyed by its id.
 */
#include "plans/FiveAxis/FiveAxisMessages.h"

namespace {
const SMessageText kFiveAxisMessages[] = {
    {kMsgFiveAxisEngineMissing,
     "Five-axis machining is not available in this edition yet; the plan made no toolpath."},
};
}  // namespace

std::span<const SMessageText> FiveAxisMessageTexts()
{
    return kFiveAxisMessages;
}
