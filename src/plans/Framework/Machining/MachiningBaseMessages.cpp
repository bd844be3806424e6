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
    {kMsgZRangeHoldsNoPass,
     "The Z range from PosZLo %g to PosZHi %g holds none of the passes, which would lie between "
     "z %g and %g: the plan made nothing. Give PosZLo and PosZHi a range that reaches into "
     "theirs, or leave both to their defaults, which span the surfaces."},
    {kMsgExteriorKeepsNoPass,
     "KeepExteriorOfPasses keeps only what lies outside the boundaries, and all %d passes lie "
     "inside them, where the plan made them: the plan made nothing. Set KeepExteriorOfPasses to "
     "false, or make the passes over a larger region that holds the one to keep out of as a "
     "hole."},
    {kMsgPencilFindsNoCorner,
     "The pencil passes found no corner where the tool touches two surfaces at once: each "
     "concave corner inside the boundaries is rounder than the tool (ToolCutterDiameter %g, "
     "ToolCornerRadius %g), which fits into it, or there is none. A pencil pass follows only "
     "the corners its tool cannot fit: give a corner radius at least that of the fillets to "
     "clean, or finish them with raster or constant stepover passes."},
    {kMsgBoundariesMissSurfaces,
     "The boundaries, from x %g to %g and y %g to %g, lie clear of the surfaces, which with the "
     "tool's radius round them reach from x %g to %g and y %g to %g: the plan made nothing. "
     "Give ConstraintBoundaries that reach over the part."},
    {kMsgLevelsMeetNoWall,
     "The waterline levels, Stepdown %g apart from PosZHi %g down to PosZLo %g, meet no wall "
     "inside the boundaries that the tool (ToolCutterDiameter %g) reaches: the plan made "
     "nothing. Give a Stepdown smaller than the walls are high, a tool that fits between them, "
     "or boundaries that hold the walls to finish."},
    {kMsgTrimToSurfacesNotSetUp,
     "Trimming passes to surfaces was asked for, but no surface trimmer was set up for this "
     "plan; the plan was not run."},
};
}  // namespace

std::span<const SMessageText> MachiningBaseMessageTexts()
{
    return kMachiningBaseMessages;
}
