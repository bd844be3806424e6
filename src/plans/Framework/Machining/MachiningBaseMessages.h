#pragma once
#include "Core/MessageBlock.h"

// Ids of the machining evaluator bases' messages in the library's string table.

inline constexpr int kMsgNegativeThicknessBeyondCorner = 111;
// A cutter measure past the largest a plan accepts.
inline constexpr int kMsgCutterMeasureTooLarge = 4349;
// Passes that put the tool deeper below the surface beside it than its
// flutes are long.
inline constexpr int kMsgCutsPastFlutes = 5286;
// The same for a tool turned off upright: the place in the part's frame, as
// the program gives it, and in the tool's, where its boundaries and Z range
// lie.
inline constexpr int kMsgCutsPastFlutesTurned = 4147;
// Passes that put the tool's shank into stock a stock model given as the
// protected surfaces holds, and that the plan's own passes before them left,
// standing higher over the tip than the flutes are long; the same turned.
inline constexpr int kMsgCutsIntoStockPastFlutes = 4148;
inline constexpr int kMsgCutsIntoStockPastFlutesTurned = 4149;
// Passes that the tool's holder or body, meeting the part, held above where
// its flutes alone would have cut; the same turned.
inline constexpr int kMsgHolderHoldsPassesUp = 4219;
inline constexpr int kMsgHolderHoldsPassesUpTurned = 4220;
// Waterline or roughing levels that the tool's holder or body, meeting the
// part, held further off the walls than its flutes alone would have stood;
// the same turned.
inline constexpr int kMsgHolderHoldsLevelsOff = 4212;
inline constexpr int kMsgHolderHoldsLevelsOffTurned = 4213;
// Waterline levels that keep to the contacts of the flutes and leave out,
// where only the holder or body meets the part, walls the flutes alone
// would have reached; the same turned.
inline constexpr int kMsgHolderLeavesLevelsOut = 4214;
inline constexpr int kMsgHolderLeavesLevelsOutTurned = 4215;
// Places of a roughing's levels that the flutes alone would clear and where
// the tool's holder or body, meeting the part, lets the whole tool stand
// nowhere near; the same turned.
inline constexpr int kMsgHolderKeepsLevelsOutOfAreas = 4234;
inline constexpr int kMsgHolderKeepsLevelsOutOfAreasTurned = 4235;
// A run whose Z range, or whose trim keeping the exterior of the
// boundaries, left none of the passes it made; pencil passes that found no
// corner for the tool.
inline constexpr int kMsgZRangeHoldsNoPass = 5287;
inline constexpr int kMsgExteriorKeepsNoPass = 5288;
// A trim keeping the inside of the boundaries that left none of the passes.
inline constexpr int kMsgBoundariesKeepNoPass = 5950;
inline constexpr int kMsgPencilFindsNoCorner = 5289;
// A bi-tangent chord change of 0, which no step between two contacts meets:
// %g: the value given.
inline constexpr int kMsgPencilChordChangeNeverMet = 4157;
// A pencil net's cell far wider than the model: %s %g %g %s: the parameter,
// its value, the model's width with the tool's, the parameter again.
inline constexpr int kMsgPencilCellPastModel = 4161;
// A scan's resolution far wider than the model it scans: %s %g %g %s: the
// parameter, its value, the width, the parameter again.
inline constexpr int kMsgScanResolutionPastModel = 4175;
// The same, for a tool whose holder or wide body may be what keeps it off.
inline constexpr int kMsgPencilFindsNoCornerInHolder = 4145;
// The same, for a Z range narrower than the surfaces' heights, which keeps
// the corners outside it from the net.
inline constexpr int kMsgPencilFindsNoCornerInZRange = 4229;
// The same, where inside the range the holder or body keeps the tool from
// the corners its flutes alone would follow.
inline constexpr int kMsgPencilFindsNoCornerInZRangeOrHolder = 4233;
// Pencil passes that the tool's holder or body, meeting the part, keeps from
// corners its flutes alone would follow; the same turned.
inline constexpr int kMsgHolderKeepsPencilFromCorners = 4230;
inline constexpr int kMsgHolderKeepsPencilFromCornersTurned = 4231;
// A trim of finished passes that kept none of them: to the protected
// surfaces keeping the stretches that touch them; keeping the stretches the
// tool with its body and holder clears, which it meets all along; to the
// holder keeping its collisions, where it clears the model all along, or
// without a holder to trim to.
inline constexpr int kMsgSurfaceTrimTouchesNone = 4108;
inline constexpr int kMsgExteriorTrimMeetsAll = 4109;
inline constexpr int kMsgHolderTrimMeetsNone = 4110;
inline constexpr int kMsgHolderTrimWithoutHolder = 4111;
// The same, of a tool shrunk by a negative OverThickness that meets the
// protected surfaces nowhere: the stock they hold is thinner than that.
inline constexpr int kMsgShrunkTrimMeetsNone = 4153;
// The same, of a Z-level plan trimmed to part faces: its passes stand the
// stock it leaves off the walls, and the inner ones farther.
inline constexpr int kMsgZLevelSurfaceTrimTouchesNone = 4167;
// Protected surfaces given by a plan that makes no surface to trim to.
inline constexpr int kMsgProtectedSurfacesHoldNone = 4112;
// A trim plan given no surfaces to trim to and no other trim: it hands its
// passes on as they came.
inline constexpr int kMsgTrimPlanTrimsNothing = 4113;
// An edit to boundaries given a boundaries plan that holds none.
inline constexpr int kMsgTrimBoundariesHoldNone = 4114;
// Boundaries that lie clear of the surfaces, the tool's radius round them.
inline constexpr int kMsgBoundariesMissSurfaces = 5291;
// Waterline levels that meet no wall inside the boundaries, or none that
// the tool reaches.
inline constexpr int kMsgLevelsMeetNoWall = 5292;
// A clearing plan whose tool found no room at any level below the top of
// the surfaces.
inline constexpr int kMsgToolFitsNoLevel = 5293;
// Boundaries whose box reaches over the surfaces but whose loops keep every
// drop of the tool off them.
inline constexpr int kMsgBoundaryLoopsMissSurfaces = 5294;
// The same where some of the boundaries are open: %d, %g x4: how many, the
// boundaries' box
inline constexpr int kMsgBoundariesOpen = 4171;
// Two loops of the ConstraintBoundaries that lie on one another, where every
// loop has such a twin: %d, %d, %g x5, %d, %d: the first two loops' numbers,
// the first's box, the tolerance, how many loops cancel and of how many
inline constexpr int kMsgBoundaryLoopsAllCancel = 4210;
// The same where other loops are left to machine inside
inline constexpr int kMsgBoundaryLoopsCancel = 4211;
// %s, %s, %s, %s, %s, %s: the plan, the stock model plan, the part's top
// and XY box, the stock model's PosZHi and XY box, the stock model plan
// again
inline constexpr int kMsgPartPastStockModel = 4186;
// Constant stepover passes whose limit on the offsets from their drive
// boundaries ends them before they come to the surfaces that the loops hold.
inline constexpr int kMsgOffsetsStopShortOfSurfaces = 5300;
// Passes along drive boundaries, or between drive curves, that come to none
// of the surfaces inside boundaries whose loops reach over them.
inline constexpr int kMsgDrivesMissSurfaces = 5301;
// A trim thickness whose band round the boundaries' edges covers all they
// hold.
inline constexpr int kMsgTrimBandCoversBoundaries = 5295;
// %g x 5: the stepover, the boundaries' box's sides, the tool's diameter
inline constexpr int kMsgStepoverSpansBoundaries = 4250;
// A Z range inside the heights of the passes too thin to hold a pass.
inline constexpr int kMsgZRangeTooThinForPass = 5296;
// Rest passes whose reference tool is no larger than the plan's.
inline constexpr int kMsgRestReferenceNoLarger = 5297;
// Rest finishing that found nothing the reference tool left, inside the
// boundaries, the Z range and the protected surfaces.
inline constexpr int kMsgRestFindsNothingLeft = 5299;
// The same of a tool with a holder or a body wider than its cutter, which
// keep it from places its cutter would reach.
inline constexpr int kMsgRestFindsNothingLeftInHolder = 5302;
// Not in the program's own table: the refusal of surface trimming asked of
// an evaluator that set up no surface trimmer.
inline constexpr int kMsgTrimToSurfacesNotSetUp = 5900;

// The texts of these ids, registered at load.
std::span<const SMessageText> MachiningBaseMessageTexts();
