#include "plans/Framework/Machining/MachiningBaseMessages.h"

namespace {
const SMessageText kMachiningBaseMessages[] = {
    {kMsgNegativeThicknessBeyondCorner,
     "The negative thickness you have specified is greater then the corner radius of your "
     "cutter. Results may be unreliable."},
    {kMsgCutterMeasureTooLarge,
     "%s is %s mm, more than the %s mm a cutter may measure either way. Give it a value within "
     "%s mm."},
    {kMsgCutsPastFlutes,
     "Passes go %f below the surface beside the tool, past the flute length %f (deepest at x %f, "
     "y %f, z %f): the tool cuts above its flutes there. Give a tool with flutes of %f or longer, "
     "or keep the passes from there with a boundary or a Z range."},
    {kMsgTrimToSurfacesNotSetUp,
     "Trimming passes to surfaces was asked for, but no surface trimmer was set up for this "
     "plan; the plan was not run."},
};
}  // namespace

std::span<const SMessageText> MachiningBaseMessageTexts()
{
    return kMachiningBaseMessages;
}
