#include "IGES/IGESMessages.h"

namespace {
const SMessageText kIGESMessages[] = {
    {kMsgIGESInvalidFormNumber, "Directory record %d: invalid form number (%d)."},
};

}  // namespace

std::span<const SMessageText> IGESMessageTexts()
{
    return kIGESMessages;
}
