/*
 * Keeps the stepover message texts by id in a static table and returns a span over it.
 */
#include "plans/Stepover/StepoverMessages.h"

namespace {
const SMessageText kStepoverMessages[] = {
    {kMsgAxialOffsetUncopiedType,
     "Axially offset passes: toolpath type %d cannot be copied with an axial offset."},
};
}  // namespace

std::span<const SMessageText> StepoverMessageTexts()
{
    return kStepoverMessages;
}
