#include "IGES/IGESMessages.h"

#include <iterator>

#include "Core/MessageTable.h"

namespace {
const SMessageText kIGESMessages[] = {
    {kMsgIGESInvalidFormNumber, "Directory record %d: invalid form number (%d)."},
};

const CMessageRegistration kRegistration(kIGESMessages, std::size(kIGESMessages));
}  // namespace
