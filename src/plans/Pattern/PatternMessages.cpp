/*
 * Holds the wording of the pattern passes messages, keyed by the ids in PatternMessages.h, and
 * hands it out as a view of a static table. The ids tie text to message, so the order of the rows
 * carries no meaning.
 */
#include "plans/Pattern/PatternMessages.h"

namespace {
// The limit of 1048576 points is spelled out in its text, so a changed limit needs a changed text.
// The text for coinciding drives has a %g and therefore needs one floating-point argument when it
// is formatted.
const SMessageText kPatternMessages[] = {
    {kMsgPatternStepoverNotPositive,
     "The stepover (MachStepover) must be a number greater than 0; the passes were not made."},
    {kMsgPatternTooManyPoints,
     "The pattern of passes has more than 1048576 points; make the stepover larger or the "
     "region smaller."},
    {kMsgSpiralToleranceTooSmall,
     "The spiral linearisation tolerance (SpiralLinearisationTolerance) is too small for the "
     "spiral's radii; the passes were not made."},
    {kMsgPatternValueNotFinite,
     "The pattern of passes cannot be made from a value that is not a finite number."},
    {kMsgMorphToleranceNotPositive,
     "The curve tolerance (SpiralLinearisationTolerance) of morphed passes must be a number "
     "greater than 0; the passes were not made."},
    {kMsgPatternSamplingUnsettled,
     "The cutter positions along a pass did not settle within the drops a segment may take; "
     "the cut stops where they settled and starts again at the next segment, leaving the rest "
     "unmachined. A larger minimum horizontal step (StepMinHorizontalChange) settles them."},
    {kMsgMorphDrivesCoincide,
     "The two drive boundaries of the morphed passes lie on one another, each point of one "
     "within %g (SpiralLinearisationTolerance) of the other: the passes morph across the room "
     "between two curves, and there is none: the plan made nothing. Give DriveBoundaries two "
     "curves apart, the passes running from one to the other."},
};
}  // namespace

std::span<const SMessageText> PatternMessageTexts()
{
    return kPatternMessages;
}
