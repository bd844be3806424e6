/*
 * Builds one lookup table from a built-in's name to a Markdown text and hands out a read-only
 * reference to it. The table is made on the first call and shared by later ones, so callers see
 * the same entries and cannot alter them. Many texts lean on another entry: `EvaluateA` refers to
 * `EvaluateR`, which refers to `EvaluateB`, where the handling of the null key and of a value read
 * as another type is told. A change to such a base text therefore changes what the entries
 * pointing at it say, and renaming a base leaves their references dangling.
 */
#include "Support/BuiltinsReference.h"

// What each built-in does, returns and fails with, as its handler is written:
// the text docs/BUILTINS.md gives under its declaration. Every declared
// built-in has one, and no other name does (the reference test checks both).
const std::map<std::string, const char*>& BuiltinDescriptions()
{
    // Being a function-local static, the map is filled once, even when threads make the first call
    // together. Keys compare by case, so `Mx` and `mx` (largest and smallest x) are separate
    // entries; a key listed twice would not fail to compile, but only one text would survive.
    // Adjacent literals join with nothing between them, so each piece that ends mid-sentence
    // carries its own trailing blank. Escapes are undone once by the compiler: four backslashes in
    // the `GetBaseFileName` example leave two, as a macro's string literal needs, while two in its
    // result leave one, as in a plain path.
    static const std::map<std::string, const char*> descriptions = {
        {"ABCRotationLabel",
         "A short label of the rotation: `A.. B.. C..` with the decimals and decimal symbol given "
         "(`C.. B.. A..` of the display triple when `bGlobalRotation`), in ` [..]` when "
         "`bIncludeBrackets`; empty for no rotation."},
        {"ABCToAxes",
         "The X, Y and Z axes of the frame of the rotation A, B, C (degrees), in that order."},
        {"ABCToToolAxis", "The tool axis of the rotation A, B, C (degrees, the frame Rz(C) Ry(B) "
                          "Rx(A)): the image of Z. `ABCToToolAxis(0, 90, 0)` is (1, 0, 0)."},
        {"AddDrillingDataToPlan",
         "Adds holes to the one drilling data plan of the list: each three reals of "
         "`elDrillingData` is the start point of a blind hole along +Z, named by its coordinates, "
         "with a shape of one zero part that becomes the plan's hole shape for the rest of the "
         "run. A list of other than one plan, or values not in threes, is the run-time error "
         "4042."},
        {"AddDrillingDataToPlanVersioned",
         "Adds holes to the one drilling data plan of the list: each seven reals are the start "
         "point, the axis and a through flag (above 0), each hole with the first shape of the "
         "plan's hole shape plan. The version is not read. A list of other than one plan, or "
         "values not in sevens, is the run-time error 4042."},
        {"AddHoleShapeToPlan",
         "Adds a composite hole shape to the first Composite Holes plan of the list: each three "
         "reals are the depth, start diameter and end diameter of one part, top first; the same "
         "shape given twice is one shape. The version is not read. Values not in threes, or no "
         "plan, are the run-time error 4042."},
        {"AddNewFormatDrillingDataToPlan", "As `AddDrillingDataToPlan`."},
        {"ApproximateStepDown",
         "The plan's `Stepdown` parameter; where it is negative, an estimate from its passes: the "
         "mean step between the levels below each first level, 0 when a first pass is not a level. "
         "0 when the plan has no step-down."},
        {"Assert", "Nothing when the condition holds; when it does not, the run-time error 4042 at "
                   "the line of the call."},
        {"AxesToABC", "The A, B, C (degrees) of the frame with these axes; the X axis is made "
                      "again from Y and Z, so it is given but not read."},
        {"CalcSplineError",
         "The farthest the spline of `DeriveVArcSpline` lies outside the circle at `nIterations` + "
         "1 equal steps from start to end; with `bLinearise` each point also goes to the post "
         "program's `ppGoto`. Zero steps fail with message 4063."},
        {"Create2DBoundary",
         "Makes a boundary of one loop in the XY plane and gives its fragments, the list "
         "`Create2DBoundaryCollection` takes: `rlPoints` holds x, y pairs and `ilGrid` one code a "
         "vertex, whose low 20 bits name the point (from 0), the first again to close the loop; "
         "`bPerpendicular` marks it perpendicular. Points not in pairs fail with message 4358, no "
         "codes with 4359, a value that is no finite number with 4361, a code naming a point that "
         "is not there with 4360, more points than 20 bits can name with 4350."},
        {"Create2DBoundaryCollection", "A new boundary collection of the boundaries given, to be "
                                       "projected along the axes rotated by A and B (degrees)."},
        {"Create2DBoundaryCollectionEx", "As `Create2DBoundaryCollection`, with a C rotation too."},
        {"CreateCollection", "A new collection of the entities given: a plan collection when the "
                             "first member is a plan, else an entity collection."},
        {"CreateCollectionEx",
         "A new collection of the entities given, of the entity type number `etnCollection`."},
        {"CreateFrameWindow", "Stand-alone edition's windows only: records a frame window over the "
                              "plans given; the host program shows no window."},
        {"CreatePlan",
         "Makes a plan of kind `etnPlan` from the kind's template, with the inputs named in "
         "`slInputs` set to the entities of `elInputs` and the parameters named in "
         "`slParameterNames` set to the expressions of `slParameterValues`, queues it to run and "
         "gives it; `bDisplayDialog` only lets the plan become the kind's default. A number that "
         "is no entity type fails with message 4052 and one that is no plan kind with 4053, lists "
         "of unequal lengths with 4054 (inputs) or 4055 (parameters), an input left empty where "
         "the plan reads it with 4059. An unknown parameter or input name is warned of with the "
         "nearest known one (4060, 4085), a text that is more than one expression is told (4084) "
         "and left out, a name given twice keeps its first text (4091). [JOBS.md](JOBS.md) walks "
         "through a job."},
        {"CreateTransformationMatrix",
         "A new transformation matrix from 12 values: the three columns of its rotation, then the "
         "translation. An empty list gives the null key, fewer than 12 values are the run-time "
         "error 4042."},
        {"CreateWorkPlanFormulae",
         "The values of a work plane (steps of five reals) as texts of up to 15 decimals, one a "
         "value; a list whose length is not a multiple of five is the run-time error 4042."},
        {"CrossProd", "The cross product of the two points taken as vectors."},
        {"DDV_3to5DlgGougeAvoidance",
         "False, with message 1247 or 1252, for a tilting gouge avoidance (3 to 6) with a tilt "
         "towards a curve or three-axis output, or 3 and 4 with tilt 1 and a lead/lag or side tilt "
         "angle; else true."},
        {"DDV_BodyDefinition",
         "As `DDV_ToolHolderDefinition`, for a tool body (messages 109 to 114)."},
        {"DDV_CollisionCheckStrategy",
         "False, with message 1247, for gouge avoidance 2 with a tilt towards a curve (2 to 5), "
         "and with 1252 for it with three-axis output; else true."},
        {"DDV_DoesFileExist", "True when a file of that name exists; an empty name reports message "
                              "198 and a missing file 197, and gives false."},
        {"DDV_DrillingGougeProtection", "False, with message 1206, when drilling to depth without "
                                        "gouge protection (0); else true."},
        {"DDV_FlatRadius",
         "True when the flat of the tip grown by the stocks, D/2 + r (tan a - 1/cos a) + XY - Z, "
         "is not negative; else reports message 70 and why (4354, a corner too large for the "
         "diameter, or 4355, floor stock beyond the flat) and gives false."},
        {"DDV_MaxDistance",
         "As `DDV_MaxReal` for a distance in mm; the message shows the bound in the run's units."},
        {"DDV_MaxDistanceEx", "As `DDV_MaxRealEx` for a distance in mm."},
        {"DDV_MaxInt", "True when the int is at most `nMax`; else reports message 71 with the "
                       "bound and gives false."},
        {"DDV_MaxIntEx", "True when the int is below `nMax`; else reports message 69 with the "
                         "bound and gives false."},
        {"DDV_MaxReal", "As `DDV_MaxInt` for a real, with 1e-8 of slack."},
        {"DDV_MaxRealEx", "As `DDV_MaxIntEx` for a real, without slack."},
        {"DDV_MinDistance",
         "As `DDV_MinReal` for a distance in mm; the message shows the bound in the run's units."},
        {"DDV_MinDistanceEx", "As `DDV_MinRealEx` for a distance in mm."},
        {"DDV_MinInt", "True when the int is at least `nMin`; else reports message 70 with the "
                       "bound and gives false."},
        {"DDV_MinIntEx", "True when the int is above `nMin`; else reports message 68 with the "
                         "bound and gives false."},
        {"DDV_MinMaxDistance", "As `DDV_MinMaxReal` for a distance in mm; the message shows the "
                               "bounds in the run's units."},
        {"DDV_MinMaxInt", "True when the int is from `nMin` to `nMax`; else reports message 61715 "
                          "with both bounds and gives false."},
        {"DDV_MinMaxReal", "As `DDV_MinMaxInt` for a real, with 1e-8 of slack."},
        {"DDV_MinReal", "As `DDV_MinInt` for a real, with 1e-8 of slack so that a bound typed as a "
                        "decimal is met."},
        {"DDV_MinRealEx", "As `DDV_MinIntEx` for a real, without slack."},
        {"DDV_MorphPathPattern",
         "True when the morphed plan has the plans its path pattern needs (pattern 0 two curves, 1 "
         "one curve, 2 a surface, 3 nothing); else reports message 1246 or 1245 and gives false."},
        {"DDV_MorphTiltType",
         "True when the tilt type has the curves it needs and suits the output (no tilt from type "
         "2 on for three-axis output); else reports message 1246 or 1251 and gives false."},
        {"DDV_PostProcessor", "True when a macro post of that name is registered; else reports "
                              "message 1208 and gives false."},
        {"DDV_PostProcessorKPOST", "True when the list tool names a post-processor of that name "
                                   "(in any case); else reports message 1210 and gives false."},
        {"DDV_TextNotEmpty",
         "True when the text is not empty; else reports message 131 through the macro's `DDV_Fail` "
         "and gives false. Like every `DDV_` check, a refused value is no run-time error: the "
         "plan's check fails with the message."},
        {"DDV_TiltCurve", "As `DDV_MorphTiltType`, with the one curve plan given."},
        {"DDV_ToolHolderDefinition",
         "True when the holder definition is (diameter, height) pairs rising from height 0 with "
         "positive diameters and at most two diameters at one height; else reports each fault "
         "(messages 7265 to 7270) and gives false."},
        {"DDV_XYThickness",
         "True when the side stock is not more negative than the corner radius allows (and not "
         "negative when `bRestrainNegativeThickness`); else reports message 7132 with what would "
         "pass (4345 to 4347), or 6879 for a flat radius below 0, and gives false."},
        {"DeleteFile", "Deletes the file (never a folder) and tells whether it went; a file that "
                       "cannot go, or an empty name, gives false rather than an error."},
        {"DeriveVArcSpline",
         "Sets `k3`, `k2` and `k1` (by reference) to the coefficients of the cubic P(s) = end + k1 "
         "s + k2 s² + k3 s³ that stands for the arc in a vertical plane, from the end (s = 0) to "
         "the start (s = 1), meeting the circle a third of the way along. `bAbove` is not read."},
        {"Distance", "The distance between the two points."},
        {"Distance2D", "The distance between the two points with the ordinate numbered `iConstOrd` "
                       "(0 x, 1 y, 2 z) left out; any other number keeps all three."},
        {"DistanceToString", "As `RealToString` for a distance given in millimetres, shown in the "
                             "run's units: divided by 25.4 when the run works in inches. A text "
                             "longer than 64 characters is given in exponent notation instead."},
        {"DotProd", "The dot product of the two points taken as vectors."},
        {"DrillingCycleName",
         "The name of the drilling cycle type, a blank at its end: 0 `Spot Drilling Cycle `, 1 "
         "deep drilling, 2 chip breaking, 3 reaming, 4 right-hand tapping, 5 left-hand tapping, 6 "
         "boring, 7 oriented boring, 8 `Bore Milling Cycle `; any other number is named as spot "
         "drilling."},
        {"EntityLabel", "The label (name) of the entity, as the plan list shows it."},
        {"EntityTypeNumber",
         "The type number the run's database records for the entity (a plan's kind, 5124 and up, "
         "for a plan); 1 for a key it does not hold, the null key included."},
        {"EvaluateA", "As `EvaluateR`: the value of an angle parameter, in degrees."},
        {"EvaluateB",
         "The value of the plan's bool parameter `nParameterID`, evaluated (and kept) in the run's "
         "evaluator of the plan; false for the null key or a parameter the plan does not declare. "
         "A value already read as another type is the run-time error 4042."},
        {"EvaluateConditionalRRecursively",
         "As `EvaluateRRecursively`, from the first plan along the chain that declares both "
         "parameters and whose bool parameter `nParameterID1` is true: the value of its real "
         "parameter `nParameterID2`; `rDefault` when there is none."},
        {"EvaluateE",
         "As `EvaluateB`, the value of an entity parameter (the null key when there is none)."},
        {"EvaluateI", "As `EvaluateB`, the value of an int parameter (0 when there is none)."},
        {"EvaluateIL",
         "As `EvaluateB`, the value of an intList parameter (empty when there is none)."},
        {"EvaluateIRecursively", "As `EvaluateRRecursively`, for an int parameter."},
        {"EvaluateR", "As `EvaluateB`, the value of a real parameter (0 when there is none)."},
        {"EvaluateRL",
         "As `EvaluateB`, the value of a realList parameter (empty when there is none)."},
        {"EvaluateRRecursively",
         "The value of the real parameter `nParameterID` of the first plan that declares it, from "
         "the plan back along the plans it takes its passes from (`MachiningPassesIn`, a meta "
         "plan's `SourcePlan`); `rDefault` when none does."},
        {"EvaluateS",
         "As `EvaluateB`, the value of a string parameter (empty when there is none)."},
        {"EvaluateSL",
         "As `EvaluateB`, the value of a stringList parameter (empty when there is none)."},
        {"ExecuteB", "Compiles the text as a `bool` expression in the running macro and gives its "
                     "value; a text that does not compile is the run-time error 4042, and an error "
                     "raised while it runs passes through. `ExecuteB(\"2 > 1\")` is true."},
        {"ExecuteI", "As `ExecuteB` for an `int` expression."},
        {"ExecuteIL", "As `ExecuteB` for an `intList` expression."},
        {"ExecuteR", "As `ExecuteB` for a `real` expression: `ExecuteR(\"sqrt(16) + 1\")` is 5."},
        {"ExecuteRL", "As `ExecuteB` for a `realList` expression."},
        {"ExecuteS", "As `ExecuteB` for a `string` expression."},
        {"ExecuteSL", "As `ExecuteB` for a `stringList` expression."},
        {"Find", "The position (from 0) of the first `strSubString` in `strSearch` at or after "
                 "`iStart`; -1 when it is not there or the start is outside the text. An empty "
                 "text to find is found at the start."},
        {"GetABCRotation",
         "The rotation A, B, C (degrees) as the standard triple Rz(C) Ry(B) Rx(A): rewritten from "
         "the global composition Rx(A) Ry(B) Rz(C) when `bGlobalRotation`, else as given."},
        {"GetAngleDecimalPlaces", "The decimals angles are shown with (3)."},
        {"GetBaseFileName", "The path without the extension of its last component: "
                            "`GetBaseFileName(\"C:\\\\jobs\\\\part.igs\")` is `C:\\jobs\\part`."},
        {"GetBodyLengthFromDefinition",
         "The flute length plus the height of the top of the body definition's (diameter, height) "
         "pairs; the flute length for an empty body. An odd count is the run-time error 4042."},
        {"GetBoundingBox", "Sets `ptMin` and `ptMax` (by reference) to the corners of the box "
                           "around the tessellated collections given (a plan's output); an empty "
                           "list or boxes holding nothing are the run-time error 4042, an entity "
                           "that is no tessellated collection fails with message 5718 or 5726."},
        {"GetCollectionMembers", "The members of the collection, in order; an entity that is no "
                                 "collection fails with message 5718 or 5726."},
        {"GetCurrentDate",
         "Today's date in the user's locale: day, month name and year (`03 January 2027`)."},
        {"GetCurrentTime", "The time of day in the user's locale's format (`14:02:12`)."},
        {"GetCutterTypeName", "The name of the tool type number (ball nosed, end mill, drill, "
                              "...); empty for a number that is no tool type."},
        {"GetCuttingMetrics",
         "The lengths the toolpath collection travels, one total a kind of move (rapid, ramp-down, "
         "cutting, ramp-up ...) in ascending order of kind, kinds it has no move of left out; "
         "empty for an empty collection. An entity that is no toolpath collection fails with "
         "message 5718 or 5726, a member that is no toolpath fragment with 5715."},
        {"GetCuttingParameterInt",
         "The tool number (6726), the spindle speed cut to a whole number (6730) or the coolant "
         "code (6733) of the toolpath collection; 0 for any other id or a collection without "
         "cutting parameters. Fails as `GetCuttingParameterRealList`."},
        {"GetCuttingParameterReal",
         "The value the toolpath collection records under the cutting parameter id `nID`: the feed "
         "rates (6743 rapid, 6773 ramp-down, 6776 cutting, 6779 ramp-up) when it has cutting "
         "parameters, the tool's rotations, dimensions and thicknesses (7275 `ToolCutterDiameter`, "
         "6845 `ToolCornerRadius`, ...) when it records its tool; 0 for any other id. Fails as "
         "`GetCuttingParameterRealList`."},
        {"GetCuttingParameterRealList",
         "The feed rates of the toolpath collection for `nID` 6732 (`ToolpathFeedrates`); empty "
         "for any other id or a collection without cutting parameters. An entity that is no "
         "toolpath collection fails with message 5718 or 5726."},
        {"GetDatabaseName", "The name of the run's database; empty in a run of the host program "
                            "without `--database`."},
        {"GetDecimalPlaces", "The decimals distances are shown with (4)."},
        {"GetDecimalSymbol", "The decimal symbol numbers are shown with: `.`."},
        {"GetDisplayRotation",
         "As `GetABCRotation`, the triple that suits a machine of the rotation model `AC`, `BA` or "
         "`CB` (any other text picks by the largest angle) when `bGlobalRotation`, else as given."},
        {"GetDrillingCycleDepth",
         "The depth a cycle over parts `iCycleStart` to `iCycleEnd - 1` of the hole shape of the "
         "first drilling data plan given drills: from `rStartFrom` below the top of the first part "
         "to the bottom of the last, rounded to the distance decimals. With `iCycleEnd` 0 or less, "
         "the plan's own drilling depth; `rDefault` for no plan. A plan without its hole shape "
         "plan fails with message 5718."},
        {"GetDrillingCycleHighestDiameter",
         "The top diameter of the hole shape of the first drilling data plan given; 0 for a shape "
         "without parts, `rDefault` for no plan or no shape."},
        {"GetDrillingCycleShankDiameter",
         "The drilling diameter of the first drilling data plan given, when it is 0 or more; else, "
         "or for no plan, `rDefault`."},
        {"GetDrillingDataDepth",
         "The depth of the first shape of the Composite Holes plan (the sum of its parts); "
         "`rDefault` for the null key or a plan holding no shape."},
        {"GetDrillingDataDiameter",
         "The diameter at the bottom of the first shape of the Composite Holes plan; `rDefault` "
         "for the null key or a shape without parts."},
        {"GetDroppedPassesCuspHeight",
         "The cusp a corner radius leaves between passes dropped `rStepOver` apart in plan, on a "
         "slope of `rAngleMax` degrees: R - sqrt(R² - (s / 2cos a)²); -1 where the corner cannot "
         "span them or the slope is 90 degrees or more. A corner radius of 0 is taken as 1."},
        {"GetDroppedPassesStepOver",
         "The stepover in plan that leaves the cusp height on a slope of `rAngleMax` degrees: 2 "
         "cos a sqrt((2R - h) h); `rDefault` where the cusp is beyond the corner or the slope is "
         "90 degrees or more. A corner radius of 0 is taken as 1."},
        {"GetExecutablePath", "The folder of the running program."},
        {"GetExtents",
         "Two points, the lowest and highest corners of the box of the plan's geometry measured "
         "along the axes rotated by A and B (degrees); a plan collection stands for the first "
         "outputs of its plans. Two zero points when there is nothing to measure; an entity that "
         "holds no geometry fails with message 5718 or 5726."},
        {"GetExtentsEx", "As `GetExtents`, over several plans and with a C rotation too."},
        {"GetFileName", "The last component of the path, after its last `\\` or `/`."},
        {"GetFirstDiameterFromDefinition",
         "The diameter of the body definition's first (lowest) pair; an odd count, or a diameter "
         "that is not positive, is the run-time error 4042."},
        {"GetFragWholeKey", "The toolpath or boundary the fragment was cut from (for a fragment of "
                            "`Create2DBoundary`, the boundary); an entity that is no fragment "
                            "fails with message 5718 or 5726."},
        {"GetHarbeckVersion", "As `GetProgramVersion`."},
        {"GetInspectionProbeDiameter",
         "The diameter of the inspection probe of that name, from the probe table; 6 mm when there "
         "is none, or (after error line 977) no probe table."},
        {"GetInspectionProbeHolderDefinition",
         "The holder outline of the inspection probe of that name, from the probe table; empty "
         "when there is none. Without a probe table, error line 977 and nothing."},
        {"GetInspectionProbeLength",
         "The length of the inspection probe of that name, from the probe table; 100 mm when there "
         "is none, or (after error line 977) no probe table."},
        {"GetLastDiameterFromDefinition",
         "The diameter of the body definition's last (highest) pair; an odd count, or a diameter "
         "that is not positive, is the run-time error 4042."},
        {"GetLevels", "The levels of the entities given, as a sorted list without repeats."},
        {"GetMaxDiameterFromDefinition",
         "The largest diameter of the body definition; an odd count, or no positive diameter, is "
         "the run-time error 4042."},
        {"GetMaxInputReal", "The largest value of the real parameter `nID` over the plans given "
                            "that declare it; `rDefault` when none does."},
        {"GetMaxInputRecursiveReal", "As `GetMinInputRecursiveReal`, the largest."},
        {"GetMaxToolHolderDiameter", "The largest diameter of the holder definition's (diameter, "
                                     "height) pairs; 0 for an empty one."},
        {"GetMinInputReal", "The smallest value of the real parameter `nID` over the plans given "
                            "that declare it; `rDefault` when none does."},
        {"GetMinInputRecursiveReal",
         "The smallest value of the real parameter `nID` over the tessellation plans that feed the "
         "plan, however far back; `rDefault` when none declares it or for the null key."},
        {"GetOrdinateValue",
         "The ordinate numbered `iOrd` of the point: 0 x, 1 y, 2 z; 0 for any other number."},
        {"GetPath", "The folder of the path, with the separator after it: what comes before its "
                    "last component (`GetPath(\"a/b/c.txt\")` is `a/b/`)."},
        {"GetPlanInput",
         "The entity bound to the plan's input with the parameter id `nID`; the null key when it "
         "has none. An entity that is no plan fails with message 5718 or 5726."},
        {"GetPlanInputByIndex",
         "The entity bound to the plan's input at position `nIndex` (from 0); the null key outside "
         "the inputs. An entity that is no plan fails with message 5718 or 5726."},
        {"GetPlanOutput",
         "The entity the plan made as its output with the parameter id `nID`; the null key when it "
         "has none. An entity that is no plan fails with message 5718 or 5726."},
        {"GetPlanOutputByIndex",
         "The entity the plan made as its output at position `nIndex` (from 0); the null key "
         "outside the outputs and for the null key."},
        {"GetProgramVersion", "The program's version as four numbers, `1,0,0,0`."},
        {"GetProjectComment", "The comments text of the run's project settings."},
        {"GetProjectDefaultsProfileName",
         "The name of the defaults profile in the run's project settings."},
        {"GetProjectDirectory", "The project folder of the run's project settings: the program's "
                                "folder until a Project Settings plan names another."},
        {"GetProjectEngineer", "The engineer's name from the run's project settings."},
        {"GetProjectMaterial", "The material named in the run's project settings."},
        {"GetProjectMaterialCuttingSpeed",
         "The cutting speed of the project's material, from the run's project settings."},
        {"GetProjectNextTapeNumber", "The number the run's next NC program gets."},
        {"GetProjectNextToolsheetNumber",
         "One more than the number of tool sheet plans the run has made."},
        {"GetProjectPrefix",
         "The prefix of the project's NC file names, from the run's project settings."},
        {"GetProjectTapeDirectory",
         "The folder of the NC programs from the run's project settings."},
        {"GetProjectToolDatabase", "The tool database file named in the run's project settings."},
        {"GetProjectToolsheetDirectory",
         "The folder of the tool sheets from the run's project settings."},
        {"GetReducedDecimalPlaces",
         "The decimals distances are shown with where room is short (4)."},
        {"GetSinglet", "The element at `index` (from 0) of a list of any type, as a single value "
                       "of its type; an index outside the list is the run-time error 4042."},
        {"GetStockModelExtent",
         "For a plan of plans (5175) over a plan collection, as `GetExtentsEx` over the passes of "
         "the passes plans (and Load Toolpaths plans) that made the passes of its members; for any "
         "other plan, two zero points. A passes plan without output fails with message 5718."},
        {"GetToolHolderDescription", "The description of a catalogue tool holder: always the empty "
                                     "text, as `GetToolTipDescription`."},
        {"GetToolTipDescription", "The description of a catalogue tool tip: catalogue tools carry "
                                  "none in this edition, so always the empty text."},
        {"GetTrellanorPathwrightVersion", "As `GetProgramVersion`."},
        {"GetVarFeedrateArc",
         "The factor the feed rate of an arc move is scaled by, from the cutter and arc radii and "
         "whether the arc is inside (counter-clockwise, unless `bToggleSense`); an arc shorter "
         "than 0.001 mm is given the factor of a move too short to judge."},
        {"GetVarFeedrateLinear",
         "The factor the feed rate of a straight move is scaled by where the path turns (from the "
         "two points before it), for the plan kind and cutter radius; `bToggleSense` swaps the "
         "inside and the outside of a turn."},
        {"GetXPosition", "The x of the point."},
        {"GetYPosition", "The y of the point."},
        {"GetZPosition", "The z of the point."},
        {"GetZProfileCuspHeight",
         "The cusp a corner radius leaves between Z levels `rStepOver` apart on a wall of "
         "`rAngleMin` degrees: R - sqrt(R² - (s / 2sin a)²); -1 where the corner cannot span them "
         "or the angle is 0 or less. A corner radius of 0 is taken as 1."},
        {"GetZProfileStepDown",
         "The step-down that leaves the cusp height on a wall of `rAngleMin` degrees: 2 sin a "
         "sqrt((2R - h) h); -1 where the cusp is beyond the corner or the angle is 0 or less. A "
         "corner radius of 0 is taken as 1."},
        {"InputBox", "A window of the stand-alone edition. Asks the user for a text in a box; with "
                     "nobody to answer, as in the host program, the question goes to the log and "
                     "`strDefault` comes back."},
        {"InputReal", "A window of the stand-alone edition. Asks the user for a number in a box, "
                      "asking again while the text is no number; with nobody to answer, as in the "
                      "host program, the question goes to the log and `rDefault` comes back."},
        {"IntToString", "The int in decimal digits, with a minus sign when negative."},
        {"IntToStringEx",
         "The int padded with zeros after the sign to `nMinNumberOfDigits` characters; a negative "
         "width pads with blanks on the right instead, a longer number is not cut. A width beyond "
         "65536 either way is the run-time error 4042."},
        {"Is5AxFreeColl1StatusEnabled",
         "Whether free collision checking may be chosen: the tilt is not towards a curve (2 to 5) "
         "and the output is not three-axis (2)."},
        {"IsBoreMilling", "Whether the drilling cycle type is bore milling (8)."},
        {"IsCoincidentTo", "Whether the two points are less than 0.000001 mm apart."},
        {"IsCollectionEmpty", "Whether the collection holds no member; an entity that is no "
                              "collection fails with message 5718 or 5726."},
        {"IsFiveAxisPlan", "Whether the plan kind number is in the five-axis category."},
        {"IsFromLoadToolpathsPlan",
         "Whether the plan is a Load Toolpaths plan (5214), or a plan of plans (5175) whose first "
         "plan is one; false for the null key."},
        {"IsLinkerPlan", "Whether the plan kind number is one of the linking plans that link "
                         "passes into a toolpath (the raster, spiral, drilling-cycle ... linkers); "
                         "the shared-parameters linker and the toolpath combiner are not."},
        {"IsNullKey", "Whether the entity is the null key (no entity)."},
        {"IsParameter",
         "Whether the plan declares the parameter with id `nParameterID`; false for the null key."},
        {"IsStockModel",
         "Whether the entity is a plan of the stock model group; false for the null key."},
        {"IsToolHolderDefined",
         "Whether the holder definition holds at least one (diameter, height) pair."},
        {"IsToolpathMultiAxis",
         "Whether the toolpath carries a tool axis at every point; false for one without a start."},
        {"IsZProfilePassesPlan", "Whether the plan kind number is one whose passes lie at Z "
                                 "levels: area clearance (5173), waterline (5174), horizontal area "
                                 "(5178), core roughing (5216) and zig-zag roughing (5240)."},
        {"JoinHolderSegments",
         "The holder outline of `rlHolderAddToTop` stacked on `rlHolderBase`: the base's pairs, "
         "then each pair of the top whose diameter is not 0, raised by the base's last height. An "
         "outline with an odd count is the run-time error 4042."},
        {"Left", "The first `iNum` characters (UTF-16 units) of the text; all of it when it is "
                 "shorter, nothing for a negative count."},
        {"LineariseArc",
         "Cuts the arc into chords within the post program's `settings_rArcLinearisationTolerance` "
         "(0.01 mm when it keeps none) and calls the program's `OutputPoint(ekTapeFile, point, "
         "iFeedrateIndex, rFeedrateFraction, iToolpathType)` with the end of each chord. A "
         "tolerance of 0 or less fails with message 4061."},
        {"LinkStrategyIsRetractType", "Whether the dialog's link strategy retracts: 3, 4 or 5."},
        {"LogFile", "Writes `str` as one line of the run's log at severity `nSeverity` (0 and 1 "
                    "information, 2 warning, 3 error; the host shows warnings and errors on "
                    "standard error). Another severity is the error 4067."},
        {"LoggingFinish", "Stops adding the plans submitted from now on to the summary; those "
                          "already submitted still get their rows."},
        {"LoggingFull",
         "Switches full logging on and keeps the depth; the summary is the same at any depth."},
        {"LoggingGetSystemInfo",
         "Asks for a report of the machine at the head of the next summary; this edition gathers "
         "none, so the summary goes without it."},
        {"LoggingStart", "Starts a new timing summary of the plans submitted from now on: one row "
                         "per plan with its state, time and memory, and a total. Its lines end in "
                         "LF when `bTextMode`, else in CR LF."},
        {"LoggingSummarise",
         "Asks for the summary to be written to the file once every queued plan has finished; a "
         "bare file name goes into the project folder (`GetProjectDirectory`)."},
        {"MakePoint", "The point (`x`, `y`, `z`)."},
        {"Map3to5GougeAvoidanceToExternalAvoidTiltStrategy",
         "The option set's avoid-tilt strategy for a gouge avoidance choice: 3 → 2, 5 → 1, 6 → 0, "
         "any other → 7."},
        {"Map3to5GougeAvoidanceToExternalCheckStrategy",
         "The option set's check strategy for a gouge avoidance choice: 1 → 0, 2 → 1, 7 → 4, any "
         "other → 2."},
        {"Map3to5GougeAvoidanceToExternalSideRetractDir",
         "The option set's side retract direction: 0 for every gouge avoidance choice."},
        {"Map3to5LinkLeadToExternalLinkLead",
         "The option set's link lead for a dialog's choice: 2 → 3, 3 → 4, 4 → 6, any other → 1."},
        {"Map3to5TiltToExternalTilt", "The five-axis option set's tilt value for a dialog's tilt "
                                      "choice: 1 → 1, 2 → 4, 3 → 5, 4 → 7, 5 → 9, any other → 0."},
        {"MapLocalLinkStrategyToExternalLinkStrategy",
         "The option set's link strategy for a dialog's: 0 → 0, 1 → 4, 2 → 3, 3 → 1, 4 → 5, any "
         "other → 2."},
        {"MapMorph2SideTiltDefTypeToExternalSideTiltDefType",
         "The option set's side tilt definition for a dialog's: 0 → 0, any other → 2."},
        {"MapMorphPathPatternToExternalPathPattern",
         "The option set's path pattern for a dialog's: 0 → 2, 1 → 3, 2 → 5, 3 → 6, any other → "
         "5."},
        {"MapSwarfDirForOneWayToExternalDirForOneWay",
         "The option set's one-way direction for a dialog's swarf direction: 1 → 3, any other → "
         "2."},
        {"MeasureMaxDist",
         "The farthest distance in XY from (`mx`, `my`) to the segments of the plan's toolpaths or "
         "boundaries; 0 when there are none. A plan collection stands for its plans' first "
         "outputs; an entity that holds no toolpath or boundary segments fails with message 5715."},
        {"MessageBox",
         "A window of the stand-alone edition. Shows the text in a message box with the buttons "
         "and icon of `nStyle` and gives the code of the button pressed (1 OK, 2 Cancel, 6 Yes, 7 "
         "No, ...). With nobody to answer, as in the host program, the text goes to the log and "
         "the preselected button's code comes back: `MessageBox(\"Go on?\", 4)` is 6 (Yes)."},
        {"Mid", "`iCount` characters (UTF-16 units) from position `iStart` (0 is the first); start "
                "and count are cut back to the text, so nothing is an error."},
        {"Midpoint", "The point halfway between the two points."},
        {"Midpoint2D",
         "The point halfway between the two points, except the ordinate numbered `iConstOrd`, "
         "which is taken from `pt1` when `iPtChoice` is 0 and from `pt2` otherwise."},
        {"Mx", "As `mx`, the largest x."},
        {"My", "As `mx`, the largest y."},
        {"Mz", "As `mx`, the largest z."},
        {"Offset", "The point with `rDistance` added to each of its three ordinates."},
        {"PassesTrimmedToSurface",
         "Whether a Trim Passes To Surface plan lies on the plan's source chain (the plan itself, "
         "or back along the plans it takes its passes from)."},
        {"PathFindFileName",
         "The last component of the path (after the last separator or drive colon that something "
         "other than a separator follows); a trailing separator stays with it."},
        {"PathRemoveFileSpec",
         "The path without its last component and the separator before it; a root (`\\`, `C:\\`, "
         "`C:`, the two separators of a share name) keeps its separator."},
        {"PlanTypeNumber",
         "The kind number of the plan; an entity that is no plan fails with message 5718 or 5726."},
        {"RealToString",
         "The real in fixed notation with `nDecimalPlaces` decimals: `bLeadingSign` writes a `+` "
         "before a value that is not negative, `strDecimalSymbol` stands for the point, "
         "`bCropTrailingZeros` drops zeros at the end of the decimals and `bRetainDecimalPoint` "
         "keeps the symbol when no decimal is left. `RealToString(2.5, 3, true, \".\", true, "
         "false)` is `+2.5`."},
        {"RealToStringE", "As `RealToString`, in exponent notation with three exponent digits: "
                          "`RealToStringE(1500, 1, false, \".\", false, false)` is `1.5E+003`."},
        {"Replace",
         "`strSearch` with every `strSubString` replaced by `strReplacement`, left to right; "
         "replaced text is not searched again, and an empty text to find changes nothing."},
        {"Right", "The last `iNum` characters (UTF-16 units) of the text; all of it when it is "
                  "shorter, nothing for a negative count."},
        {"RoundUp", "As `ceil`: the smallest whole number not below the real."},
        {"SG", "The spark gap from the run's project settings, in mm."},
        {"SelectByColor",
         "The entities given whose colour in slot `nColorIndex` has its red, green and blue each "
         "within `tolerance` of those given (0 to 1); an entity without that slot is left out."},
        {"SelectByLevel", "The entities given whose level is one of `ilLevels`."},
        {"SelectByName", "The entities given whose whole label matches the pattern: `*` any run of "
                         "characters, `?` exactly one, ASCII letters in either case."},
        {"SetDefault3to5DlgColl1GougeAvoidance",
         "The default gouge avoidance: for tilt 1, 5 when the lead/lag or side tilt angle is not "
         "0, else 4; for a tilt towards a curve (2 to 5), 1; else 4."},
        {"SetDefault3to5TiltType", "The default tilt choice: 0 for three-axis output (type 2), "
                                   "else 1 without an input plan and 4 with one."},
        {"SetDefault5AxFreeColl1Status",
         "Whether free collision checking defaults on: when it is enabled (as "
         "`Is5AxFreeColl1StatusEnabled`) and the drive or the check surface is checked."},
        {"SetDefaultMorphPathPattern",
         "The default path pattern of a morphed plan: 2 with two surface plans, 3 with one, else 0 "
         "with two curve plans, 1 with one and 2 with none (each counted up to the first null "
         "key)."},
        {"SetDefaultMorphTiltType",
         "The default tilt of a morphed plan from how many of the three curve plans are given "
         "(counted up to the first null key) and the path pattern: 4 with enough curves for the "
         "pattern (three for pattern 0, two for 1, one for 2 and 3), else 1; 0 for three-axis "
         "output."},
        {"SetSinglet", "Sets the element at `index` (from 0) of the caller's list, of any type, to "
                       "`value`; a sorted list stays in order. An index outside the list is the "
                       "run-time error 4042. It gives no value, whatever the declaration says."},
        {"SetTemporaryFilesFolder",
         "Makes the folder the user's folder of temporary files for later runs. A folder that is "
         "not absolute fails with message 4064, one that does not exist with 4065, a setting that "
         "cannot be written with 4066."},
        {"SetXPosition", "Sets the x of the point variable given (the first point of a list); the "
                         "caller's variable changes, despite the `const` of the declaration. An "
                         "empty list is the run-time error 4042."},
        {"SetYPosition", "Sets the y of the point variable given, as `SetXPosition` does the x."},
        {"SetZPosition", "Sets the z of the point variable given, as `SetXPosition` does the x."},
        {"SparkGap", "As `SG`."},
        {"SplitString",
         "The pieces of `str` between the occurrences of `strToken`; a token at the very end adds "
         "no empty last piece, and an empty token gives the whole text as one piece."},
        {"StringLength", "The length of the text in UTF-16 code units (a character outside the "
                         "basic plane counts two)."},
        {"StripTrailingSlash",
         "The text without the backslashes at its end; forward slashes stay."},
        {"ToLower",
         "The text in small letters, character by character as the C library maps them."},
        {"ToUpper", "The text in capitals, character by character as the C library maps them."},
        {"ToolAxisToABC", "The A, B, C (degrees) of the shortest turn that takes Z onto the axis, "
                          "taken as a unit vector as given: `ABCToToolAxis` of them gives the axis "
                          "back, and `ToolAxisToABC(MakePoint(1, 0, 0))` is 0, 90, 0."},
        {"TrimToSurfOverThickness",
         "The overthickness to trim passes against a stock model with: when the plan is a stock "
         "model plan (3D or 2D) whose input `nPassesID` is a folder of plans, the largest of "
         "`rOverthicknessDefault` and the larger of `rPassesZThick` and `rPassesXYThick` less the "
         "least thickness (`nThickZID`, `nThickXYID`) those plans leave, plus `rThickTol`, where "
         "that larger thickness differs from the least; else `rOverthicknessDefault`."},
        {"UserVariablesComment", "The comments of the project's user variables in number order, "
                                 "padded with empty texts up to 25."},
        {"UserVariablesName",
         "The names of the project's user variables in number order (`sv(1)`, ...), padded with "
         "the names of the numbers after the last up to 25."},
        {"UserVariablesValue",
         "The values of the project's user variables in number order, padded with `0.0` up to 25."},
        {"XMLEncode",
         "The text with `&`, `<`, `>`, `'` and `\"` written as XML entities (`&amp;` ...)."},
        {"abs", "The absolute value of an int; of the most negative int, that int itself."},
        {"acos", "The angle in degrees, from 0 to 180, whose cosine the argument is; not a number "
                 "outside -1 to 1."},
        {"arg",
         "The direction of the vector (`x`, `y`) from the X axis, in degrees from 0 up to 360."},
        {"asin", "The angle in degrees whose sine the argument is; not a number outside -1 to 1."},
        {"atan", "The angle in degrees, from -90 to 90, whose tangent the argument is."},
        {"ceil", "The smallest whole number not below the real, as a real."},
        {"clear", "Empties the caller's list, of any type; an argument that is not a variable does "
                  "not compile."},
        {"cos", "The cosine of an angle in degrees."},
        {"cube", "The real to the third power."},
        {"cx", "As `mx`, the shift that brings the centre of the geometry's x range to 0: minus "
               "the mean of its smallest and largest x."},
        {"cy", "As `cx`, for y."},
        {"cz", "As `cx`, for z."},
        {"empty", "Whether the list, of any type, holds no element."},
        {"fabs", "The absolute value of a real."},
        {"floor", "The largest whole number not above the real, as a real."},
        {"inch", "Each element of the list times 25.4: inches to millimetres."},
        {"integer", "The real cut toward zero to an int; a value outside the int range, or not a "
                    "number, gives -2147483648."},
        {"intersection", "The elements of the first list that are also in the second, in the "
                         "first's order. Any list type."},
        {"log", "The natural logarithm, as the C library gives it: minus infinity for 0, not a "
                "number below 0."},
        {"log10", "The logarithm to base 10, as `log` fails."},
        {"max", "The larger of two ints or two reals, as `min` chooses."},
        {"min", "The smaller of two ints or two reals, of the first argument's type; on a tie the "
                "first, and with a real that is not a number the second."},
        {"minus", "The elements of the first list that are not in the second, in the first's "
                  "order. Any list type."},
        {"mx",
         "In a plan's parameter expression, the smallest x of the geometry the plan works on: the "
         "first output of the plan its `ekGeometry` input names, else its `ekSurfaces` input, when "
         "that is a tessellation, curve, passes, toolpath, boundary or drilling plan; 0 when that "
         "output holds nothing. Where no input names such a plan (in a job macro, say), error line "
         "1080 (\"The function mx() is not available on this dialog\") and plus infinity."},
        {"my", "As `mx`, the smallest y."},
        {"mz", "As `mx`, the smallest z."},
        {"pow", "`x` to the power `y`, as the C library gives it."},
        {"ppABCtoABA",
         "Sets `a1`, `b1`, `a2` (by reference) to the turns, in degrees, of a machine whose rotary "
         "axes turn about X, then Y, then X again, that make the rotation A, B, C; "
         "`bGlobalAxisSystem` reads the turns in the fixed frame."},
        {"ppABCtoACA", "As `ppABCtoABA`, about X, then Z, then X."},
        {"ppABCtoBAB", "As `ppABCtoABA`, about Y, then X, then Y."},
        {"ppABCtoBCB", "As `ppABCtoABA`, about Y, then Z, then Y."},
        {"ppABCtoCAC", "As `ppABCtoABA`, about Z, then X, then Z."},
        {"ppABCtoCBC", "As `ppABCtoABA`, about Z, then Y, then Z."},
        {"ppCloseCLDFile", "Closes the CL data file and tells whether it closed."},
        {"ppCloseTapeFile", "Closes the NC file and tells whether it closed; a key that is no open "
                            "NC file fails with message 5718 or 5726."},
        {"ppGetDefaultTapeFileNameExtension",
         "The extension (`.nc`, ...) of the first kind of document the registered macro post of "
         "that name writes; empty when no post of the name is registered or it does not compile."},
        {"ppGetDefaultTapeFileNameExtensionKPOST",
         "The extension of the list tool's post-processor of that name (the name in any case); "
         "`.tap` when there is no such post. See [POST-PROCESSORS.md](POST-PROCESSORS.md)."},
        {"ppGetFeedrateIndex",
         "The index of the toolpath fragment's feed rate in the post program's table (its move "
         "class); the null key fails with message 5718."},
        {"ppGetFirstPointOfToolpath", "The first point of the toolpath (a plan or a passes "
                                      "collection); (0, 0, 0) for one without a start."},
        {"ppInverseTransformPoint",
         "As `ppTransformPoint`, the other way: the point of the rotated frame in the fixed one."},
        {"ppOpenCLDFile",
         "Opens a CL data file for writing, sets `ekCLDFile` (by reference) to it and gives true; "
         "the folders it may write and its failures are those of `ppOpenTapeFile`."},
        {"ppOpenTapeFile",
         "Opens the NC file for writing (UTF-16 when `bUnicode`), sets `ekTapeFile` (by reference) "
         "to it and gives true; the file takes its name when it is closed, and one still open when "
         "the run ends is closed then. Only the project, NC and tool sheet folders, the "
         "temporary-files folder and those of the setting `PostOutputRoot` may be written: a file "
         "elsewhere fails with message 4069, one in a folder that does not exist with 4095, a "
         "folder or no file name with 4087, a link with 4070."},
        {"ppOutputToolpath",
         "Hands the whole toolpath to the running post program, move by move: its start through "
         "`OutputPoint` (`OutputPointMultiAxis` when it carries a tool axis at every point), then "
         "each line through the same and each arc through `OutputArc`. See "
         "[POST-PROCESSORS.md](POST-PROCESSORS.md)."},
        {"ppPackCLDString",
         "The text packed as a CL data record holds it: four bytes to a 32-bit word, each word in "
         "decimal, one blank between them, for `ppWriteCLDBlock`; the empty text for the empty "
         "text. `ppPackCLDString(\"ABCD\")` is `1145258561`."},
        {"ppTransformPoint",
         "Sets `xTo`, `yTo`, `zTo` (by reference) to the point (`xFrom`, `yFrom`, `zFrom`) seen in "
         "the frame that the rotation A, B, C (degrees) turns the fixed frame into."},
        {"ppWriteCLD5000Block",
         "Writes one motion record to the CL data file: the four ints, then for each point of "
         "`plMotions` its x, y, z, each followed by the tool axis at the same place of "
         "`plMotionsAxis` when both lists are as long; true."},
        {"ppWriteCLDBlock",
         "Writes one record to the CL data file from the text `nRecordType nRecordSubType "
         "strBlock`: each blank-separated field a word, a real where it holds a `.`, else an int; "
         "true. A key that is no CL data file fails with message 5718 or 5726."},
        {"ppWriteTapeBlock",
         "Writes the text as one line of the NC file, ended by CR LF, and tells whether it was "
         "written; a key that is no NC file fails with message 5718 or 5726."},
        {"print", "Takes one argument of any type and does nothing."},
        {"rTransformABC", "The A, B, C (degrees) of the frame of the rotation given once carried "
                          "through the work plane applied `nRepeatCount` times; a list that is not "
                          "whole steps is the run-time error 4042."},
        {"rTransformVec", "The direction carried through the work plane (steps of five reals); a "
                          "list that is not whole steps is the run-time error 4042."},
        {"rTransformVecEx", "As `rTransformVec`, the work plane applied `nRepeatCount` times; more "
                            "steps in all than a work plane holds is the run-time error 4042."},
        {"radians", "Despite its name, the angle `x` taken in radians and given in degrees: "
                    "`radians(3.14159265)` is 180."},
        {"round", "`x` rounded to `nDecimalPlaces` decimals, as a real."},
        {"sg", "As `SG`."},
        {"sin", "The sine of an angle in degrees."},
        {"size", "How many elements the list, of any type, holds."},
        {"sqrt", "The square root; 0 for a negative argument or one that is not a number."},
        {"square", "The real times itself."},
        {"tan", "The tangent of an angle in degrees."},
        {"toinch",
         "Each element of the list times 0.03937007874015748 (1 / 25.4): millimetres to inches."},
        {"union", "A list of the first argument's type: its elements followed by those of the "
                  "second (converted to that element type); of unsorted lists repeats stay, so "
                  "`union` of 3 1 and 1 5 is 3 1 1 5. Any list type, not only `intList`."},
    };
    // The reference stays valid until static objects are destroyed at program exit, so a caller
    // may keep it or the text pointers, which point at string literals, without copying. Iteration
    // follows the order of `std::string`, not that of the list above: in ASCII, capitals sort
    // before small letters, so `XMLEncode` comes before `abs`. Since the map is const,
    // `operator[]` is not available; a lookup has to use `find`, which gives `end()` for an
    // unknown name, or `at`, which throws `std::out_of_range`.
    return descriptions;
}
