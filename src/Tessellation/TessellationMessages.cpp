#include "Tessellation/TessellationMessages.h"

#include <iterator>

#include "Core/MessageTable.h"

namespace {
const SMessageText kTessellationMessages[] = {
    {kMsgDrillingDataName, "(%s,  %s,  %s)"},
};

const CMessageRegistration kRegistration(kTessellationMessages, std::size(kTessellationMessages));
}  // namespace
