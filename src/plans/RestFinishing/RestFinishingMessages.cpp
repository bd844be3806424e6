#include "plans/RestFinishing/RestFinishingMessages.h"

namespace {
const SMessageText kRestFinishingMessages[] = {
    {kMsgRestFinishingPassesNotAvailable,
     "Rest finishing passes are not available yet: %d steep and %d shallow fillets were made."},
    {kMsgBoxsetInvalidRegion, "ToolBoxSet:: Boxset has invalid region"},
};
}  // namespace

std::span<const SMessageText> RestFinishingMessageTexts()
{
    return kRestFinishingMessages;
}
