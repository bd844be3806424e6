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
    {kMsgCutsPastFlutesTurned,
     "Passes go %f below the surface beside the tool, past the flute length %f (deepest at x %f, "
     "y %f, z %f in the part's frame, as the program gives it; x %f, y %f, z %f in the turned "
     "tool's frame, where the plan's boundaries and Z range lie): the tool cuts above its flutes "
     "there. Give a tool with flutes of %f or longer, or keep the passes from there with a "
     "boundary or a Z range."},
    {kMsgCutsIntoStockPastFlutes,
     "Passes go through stock standing %f above the tool's tip, past the flute length %f "
     "(deepest at x %f, y %f, z %f): the stock model given as ProtectedSurfaces holds it there, "
     "and none of the plan's passes before took it. The tool cuts above its flutes there. Give "
     "a tool with flutes of %f or longer, set OverThickness nearer 0 so that the passes above "
     "take the thin stock they leave, or keep the passes from there with a boundary or a Z "
     "range."},
    {kMsgCutsIntoStockPastFlutesTurned,
     "Passes go through stock standing %f above the tool's tip, past the flute length %f "
     "(deepest at x %f, y %f, z %f in the part's frame, as the program gives it; x %f, y %f, z "
     "%f in the turned tool's frame, where the plan's boundaries and Z range lie): the stock "
     "model given as ProtectedSurfaces holds it there, and none of the plan's passes before "
     "took it. The tool cuts above its flutes there. Give a tool with flutes of %f or longer, "
     "set OverThickness nearer 0 so that the passes above take the thin stock they leave, or "
     "keep the passes from there with a boundary or a Z range."},
    {kMsgHolderHoldsPassesUp,
     "The tool's holder or body meets the part and holds the passes up to %f above where the "
     "flutes alone would cut (highest at x %f, y %f, z %f, where the flutes alone would reach "
     "z %f), along %f of the passes within x %f to %f and y %f to %f: the passes ride over what "
     "the tool cannot reach there and leave it uncut. Give a tool that stands further out of "
     "its holder (a longer gauge length, or longer flutes or body), a slimmer holder or body, or "
     "machine what is left with a rest machining whose tool reaches it."},
    {kMsgHolderHoldsPassesUpTurned,
     "The tool's holder or body meets the part and holds the passes up to %f above where the "
     "flutes alone would cut (highest at x %f, y %f, z %f in the part's frame, as the program "
     "gives it; x %f, y %f, z %f in the turned tool's frame, where the plan's boundaries and Z "
     "range lie, and where the flutes alone would reach z %f), along %f of the passes within "
     "x %f to %f and y %f to %f of the turned tool's frame: the passes ride over what the tool "
     "cannot reach there and leave it uncut. Give a tool that stands further out of its holder "
     "(a longer gauge length, or longer flutes or body), a slimmer holder or body, or machine "
     "what is left with a rest machining whose tool reaches it."},
    {kMsgHolderHoldsLevelsOff,
     "The tool's holder or body meets the part and holds the levels off the walls by up to %f "
     "further than the flutes alone would stand (most at x %f, y %f on the level at z %f, where "
     "the flutes alone would come in to x %f, y %f), along %f of the passes within x %f to %f "
     "and y %f to %f: the levels leave that much more stock on the walls there than the plan "
     "gives. Give a tool that stands further out of its holder (a longer gauge length, or longer "
     "flutes or body), a slimmer holder or body, or machine what is left with a rest machining "
     "whose tool reaches it."},
    {kMsgHolderHoldsLevelsOffTurned,
     "The tool's holder or body meets the part and holds the levels off the walls by up to %f "
     "further than the flutes alone would stand (most at x %f, y %f, z %f in the part's frame, "
     "as the program gives it; x %f, y %f on the level at z %f in the turned tool's frame, where "
     "the plan's boundaries and Z range lie, and where the flutes alone would come in to x %f, "
     "y %f), along %f of the passes within x %f to %f and y %f to %f of the turned tool's "
     "frame: the levels leave that much more stock on the walls there than the plan gives. Give "
     "a tool that stands further out of its holder (a longer gauge length, or longer flutes or "
     "body), a slimmer holder or body, or machine what is left with a rest machining whose tool "
     "reaches it."},
    {kMsgHolderLeavesLevelsOut,
     "The tool's holder or body meets the part where the flutes alone would stand up to %f "
     "nearer the walls (most at x %f, y %f on the level at z %f, where the flutes alone would "
     "come in to x %f, y %f), along %f of the levels within x %f to %f and y %f to %f: the "
     "levels keep to the flutes' contacts and leave those walls unmachined there. Give a tool "
     "that stands further out of its holder (a longer gauge length, or longer flutes or body), "
     "a slimmer holder or body, or machine what is left with a rest machining whose tool "
     "reaches it."},
    {kMsgHolderLeavesLevelsOutTurned,
     "The tool's holder or body meets the part where the flutes alone would stand up to %f "
     "nearer the walls (most at x %f, y %f, z %f in the part's frame, as the program gives it; "
     "x %f, y %f on the level at z %f in the turned tool's frame, where the plan's boundaries "
     "and Z range lie, and where the flutes alone would come in to x %f, y %f), along %f of the "
     "levels within x %f to %f and y %f to %f of the turned tool's frame: the levels keep to "
     "the flutes' contacts and leave those walls unmachined there. Give a tool that stands "
     "further out of its holder (a longer gauge length, or longer flutes or body), a slimmer "
     "holder or body, or machine what is left with a rest machining whose tool reaches it."},
    {kMsgHolderKeepsLevelsOutOfAreas,
     "The tool's holder or body meets the part and keeps the levels out of %f square mm of places "
     "the flutes alone would clear, where the whole tool fits nowhere near (farthest at x %f, "
     "y %f on the level at z %f, %f from where it fits), within x %f to %f and y %f to %f: the "
     "levels leave those places unmachined. Give a tool that stands further out of its holder "
     "(a longer gauge length, or longer flutes or body), a slimmer holder or body, or machine "
     "what is left with a rest machining whose tool reaches it."},
    {kMsgHolderKeepsLevelsOutOfAreasTurned,
     "The tool's holder or body meets the part and keeps the levels out of %f square mm of places "
     "the flutes alone would clear, where the whole tool fits nowhere near (farthest at x %f, "
     "y %f, z %f in the part's frame, as the program gives it; x %f, y %f on the level at z %f "
     "in the turned tool's frame, where the plan's boundaries and Z range lie, %f from where "
     "it fits), within x %f to %f and y %f to %f of the turned tool's frame: the levels leave "
     "those places unmachined. Give a tool that stands further out of its holder (a longer "
     "gauge length, or longer flutes or body), a slimmer holder or body, or machine what is "
     "left with a rest machining whose tool reaches it."},
    {kMsgZRangeHoldsNoPass,
     "The Z range from PosZLo %g to PosZHi %g holds none of the passes, which would lie between "
     "z %g and %g: the plan made nothing. Give PosZLo and PosZHi a range that reaches into "
     "theirs, or leave both to their defaults, which span the surfaces."},
    {kMsgExteriorKeepsNoPass,
     "KeepExteriorOfPasses keeps only what lies outside the boundaries, and all %d passes lie "
     "inside them, where the plan made them: the plan made nothing. Set KeepExteriorOfPasses to "
     "false, or make the passes over a larger region that holds the one to keep out of as a "
     "hole."},
    {kMsgBoundariesKeepNoPass,
     "The boundaries keep none of the %d passes: all of them lie outside the boundaries' "
     "loops, and with KeepExteriorOfPasses false only what lies inside the loops is kept: the "
     "plan made nothing. Give boundaries whose loops reach over the passes, or set "
     "KeepExteriorOfPasses to true to keep what lies outside them."},
    {kMsgZLevelSurfaceTrimTouchesNone,
     "\"%s\" kept none of the %d passes it trims to the protected surfaces: at "
     "SurfaceTrimKeepExterior false it keeps the stretches where the tool, grown by "
     "OverThickness (%g), touches them, and along these passes it touches them nowhere: the plan "
     "made nothing. A Z-level plan's passes stand the stock it leaves on the walls "
     "(ToolThicknessXY %g) off them, and its inner passes farther: the tool touches the walls "
     "only along the passes beside them, and only where OverThickness is above that stock. Set "
     "OverThickness a little above it (%g), or SurfaceTrimKeepExterior to true to keep the "
     "stretches clear of the surfaces."},
    {kMsgSurfaceTrimTouchesNone,
     "\"%s\" kept none of the %d passes it trims to the protected surfaces: at "
     "SurfaceTrimKeepExterior false it keeps the stretches where the tool, grown by "
     "OverThickness (%g), touches them, and along these passes it touches them nowhere: the plan "
     "made nothing. A tool that finishes the surfaces touches them only where OverThickness is "
     "above the stock it leaves: set OverThickness a little above that (0.05 where it leaves "
     "none), or SurfaceTrimKeepExterior to true to keep the stretches clear of the surfaces."},
    {kMsgShrunkTrimMeetsNone,
     "\"%s\" kept none of the %d passes it trims to the protected surfaces: it keeps the "
     "stretches where the tool, grown by OverThickness (%g), touches them, that is where they "
     "stand more than %g mm into the tool itself, and along these passes they stand that deep "
     "nowhere: the plan made nothing. Given a stock model, as a rest roughing is, it leaves the "
     "stock thinner than %g mm to the next plan, as a negative OverThickness asks; set "
     "OverThickness nearer 0 to take the thinner stock too."},
    {kMsgExteriorTrimMeetsAll,
     "\"%s\" kept none of the %d passes it trims: with SurfaceTrimKeepExterior true it keeps "
     "the stretches where the tool with its body and holder, grown by %g (OverThickness and "
     "ToolThicknessZ), clears the protected surfaces, and it meets them all along these passes: "
     "the plan made nothing. Give a tool that stands further out of its holder (a longer "
     "ToolBodyLength, or longer flutes), a slimmer holder (ToolHolderDefinition) or a smaller "
     "OverThickness, or leave these passes to a tool that reaches them; SurfaceTrimKeepExterior "
     "false keeps the stretches where it meets them."},
    {kMsgHolderTrimMeetsNone,
     "\"%s\" kept none of the %d passes it trims to the toolholder: at SurfaceTrimKeepExterior "
     "false it keeps the stretches where the tool with its body and holder, grown by "
     "OverThickness (%g), meets the model, the holder's collisions among them, and along these "
     "passes the tool so grown meets the model nowhere: the plan made nothing. Set "
     "SurfaceTrimKeepExterior to true to keep the stretches the holder clears, the ones to "
     "link."},
    {kMsgHolderTrimWithoutHolder,
     "\"%s\" kept none of the %d passes it trims to the toolholder, and the tool has no holder "
     "to trim to: ToolHolderDefinition is empty, in this plan and in the plan of "
     "MachiningPassesIn, and the tool with its body, grown by OverThickness, meets the model "
     "nowhere along the passes: the plan made nothing. Give the holder's profile in "
     "ToolHolderDefinition, of this plan or of the passes plan, and SurfaceTrimKeepExterior "
     "true to keep the stretches it clears."},
    {kMsgProtectedSurfacesHoldNone,
     "The plan given as ProtectedSurfaces holds no surface to trim the passes to: its "
     "tessellations hold no triangle, or it makes none. Give ProtectedSurfaces a surface "
     "tessellation of the faces to keep the passes to (a Surface Tessellation Plan of a Detect "
     "Top Surfaces Plan whose IncludeGeometryLevels names levels that hold faces), or leave it "
     "out to keep the passes as they are."},
    {kMsgTrimPlanTrimsNothing,
     "\"%s\" trims none of the %d passes and hands them on as they came: it was given no "
     "ProtectedSurfaces, so EnableTrimToSurfaces is false, and it trims neither to boundaries "
     "nor to a Z range. Give ProtectedSurfaces the surfaces to trim to, the model for a trim "
     "to the toolholder."},
    {kMsgTrimBoundariesHoldNone,
     "The plan given as TrimBoundaries holds no boundary to trim the passes to: the plan was "
     "not run. Give TrimBoundaries a boundaries plan of closed boundaries that reach over the "
     "passes, or set EnableTrimToBoundaries to false."},
    {kMsgPencilChordChangeNeverMet,
     "PencilBiTangentMaxContactPointChordChange is %g: the pencil net halves the step between "
     "two neighbouring drops of the tool until the points where it touches the surfaces move "
     "less than this chord, and no step, however short, moves them less than 0, so the plan "
     "would never end; it was not run. Give PencilBiTangentMaxContactPointChordChange above 0 "
     "and at most 2, or leave it out for its default, 2 * sin(PencilBiTangentMaxNormalChange / "
     "2)."},
    {kMsgPencilCellPastModel,
     "%s %g is more than ten times the width of the model with the tool beside it (%g mm "
     "across): the pencil net lays its grid of lines and steps along its chains that far "
     "apart, over margins that wide, which no run holds; the plan was not run. Give %s a small "
     "part of the tool's size, or leave it out for its default (PencilCellResolution is "
     "min(2.5, ToolShaftRadius * 2), PencilBigCellResolution seven times that)."},
    {kMsgScanResolutionPastModel,
     "%s %g is more than ten times the width of what the plan scans (%g mm across, the tool's "
     "width with it): the scan lays its lines that far apart, over margins that wide, and no "
     "run holds or settles so coarse a scan; the plan was not run. Give %s a small part of the "
     "tool's size, a few tenths of a millimetre for most tools, or leave it out for its "
     "default."},
    {kMsgPencilFindsNoCorner,
     "The pencil passes found no corner where the tool touches two surfaces at once: each "
     "concave corner inside the boundaries is rounder than the tool (ToolCutterDiameter %g, "
     "ToolCornerRadius %g), which fits into it, or there is none. A pencil pass follows only "
     "the corners its tool cannot fit: give a corner radius at least that of the fillets to "
     "clean, or finish them with raster or constant stepover passes."},
    {kMsgPencilFindsNoCornerInHolder,
     "The pencil passes found no corner where the tool touches two surfaces at once and its "
     "body and holder stay clear of the part: each concave corner inside the boundaries is "
     "rounder than the tool (ToolCutterDiameter %g, ToolCornerRadius %g), or the body or the "
     "holder (ToolHolderDefinition) keeps the tool from it. Give a longer body (ToolBodyLength) "
     "or a slimmer holder where they keep the tool from the corners, or a corner radius at "
     "least that of the fillets to clean."},
    {kMsgPencilFindsNoCornerInZRange,
     "The pencil passes found no corner where the tool touches two surfaces at once inside the "
     "Z range from PosZLo %g to PosZHi %g, which holds only part of the surfaces' heights (z %g "
     "to %g): no corner outside the range is followed, and each concave corner inside it is "
     "rounder than the tool (ToolCutterDiameter %g, ToolCornerRadius %g), or there is none. Give "
     "PosZLo and PosZHi a range that holds the corners to clean, or leave both to their "
     "defaults, which span the surfaces."},
    {kMsgPencilFindsNoCornerInZRangeOrHolder,
     "The pencil passes found no corner where the tool touches two surfaces at once and its "
     "body and holder stay clear of the part inside the Z range from PosZLo %g to PosZHi %g, "
     "which holds only part of the surfaces' heights (z %g to %g): no corner outside the range "
     "is followed, and inside it the body or the holder (ToolHolderDefinition) keeps the tool "
     "(ToolCutterDiameter %g, ToolCornerRadius %g) from corners its flutes alone would follow. "
     "Give PosZLo and PosZHi a range that holds the corners to clean, or leave both to their "
     "defaults, which span the surfaces, and give a longer body (ToolBodyLength) or a slimmer "
     "holder where they keep the tool from the corners."},
    {kMsgHolderKeepsPencilFromCorners,
     "The tool's holder or body meets the part and keeps the pencil passes from corners the "
     "flutes alone would follow, holding the tool up to %f above them (most at x %f, y %f, z "
     "%f, the corner the flutes alone would reach), along %f of the corners within x %f to %f "
     "and y %f to %f: the pencil passes leave those corners uncut. Give a tool that stands "
     "further out of its holder (a longer gauge length, or longer flutes or body), a slimmer "
     "holder or body, or machine what is left with a rest machining whose tool reaches it."},
    {kMsgHolderKeepsPencilFromCornersTurned,
     "The tool's holder or body meets the part and keeps the pencil passes from corners the "
     "flutes alone would follow, holding the tool up to %f above them (most at x %f, y %f, z %f "
     "in the part's frame, as the program gives it; x %f, y %f, z %f in the turned tool's "
     "frame, where the plan's boundaries and Z range lie, the corner the flutes alone would "
     "reach), along %f of the corners within x %f to %f and y %f to %f of the turned tool's "
     "frame: the pencil passes leave those corners uncut. Give a tool that stands further out "
     "of its holder (a longer gauge length, or longer flutes or body), a slimmer holder or "
     "body, or machine what is left with a rest machining whose tool reaches it."},
    {kMsgBoundariesMissSurfaces,
     "The boundaries, from x %g to %g and y %g to %g, lie clear of the surfaces, which with the "
     "tool's radius round them reach from x %g to %g and y %g to %g: the plan made nothing. "
     "Give ConstraintBoundaries that reach over the part."},
    {kMsgLevelsMeetNoWall,
     "The waterline levels, Stepdown %g apart from PosZHi %g down to PosZLo %g, meet no wall "
     "inside the boundaries that the tool (ToolCutterDiameter %g) reaches: the plan made "
     "nothing. Give a Stepdown smaller than the walls are high, a tool that fits between them, "
     "or boundaries that hold the walls to finish."},
    {kMsgToolFitsNoLevel,
     "The tool (ToolCutterDiameter %g, ToolCornerRadius %g) finds no room below the top of the "
     "surfaces (z %g): at z %g, the first level below it, the surfaces, with the tool's radius "
     "round them, cover all that the boundaries hold, from x %g to %g and y %g to %g (%g by %g "
     "mm), where the tool's centre must stay: the plan clears nothing. Give a tool narrower "
     "than the room to clear inside the boundaries, or boundaries that reach past the part by "
     "more than the tool's radius."},
    {kMsgStepoverSpansBoundaries,
     "MachStepover %g spans the boundaries' box (%g by %g mm): the raster's passes, that far "
     "apart, fall on its edges, where the boundaries drop them, and the plan made nothing. Give "
     "a stepover smaller than the boundaries are wide, below the tool's diameter "
     "(ToolCutterDiameter %g) to leave no ridge between passes."},
    {kMsgBoundaryLoopsMissSurfaces,
     "The boundaries' box, from x %g to %g and y %g to %g, reaches over the surfaces, but the "
     "tool (ToolCutterDiameter %g) comes to none of them inside their loops: the loops keep it "
     "clear of the part (round a corner of it, round it in a hole of theirs, or over a hole "
     "through it): the plan made nothing. Give ConstraintBoundaries whose inside reaches over "
     "the part; a loop inside another is a hole, kept out."},
    {kMsgPartPastStockModel,
     "The plan \"%s\" reads the stock model of \"%s\" as the material left, and the part "
     "stands past that stock model's block: the part reaches z %s and x %s to %s, y %s to %s "
     "where the plan machines, the block z %s (PosZHi) and x %s to %s, y %s to %s. The plan "
     "takes the part's material outside the block for air and may rapid or link into it. Give "
     "\"%s\" a PosZHi at or above the part's top and ConstraintBoundaries round the part "
     "where the plan machines."},
    {kMsgBoundariesOpen,
     "%d of the ConstraintBoundaries, within x %g to %g and y %g to %g, are open: their points "
     "do not come back to the first, so they hold no inside for the tool to machine, and the "
     "plan made nothing. Close each loop: end it with its first point again (in "
     "Create2DBoundary, the first point's code again at the end of ilGrid)."},
    {kMsgBoundaryLoopsAllCancel,
     "Loops %d and %d of the ConstraintBoundaries, both within x %g to %g and y %g to %g, lie on "
     "one another (within StepMachTolerance %g): a point is inside the boundaries where it is "
     "inside an odd number of their loops, so a loop given twice holds no inside, and here each "
     "loop has such a twin (%d of %d loops): the boundaries hold no inside and the plan made "
     "nothing. Remove one of the two loops of each pair (a loop picked twice, or a boundary plan "
     "run twice into one collection), and the plan machines inside the one left."},
    {kMsgBoundaryLoopsCancel,
     "Loops %d and %d of the ConstraintBoundaries, both within x %g to %g and y %g to %g, lie on "
     "one another (within StepMachTolerance %g): a point is inside the boundaries where it is "
     "inside an odd number of their loops, so a loop given twice holds no inside, and the plan "
     "machines inside the other loops alone (%d of %d loops have such a twin). Remove one of the "
     "two loops of each pair (a loop picked twice, or a boundary plan run twice into one "
     "collection) to machine inside the one left."},
    {kMsgOffsetsStopShortOfSurfaces,
     "MachConstLimitOffsets stops the passes after MachConstNumberOfOffsets %d offsets, "
     "MachConstStepoverHorizontal %g apart, from the drive boundaries, and the tool "
     "(ToolCutterDiameter %g) comes to none of the surfaces along them, though the "
     "boundaries reach over the part: the plan made nothing. Give MachConstNumberOfOffsets "
     "enough offsets to reach the part, set MachConstLimitOffsets to false, or give "
     "DriveBoundaries nearer the part."},
    {kMsgDrivesMissSurfaces,
     "The passes that the DriveBoundaries make come to none of the surfaces inside the "
     "boundaries, though the boundaries reach over the part: along the drives the tool "
     "(ToolCutterDiameter %g) meets no surface inside them: the plan made nothing. Give "
     "DriveBoundaries that run over the part inside the ConstraintBoundaries."},
    {kMsgTrimBandCoversBoundaries,
     "TrimBoundaryThickness %g makes a band that wide on each side of the boundaries' edges, "
     "and the boundaries, %g by %g mm, hold no point farther than %g from their edges: every "
     "pass lies in the band and is discarded: the plan made nothing. Give a TrimBoundaryThickness "
     "below that, or leave it to its default 0.01."},
    {kMsgZRangeTooThinForPass,
     "The Z range from PosZLo %g to PosZHi %g, %g mm deep, lies inside the heights the passes "
     "would have (z %g to %g), but the passes only cross it and no stretch of one stays in it: "
     "the plan made nothing. Give PosZLo and PosZHi a range deep enough to hold the passes to "
     "keep, or leave both to their defaults, which span the surfaces."},
    {kMsgRestReferenceNoLarger,
     "Rest passes keep only where the reference tool (RestReferenceToolCutterDiameter %g, "
     "RestReferenceToolCornerRadius %g) left material, and it is no larger than the plan's tool "
     "(ToolCutterDiameter %g, ToolCornerRadius %g), which reaches nowhere it did not: the plan "
     "made nothing. Give the reference the larger tool that cut before, or set RestPassesEnable "
     "to false to machine everywhere."},
    {kMsgRestFindsNothingLeft,
     "Rest finishing found no place inside the boundaries, between PosZLo %g and PosZHi %g and on "
     "the protected surfaces where they are given, where the reference tool "
     "(RestReferenceToolCutterDiameter %g, RestReferenceToolCornerRadius %g) left material that "
     "the tool (ToolCutterDiameter %g, ToolCornerRadius %g) reaches: the plan made nothing. Give "
     "boundaries, a Z range or protected surfaces that take in the corners the reference tool "
     "left, or give the reference the larger tool that cut before."},
    {kMsgRestFindsNothingLeftInHolder,
     "Rest finishing found no place inside the boundaries, between PosZLo %g and PosZHi %g and on "
     "the protected surfaces where they are given, where the reference tool "
     "(RestReferenceToolCutterDiameter %g, RestReferenceToolCornerRadius %g) left material that "
     "the tool (ToolCutterDiameter %g, ToolCornerRadius %g) reaches with its body and holder "
     "clear of the part: the plan made nothing. Give a longer body (ToolBodyLength) or a slimmer "
     "holder (ToolHolderDefinition) where they keep the tool from the corners, boundaries, a Z "
     "range or protected surfaces that take in the corners the reference tool left, or give the "
     "reference the larger tool that cut before."},
    {kMsgTrimToSurfacesNotSetUp,
     "Trimming passes to surfaces was asked for, but no surface trimmer was set up for this "
     "plan; the plan was not run."},
};
}  // namespace

std::span<const SMessageText> MachiningBaseMessageTexts()
{
    return kMachiningBaseMessages;
}
