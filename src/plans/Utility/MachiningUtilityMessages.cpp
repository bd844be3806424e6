#include "plans/Utility/MachiningUtilityMessages.h"

namespace {
const SMessageText kMachiningUtilityMessages[] = {
    {kMsgToolpathMayContainLoops,
     "The toolpath may contain loops. Please check the database window for details"},
    {kMsgCurvePointNotFinite,
     "A curve with a point that is not a finite number was skipped; no passes follow it."},
    {kMsgPlanarPatchTooManyPoints,
     "A planar patch trimming curve would have more than 1048576 points; make the arc "
     "linearisation tolerance larger."},
};
}  // namespace

std::span<const SMessageText> UtilityMessageTexts()
{
    return kMachiningUtilityMessages;
}
