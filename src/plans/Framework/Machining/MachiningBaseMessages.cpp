#include "plans/Framework/Machining/MachiningBaseMessages.h"

namespace {
const SMessageText kMachiningBaseMessages[] = {
    {kMsgNegativeThicknessBeyondCorner,
     "The negative thickness you have specified is greater then the corner radius of your "
     "cutter. Results may be unreliable."},
    {kMsgTrimToSurfacesNotSetUp,
     "Trimming passes to surfaces was asked for, but no surface trimmer was set up for this "
     "plan; the plan was not run."},
};
}  // namespace

std::span<const SMessageText> MachiningBaseMessageTexts()
{
    return kMachiningBaseMessages;
}
