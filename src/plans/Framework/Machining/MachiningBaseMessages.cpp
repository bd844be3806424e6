#include "plans/Framework/Machining/MachiningBaseMessages.h"

namespace {
const SMessageText kMachiningBaseMessages[] = {
    {kMsgNegativeThicknessBeyondCorner,
     "The negative thickness you have specified is greater then the corner radius of your "
     "cutter. Results may be unreliable."},
    {kMsgTrimToSurfacesNotAvailable,
     "Trimming passes to surfaces is not available in this edition yet; the plan was not run. "
     "Switch off trimming to surfaces to run it."},
};
}  // namespace

std::span<const SMessageText> MachiningBaseMessageTexts()
{
    return kMachiningBaseMessages;
}
