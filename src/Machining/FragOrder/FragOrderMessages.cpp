/*
 * Holds the frag orderers' message texts and formats the warning that counts passes linked too
 * early.
 */
#include "Machining/FragOrder/FragOrderMessages.h"

#include "Core/MessageTable.h"

namespace {
const SMessageText kFragOrderMessages[] = {
    {kMsgDrillHolesDifferentDepths,
     "Attempting to drill holes at the same tool position with different depths (X=%f,Y=%f)"},
    {kMsgForbiddenFragsWritten,
     "%llu passes were linked before passes that should precede them: check the order of the "
     "levels."},
};
}  // namespace

std::span<const SMessageText> FragOrderMessageTexts()
{
    return kFragOrderMessages;
}

CString FormatForbiddenFragsWarning(std::uint64_t count)
{
    // The cast matches %llu, since std::uint64_t is a different type on some platforms.
    return MessageText(kMsgForbiddenFragsWritten, static_cast<unsigned long long>(count));
}
