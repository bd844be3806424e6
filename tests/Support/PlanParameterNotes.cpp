/*
 * Holds a fixed lookup table from parameter name to a ready-made English description, and hands it
 * out by reference. Nothing is computed from plans here: the defaults, formulas and codes quoted
 * in the descriptions are plain text, so a change in how a plan works out a value does not reach
 * this table by itself. The table is built on the first call, and every later call gives the same
 * object, which callers can search but not alter. Some descriptions name other parameters, so
 * renaming one means searching the texts as well as the keys.
 */
#include "Support/PlanParameterNotes.h"

// One line for each parameter whose plan says no more than the placeholder
// and whose dialogs give it no label: what it controls and, where it has one,
// what its default is made of. A parameter that no plan computes with says so.
const std::map<std::string, std::string>& PlanParameterNotes()
{
    // Being a function-local static, the map is built once, when control first passes here, and
    // the language makes that safe even if several threads arrive together. Keys compare exactly,
    // including case, so odd spellings such as FullwidthCutResolutionRactor have to match the
    // parameter's name letter for letter. If a key is listed twice, std::map keeps one entry and
    // drops the other without an error, so search before adding. Source order does not matter,
    // since iteration follows sorted keys. Adjacent literals join with nothing between them: "two
    // levels' profiles lie " needs its trailing space, or the text would read "lieapart".
    static const std::map<std::string, std::string> notes = {
        {"AdaptiveStepDownBetweenDistanceOffset",
         "The allowance with which adaptive stepdown measures how far two levels' profiles lie "
         "apart before it compares that with AdaptiveStepDownDiff: by default half of it."},
        {"AreaClearStockNegativeThickness",
         "A margin added to the cutter's radius when the roughing checks the stock left by the "
         "levels above for the shaft to pass."},
        {"AreaClearStockZStepdown",
         "The height step of the stock check of the shaft, when CheckAreaClearanceStockShaft is "
         "on; half of it is added above the shaft."},
        {"AreaDetectContactNormalChange", "A limit of the area detection: how far the contact "
                                          "normal may change between neighbouring contacts."},
        {"BoundariesIntersect", "When the plan neither offsets nor rolls, whether it intersects "
                                "its input boundaries (true) or joins them (false)."},
        {"BoundaryExtents", "The box of the input boundaries under the tool rotations."},
        {"BoundaryLinearisationTolerance", "How far the straight segments that replace the drive "
                                           "boundaries' arcs may lie from them."},
        {"BoundaryOffsetContact",
         "How far inside the boundaries a contact must lie when BoundaryOffsetContactEnable is on; "
         "contacts nearer the boundary edge are rejected."},
        {"BoundaryOutwardsOffsetRad",
         "How far outwards the boundaries are grown when each level is cut to them: the flat "
         "radius, plus 1 mm and the weave resolution when only contact areas are cut."},
        {"CalculatedRequiredBodyCatalogue",
         "The catalogue of the tool body the toolpath requires, as post programs read it "
         "(eCalculatedRequiredBodyCatalogue); empty by default."},
        {"CalculatedRequiredBodyHolderID",
         "The id of the holder the toolpath requires, as post programs read it "
         "(eCalculatedRequiredBodyHolderID); -1 for none."},
        {"CalculatedRequiredBodyHolderName",
         "The name of the holder the toolpath requires, as post programs read it "
         "(eCalculatedRequiredBodyHolderName); empty by default."},
        {"CalculatedRequiredBodyLength",
         "The tool body length the toolpath requires, as post programs read it "
         "(eCalculatedRequiredBodyLength); 0 by default."},
        {"CalculatedRequiredBodyShaftDefinition",
         "The shaft definition the toolpath requires, as post programs read it "
         "(eCalculatedRequiredBodyShaftDefinition); empty by default."},
        {"CheckAreaClearanceStockShaft", "Whether each level checks that the cutter's shaft clears "
                                         "the stock that the levels above leave."},
        {"Compressed", "Whether the file is written compressed (deflated as it is written)."},
        {"CompressionLevel", "The compression level handed to the file writer; -1 is the library's "
                             "default, larger is smaller and slower."},
        {"ConstraintBoundaries",
         "The boundaries the plan keeps its passes to (a Boundaries plan's output)."},
        {"ConstraintSurfaceThicknessRaiseFactor",
         "The share of ConstraintSurfaceThickness by which a contact may rise above the check "
         "surfaces before it is rejected."},
        {"CoreRoughingExtensionOffset",
         "How far the linker's extension boundaries lie outside the core roughing boundaries: 0.55 "
         "of the cutter diameter, never less than the trim offset."},
        {"CoreRoughingTrimOffset", "How far outside the boundaries' box the core roughing passes "
                                   "are trimmed; the linker reads the same value."},
        {"CuspHeightDefault",
         "The cusp height the stepover is computed from when none is set: twice the tolerance."},
        {"DeltaPlanOutputID", "The parameter id of the output of the delta plan that the operation "
                              "takes (such as that of MachiningPasses)."},
        {"DrillingTopFolderAxisLabel", "Text appended to the drilling folder's label."},
        {"DropPerHelixRevolution",
         "How far a helical entry drops in one turn: by default the helix circumference times the "
         "tangent of the largest ramp angle."},
        {"EnableOffset",
         "Whether the plan offsets its input boundaries by OffsetDistance in OfffsetDirection "
         "instead of combining them; the subtract kind offsets by 0 both ways."},
        {"EnableRoll",
         "Whether the plan rounds its input boundaries' corners by OffsetDistance (offsets them "
         "in, out by twice that and in again); on for the roll kind only."},
        {"ExactOffsetTolerance",
         "Declared with the boundary operations, default 0.000001; no step of them reads it."},
        {"ExcludeFirstLevel", "Whether the linker leaves out the first Z level of roughing passes "
                              "that have more than one level."},
        {"FeedrateControlActive", "Whether any feed rate adjustment is on: on when the path shape "
                                  "or full width cut adjustment is."},
        {"FeedrateControlAreaClearanceScaleFactor",
         "The scale of the cutter radius on inside arcs of toolpaths other than waterline, when "
         "the feed is adjusted for the path shape."},
        {"FeedrateControlEnabled", "Whether the feed rate is adjusted for the path shape."},
        {"FeedrateControlFullWidthCutReductionEnabled",
         "Whether the feed rate is reduced on full width cuts."},
        {"FilletEpsilonInterior", "How far inside the boundaries the fillet pieces are measured to "
                                  "decide which to keep; -1 keeps them all."},
        {"FilletThinTol",
         "The tolerance to which the fillet strips are thinned; 0 keeps every point."},
        {"FiveAxisAdditionalRadius", "The radius added where the contours are fitted with a "
                                     "radius. Stored only: five-axis plans make no output."},
        {"FiveAxisAreaUsesExtTrimFlg", "Whether the cutting area is trimmed by the outer trims. "
                                       "Stored only: five-axis plans make no output."},
        {"FiveAxisChainingTolerance",
         "The tolerance to which cuts are chained: five times the cutting tolerance by default. "
         "Stored only: five-axis plans make no output."},
        {"FiveAxisColl1AvoidMinTiltAngle",
         "The smallest tilt the primary gouge avoidance (tilt to side) may use to avoid a gouge. "
         "Stored only: five-axis plans make no output."},
        {"FiveAxisColl1AvoidStrategy",
         "The code of how the primary gouge avoidance (tilt to side) avoids a gouge (a stored "
         "code). Stored only: five-axis plans make no output."},
        {"FiveAxisColl1AvoidTiltSign",
         "The code of the side the primary gouge avoidance (tilt to side) tilts to (a stored "
         "code). Stored only: five-axis plans make no output."},
        {"FiveAxisColl1CheckArbor",
         "Whether the primary gouge avoidance (tilt to side) tests the arbor for collisions. "
         "Stored only: five-axis plans make no output."},
        {"FiveAxisColl1CheckHolder",
         "Whether the primary gouge avoidance (tilt to side) tests the holder for collisions. "
         "Stored only: five-axis plans make no output."},
        {"FiveAxisColl1CheckSurfaceTolerance",
         "The tolerance of the primary gouge avoidance (tilt to side)'s test against the check "
         "surfaces. Stored only: five-axis plans make no output."},
        {"FiveAxisColl1CheckToolShaft",
         "Whether the primary gouge avoidance (tilt to side) tests the tool shaft for collisions. "
         "Stored only: five-axis plans make no output."},
        {"FiveAxisColl1CheckToolTip",
         "Whether the primary gouge avoidance (tilt to side) tests the tool tip for collisions. "
         "Stored only: five-axis plans make no output."},
        {"FiveAxisColl1DeviationAngle",
         "How far the primary gouge avoidance (tilt to side) may turn the tool from its initial "
         "orientation. Stored only: five-axis plans make no output."},
        {"FiveAxisColl1DistanceForToolAxOrContinuous",
         "The distance over which the primary gouge avoidance (tilt to side) blends the tool axis "
         "to keep it continuous. Stored only: five-axis plans make no output."},
        {"FiveAxisColl1MaxAllowedAngleInCutDirection",
         "The largest tilt in the cut direction the primary gouge avoidance (tilt to side) allows. "
         "Stored only: five-axis plans make no output."},
        {"FiveAxisColl1MinAllowedAngleInCutDirection",
         "The smallest tilt in the cut direction the primary gouge avoidance (tilt to side) "
         "allows. Stored only: five-axis plans make no output."},
        {"FiveAxisColl1ReusePastContoursSolutionFlag",
         "Whether the primary gouge avoidance (tilt to side) reuses the tilt it found for earlier "
         "contours. Stored only: five-axis plans make no output."},
        {"FiveAxisColl1SideRetractDir",
         "The code of the direction the primary gouge avoidance (tilt to side) retracts to (a "
         "stored code). Stored only: five-axis plans make no output."},
        {"FiveAxisColl1SplitContourWithinDistance",
         "The distance within which the primary gouge avoidance (tilt to side) splits a contour at "
         "a gouge (0 to 100). Stored only: five-axis plans make no output."},
        {"FiveAxisColl1StockToLeave",
         "The stock the primary gouge avoidance (tilt to side) leaves on the check surfaces. "
         "Stored only: five-axis plans make no output."},
        {"FiveAxisColl1Strategy",
         "The code of the primary gouge avoidance (tilt to side): 2 tilts, 0 does not. Stored "
         "only: five-axis plans make no output."},
        {"FiveAxisColl1ToolAxOrContinuousFlag",
         "Whether the primary gouge avoidance (tilt to side) keeps the tool axis continuous. "
         "Stored only: five-axis plans make no output."},
        {"FiveAxisColl1UseInitialToolOrientationFlag",
         "Whether the primary gouge avoidance (tilt to side) starts from the tool's initial "
         "orientation. Stored only: five-axis plans make no output."},
        {"FiveAxisColl1UseSplitContourWithinDistance",
         "Whether the primary gouge avoidance (tilt to side) splits contours within a distance of "
         "a gouge. Stored only: five-axis plans make no output."},
        {"FiveAxisColl2AvoidMaxTiltAngle",
         "The largest tilt the secondary gouge avoidance (retract along the tool axis) may use to "
         "avoid a gouge. Stored only: five-axis plans make no output."},
        {"FiveAxisColl2AvoidMinTiltAngle",
         "The smallest tilt the secondary gouge avoidance (retract along the tool axis) may use to "
         "avoid a gouge. Stored only: five-axis plans make no output."},
        {"FiveAxisColl2AvoidStrategy",
         "The code of how the secondary gouge avoidance (retract along the tool axis) avoids a "
         "gouge (a stored code). Stored only: five-axis plans make no output."},
        {"FiveAxisColl2AvoidTiltSign",
         "The code of the side the secondary gouge avoidance (retract along the tool axis) tilts "
         "to (a stored code). Stored only: five-axis plans make no output."},
        {"FiveAxisColl2CheckArbor",
         "Whether the secondary gouge avoidance (retract along the tool axis) tests the arbor for "
         "collisions. Stored only: five-axis plans make no output."},
        {"FiveAxisColl2CheckHolder",
         "Whether the secondary gouge avoidance (retract along the tool axis) tests the holder for "
         "collisions. Stored only: five-axis plans make no output."},
        {"FiveAxisColl2CheckSurfaceTolerance",
         "The tolerance of the secondary gouge avoidance (retract along the tool axis)'s test "
         "against the check surfaces. Stored only: five-axis plans make no output."},
        {"FiveAxisColl2CheckToolShaft",
         "Whether the secondary gouge avoidance (retract along the tool axis) tests the tool shaft "
         "for collisions. Stored only: five-axis plans make no output."},
        {"FiveAxisColl2CheckToolTip",
         "Whether the secondary gouge avoidance (retract along the tool axis) tests the tool tip "
         "for collisions. Stored only: five-axis plans make no output."},
        {"FiveAxisColl2DeviationAngle",
         "How far the secondary gouge avoidance (retract along the tool axis) may turn the tool "
         "from its initial orientation. Stored only: five-axis plans make no output."},
        {"FiveAxisColl2DistanceForToolAxOrContinuous",
         "The distance over which the secondary gouge avoidance (retract along the tool axis) "
         "blends the tool axis to keep it continuous. Stored only: five-axis plans make no "
         "output."},
        {"FiveAxisColl2MaxAllowedAngleInCutDirection",
         "The largest tilt in the cut direction the secondary gouge avoidance (retract along the "
         "tool axis) allows. Stored only: five-axis plans make no output."},
        {"FiveAxisColl2MinAllowedAngleInCutDirection",
         "The smallest tilt in the cut direction the secondary gouge avoidance (retract along the "
         "tool axis) allows. Stored only: five-axis plans make no output."},
        {"FiveAxisColl2ReusePastContoursSolutionFlag",
         "Whether the secondary gouge avoidance (retract along the tool axis) reuses the tilt it "
         "found for earlier contours. Stored only: five-axis plans make no output."},
        {"FiveAxisColl2SideRetractDir",
         "The code of the direction the secondary gouge avoidance (retract along the tool axis) "
         "retracts to (a stored code). Stored only: five-axis plans make no output."},
        {"FiveAxisColl2SplitContourWithinDistance",
         "The distance within which the secondary gouge avoidance (retract along the tool axis) "
         "splits a contour at a gouge (0 to 100). Stored only: five-axis plans make no output."},
        {"FiveAxisColl2StockToLeave",
         "The stock the secondary gouge avoidance (retract along the tool axis) leaves on the "
         "check surfaces. Stored only: five-axis plans make no output."},
        {"FiveAxisColl2Strategy",
         "The code of the secondary gouge avoidance (retract along the tool axis): 2 tilts, 0 does "
         "not. Stored only: five-axis plans make no output."},
        {"FiveAxisColl2ToolAxOrContinuousFlag",
         "Whether the secondary gouge avoidance (retract along the tool axis) keeps the tool axis "
         "continuous. Stored only: five-axis plans make no output."},
        {"FiveAxisColl2UseInitialToolOrientationFlag",
         "Whether the secondary gouge avoidance (retract along the tool axis) starts from the "
         "tool's initial orientation. Stored only: five-axis plans make no output."},
        {"FiveAxisColl2UseSplitContourWithinDistance",
         "Whether the secondary gouge avoidance (retract along the tool axis) splits contours "
         "within a distance of a gouge. Stored only: five-axis plans make no output."},
        {"FiveAxisCollArborClearance",
         "The clearance kept around the arbor. Stored only: five-axis plans make no output."},
        {"FiveAxisCollCheckArbor", "Whether the arbor is tested for collisions. Stored only: "
                                   "five-axis plans make no output."},
        {"FiveAxisCollCheckBetweenPoints",
         "Whether collisions are also tested between the toolpath points. Stored only: five-axis "
         "plans make no output."},
        {"FiveAxisCollCheckCutter", "Whether the cutter is tested for collisions. Stored only: "
                                    "five-axis plans make no output."},
        {"FiveAxisCollCheckLinkMotions", "Whether the links are tested for collisions. Stored "
                                         "only: five-axis plans make no output."},
        {"FiveAxisCollCheckSurfaceTolerance",
         "The tolerance of the collision test against check surfaces: the cutting tolerance by "
         "default. Stored only: five-axis plans make no output."},
        {"FiveAxisCollExtendToolToInfinity",
         "Whether the tool is taken as endless upwards in the collision test. Stored only: "
         "five-axis plans make no output."},
        {"FiveAxisCollHolderClearanceAllowanceFactor",
         "A factor of the holder clearance allowance (0.5 by default). Stored only: five-axis "
         "plans make no output."},
        {"FiveAxisCollReportRemainingCollisions",
         "Whether collisions left after avoidance are reported. Stored only: five-axis plans make "
         "no output."},
        {"FiveAxisCollShaftClearance",
         "The clearance kept around the tool shaft. Stored only: five-axis plans make no output."},
        {"FiveAxisConeLimitAxis",
         "The axis of the cone the tool axis is kept in; 3 takes FiveAxisConeLimitAxisX to Z. "
         "Stored only: five-axis plans make no output."},
        {"FiveAxisConeLimitAxisX",
         "The X of the axis of the cone the tool axis is kept in, when FiveAxisConeLimitAxis is 3. "
         "Stored only: five-axis plans make no output."},
        {"FiveAxisConeLimitAxisY",
         "The Y of the axis of the cone the tool axis is kept in, when FiveAxisConeLimitAxis is 3. "
         "Stored only: five-axis plans make no output."},
        {"FiveAxisConeLimitAxisZ",
         "The Z of the axis of the cone the tool axis is kept in, when FiveAxisConeLimitAxis is 3. "
         "Stored only: five-axis plans make no output."},
        {"FiveAxisConeLimitEnable", "Whether the tool axis is kept within a cone. Stored only: "
                                    "five-axis plans make no output."},
        {"FiveAxisConeLimitMax", "The largest angle of the tool axis from the cone's axis. Stored "
                                 "only: five-axis plans make no output."},
        {"FiveAxisConeLimitMin", "The smallest angle of the tool axis from the cone's axis. Stored "
                                 "only: five-axis plans make no output."},
        {"FiveAxisContourEndExtraLength", "The length added at the end of each contour. Stored "
                                          "only: five-axis plans make no output."},
        {"FiveAxisContourStartExtraLength", "The length added at the start of each contour. Stored "
                                            "only: five-axis plans make no output."},
        {"FiveAxisConversionLinkType", "The code of the link type of the conversion (2 by "
                                       "default). Stored only: five-axis plans make no output."},
        {"FiveAxisCurCurvTiltType", "A stored code of the tilt along curves (0). Stored only: "
                                    "five-axis plans make no output."},
        {"FiveAxisCurCutType", "The code of the path pattern, from the dialog's pattern. Stored "
                               "only: five-axis plans make no output."},
        {"FiveAxisCuttingAreaType",
         "A stored code of the cutting area (0). Stored only: five-axis plans make no output."},
        {"FiveAxisDirForOneWay", "The code of the one-way cutting direction: 3 conventional, 2 "
                                 "climb. Stored only: five-axis plans make no output."},
        {"FiveAxisDistance",
         "The largest distance between the points of a cut: a quarter of the cutter diameter, at "
         "most 0.5 mm. Stored only: five-axis plans make no output."},
        {"FiveAxisDistanceFlag",
         "Whether the points of the cuts are spaced by FiveAxisDistance; on for the conversion. "
         "Stored only: five-axis plans make no output."},
        {"FiveAxisFixedTiltAngle", "The fixed tilt angle of the tool, for the fixed tilt codes 3 "
                                   "and 7. Stored only: five-axis plans make no output."},
        {"FiveAxisLinkBetweenPassesGapSize",
         "Gaps between passes up to this size are small, larger ones large. Stored only: five-axis "
         "plans make no output."},
        {"FiveAxisLinkBetweenPassesLargeMoveAction",
         "The link code for a large move between passes: by default FiveAxisLinkStrategy. Stored "
         "only: five-axis plans make no output."},
        {"FiveAxisLinkBetweenPassesLargeMoveEntryUseMacro",
         "Whether a large move between passes has an entry lead. Stored only: five-axis plans make "
         "no output."},
        {"FiveAxisLinkBetweenPassesLargeMoveExitUseMacro",
         "Whether a large move between passes has an exit lead. Stored only: five-axis plans make "
         "no output."},
        {"FiveAxisLinkBetweenPassesSmallMoveAction",
         "The link code for a small move between passes: by default FiveAxisLinkStrategy. Stored "
         "only: five-axis plans make no output."},
        {"FiveAxisLinkBetweenPassesSmallMoveEntryUseMacro",
         "Whether a small move between passes has an entry lead. Stored only: five-axis plans make "
         "no output."},
        {"FiveAxisLinkBetweenPassesSmallMoveExitUseMacro",
         "Whether a small move between passes has an exit lead. Stored only: five-axis plans make "
         "no output."},
        {"FiveAxisLinkBetweenSlicesGapSize",
         "Gaps between slices up to this size are small, larger ones large. Stored only: five-axis "
         "plans make no output."},
        {"FiveAxisLinkBetweenSlicesLargeMoveAction",
         "The link code for a large move between slices: by default FiveAxisLinkStrategy. Stored "
         "only: five-axis plans make no output."},
        {"FiveAxisLinkBetweenSlicesLargeMoveEntryUseMacro",
         "Whether a large move between slices has an entry lead. Stored only: five-axis plans make "
         "no output."},
        {"FiveAxisLinkBetweenSlicesLargeMoveExitUseMacro",
         "Whether a large move between slices has an exit lead. Stored only: five-axis plans make "
         "no output."},
        {"FiveAxisLinkBetweenSlicesSmallMoveAction",
         "The link code for a small move between slices: by default FiveAxisLinkStrategy. Stored "
         "only: five-axis plans make no output."},
        {"FiveAxisLinkBetweenSlicesSmallMoveEntryUseMacro",
         "Whether a small move between slices has an entry lead. Stored only: five-axis plans make "
         "no output."},
        {"FiveAxisLinkBetweenSlicesSmallMoveExitUseMacro",
         "Whether a small move between slices has an exit lead. Stored only: five-axis plans make "
         "no output."},
        {"FiveAxisLinkClearanceAngleStepForRapidMoves",
         "The angle step of rapid moves over a cylinder or sphere clearance area. Stored only: "
         "five-axis plans make no output."},
        {"FiveAxisLinkClearancePointYCyl",
         "The Y of a point on the axis of the cylinder clearance area: by default the middle of "
         "the extents. Stored only: five-axis plans make no output."},
        {"FiveAxisLinkClearancePointYSph",
         "The Y of the centre of the sphere clearance area: by default the middle of the extents. "
         "Stored only: five-axis plans make no output."},
        {"FiveAxisLinkClearancePointZCyl",
         "The Z of a point on the axis of the cylinder clearance area: by default the middle of "
         "the extents. Stored only: five-axis plans make no output."},
        {"FiveAxisLinkClearancePointZSph",
         "The Z of the centre of the sphere clearance area: by default the middle of the extents. "
         "Stored only: five-axis plans make no output."},
        {"FiveAxisLinkEntryArcDiaOverToolDia",
         "The diameter of the entry arc as a percentage of the cutter diameter. Stored only: "
         "five-axis plans make no output."},
        {"FiveAxisLinkEntryAxisOrientation", "The code of the tool axis on entry (1 by default). "
                                             "Stored only: five-axis plans make no output."},
        {"FiveAxisLinkEntryHeight",
         "The height of the entry move. Stored only: five-axis plans make no output."},
        {"FiveAxisLinkEntryMacroType", "The lead code of the entry, from the lead-in type. Stored "
                                       "only: five-axis plans make no output."},
        {"FiveAxisLinkEntryMaxAngleChange", "The largest change of the tool axis along the entry. "
                                            "Stored only: five-axis plans make no output."},
        {"FiveAxisLinkEntryUseWidthLength",
         "Whether the entry has a width, FiveAxisLinkEntryWidth. Stored only: five-axis plans make "
         "no output."},
        {"FiveAxisLinkEntryWidth",
         "The width of the entry. Stored only: five-axis plans make no output."},
        {"FiveAxisLinkExitArcDiaOverToolDia",
         "The diameter of the exit arc as a percentage of the cutter diameter. Stored only: "
         "five-axis plans make no output."},
        {"FiveAxisLinkExitAxisOrientation", "The code of the tool axis on exit (1 by default). "
                                            "Stored only: five-axis plans make no output."},
        {"FiveAxisLinkExitHeight",
         "The height of the exit move. Stored only: five-axis plans make no output."},
        {"FiveAxisLinkExitMacroType", "The lead code of the exit, from the lead-out type. Stored "
                                      "only: five-axis plans make no output."},
        {"FiveAxisLinkExitMaxAngleChange", "The largest change of the tool axis along the exit. "
                                           "Stored only: five-axis plans make no output."},
        {"FiveAxisLinkExitUseWidthLength", "Whether the exit has a width, FiveAxisLinkExitWidth. "
                                           "Stored only: five-axis plans make no output."},
        {"FiveAxisLinkExitWidth",
         "The width of the exit. Stored only: five-axis plans make no output."},
        {"FiveAxisLinkFeedDistance", "The feed distance of the links (10 mm by default). Stored "
                                     "only: five-axis plans make no output."},
        {"FiveAxisLinkFirstEntryType", "The code of the first entry (0 by default). Stored only: "
                                       "five-axis plans make no output."},
        {"FiveAxisLinkFirstEntryUseMacro",
         "Whether the first entry has a lead: on unless the lead-in type is Direct. Stored only: "
         "five-axis plans make no output."},
        {"FiveAxisLinkGapsAlongCutGapSize",
         "Gaps along a cut up to this size are small, larger ones large. Stored only: five-axis "
         "plans make no output."},
        {"FiveAxisLinkGapsAlongCutLargeGapAction",
         "The link code for a large gap along a cut: by default FiveAxisLinkStrategy. Stored only: "
         "five-axis plans make no output."},
        {"FiveAxisLinkGapsAlongCutLargeGapEntryUseMacro",
         "Whether a large gap along a cut has an entry lead. Stored only: five-axis plans make no "
         "output."},
        {"FiveAxisLinkGapsAlongCutLargeGapExitUseMacro",
         "Whether a large gap along a cut has an exit lead. Stored only: five-axis plans make no "
         "output."},
        {"FiveAxisLinkGapsAlongCutSmallGapAction",
         "The link code for a small gap along a cut: by default FiveAxisLinkStrategy. Stored only: "
         "five-axis plans make no output."},
        {"FiveAxisLinkGapsAlongCutSmallGapEntryUseMacro",
         "Whether a small gap along a cut has an entry lead. Stored only: five-axis plans make no "
         "output."},
        {"FiveAxisLinkGapsAlongCutSmallGapExitUseMacro",
         "Whether a small gap along a cut has an exit lead. Stored only: five-axis plans make no "
         "output."},
        {"FiveAxisLinkLastExitType",
         "The code of the last exit (0 by default). Stored only: five-axis plans make no output."},
        {"FiveAxisLinkLastExitUseMacro",
         "Whether the last exit has a lead: on unless the lead-out type is Direct. Stored only: "
         "five-axis plans make no output."},
        {"FiveAxisLinkRapidDistance",
         "The distance of the rapid part of a retract: at least 20 mm and the air move safety "
         "distance. Stored only: five-axis plans make no output."},
        {"FiveAxisLinkStrategy", "The link code of the link strategy the Linking page chooses. "
                                 "Stored only: five-axis plans make no output."},
        {"FiveAxisMaxAngleChange", "The largest change of the tool axis between neighbouring "
                                   "points. Stored only: five-axis plans make no output."},
        {"FiveAxisPostMortemGougeCheck", "Whether the finished toolpath is checked for gouges. "
                                         "Stored only: five-axis plans make no output."},
        {"FiveAxisRadiusFitFlg", "Whether the contours are fitted with a radius. Stored only: "
                                 "five-axis plans make no output."},
        {"FiveAxisReverseTool",
         "Whether the tool axis is reversed. Stored only: five-axis plans make no output."},
        {"FiveAxisRunTool",
         "A stored code of how the tool runs (0). Stored only: five-axis plans make no output."},
        {"FiveAxisShallowAndSteepAreaIsUsed",
         "Whether the cutting is limited to shallow or steep areas. Stored only: five-axis plans "
         "make no output."},
        {"FiveAxisShallowAndSteepAreaMachiningAreaType",
         "The code of which of the shallow or steep areas is cut. Stored only: five-axis plans "
         "make no output."},
        {"FiveAxisShallowAndSteepAreaSlopeAngleEnd",
         "The steepest slope of the area cut. Stored only: five-axis plans make no output."},
        {"FiveAxisShallowAndSteepAreaSlopeAngleStart",
         "The shallowest slope of the area cut. Stored only: five-axis plans make no output."},
        {"FiveAxisShallowAndSteepAreaViewAxisDirX",
         "The X of the direction the slopes are measured from. Stored only: five-axis plans make "
         "no output."},
        {"FiveAxisShallowAndSteepAreaViewAxisDirY",
         "The Y of the direction the slopes are measured from. Stored only: five-axis plans make "
         "no output."},
        {"FiveAxisShallowAndSteepAreaViewAxisDirZ",
         "The Z of the direction the slopes are measured from (1: upwards). Stored only: five-axis "
         "plans make no output."},
        {"FiveAxisStartPosFlag",
         "A stored flag of the start position. Stored only: five-axis plans make no output."},
        {"FiveAxisStartPositionY",
         "The Y of the start position. Stored only: five-axis plans make no output."},
        {"FiveAxisStartPositionZ",
         "The Z of the start position. Stored only: five-axis plans make no output."},
        {"FiveAxisStockRemain",
         "The stock left on the drive surfaces. Stored only: five-axis plans make no output."},
        {"FiveAxisSurfaceEdgeCurveTol", "The tolerance of the curves along the surfaces' edges. "
                                        "Stored only: five-axis plans make no output."},
        {"FiveAxisTiltAxis", "The axis the fixed tilt is about, for the fixed tilt codes 3 and 7. "
                             "Stored only: five-axis plans make no output."},
        {"FiveAxisTiltAxisEndX", "The X of the end point of the fixed tilt axis. Stored only: "
                                 "five-axis plans make no output."},
        {"FiveAxisTiltAxisEndY", "The Y of the end point of the fixed tilt axis. Stored only: "
                                 "five-axis plans make no output."},
        {"FiveAxisTiltAxisEndZ", "The Z of the end point of the fixed tilt axis. Stored only: "
                                 "five-axis plans make no output."},
        {"FiveAxisTiltAxisStartX", "The X of the start point of the fixed tilt axis. Stored only: "
                                   "five-axis plans make no output."},
        {"FiveAxisTiltAxisStartY", "The Y of the start point of the fixed tilt axis. Stored only: "
                                   "five-axis plans make no output."},
        {"FiveAxisTiltAxisStartZ", "The Z of the start point of the fixed tilt axis. Stored only: "
                                   "five-axis plans make no output."},
        {"FiveAxisTiltPointY", "The Y of the point the tool tilts through or away from. Stored "
                               "only: five-axis plans make no output."},
        {"FiveAxisTiltPointZ", "The Z of the point the tool tilts through or away from. Stored "
                               "only: five-axis plans make no output."},
        {"FiveAxisTiltStrategy",
         "The tilt code, from the tilt preference: 0 none, 1 relative to the cut direction, 4 and "
         "5 through and away from a point, 7 and 9 through and away from a curve. Stored only: "
         "five-axis plans make no output."},
        {"FiveAxisXYLimitEnable", "Whether the tool axis is kept within angle limits in the XY "
                                  "plane. Stored only: five-axis plans make no output."},
        {"FiveAxisXYLimitMax", "The largest angle of the tool axis in the XY plane. Stored only: "
                               "five-axis plans make no output."},
        {"FiveAxisXYLimitMin", "The smallest angle of the tool axis in the XY plane. Stored only: "
                               "five-axis plans make no output."},
        {"FiveAxisXZLimitEnable", "Whether the tool axis is kept within angle limits in the XZ "
                                  "plane. Stored only: five-axis plans make no output."},
        {"FiveAxisXZLimitMax", "The largest angle of the tool axis in the XZ plane. Stored only: "
                               "five-axis plans make no output."},
        {"FiveAxisXZLimitMin", "The smallest angle of the tool axis in the XZ plane. Stored only: "
                               "five-axis plans make no output."},
        {"FiveAxisYZLimitEnable", "Whether the tool axis is kept within angle limits in the YZ "
                                  "plane. Stored only: five-axis plans make no output."},
        {"FiveAxisYZLimitMax", "The largest angle of the tool axis in the YZ plane. Stored only: "
                               "five-axis plans make no output."},
        {"FiveAxisYZLimitMin", "The smallest angle of the tool axis in the YZ plane. Stored only: "
                               "five-axis plans make no output."},
        {"FlatSensitivityAngle",
         "The pencil net's slot test (MinContactPointSlotLimit) applies only where both contact "
         "normals lie within this angle of vertical; -1 switches it off."},
        {"FluteBodyState",
         "How the flute and body of the cutter are defined: 0 from the cutter's own values."},
        {"FontCharSet",
         "Kept with the plan for the dialog's font description; the text's curves do not read it."},
        {"FontClipPrecision",
         "Kept with the plan for the dialog's font description; the text's curves do not read it."},
        {"FontColor",
         "Kept with the plan for the dialog's font description; the text's curves do not read it."},
        {"FontEscapement",
         "Kept with the plan for the dialog's font description; the text's curves do not read it."},
        {"FontFaceName", "The family of the font, looked for among the font files of the settings' "
                         "font folder, the face of the weight and slant asked; the default "
                         "\"Tahoma\", or a family not found, takes DejaVu Sans with a warning."},
        {"FontHeight", "The height of the letters' em square: above 0 in points (1/72 inch: 10 "
                       "makes 3.53 mm), below 0 in pixels of the settings' screen resolution (96 "
                       "per inch unless set: -11 makes 8 points, 2.82 mm)."},
        {"FontItalic",
         "Whether an italic face of the family is looked for: 0 no, any other value yes."},
        {"FontOrientation",
         "Kept with the plan for the dialog's font description; the text's curves do not read it."},
        {"FontOutPrecision",
         "Kept with the plan for the dialog's font description; the text's curves do not read it."},
        {"FontPitchAndFamily",
         "Kept with the plan for the dialog's font description; the text's curves do not read it."},
        {"FontQuality",
         "Kept with the plan for the dialog's font description; the text's curves do not read it."},
        {"FontStrikeout",
         "Kept with the plan for the dialog's font description; the text's curves do not read it."},
        {"FontUnderline",
         "Kept with the plan for the dialog's font description; the text's curves do not read it."},
        {"FontWeight", "The weight of the face looked for, 400 normal and 700 bold (0 is 400): the "
                       "family's face nearest it is taken."},
        {"FontWidth",
         "Kept with the plan for the dialog's font description; the text's curves do not read it."},
        {"FullwidthCutResolutionRactor",
         "The cell size of the grid that finds full width cuts, as a share of the cutter diameter; "
         "smaller finds them more exactly."},
        {"HorizontalFlatAreaSize",
         "Flat levels of less area than this size squared are not machined."},
        {"HorizontalInflexionGradient",
         "The gradient below which the model counts as flat when the flat levels are found."},
        {"HorizontalTipEdgeOffsetIn",
         "How far inside a flat area's edge the cutter's tip stays; by default from the weave "
         "resolution and the cutter's flat radius."},
        {"HorizontalWallEdgeOffsetOut",
         "How far from a wall at a flat area's edge the passes stay."},
        {"HorizontalZEpsilonAbove",
         "How far above a flat area's height a point still counts as on it."},
        {"HorizontalZEpsilonBelow",
         "How far below a flat area's height a point still counts as on it."},
        {"HorizontalZEpsilonMerge",
         "Flat areas whose heights differ by less than this are machined as one level: by default "
         "0.75 of the above and below bands together."},
        {"InputIsLoadToolpathsPlan", "Whether the input comes from a Load Toolpaths plan (5214); "
                                     "the label then leaves out the tool rotation."},
        {"InputPassesAxiallyOffset",
         "Whether the input passes come from an Axially Offset Passes plan (5179)."},
        {"InspectionCNCFileType", "The file type named in the file dialog's filter; taken from the "
                                  "inspection vectors plan."},
        {"InspectionCircleZShift", "A height shift for inspection points placed on circles; the "
                                   "program does not place inspection points itself."},
        {"InspectionResultsCalibrationVectorY", "The Y of the probe's calibration vector, added to "
                                                "each measured and nominal point of the results."},
        {"InspectionResultsCalibrationVectorZ", "The Z of the probe's calibration vector, added to "
                                                "each measured and nominal point of the results."},
        {"InspectionResultsLabelBorderSize",
         "The width of the border of an inspection point's label."},
        {"InspectionResultsLabelBorderSpace", "The space between a label's text and its border."},
        {"InspectionResultsLabelTextSize",
         "The height of the text of an inspection point's label."},
        {"InspectionResultsOverCutInTolBlue",
         "Blue (0 to 255) of a point that is over-size but within tolerance."},
        {"InspectionResultsOverCutInTolGreen",
         "Green (0 to 255) of a point that is over-size but within tolerance."},
        {"InspectionResultsOverCutInTolRed",
         "Red (0 to 255) of a point that is over-size but within tolerance."},
        {"InspectionResultsOverCutOutTolBlue",
         "Blue (0 to 255) of a point that is over-size beyond the tolerance."},
        {"InspectionResultsOverCutOutTolGreen",
         "Green (0 to 255) of a point that is over-size beyond the tolerance."},
        {"InspectionResultsOverCutOutTolRed",
         "Red (0 to 255) of a point that is over-size beyond the tolerance."},
        {"InspectionResultsSphereSize", "The radius of the sphere drawn at each inspection point."},
        {"InspectionResultsUnderCutInTolBlue",
         "Blue (0 to 255) of a point that is under-size but within tolerance."},
        {"InspectionResultsUnderCutInTolGreen",
         "Green (0 to 255) of a point that is under-size but within tolerance."},
        {"InspectionResultsUnderCutInTolRed",
         "Red (0 to 255) of a point that is under-size but within tolerance."},
        {"InspectionResultsUnderCutOutTolBlue",
         "Blue (0 to 255) of a point that is under-size beyond the tolerance."},
        {"InspectionResultsUnderCutOutTolGreen",
         "Green (0 to 255) of a point that is under-size beyond the tolerance."},
        {"InspectionResultsUnderCutOutTolRed",
         "Red (0 to 255) of a point that is under-size beyond the tolerance."},
        {"InspectionVectorsData", "Declared with the inspection vectors, empty by default."},
        {"Link2ndReverseDirection",
         "Whether the profile passes of zigzag roughing are cut in reverse (its raster passes "
         "follow LinkReverseDirection); read only over zigzag roughing passes."},
        {"LinkDMExtendEnd", "How far each piece is extended forwards at its end; with "
                            "LinkDMExtendStart also the length below which a section is short."},
        {"LinkDownMilling",
         "Whether the passes are turned so that the cutter climbs (down milling)."},
        {"LinkHeadNorthwards", "Whether the ordering travels north through the passes, so that "
                               "those paired before a pass are cut first."},
        {"LinkHomePointY", "The Y of the point the toolpath starts from and returns to."},
        {"LinkHomePointZ",
         "The Z of the point the toolpath starts from and returns to, above the safe Z."},
        {"LinkORAccurateClosestPair", "Whether the ordering finds the closest points of two passes "
                                      "exactly rather than from their ends."},
        {"LinkORClusterCurveTolerance",
         "The tolerance of the outlines the ordering draws around clusters of passes."},
        {"LinkORClusterWeaveOffset", "How far the cluster outlines lie from the passes."},
        {"LinkORClusterWeaveResolution", "The spacing of the fibres of the weave that finds the "
                                         "clusters; smaller is finer and slower."},
        {"LinkORLocalNorth", "Whether each pass takes its own north in the ordering."},
        {"LinkORLocalNorthReverseFor",
         "Whether the local north ordering reverses the direction of travel for each pass."},
        {"LinkORMeasureInUV",
         "Whether the ordering measures the nearness of passes in the surface's UV parameters."},
        {"LinkORRestrictOverlapForReversed",
         "Whether the ordering keeps only prerequisites of the same direction."},
        {"LinkRFDiscardShortPass",
         "Whether the linker drops passes shorter than LinkRFMinPassLength."},
        {"LinkRFDiscardSmallProfile",
         "Whether the linker drops closed profiles narrower than LinkRFMinProfileDiameter."},
        {"LinkRFMinProfileDiameter",
         "The narrowest closed profile the linker keeps when LinkRFDiscardSmallProfile is on."},
        {"LinkRampDownToPasses",
         "Whether the approach ramps down along the passes instead of plunging."},
        {"LinkStartY", "The Y of the point the linking starts from."},
        {"MachCellSubdivisionLimit", "How often a scan cell may be subdivided; -1 for no limit."},
        {"MachStepOffsetContactPointChordChange",
         "The largest change of the contact point along one step of an offset; -1 for no limit."},
        {"MachWeaveMaxFibres", "The most fibres the weave may hold before the plan gives up."},
        {"MachineAlongCurveFullDepth",
         "The depth the passes run at below the curves: the depth less the Z thickness."},
        {"MachineAlongCurveFullOffset",
         "The side offset of the passes from the curves: 0 on the curve, else the side distance "
         "plus the thicknesses and the cutter radius, to the side chosen."},
        {"MachineAlongCurveTrimOffset",
         "How far the constraint boundaries are grown to trim the passes when no boundary is "
         "selected: just over the full offset."},
        {"MachiningPasses", "The passes the plan works on (a passes plan's output)."},
        {"MarkClean", "Whether saving marks the database as saved (not modified)."},
        {"MidpointOffsetToleranceNegative", "How far inside the wanted offset the offset at a "
                                            "step's midpoint may lie; -1 for no limit."},
        {"MidpointOffsetTolerancePositive", "How far outside the wanted offset the offset at a "
                                            "step's midpoint may lie; -1 for no limit."},
        {"MinContactPointSlotLimit",
         "The slot limit of the pencil net: how far apart the two contacts of a corner may lie on "
         "flat ground (see FlatSensitivityAngle); -1 switches it off."},
        {"MinFragLength", "Pieces of pass shorter than this are dropped."},
        {"NewTessellationAdjustGridCellSizes",
         "Whether the triangulation evens out grid cells that are too long or too elongated (see "
         "NewTessellationMaxCellSize and NewTessellationMaxCellAspectRatio)."},
        {"NewTessellationAnalyse", "Whether surfaces that could not be offset are reported in the "
                                   "log instead of in a message box."},
        {"NewTessellationEditOffsetSurfacesEnabled",
         "A switch that only enables NewTessellationEditOffsetSurfaces."},
        {"NewTessellationEditTrimSurfacesEnabled",
         "A switch that only enables NewTessellationEditTrimSurfaces."},
        {"NewTessellationMaxCellAspectRatio",
         "The longest a grid cell may be against its width before it is split: by default 1 / "
         "sin(NewTessellationSmallAngle)."},
        {"NewTessellationMaxCellSize", "The largest grid cell of the triangulation: 5,000 times "
                                       "the tolerance, kept between 10 and 100 mm."},
        {"NewTessellationMaxNumberGridLinesTrimmed",
         "The most grid lines a trimmed surface's triangulation takes each way; the grid may hold "
         "their square in cells."},
        {"NewTessellationMaxNumberGridLinesUntrimmed",
         "The most grid lines an untrimmed surface's triangulation takes each way; the grid may "
         "hold their square in cells."},
        {"NewTessellationMaxSplitsForAspectRatio",
         "The most times a grid cell is split to bring its aspect ratio under "
         "NewTessellationMaxCellAspectRatio."},
        {"NewTessellationMaxSplitsForCellSize",
         "The most times a grid cell is split to bring it under NewTessellationMaxCellSize."},
        {"NewTessellationMaximumValidCoordinate",
         "A surface with a triangle corner farther from the origin than this in X, Y or Z is left "
         "out of the model."},
        {"NewTessellationMinLengthForAspectCheck",
         "Grid cells shorter than this are not split for their aspect ratio."},
        {"NewTessellationOffsetHelpY",
         "The Y of the help direction that tells which way surfaces are offset."},
        {"NewTessellationOffsetHelpZ",
         "The Z of the help direction that tells which way surfaces are offset (1: upwards)."},
        {"NewTessellationSmallAngle", "The smallest angle a grid cell's triangles may have; sets "
                                      "the default of NewTessellationMaxCellAspectRatio."},
        {"NewTessellationSurface", "The name of the only surface to triangulate; empty for all."},
        {"NewTessellationTolAdjustAngleThreshold",
         "Where grid lines turn by more than this angle inside a large cell, the tolerance there "
         "is lowered by the square of this angle over the turn."},
        {"NewTessellationTolAdjustAreaThreshold",
         "Grid cells of more area than this length squared are looked at for sharply turning grid "
         "lines (see NewTessellationTolAdjustAngleThreshold)."},
        {"NewTessellationValue",
         "1 triangulates every surface as untrimmed (the grid alone); 0 keeps the trims."},
        {"OutputNormals",
         "Whether the file carries the model's smoothed normals with its triangles."},
        {"ParallelnessConnect",
         "Nearly parallel pieces of an offset closer than this are connected; -1 switches it off."},
        {"PassesJoinGaps", "Gaps between pass ends up to this distance are joined."},
        {"PosFlatSmoothTol",
         "How far smoothing may move the model on flat areas: by default 1.1 times PosSmoothTol."},
        {"ProfileLinkAllowOvershoot", "Whether links between profiles may overshoot the profile; "
                                      "off for axially offset input passes."},
        {"ProfileMaxUndercut",
         "Declared with the undercut removal settings (default 0.01 mm); the removal works to "
         "StepMachTolerance and ProfileUndercutRelativePrecision and does not read it."},
        {"ProfileSmoothingMinDeviation",
         "Corners that deviate less than this from a smooth profile are left as they are."},
        {"ProfileUndercutUseAbsoluteTolerance", "Declared with the undercut removal settings "
                                                "(default true); the removal does not read it."},
        {"ProfileUndercutUseRelativeTolerance",
         "Declared with the undercut removal settings (default true); the removal always uses "
         "ProfileUndercutRelativePrecision."},
        {"ProjectUserVariablesComment", "The comments of the project's user variables, one for "
                                        "each name of ProjectUserVariablesName."},
        {"ProtectedSurfaces", "Surfaces the tool must not touch, kept clear like the model."},
        {"RadExtra", "The stepover between the offset loops of area clearance: by default "
                     "MaxOffset less MinOffset."},
        {"RadPushUp",
         "The margin the offset of a flat-bottomed cutter keeps from every clearance at which the "
         "offsets change shape: the flat radius is moved up until it is this far from them."},
        {"RadPushUpLimit",
         "How far above the flat radius the offset clearance may be moved to keep RadPushUp from "
         "the offsets' changes of shape; beyond it the widest gap is taken."},
        {"RadialEndAngle", "The angle at which the passes end, from the X axis; with "
                           "RadialStartAngle it sets the sweep (equal angles give a full circle)."},
        {"RadialFarRad", "The radius at which the passes end: by default the farthest boundary "
                         "point from the focal point."},
        {"RadialFocalPointY", "The Y of the point the passes run out from or around: by default "
                              "the centre of the boundaries."},
        {"RasterStepoverCutoffOverlapAngle", "The overlap of the steep and shallow slope limits of "
                                             "the raster stepover when RasterStepoverMode is 2."},
        {"RedoTriangulationEnabled", "A switch that only enables RedoTriangulation."},
        {"ReferenceOverOffsetInZ",
         "The height above a contact at which the reference cutter is tested: where it reaches "
         "that high, the contact is not rest material. By default 1.1 times RestMinMaterialDepth."},
        {"RestMaxDepthOfCut", "The deepest cut of the rest passes: by default the corner radius, "
                              "between RestMinDepthOfCut and the shaft diameter."},
        {"RestReferenceToolOverOffset", "How much the reference cutter is grown for the rest test: "
                                        "by default 1.5 times RestMinMaterialDepth."},
        {"RestReferenceToolOverThickness",
         "How much the reference cutter is grown sideways before its pencil corners are found: up "
         "to 2 mm when its corner radius is near the cutter's, else 0."},
        {"RestSmoothFillet",
         "Whether the rest fillets are smoothed after their overlaps are removed."},
        {"RestSmoothFilletTolerance",
         "The tolerance to which overlapping fillets are merged and smoothed."},
        {"SelColorIndex",
         "The index of the colour that the selection keeps when SelByColor is on."},
        {"SelColotTolerance", "How far a member's colour may differ from the chosen one and still "
                              "match (0 to 1; 1/256 by default)."},
        {"SelExpression",
         "The selection as macro text, made from the level and colour parameters."},
        {"ShaftProfileMaxShaftDiameter", "The largest shaft diameter the shaft profile considers."},
        {"ShaftProfileMaxShaftRadius", "Half of ShaftProfileMaxShaftDiameter."},
        {"ShaftProfileMinShaftRadius", "Half of ShaftProfileMinShaftDiameter."},
        {"StepContactPointChordChange",
         "The largest chord between neighbouring contact points, from the largest normal change."},
        {"StockModelHorizontalStep",
         "The stock model's sideways resolution: longer segments are split."},
        {"StockModelMaxZStep",
         "The largest height step of the 2D stock model; at least StockModelMinZStep."},
        {"SuppressFail", "Whether the plans that wait for this one run even when it fails."},
        {"SurfaceIndices",
         "The positions of the surfaces to triangulate again when RedoTriangulation is on."},
        {"SurfaceRampExludeSameLevel",
         "Whether no surface ramp is made between passes of one level."},
        {"SurfaceRampMaxVerticalChange", "Declared with the linking parameters, default 0; the "
                                         "largest height change of a surface ramp."},
        {"SurfaceRampTangentFactor",
         "The tangent length of the spline of a surface ramp: by default the passes' stepover."},
        {"Surfaces", "The model the plan machines or reads (a loader's or tessellation's output)."},
        {"TessellationEditType", "How the model is edited when EditSurfacesInput is given; 2 keeps "
                                 "only raw triangulations."},
        {"TheoreticalRestAreaFilletThreshold",
         "How much the cutter that shapes the theoretical fillets is grown sideways: by default "
         "0.3 times RestMinMaterialDepth."},
        {"ToolHolderCatalogue", "The catalogue the tool holder comes from."},
        {"ToolLibraryToolHolderID", "The holder's id in the tool library; -1 for none."},
        {"ToolLife", "The cutting length after which the tool is worn. No plan reads it: sister "
                     "tooling shares a toolpath evenly among NumberSisterTools, whatever the "
                     "tools' life."},
        {"ToolThickness", "The thickness left on the model: the stock to leave."},
        {"ToolpathInterpolationArcTolerance",
         "How far a toolpath's arcs may be from the lines that replace them."},
        {"TrimToSurfaceSimultanious",
         "Whether the passes are trimmed to surfaces while they are made (the trimming cutter "
         "without its holder) instead of afterwards."},
        {"UseInputToolRotation", "Whether the plan takes the tool rotation of its input."},
        {"UseMarlstoneReader", "True hands IGES and VDA-FS files to an alternative reader this "
                               "program does not have, so that they fail to load; keep it false."},
        {"VorProfileFlatRad", "The flat radius of the offsets: the cutter's radius less its corner "
                              "radius, or 0 with a flat-tip weave."},
        {"VoronoiInputCurveAngleTolerance",
         "Corners sharper than this angle are kept when the profiles are thinned for the offsets."},
        {"VoronoiInputCurveMinSegmentLength",
         "Segments shorter than this are merged when the profiles are thinned for the offsets."},
        {"VoronoiInputCurveTolerance",
         "How far the thinned profiles may lie from the profiles the offsets are built on."},
        {"VoronoiPolyEpsilon", "The precision of the offset diagram's geometry."},
        {"WeaveCutterRadius", "The radius of the cutter the weave is built for."},
        {"WeaveFlatTip", "Whether the weave's cutter has a flat tip."},
        {"WeaveResolveAmbiguous", "Whether the weave settles its ambiguous fibres: on when the "
                                  "flat radius is less than 1.5 times the weave resolution."},
        {"WeaveThinAngleTolerance",
         "The angle tolerance of the thinning of the silhouette outlines."},
        {"WeaveThinCurveTolerance", "How far the thinned silhouette outlines may lie from the "
                                    "weave's; 0 switches thinning off."},
        {"WeaveThinEnableArcs", "Fitting arcs to the thinned outlines: can only be false."},
        {"WeaveThinSegmentLengthMax", "The longest segment the thinning leaves; -1 for no limit."},
        {"WeaveThinSegmentLengthMin", "The shortest segment the thinning leaves."},
        {"WeaveThinStraightLineAngleTolerance",
         "The angle within which the thinning prefers straight lines."},
        {"WeaveThinStraightLineEnable", "Whether the thinning prefers straight lines."},
        {"WorkPlaneTransformationParameterDistance2",
         "The Y of the custom axis, translation or mirror normal of a work plane step."},
        {"WorkPlaneTransformationParameterDistance3",
         "The Z of the custom axis, translation or mirror normal of a work plane step (1: the Z "
         "axis)."},
        {"WorkPlaneTransformationParameterDistance5",
         "The Y of the point a work plane step rotates, scales or mirrors about."},
        {"WorkPlaneTransformationParameterDistance6",
         "The Z of the point a work plane step rotates, scales or mirrors about."},
        {"WorkPlaneTransformationParameterReal2", "The scale factor along Y of a work plane step."},
        {"WorkPlaneTransformationParameterReal3", "The scale factor along Z of a work plane step."},
        {"Workplane", "The work plane the plan's geometry is placed in."},
        {"WorkplaneFormulae",
         "The work plane as macro expressions, five for each step of Workplane."},
        {"WppHorizAreasReq", "Over pencil passes, whether the rest detection keeps the points that "
                             "are rest points (true) or those that are not (false)."},
        {"DrillingDepth",
         "How deep (mm) the drill's tip goes below the hole's top, or below the drilling plane "
         "(DrillingPlaneDistance) where DrillingMeasureDepthFromPlane is true: by default the "
         "hole's depth in its drilling data. For a through hole, add the height of the drill's "
         "point."},
        {"DrillingSetUpClearance",
         "How far (mm) above where each hole is drilled from its cycle starts: the drill "
         "rapids down to there, between holes too, and feeds on from there; the posted cycles'"
         " R is that start where it stands clear of the part."},
        {"RestReferenceToolCornerRadius",
         "The corner radius (mm) of the larger tool that machined before: half its diameter "
         "for a ball nose."},
        {"RestReferenceToolCutterDiameter",
         "The diameter (mm) of the larger tool that machined before: the plan machines what "
         "that tool could not reach."},
        {"ToolCoolant",
         "0 off, 1 on, 2 flood, 3 air or mist: the example posts start M8 for 1 and 2 and M7 "
         "for 3 after the spindle, stop it with M9, and refuse any other value."},
        {"ToolRampDown",
         "The feed (mm a minute) at which the tool comes down into each cut: by default three "
         "quarters of the cutting feed."},
        {"ToolThicknessXY", "The stock (mm) left sideways, on the walls: the tool is grown by it "
                            "across its axis. By default ToolThickness."},
        {"ToolThicknessZ",
         "The stock (mm) left downwards, on the floors: the tool is grown by it along its axis. By "
         "default ToolThicknessXY. With ToolThicknessXY 0.5 and ToolThicknessZ 0.2 a roughing's "
         "levels come 0.3 mm lower and its walls keep 0.5 mm."},
        {"DefaultEntityLabel", "The example posts write a toolpath's label as its comment, "
                               "(Toolpath: LABEL), and kavrel names a failed plan by it."},
        {"FileName", "The file the plan writes or reads: a path from the folder kavrel runs in, "
                     "quoted once more (Quoted(\"./part.ngc\")). A file written goes only into the "
                     "folders output may go to."},
        {"PostProcessorName",
         "The name a PostProcessors section of the user settings registers the "
         "post under: \"G-code\" and \"Five-axis\" for the example posts."},
        {"ProjectTapeDirectory", "Where the NC programs go, and a folder posts may write into."},
        {"ToolFluteLength",
         "Give the tool's own: where the default is the corner radius, it is 0 for a flat end "
         "mill, and a Z-level plan then warns that every step reaches past the flutes."},
        {"ToolNumberOfTeeth",
         "The cutting feed is ToolSpindleSpeed times ToolCuttingFeedrate times "
         "ToolNumberOfTeeth mm a minute."},
        {"ToolToolNumber",
         "The example posts write it as T and H (T1 M6, G43 H1) and refuse tool 0, "
         "which LinuxCNC reads as the empty spindle: number tools from 1."},
    };
    // Returning a reference to the static avoids copying several hundred strings for each call,
    // and it stays valid until the program's static objects are destroyed, so a caller may keep it
    // or pointers to its entries. Because the map is const, operator[] does not compile on it: use
    // find, which gives end() for a name without a note, or at, which throws std::out_of_range.
    // For example, find("MarkClean") reaches its description, while find("markclean") gives end().
    return notes;
}
