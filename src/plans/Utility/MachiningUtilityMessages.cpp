/*
 * Keeps the texts of the machining utility plans' messages in one constant table and hands it out
 * as a read-only view for registration.
 */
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
    {kMsgAlongCurveOffsetPastModel,
     "%s %g is more than ten times the width of the model with the tool beside it (%g mm "
     "across): the passes are offset from the curves, and the boundaries grown to trim them, by "
     "that much, and no offset of the curves holds so far a reach; the plan was not run. Give %s "
     "a distance of the part's scale: the side distance is the tool's radius by default, the "
     "thickness the stock left beside the curves, and the trim offset just over their sum."},
};
}  // namespace

std::span<const SMessageText> UtilityMessageTexts()
{
    // The view points into an array with static lifetime, so it never dangles, and its length
    // follows the number of rows without a count to maintain.
    return kMachiningUtilityMessages;
}
