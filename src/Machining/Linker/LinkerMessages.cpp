#include "Machining/Linker/LinkerMessages.h"

namespace {
const SMessageText kLinkerMessages[] = {
    {kMsgCycleToolpathEmpty, "The cycle toolpath is empty"},
};
}  // namespace

std::span<const SMessageText> LinkerMessageTexts()
{
    return kLinkerMessages;
}
