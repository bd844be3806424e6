/*
 * Supplies fixed help text for plan parameters, looked up by parameter name, and a separate set of
 * names whose neighbouring dialog text is not their own label. Neither function takes an argument
 * or computes anything: each builds its container on the first call and hands out a const
 * reference to that one object from then on. Entries with nothing individual to say share the
 * sentences in the unnamed namespace, while the others carry their text in place. The two
 * containers are linked only by spelling, since a name in the set is also a key of the map, so a
 * renamed parameter has to be changed in both.
 */
#include "Support/PlanLabelDescriptions.h"

namespace {
// Shared by the entries whose names begin with Inspection, so a change of wording here reaches all
// of them at once. The map stores std::string values, so each entry gets its own copy of this text
// when the table is built, and nothing later refers back to the pointer. If one of these
// parameters comes to affect some output, give its entry its own sentence rather than editing this
// one, which would alter the statement for the rest.
constexpr const char* kInspectionOnly =
    "Not used by this engine: the inspection plans make no output.";
// Makes a stronger statement than "the toolpath does not change": it also says that no step reads
// the value. It therefore does not fit a parameter that is passed on to something else.
// ToolpathDatumOffset and WorkOffset, for example, leave the toolpath alone but are read by a post
// program, so their entries have their own text. Before using this constant for a further name,
// check both halves of the sentence.
constexpr const char* kNotRead =
    "Not used by this engine: no step of the plan reads it, and the toolpath does not change.";
// Used by the entries whose names begin with Wpp. It differs from kNotRead in saying that the plan
// does hold the values. The FiveAxis entries also describe stored values but do not use a
// constant, because each puts its own explanation before the common ending "Stored only: five-axis
// plans make no output." A change to that ending has to be made in each of those entries by hand.
constexpr const char* kStepSettingsOnly =
    "Not used by this engine: the plan holds the step settings and makes no output.";
}  // namespace

// One or two sentences for each parameter whose only description is the
// label of its dialog control: what it changes in the toolpath or the
// plan's output, in which unit, and which way a larger value goes. The page
// prints them after the label ("Safe Z: ..."). A parameter that no step of
// the plan reads says so.
const std::map<std::string, std::string>& PlanLabelDescriptions()
{
    // Built when control first passes here; the language makes a second thread wait until that is
    // done, and the table is const afterwards, so readers need no lock. The group comments order
    // the source only: std::map sorts by key, so iteration gives ConstraintSurfaceEdgeGap before
    // LinkSafeZ although it is written much later. Keys must be unique, since a second entry with
    // the same name compiles but only one of the two is kept. Adjacent string literals are joined
    // without a separator, so a piece that ends between two words needs its trailing space, as in
    // "last retract; " before "where LinkZClearance".
    static const std::map<std::string, std::string> descriptions = {
        // Linking: heights and retracts.
        {"LinkSafeZ",
         "The height (mm) the tool rises to before the first approach and after the last retract; "
         "where LinkZClearance is higher, they rise to that instead. When both lie below the "
         "model's top plus LinkClearSurfaceBy, the linker warns and raises them."},
        {"LinkZClearance",
         "The height (mm) of the clearance plane the links rise to between passes: the rapids run "
         "along it. A plane lower than the model's top plus LinkClearSurfaceBy is raised to that; "
         "a higher one makes longer retracts."},
        {"LnkUseClearancePlaneOnly",
         "When true, every retract and approach, the first and last too, goes to LinkZClearance "
         "alone: the tool never rises to LinkSafeZ, and the home point and the curls of a retract "
         "are not used."},
        {"LnkStartFromHomePoint",
         "When true, the toolpath starts with a move from the home point (LinkHomePointX, Y, Z) "
         "down to the first approach; when false, it starts above the first pass at LinkSafeZ."},
        {"LinkReturnToHomePoint",
         "When true, the last retract ends with a move to the home point (LinkHomePointX, Y, Z); "
         "when false, the toolpath ends above the last pass at LinkSafeZ."},
        {"LinkHomePointX", "The X (mm) of the home point the toolpath starts from or returns to "
                           "when LnkStartFromHomePoint or LinkReturnToHomePoint is on; by default "
                           "the middle of the model."},
        {"LinkClearSurfaceBy",
         "How far (mm) a link that leaves the surface keeps the tool off the model and the stock "
         "left on it, and how far the clearance plane stands above the model's top at least. "
         "Larger lifts the links higher; 0 lets them skim the model."},
        {"LinkClearSurfaceWithin",
         "How far (mm) from each end of a link the tool may stay as low as the passes; a link "
         "longer than twice this clears the model by LinkClearSurfaceBy in its middle. 0 keeps "
         "every link at the clearance."},
        {"LinkCutterNarrowByPercent",
         "The share (%) of the machining tolerance (StepMachTolerance) by which the cutter that "
         "tests the links is made thinner (LinkerToolThickness): a link that would only brush a "
         "wall within the tolerance then stays down instead of lifting. 0 tests with the cutter as "
         "it machines."},
        {"LinkMinThinningTolerance",
         "An allowance (mm) by which, with LinkClearSurfaceBy, the cutter the links are tested "
         "with is grown: the links and approaches keep that much more off the model, so that "
         "thinning the toolpath afterwards cannot bring them into it. Larger starts the approaches "
         "higher."},
        {"LinkMaxStayOnSurface",
         "The longest distance (mm) across which the tool goes from one pass to the next without "
         "lifting, as a link on the surface or a ramp; passes farther apart are joined by a "
         "retract. 0 lifts between every pair of passes."},
        {"LinkAllowWandering",
         "When true, a surface ramp link may move its points sideways off the straight path to "
         "stay lower over the model (it is kept only where it pays, by LinkWanderDistanceRatioLo "
         "and Hi); when false, such links keep to the straight line and rise over what is in the "
         "way."},
        {"LinkSurfaceRampSmooth",
         "When true, a surface ramp link blends into the passes tangentially at its ends; when "
         "false, it meets them at a corner."},
        {"LinkCurlOverradius",
         "The radius (mm) of the arc by which the tool curls up and over as it leaves a pass for a "
         "link that lifts; 0 lifts straight up. Larger makes smoother, longer links, and raises "
         "the default LinkSafeZ and LinkZClearance with it."},
        {"LinkCurlDownRadius", "The radius (mm) of the arc by which the tool curls down onto the "
                               "next pass at the end of a link; 0 comes straight down."},
        {"LinkSmoothingRadius",
         "The radius (mm) of the arcs that round the corners of a link, such as the turn from a "
         "retract into the move along the clearance plane; 0 leaves sharp corners. It applies only "
         "with LinkRetractStyle 0 (shortest route)."},
        {"LinkMinSmoothingAngle", "The corners of a link whose angle between the two moves is less "
                                  "than this (degrees) are rounded by LinkSmoothingRadius; nearly "
                                  "straight corners are left. Smaller rounds fewer corners."},
        {"LinkMinArcAngle", "The smallest sweep (degrees) an arc of a link keeps: a curl or "
                            "smoothing arc shorter than this is made a straight move, and a link "
                            "too short for a curl of that sweep has none."},
        {"LinkVerticalLeadInRadius",
         "The radius (mm) of the arc in the vertical plane by which the tool enters a pass from "
         "above; 0 enters straight. A larger arc starts the approach higher, and the default low Z "
         "of the calculation (PosZLo) lies that much lower."},
        {"LinkVerticalLeadOutRadius", "The radius (mm) of the arc in the vertical plane by which "
                                      "the tool leaves a pass upwards; 0 leaves straight up."},
        {"HorizontalLeadInRadius",
         "The radius (mm) of the arc in the horizontal plane by which the tool enters a profile "
         "pass from the side; 0 enters without one."},
        {"HorizontalLeadOutRadius",
         "The radius (mm) of the arc in the horizontal plane by which the tool leaves a profile "
         "pass sideways; 0 leaves without one."},
        {"LinkMaxAllowedTrimming",
         "How far (mm) an open pass may be cut back at its end so that a lead arc fits without "
         "touching the model, with LinkTrimmingStyle 1 or 2 (not for area clearing passes); a lead "
         "that would need more leaves the pass whole. 0 never trims."},
        {"LinkRampHeightOffset",
         "How far (mm) above the start of a pass the tool changes from rapid to feed on its way "
         "down: it descends this height at the approach feed. 0 with passes that are not axially "
         "offset leaves the short approach the linker makes anyway."},
        {"SurfaceRampAngle", "The angle (degrees from the horizontal) at which a surface ramp link "
                             "descends onto the next pass (with SurfaceRampStyle 1 along the "
                             "model); smaller makes longer, gentler ramps."},
        {"RampHeightOffset",
         "How far (mm) above a level a ramp into it starts: the tool comes down at feed over this "
         "height. Larger starts the ramps higher and makes them longer."},
        {"MaxRampAngle",
         "The steepest angle (degrees from the horizontal) at which the tool may ramp down into "
         "the material, along a profile, a helix or a horizontal lead in; the ramps keep below it. "
         "The default drops per helix turn (DropPerHelixRevolution) and per profile ramp step "
         "(ProfileRampDropPerStep) are worked out from it."},
        {"LiftAngle", "The angle (degrees from the horizontal) at which the tool rises as it "
                      "leaves a horizontal lead out; 0 leaves level."},
        {"HelixDiameter", "The diameter (mm) of the helix by which the tool ramps down into a "
                          "closed profile (ProfileRampStyle 1); larger makes wider turns. The "
                          "default drop per turn follows from it and MaxRampAngle."},
        {"MinProfileDiameter",
         "Passes the tool would ramp into whose area is no wider than this (mm) are left out as "
         "out of reach, and so are waterline profiles no wider than it; a tool that does not cut "
         "at its bottom needs room for its uncut centre. 0 leaves none out."},
        {"MinProfileRampDiameter", "The narrowest closed profile (mm across) a ramp runs along: "
                                   "into a smaller one the tool ramps on a larger profile nearby "
                                   "and joins it along the surface. By default HelixDiameter."},
        {"ProfileRampScanForward",
         "The length (mm) of each step of a ramp along a profile: the tool drops "
         "ProfileRampDropPerStep over each; by default 1.1 times the shaft radius."},
        {"ProfileRampDropPerStep",
         "How far (mm) the tool drops over each step (ProfileRampScanForward long) of a ramp along "
         "a profile; the ramp takes as many steps as its height needs. By default the step length "
         "times tan(MaxRampAngle), a descent at the largest ramp angle. A step that the end of an "
         "open pass cuts short drops only its share, the ramp going to and fro until it has gone "
         "the length of all its steps, so that it is no steeper on a pass shorter than a step."},
        {"ProfileLinkRadius", "The radius (mm) of the arcs that join the end of one profile of a "
                              "level to the next profile when the tool stays down."},
        {"ProfileLinkAdvanceRound",
         "How far (mm) past the nearest point of a closed area clearance profile the tool enters "
         "it when it comes from a pass of the same toolpath; by default three times "
         "ProfileLinkRadius."},
        {"ProfileLinkClearance", "Used only in the default of the weave resolution (at least 1.1 "
                                 "times it); the linker reads it nowhere else."},
        {"EnableMaxCuttingDist", "When true, the linker retracts and starts again once the cutting "
                                 "length since the last retract would pass MaxCuttingDist; when "
                                 "false, the tool retracts only where the links need it."},
        {"MaxCuttingDist", "The longest cutting length (mm) between two forced retracts when "
                           "EnableMaxCuttingDist is on; smaller gives more retracts."},
        // Linking: direction and order.
        {"LinkReverseDirection", "When true, every pass is cut in the other direction from the one "
                                 "it was made in: climb and conventional milling change places."},
        {"LinkReverseOrder",
         "When true, the passes are linked from the other end: where LinkHeadNorthwards takes its "
         "default from it, the ordering runs the other way through the passes, and zig-zag "
         "roughing passes are taken from the last."},
        {"LinkClimbMilling",
         "The default of LinkReverseDirection (its opposite): on keeps the passes in the climb "
         "milling direction. The linker reads only LinkReverseDirection."},
        {"LinkSimpleOrder",
         "When true, the passes are linked in the order the plan made them (LinkOrderingType 0); "
         "when false, the linker orders them by nearness as LinkOrderingType says."},
        {"DisableIntelligentOrder",
         "When true, every profile of a level in a pocket, the islands with it, is machined before "
         "the tool goes down a level, which makes longer toolpaths; when false, nearby higher "
         "profiles are machined before lower ones and the path is kept short. It is the default of "
         "LinkORWholeLevelBeforeNext."},
        {"LinkORWholeLevelBeforeNext",
         "When true, every pass of a level is machined before the tool goes to the next level; "
         "when false, the tool goes down one region before it moves to the next region."},
        {"LinkByZLevel",
         "When true, waterline passes are linked level by level, each level whole before the next; "
         "when false, they are ordered by nearness across the levels."},
        {"LinkORClusterEnablePreOrder",
         "When true, the passes are first grouped into clusters (by the weave of "
         "LinkORClusterWeaveResolution) and each cluster is linked whole before the next."},
        {"LinkStartX",
         "The X (mm) of the start hint: the linker begins with the group of passes (a pocket or a "
         "cluster), or the drilling cycle, nearest to it; within a group the passes keep their own "
         "order. By default the middle of the model."},
        {"LinkDMExtendStart",
         "With LinkDirectionStyle 2 or 3 (down or up milling), how far (mm) each piece of a pass "
         "split by slope is extended backwards at its start, so that the pieces overlap where they "
         "meet; pieces shorter than it are merged into their neighbours."},
        {"LinkDMMaintainDirection",
         "The default of LinkORLocalNorth with down or up milling: on keeps each pass's milling "
         "direction as it orders them. It changes nothing else."},
        {"LinkDMMergePercentage",
         "With LinkDirectionStyle 2 or 3, a piece of a pass split by slope that is shorter than "
         "this share (%) of the pass is merged into its neighbours."},
        {"LinkDMMoveBreaks",
         "With LinkDirectionStyle 2 or 3, the breaks between the pieces of neighbouring passes are "
         "moved to line up, round after round, until no round moves one by more than this (mm)."},
        {"LinkDMMoveIteration",
         "With LinkDirectionStyle 2 or 3, the most rounds of moving the breaks between the pieces "
         "of neighbouring passes to line up; more rounds line them up better and take longer."},
        {"LinkDMShallowSlope", "With LinkDirectionStyle 2 or 3, stretches of a pass that slope "
                               "less than this (degrees) count as neither rising nor falling when "
                               "the pass is split by slope: they join the pieces beside them."},
        {"LinkRFDiscardSpikes",
         "When true, the linker removes the spikes of the passes before linking them: the runs of "
         "moves steeper than LinkRFMaxSpikeAngle, cut out of the pass (or, with "
         "LinkRGEndSpikesOnly, cut off its ends)."},
        {"LinkRGEndSpikesOnly",
         "When true, LinkRFDiscardSpikes removes only a spike near an end of an open pass, within "
         "LinkRFMaxSpikeSearchLength of it, by cutting the pass back past the spike; when false, "
         "it cuts every spike out, splitting the pass there."},
        {"LinkRFMaxSpikeAngle",
         "A run of moves of a pass steeper than this (degrees from the horizontal) is a spike for "
         "LinkRFDiscardSpikes; larger removes fewer."},
        {"LinkRFMaxSpikeSearchLength",
         "How far (mm) of flat pass from each end of an open pass a spike is looked for when only "
         "end spikes are removed; a spike farther in stays."},
        // Lead and search settings of the sister tooling.
        {"SearchLeadInDistance", "How far back (mm) along the toolpath a sister tool's piece looks "
                                 "for the place to start where the previous tool left off."},
        {"SearchLeadOutDistance",
         "How far ahead (mm) along the toolpath a sister tool's piece looks for the place to end, "
         "past its share: the toolpath's cutting length over NumberSisterTools (the tool's "
         "ToolLife is not read)."},
        {"IndexSisterTool", "Which of the sister tools (1 to NumberSisterTools) this plan's piece "
                            "of the toolpath is cut with."},
        // Tolerances and stepovers.
        {"StepMachTolerance",
         "How far (mm) the passes may lie from the true tool positions on the model: the machining "
         "tolerance. Smaller is more exact and makes more points and a longer program."},
        {"HorizontalZEpsilonTolerance",
         "How far in Z (mm) a flat area may lie from a level and still count as lying on it; the "
         "default of the allowances above and below the flats."},
        {"ThinSegmentLengthMaxEnable",
         "When true, the thinning of the passes leaves no move longer than ThinSegmentLengthMax; "
         "when false, straight stretches stay one move however long."},
        {"CuspHeightEnabled",
         "When true, the stepover is worked out from the cusp height (CuspHeightTarget) the tool "
         "leaves between passes; when false, the stepover given is used."},
        {"CuspHeightTarget", "The height (mm) of the ridge the tool may leave between two passes, "
                             "when CuspHeightEnabled is on: smaller makes the passes closer."},
        {"MachStepover", "The distance (mm) between neighbouring passes; smaller gives a finer "
                         "finish and more passes."},
        {"RasterAngle", "The direction (degrees from X, anticlockwise) of the raster lines; 90 "
                        "runs them along Y."},
        {"RasterStepoverCutoffDistance",
         "The largest distance (mm) between neighbouring passes measured along the model, with "
         "RasterStepoverMode 1 or 2: mode 1 keeps the passes only where they stay within it, mode "
         "2 only where they would not (with RasterStepoverCutoffOverlapAngle of overlap), for "
         "passes that fill in the steep areas."},
        {"StaggerPassesBetweenLevels",
         "When true and the raster passes are made in several Z bands, every second band takes the "
         "pattern shifted by half a stepover, so that the passes of neighbouring bands do not line "
         "up."},
        {"MachConstStepover", "The distance (mm) between the offsets, horizontal and vertical "
                              "alike unless MachConstStepoverHorizontal and Vertical say "
                              "otherwise; 0 makes a single pass along the boundary."},
        {"MachConstStepover2D",
         "When true, the offsets are spaced by MachConstStepoverHorizontal measured flat, in XY, "
         "whatever the slope; when false, rises count too, scaled by the horizontal over the "
         "vertical stepover, so that steep walls get MachConstStepoverVertical."},
        {"MachConstStepoverHorizontal",
         "The distance (mm) between offsets measured across flat areas."},
        {"MachConstStepoverVertical", "The distance (mm) between offsets measured up steep walls."},
        {"MachConstLimitOffsets",
         "When true, the plan makes no more than MachConstNumberOfOffsets offsets from the "
         "boundary; when false, it offsets until the area is covered."},
        {"MachConstNumberOfOffsets",
         "The most offsets made from the boundary when MachConstLimitOffsets is on (for the "
         "boundary detection, the number of offsets it makes)."},
        {"MachFibreOffsetEndpointTolerance", "How exactly (mm) the ends of the offsets along the "
                                             "fibres are found; smaller is more exact and slower."},
        {"MaxVerticalStepForward", "The largest rise or drop (mm) between two successive points of "
                                   "an offset before a point is added between them."},
        {"MinHorizontalStepForward", "The smallest horizontal step (mm) between two successive "
                                     "points of an offset: no point is added nearer than this."},
        {"Mach3DBoundaryTolerance", "How far (mm) the first pass lies inside the 3D boundary: the "
                                    "boundary is offset by it, and by more where that fails."},
        {"MachWeaveResolution", "The spacing (mm) of the fibres the plan samples the model on: "
                                "smaller finds smaller features and is slower."},
        {"CurveTolerance", "How far (mm) the triangulation may lie from the surfaces' boundary "
                           "curves (parameter-space curves); by default a third of Tolerance."},
        {"SpiralLinearisationTolerance",
         "How far (mm) the straight moves that stand for the spiral (or the morphed passes' "
         "curves) may lie from it; smaller makes more moves."},
        {"StepDownInflexionToleranceEnable",
         "When true, each level may be moved up by at most StepDownInflexionTolerance "
         "(StepDownInflexionToleranceBottom for the last) off a height where the model is nearly "
         "horizontal (flatter than StepDownInflexionGradient), so that no level lies just at a "
         "flat; when false, the levels keep the heights of the stepdown."},
        {"WeaveSubdivision",
         "When true, each span of a profile between two of the weave's samples is refined with "
         "points found between them, so that corners come out sharp instead of cut across; on by "
         "default when the flat radius is less than 1.5 times the weave resolution."},
        {"ProfileRemoveUndercuts",
         "When true, the parts of each level's profiles that would undercut the levels above are "
         "removed; on by default with profile smoothing."},
        {"ProfileSmoothingMinRadius",
         "The smallest arc radius (mm) the smoothing of the profiles leaves in a corner."},
        {"ProfileUndercutDebugOutput",
         "When true, the plan also writes the trimmed and untrimmed passes of the undercut removal "
         "as debug outputs; the toolpath is the same."},
        {"ProfileUndercutRelativePrecision", "The relative precision of the undercut removal's "
                                             "trimming of curves; smaller is more exact."},
        {"ProfileUndercutTOLxyzSafetyFactor",
         "The factor (at least 10) by which the undercut removal's trimming widens its tolerance "
         "for safety."},
        {"RadRadialPrecision", "How exactly (mm) the offset steps of the profiles are found; "
                               "smaller is more exact and slower."},
        {"PencilBiTangentMaxVerticalStepforward",
         "The largest rise or drop (mm) between two successive points of a pencil pass before a "
         "point is added between them."},
        {"PencilBiTangentMinHorizontalChange",
         "The smallest horizontal step (mm) between two successive points of a pencil pass."},
        {"NumberOfOffsets", "How many copies of the passes are stacked above them along the tool "
                            "axis, each Stepdown higher than the one below; the highest come first "
                            "and the passes themselves last. 0 keeps only the passes."},
        // Patterns.
        {"RadialCloseRad", "The radius (mm) about the centre at which the radial passes, or the "
                           "spiral, start: nothing nearer the centre is cut, where the passes "
                           "would crowd. 0 starts them at the centre."},
        {"RadialFocalPointX", "The X (mm) of the centre the radial passes or the spiral run about; "
                              "by default the middle of the boundaries."},
        {"RadialStartAngle",
         "The direction (degrees from X, anticlockwise) of the first radial pass."},
        {"SpiralClockwise",
         "When true, the spiral runs clockwise seen from above; when false, anticlockwise."},
        {"RestSprialClockWiseDirection", "When true, the spiral passes of the rest finishing run "
                                         "clockwise seen from above; when false, anticlockwise."},
        // Rest and area detection.
        {"RestMinDepthOfCut",
         "The least depth of cut (mm) of the rest finishing passes, RestMaxDepthOfCut the most: it "
         "bounds how deep the passes are pushed into the rest material and how far in from a "
         "fillet's edges they start."},
        {"RestMinMaterialDepth", "The least depth (mm) of material the reference tool must leave "
                                 "for an area to count as rest: the reference tool is grown by it, "
                                 "so a larger value finds fewer, deeper rest areas."},
        {"RestSteepAngle",
         "Rest fillets steeper than this (degrees from the horizontal) count as steep, the others "
         "as shallow, when RestAreasToMachine takes only one of them."},
        {"CornerConnectionAngleLimit",
         "With CornerConnections on, two rest fillet pieces that meet are joined into one pass "
         "only where the directions of their meeting ends lie within this angle (degrees) of each "
         "other; 180 joins them all."},
        {"ConstraintSurfaceThickness", "How far (mm) the check surfaces must keep from the cutter "
                                       "at a contact: the cutter, grown by this, is tested against "
                                       "them, and a contact where they come nearer is rejected."},
        {"ConstraintSurfaceAllowEncroachment",
         "When true, a ball contact is kept while the check surfaces reach no more than "
         "ConstraintSurfaceThicknessRaiseFactor times ConstraintSurfaceThickness above it (the "
         "cutter may encroach on them); when false, they must stay that much below it."},
        {"ConstraintSurfaceEdgeGap",
         "How far (mm) below a ball contact the check surfaces may lie and still count as reaching "
         "it; lower down they do not matter to the contact."},
        {"ConstraintSurfaceEdgeLip",
         "A ball contact is rejected only where the check surfaces stand at least this much (mm) "
         "above the model there: a lower lip at their edge is ignored."},
        {"MinDiameter",
         "Boundaries smaller across than this (mm) are dropped from the output; 0 keeps them all."},
        {"FilletNumberOfFacets", "How many flat facets make up each fillet surface around its arc; "
                                 "more is smoother and larger."},
        {"ShaftProfileMinShaftDiameter", "The smallest shaft diameter (mm) the shaft profile may "
                                         "give; its half is ShaftProfileMinShaftRadius."},
        {"StockModelMinZStep", "The smallest height step (mm) between the levels of the 2D stock "
                               "model; levels nearer than this are merged."},
        // Boundaries and curves.
        {"OffsetDistance",
         "How far (mm) the boundaries are offset (in OfffsetDirection) or their corners rolled; "
         "for a bounding box, how far the box stands outside the extents on every side."},
        {"MachineAlongCurveDepth",
         "The Z offset (mm) added to the heights of the curves: the tool runs that much above "
         "them, below them when negative (ToolThicknessZ is taken off it)."},
        {"MachineAlongCurveReverse",
         "When true, each curve is cut from its end to its start; the side MachineAlongCurveSide "
         "names is taken along the new direction, so a tool that ran outside a closed curve runs "
         "inside it."},
        {"MachineAlongCurveSideDistance",
         "When MachineAlongCurveSide puts the tool beside the curves, how far (mm) its centre runs "
         "from them; by default the cutter radius, so that the edge of the tool follows the curve. "
         "MachineAlongCurveThickness and ToolThicknessXY are added to it."},
        {"MachineAlongCurveThickness",
         "Stock (mm) left beside the curves when the tool runs beside them: it is added to "
         "MachineAlongCurveSideDistance."},
        {"PlanarPatchZHeight", "The Z (mm) at which the planar patch lies."},
        // Triangulation.
        {"RedoTriangulation", "When true, only the surfaces named by SurfaceIndices are "
                              "triangulated again; the others keep their triangles."},
        {"NewTessellationEditOffsetSurfaces",
         "When true, the surfaces chosen for editing are offset by "
         "NewTessellationEditSurfaceOffset along their normals."},
        {"NewTessellationEditSurfaceOffset",
         "How far (mm) the chosen surfaces are offset when NewTessellationEditOffsetSurfaces is "
         "on; negative goes the other way."},
        {"NewTessellationEditSurfaceOffsetUseHelpDir",
         "When true, the offset surfaces' normals are turned to face the help direction "
         "(NewTessellationOffsetHelpX, Y, Z) before they are offset."},
        {"NewTessellationOffsetHelpX",
         "The X of the help direction that the offset surfaces' normals are turned towards when "
         "NewTessellationEditSurfaceOffsetUseHelpDir is on."},
        {"NewTessellationEditTrimSurfaces",
         "When true, the surfaces are triangulated without some of their trims: those "
         "NewTessellationEditTrimBoundaryList names, or with the list empty, all but the outer "
         "one."},
        {"NewTessellationEditTrimBoundaryList",
         "The positions of the trim loops of a surface (0 the outer one where it has one) that are "
         "left out when it is triangulated."},
        {"IncludeGeometryLevels", "The levels whose geometry the plan takes."},
        {"IncludeHiddenGeometry", "When true, geometry that is not displayed is taken too."},
        // Selection and meta plans.
        {"SelByLevel", "When true, the members of the input on the levels IncludeGeometryLevels "
                       "lists are selected."},
        {"SelByColor", "When true, the members of the input of the colour SelColorIndex, or of the "
                       "red, green and blue given within the tolerance, are selected too."},
        {"OutputID", "The parameter id of the output of the input plan that the plan works on; in "
                     "a meta plan, 0 leaves the input's outputs as they are."},
        {"MetaIndices",
         "The positions, in the chosen output, of the members the meta plan combines with its "
         "input by MetaOperation; positions outside the output are ignored."},
        // Transformations.
        {"RepeatCount", "How many times the work plane steps are applied one after the other; 2 "
                        "applies the transformation twice."},
        {"WorkPlaneTransformationParameterDistance1",
         "The X of the custom axis, translation or mirror normal of a work plane step, as the "
         "dialog sets it; the plan moves its input by Workplane alone."},
        {"WorkPlaneTransformationParameterDistance4",
         "The X of the point a work plane step rotates, scales or mirrors about, as the dialog "
         "sets it; the plan moves its input by Workplane alone."},
        {"WorkPlaneTransformationParameterReal1",
         "A value of a work plane step as the dialog sets it: the angle (degrees) of a rotation or "
         "the scale along X; the plan moves its input by Workplane alone."},
        {"WorkPlaneTransformationParameterReal4",
         "A value of a work plane step as the dialog sets it (of a scaling that differs along the "
         "axes); the plan moves its input by Workplane alone."},
        // Feeds, speeds and post values.
        {"FeedrateControlMin",
         "The lowest the adjusted feed rate may fall, as a share (%) of the programmed feed."},
        {"FeedrateControlMax",
         "The highest the adjusted feed rate may rise, as a share (%) of the programmed feed."},
        {"ToolpathToolLength", "The tool's height offset (mm) stored with the cutting parameters; "
                               "the engine computes nothing with it."},
        {"ToolpathDatumOffset",
         "The datum offset number stored with the cutting parameters; a post program reads it as "
         "eDatumOffset, and the toolpath does not change."},
        {"WorkOffset", "The work offset number stored with the cutting parameters; a post program "
                       "reads it as eWorkOffset, and the toolpath does not change."},
        {"ProjectToolsheetDirectory", "The folder the tool sheets and bitmap files are written "
                                      "into; by default the NC program folder."},
        // Picture writer.
        {"DrawAxes", "When true, the picture shows the X, Y and Z axes."},
        {"DisplayARotation", "The rotation (degrees) about X of the tool as the dialog shows it; "
                             "with the other two and DisplayGlobalRotation it makes the default of "
                             "ToolARotation, the tool rotation the plan works in."},
        {"DisplayBRotation", "The rotation (degrees) about Y of the tool as the dialog shows it; "
                             "with the other two and DisplayGlobalRotation it makes the default of "
                             "ToolBRotation, the tool rotation the plan works in."},
        {"DisplayCRotation", "The rotation (degrees) about Z of the tool as the dialog shows it; "
                             "with the other two and DisplayGlobalRotation it makes the default of "
                             "ToolCRotation, the tool rotation the plan works in."},
        // Trimming to surfaces.
        {"OverThickness", "How far (mm) the tool is grown when it is tested for contact with the "
                          "protected surfaces: negative shrinks it, so that a tool that only "
                          "follows them does not count as touching."},
        {"TrimToSurfExtension", "How far (mm) each kept stretch of a pass is lengthened at both "
                                "ends past where the tool leaves the protected surfaces."},
        {"TrimToSurfJoinGaps",
         "Kept stretches of a pass less than this (mm) apart are joined into one."},
        {"TrimToSurfaceResolution", "The spacing (mm) at which the passes are sampled for contact "
                                    "with the protected surfaces; smaller finds shorter contacts."},
        {"TrimToSurfaceTolerance", "How exactly (mm) the ends of the kept stretches are found."},
        // Stored only.
        {"InspectionCNCProbeDiameter", kInspectionOnly},
        {"InspectionCNCProbeDistance", kInspectionOnly},
        {"InspectionOffset", kInspectionOnly},
        {"InspectionProtocolCheckedBy", kInspectionOnly},
        {"InspectionProtocolCustomer", kInspectionOnly},
        {"InspectionProtocolMachine", kInspectionOnly},
        {"InspectionProtocolOrder", kInspectionOnly},
        {"InspectionProtocolWorkpiece", kInspectionOnly},
        {"InspectionResultsCalibrationVectorX", kInspectionOnly},
        {"InspectionResultsConeMinusSize", kInspectionOnly},
        {"InspectionResultsConePlusSize", kInspectionOnly},
        {"InspectionResultsDiskSize", kInspectionOnly},
        {"InspectionResultsFileName", kInspectionOnly},
        {"InspectionResultsOverSizeTolerance", kInspectionOnly},
        {"InspectionResultsUnderSizeTolerance", kInspectionOnly},
        {"InspectionResultsZoomFactor", kInspectionOnly},
        {"KVUVFFMFeedratePlunging", kNotRead},
        {"KVUVFFMLinkZPlunge", kNotRead},
        {"WppFinalStepSize", kStepSettingsOnly},
        {"WppGeneralStepSize", kStepSettingsOnly},
        {"WppTransitionAngle", kStepSettingsOnly},
        {"WppTransitionOverlap", kStepSettingsOnly},
        {"FiveAxisColl1AvoidMaxTiltAngle", "The largest tilt the primary gouge avoidance may use. "
                                           "Stored only: five-axis plans make no output."},
        {"FiveAxisColl1CheckDriveSurfaces",
         "Whether the primary gouge avoidance tests the drive surfaces. Stored only: five-axis "
         "plans make no output."},
        {"FiveAxisColl1CheckSurfaces", "Whether the primary gouge avoidance tests the check "
                                       "surfaces. Stored only: five-axis plans make no output."},
        {"FiveAxisColl2CheckDriveSurfaces",
         "Whether the secondary gouge avoidance tests the drive surfaces. Stored only: five-axis "
         "plans make no output."},
        {"FiveAxisColl2CheckSurfaces", "Whether the secondary gouge avoidance tests the check "
                                       "surfaces. Stored only: five-axis plans make no output."},
        {"FiveAxisCollCheckSurfaceClearance", "The clearance kept from the check surfaces. Stored "
                                              "only: five-axis plans make no output."},
        {"FiveAxisCutTolerance", "The cutting tolerance, by default Tolerance. Stored only: "
                                 "five-axis plans make no output."},
        {"FiveAxisLagAngle", "The lead or lag of the tool axis along the cut. Stored only: "
                             "five-axis plans make no output."},
        {"FiveAxisSideTiltAngle",
         "The tilt of the tool axis across the cut. Stored only: five-axis plans make no output."},
        {"FiveAxisLinkAirMoveSafetyDistance", "How far the air moves keep from the surfaces. "
                                              "Stored only: five-axis plans make no output."},
        {"FiveAxisLinkClearancePlaneHeight",
         "The height of the clearance plane. Stored only: five-axis plans make no output."},
        {"FiveAxisLinkClearancePointXCyl", "The X of a point on the axis of the cylinder clearance "
                                           "area. Stored only: five-axis plans make no output."},
        {"FiveAxisLinkClearancePointXSph", "The X of the centre of the sphere clearance area. "
                                           "Stored only: five-axis plans make no output."},
        {"FiveAxisLinkClearanceRadiusCyl",
         "The radius of the cylinder clearance area. Stored only: five-axis plans make no output."},
        {"FiveAxisLinkClearanceRadiusSph",
         "The radius of the sphere clearance area. Stored only: five-axis plans make no output."},
        {"FiveAxisLinkEntryArcRadius",
         "The radius of the entry arc. Stored only: five-axis plans make no output."},
        {"FiveAxisLinkEntryArcSweep",
         "The sweep of the entry arc. Stored only: five-axis plans make no output."},
        {"FiveAxisLinkEntryLength",
         "The length of the entry move. Stored only: five-axis plans make no output."},
        {"FiveAxisLinkExitArcRadius",
         "The radius of the exit arc. Stored only: five-axis plans make no output."},
        {"FiveAxisLinkExitArcSweep",
         "The sweep of the exit arc. Stored only: five-axis plans make no output."},
        {"FiveAxisLinkExitLength",
         "The length of the exit move. Stored only: five-axis plans make no output."},
        {"FiveAxisMaxStepoverDistance",
         "The largest distance between cuts. Stored only: five-axis plans make no output."},
        {"FiveAxisNumberOfSteps",
         "The number of cuts. Stored only: five-axis plans make no output."},
        {"FiveAxisOutputBinFile", "Whether a binary file of the cuts is written. Stored only: "
                                  "five-axis plans make no output."},
        {"FiveAxisStartPositionX", "The X of the hint of where the cutting starts. Stored only: "
                                   "five-axis plans make no output."},
        {"FiveAxisTiltPointX", "The X of the point the tool axis tilts through. Stored only: "
                               "five-axis plans make no output."},
        {"FiveAxisUseMWDialog",
         "Whether the development dialogs are used. Stored only: five-axis plans make no output."},
    };
    // Returned by reference, so no text is copied and the strings stay valid until the program's
    // statics are destroyed. A caller that writes auto instead of const auto& copies the whole
    // table. Because the result is const, operator[] does not compile on it: find lets the caller
    // handle a name that has no entry, whereas at throws std::out_of_range. An object with static
    // storage that was constructed before the first call is destroyed after this table, so its
    // destructor must not read it.
    return descriptions;
}

// Tells a caller for which parameters the text found beside the edit must not be printed as their
// label. It is a plain membership test: count("ProfileRampDropPerStep") gives 1, so the
// neighbouring text belongs to something else, while count("LinkSafeZ") gives 0 and its "Safe Z"
// stands. Each name listed also has an entry in PlanLabelDescriptions, so its description can
// still be shown without the label. Nothing checks that the two agree: a name spelled differently
// here simply never matches, and the wrong label would then appear without any error.
const std::set<std::string>& PlanLabelsOfOtherControls()
{
    // The dialog puts these edits after another control's text ("Shank
    // diameter" before the trim boundary list), which is not their label.
    static const std::set<std::string> names = {
        "NewTessellationEditTrimBoundaryList", "NewTessellationEditTrimSurfaces",
        "NewTessellationOffsetHelpX", "ProfileRampDropPerStep"};
    // Each call returns the same set, so begin() and end() taken from two separate calls belong to
    // one container and can be used together in a loop; returning by value would give iterators
    // into two different temporaries. The set is a static of its own, independent of the
    // description table, so either function may be called first or without the other.
    return names;
}
