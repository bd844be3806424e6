#include "plans/Utility/ToolpathUtilityMessages.h"

namespace {
const SMessageText kTexts[] = {
    {kMsgToolpathNumberOutOfRange,
     "The toolpath number %d is not among the %d toolpaths of the input plan."},
    {kMsgMemberNotToolpathCollection,
     "The toolpath number %d of the input plan is not a toolpath collection."},
    {kMsgSisterIndexBeyondPieces,
     "The sister tool index %d is beyond the %d pieces the toolpath was cut into."},
    {kMsgSisterToolpathWithoutFrags,
     "The toolpath has no frags: there is nothing to share among sister tools."},
    {kMsgCombineListsItself,
     "The combine plan \"%s\" lists itself among the plans it combines and would read its own "
     "output."},
    {kMsgSisterRotationDiffers,
     "The sister tool's rotation (A %g, B %g, C %g degrees) is not that of the toolpath it "
     "shares (A %g, B %g, C %g degrees), for whose tool axis the toolpath's moves were made. "
     "Give the sister tooling plan the toolpath's rotation."},
};
}  // namespace

std::span<const SMessageText> ToolpathUtilityMessageTexts()
{
    return kTexts;
}
