#include "plans/Utility/MachiningUtilityMessages.h"

namespace {
const SMessageText kMachiningUtilityMessages[] = {
    {kMsgToolpathMayContainLoops,
     "The toolpath may contain loops. Please check the database window for details"},
    {kMsgCurvePointNotFinite,
     "A curve with a point that is not a finite number was skipped; no passes follow it."},
};
}  // namespace

std::span<const SMessageText> UtilityMessageTexts()
{
    return kMachiningUtilityMessages;
}
