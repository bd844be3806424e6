#include "Tessellation/TessellationMessages.h"

namespace {
const SMessageText kTessellationMessages[] = {
    {kMsgDrillingDataName, "(%s,  %s,  %s)"},
};

}  // namespace

std::span<const SMessageText> TessellationMessageTexts()
{
    return kTessellationMessages;
}
