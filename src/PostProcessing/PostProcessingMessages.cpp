#include "PostProcessing/PostProcessingMessages.h"

namespace {
const SMessageText kPostProcessingMessages[] = {
    {kMsgCLDFieldNotNumber, "The CL data field \"%s\" is not a number."},
    {kMsgCLDRecordTooLong, "A CL data record cannot hold more than %d fields."},
};
}  // namespace

std::span<const SMessageText> PostProcessingMessageTexts()
{
    return kPostProcessingMessages;
}
