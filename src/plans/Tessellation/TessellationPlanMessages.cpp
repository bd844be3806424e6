/*
 * Holds the text for each message id of the tessellation plans and gives the table out as a span
 * for registration.
 */
#include "plans/Tessellation/TessellationPlanMessages.h"

namespace {
// The conversions in a text fix the arguments a caller has to pass, in number, order and type. The
// step limit message takes two 64-bit integers, first the steps counted with repetitions and then
// the limit; a plain int does not match %lld in a printf-style call.
const SMessageText kTessellationPlanMessages[] = {
    {kMsgTessellateInvalidEntity, "Attempt to tessellate invalid entity: %s"},
    {kMsgUnableToRedoTessellation, "Unable to redo tessellation"},
    {kMsgSurfacesOutOfBounds,
     "File contains Surface(s) out of bounds.  These have been removed from the tessellation."},
    {kMsgTrimCurvesOutsideSurface,
     "This file contains geometry where the trimming curves lie outside the underlying "
     "surface.\nTo correct this the geometry should be healed in a CAD system."},
    {kMsgUnoffsetSurfacesFolder,
     "Some surfaces could not be offset because the direction of offset could not be "
     "determined\n\nThe surfaces that could not be offset are in the Unoffset Surfaces folder"},
    {kMsgSurfacesNotOffset,
     "Some surfaces could not be offset because the direction of offset could not be "
     "determined"},
    {kMsgCurveDegenerate, "Curve %s is degenerate."},
    {kMsgTessellationBadWorkPlane,
     "The work plane must be given as five finite numbers for each step."},
    {kMsgTessellationBadTolerance, "The tessellation tolerances must be positive numbers."},
    {kMsgWorkPlaneTooManySteps,
     "The work plane would hold %lld steps with its repetitions; at most %lld are allowed."},
    {kMsgTessellationEntitiesSkipped,
     "%d entities were left out of the tessellation because of errors."},
};
}  // namespace

std::span<const SMessageText> TessellationPlanMessageTexts()
{
    return kTessellationPlanMessages;
}
