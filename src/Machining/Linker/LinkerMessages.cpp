#include "Machining/Linker/LinkerMessages.h"

namespace {
const SMessageText kLinkerMessages[] = {
    {kMsgCycleToolpathEmpty, "The cycle toolpath is empty"},
    {kMsgNoSafePathToSafeZ,
     "Unable to find a safe path to the Safe Z plane - connection made to clearance plane "
     "instead"},
    {kMsgNoSafePathToHomePoint,
     "Unable to find a safe path to the specified home point (%f, %f, %f) - connection made to "
     "point (%f, %f, %f) instead"},
    {kMsgHorizontalLeadsBlocked,
     "Unable to fit the horizontal leads - the link makes its own vertical leads instead"},
};
}  // namespace

std::span<const SMessageText> LinkerMessageTexts()
{
    return kLinkerMessages;
}
