#include "PostProcessing/PostProcessingMessages.h"

#include <iterator>

#include "Core/MessageTable.h"

namespace {
const SMessageText kPostProcessingMessages[] = {
    {kMsgCLDFieldNotNumber, "The CL data field \"%s\" is not a number."},
    {kMsgCLDRecordTooLong, "A CL data record cannot hold more than %d fields."},
};

const CMessageRegistration kRegistration(kPostProcessingMessages,
                                         std::size(kPostProcessingMessages));
}  // namespace
