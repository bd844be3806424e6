/*
 * Holds the parameters of the five-axis plan kinds as constant tables and looks them up. A row
 * gives a parameter's id, name, type, unit, default, validation, enabling condition and help; the
 * texts are expressions that refer to other parameters by name. Rows are grouped, and a kind
 * either takes a group as it stands or names rows in a list of uses, which replaces single texts.
 * ResolveFiveAxisUse merges a use with its row, and FiveAxisSecondaryId finds the second-stage
 * twin of a first-stage row by its name, so ids and names are both keys here.
 */
#include "plans/FiveAxis/FiveAxisParameterTables.h"

#include "plans/Framework/PlanParameterDefinition.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

#include <stdexcept>
#include <string>

// Where a row departs from a plain transcription it says why:
// - angles are declared with the angle unit and factors, percentages and
//   direction components as plain numbers, since a distance would convert
//   them on input in inch mode (a 45 degree tilt would become 1143);
// - the arc diameter percentages divide by the cutter diameter only when it
//   is above 0, and a diameter of 0 fails their validation instead;
// - the clearance plane height and the clearance radii round up, away from
//   the part, so that the clearance area never cuts into it.

namespace {
// The type of the two rows that hold entities instead of numbers or switches, 6831 and 6977 in
// kKindOwnRows.
constexpr CMacroType kEntityRow{MACRO_FLAG_SINGLET, MACRO_TYPE_ENTITY};
// Help of row 8195. In the conversion kind that row also supplies the default of 7891 and, capped
// at 90, those of 7892 and 7893: a value of 120 gives 120, -90 and 90, and a value of 60 gives 60,
// -60 and 60.
constexpr const char* kCollMaxTiltAngleHelp =
    "The maximum angle change allowed to eliminate the collisions using tilt tool away strategy.";
// Help of switch 8196, which is on in its shared row and which kConversionGougeShared turns off
// for the conversion kind. The help is the same for both, as that use replaces the default alone.
constexpr const char* kTipRadiusHelp = "A switch for gouge checking the tool-tip part of the flute";

// Three switches that depend on no other parameter: their validation and enabling texts are plain
// "true", so they can be set at any time. The first two start off and the gouge check starts on.
constexpr SFiveAxisRow kBaseSwitchRows[] = {
    {7985, "FiveAxisOutputBinFile", MachType::Bool, kUnitPlain, "false", "true", "true", nullptr},
    {7986, "FiveAxisUseMWDialog", MachType::Bool, kUnitPlain, "false", "true", "true", nullptr},
    {8177, "FiveAxisPostMortemGougeCheck", MachType::Bool, kUnitPlain, "true", "true", "true",
     nullptr},
};

constexpr SFiveAxisRow kCuttingRows[] = {
    {7983, "FiveAxisCutTolerance", MachType::Real, kUnitDistance, "Tolerance()",
     "DDV_MinDistanceEx(%1, 0)", "true", nullptr},
    {8050, "FiveAxisChainingTolerance", MachType::Real, kUnitDistance,
     "FiveAxisCutTolerance() * 5.0", "true", "true", nullptr},
    {8032, "FiveAxisDistanceFlag", MachType::Bool, kUnitPlain, "false", "true", "true", nullptr},
    {8033, "FiveAxisDistance", MachType::Real, kUnitDistance,
     "min(ToolCutterDiameter() * 0.25, 0.5)", "true", "true", nullptr},
    {8058, "FiveAxisNumberOfSteps", MachType::Int, kUnitPlain, "1", "DDV_MinInt(%1, 1)", "true",
     nullptr},
    {8148, "FiveAxisStockRemain", MachType::Real, kUnitDistance, "0", "true", "true", nullptr},
    {8090, "FiveAxisStartPositionX", MachType::Real, kUnitDistance, "0", "true", "true", nullptr},
    {8091, "FiveAxisStartPositionY", MachType::Real, kUnitDistance, "0", "true", "true", nullptr},
    {8092, "FiveAxisStartPositionZ", MachType::Real, kUnitDistance, "0", "true", "true", nullptr},
    {8165, "FiveAxisAreaUsesExtTrimFlg", MachType::Bool, kUnitPlain, "false", "true", "true",
     nullptr},
    {8166, "FiveAxisContourStartExtraLength", MachType::Real, kUnitPlain, "1", "true", "true",
     nullptr},
    {8167, "FiveAxisContourEndExtraLength", MachType::Real, kUnitPlain, "1", "true", "true",
     nullptr},
    {8168, "FiveAxisRadiusFitFlg", MachType::Bool, kUnitPlain, "false", "true", "true", nullptr},
    {8169, "FiveAxisAdditionalRadius", MachType::Real, kUnitDistance, "1", "true", "true", nullptr},
    {8170, "FiveAxisShallowAndSteepAreaIsUsed", MachType::Bool, kUnitPlain, "false", "true", "true",
     nullptr},
    {8171, "FiveAxisShallowAndSteepAreaViewAxisDirX", MachType::Real, kUnitPlain, "0", "true",
     "true", nullptr},
    {8172, "FiveAxisShallowAndSteepAreaViewAxisDirY", MachType::Real, kUnitPlain, "0", "true",
     "true", nullptr},
    {8173, "FiveAxisShallowAndSteepAreaViewAxisDirZ", MachType::Real, kUnitPlain, "1", "true",
     "true", nullptr},
    {8174, "FiveAxisShallowAndSteepAreaSlopeAngleStart", MachType::Real, kUnitAngle, "0", "true",
     "true", nullptr},
    {8175, "FiveAxisShallowAndSteepAreaSlopeAngleEnd", MachType::Real, kUnitAngle, "90", "true",
     "true", nullptr},
    {8176, "FiveAxisShallowAndSteepAreaMachiningAreaType", MachType::Int, kUnitPlain, "0", "true",
     "true", nullptr},
};
// Much of this group is switched by FiveAxisTiltStrategy, which is row 7956 of the tilt group and
// not held here. The tilt point needs strategy 4 or 5, the fixed angle and its axis 3 or 7. The
// axis start and end points carry a longer condition that comes down to strategy 3: for 7 the
// first half holds but the second fails. Each limit pair waits for its own switch. The cone axis
// components need the cone switch and also 7979 equal to 3; as its default is 2, turning on the
// switch alone does not open them.
constexpr SFiveAxisRow kToolAxisRows[] = {
    {8020, "FiveAxisCurOutputType", MachType::Int, kUnitPlain, "0", "true", "true", nullptr},
    {8021, "FiveAxisCur4Axis", MachType::Int, kUnitPlain, "0", "true",
     "FiveAxisCurOutputType() == 1", nullptr},
    {7955, "FiveAxisMaxAngleChange", MachType::Real, kUnitAngle, "3", "true", "true", nullptr},
    {8025, "FiveAxisTiltPointX", MachType::Real, kUnitDistance, "0", "true",
     "((FiveAxisTiltStrategy() == 4) || (FiveAxisTiltStrategy() == 5))", nullptr},
    {8026, "FiveAxisTiltPointY", MachType::Real, kUnitDistance, "0", "true",
     "((FiveAxisTiltStrategy() == 4) || (FiveAxisTiltStrategy() == 5))", nullptr},
    {8027, "FiveAxisTiltPointZ", MachType::Real, kUnitDistance, "0", "true",
     "((FiveAxisTiltStrategy() == 4) || (FiveAxisTiltStrategy() == 5))", nullptr},
    {7957, "FiveAxisFixedTiltAngle", MachType::Real, kUnitAngle, "0", "true",
     "(FiveAxisTiltStrategy() == 3) || (FiveAxisTiltStrategy() == 7)", nullptr},
    {7958, "FiveAxisTiltAxis", MachType::Int, kUnitPlain, "0", "true",
     "(FiveAxisTiltStrategy() == 3) || (FiveAxisTiltStrategy() == 7)", nullptr},
    {7959, "FiveAxisTiltAxisStartX", MachType::Real, kUnitDistance, "0", "true",
     "((FiveAxisTiltStrategy() == 3) || (FiveAxisTiltStrategy() == 7)) && (FiveAxisTiltStrategy() "
     "== 3)",
     nullptr},
    {7960, "FiveAxisTiltAxisStartY", MachType::Real, kUnitDistance, "0", "true",
     "((FiveAxisTiltStrategy() == 3) || (FiveAxisTiltStrategy() == 7)) && (FiveAxisTiltStrategy() "
     "== 3)",
     nullptr},
    {7961, "FiveAxisTiltAxisStartZ", MachType::Real, kUnitDistance, "0", "true",
     "((FiveAxisTiltStrategy() == 3) || (FiveAxisTiltStrategy() == 7)) && (FiveAxisTiltStrategy() "
     "== 3)",
     nullptr},
    {7962, "FiveAxisTiltAxisEndX", MachType::Real, kUnitDistance, "0", "true",
     "((FiveAxisTiltStrategy() == 3) || (FiveAxisTiltStrategy() == 7)) && (FiveAxisTiltStrategy() "
     "== 3)",
     nullptr},
    {7963, "FiveAxisTiltAxisEndY", MachType::Real, kUnitDistance, "0", "true",
     "((FiveAxisTiltStrategy() == 3) || (FiveAxisTiltStrategy() == 7)) && (FiveAxisTiltStrategy() "
     "== 3)",
     nullptr},
    {7964, "FiveAxisTiltAxisEndZ", MachType::Real, kUnitDistance, "0", "true",
     "((FiveAxisTiltStrategy() == 3) || (FiveAxisTiltStrategy() == 7)) && (FiveAxisTiltStrategy() "
     "== 3)",
     nullptr},
    {7965, "FiveAxisReverseTool", MachType::Bool, kUnitPlain, "false", "true", "true", nullptr},
    {7966, "FiveAxisRunTool", MachType::Int, kUnitPlain, "0", "true", "true", nullptr},
    {7969, "FiveAxisYZLimitEnable", MachType::Bool, kUnitPlain, "false", "true", "true", nullptr},
    {7967, "FiveAxisYZLimitMin", MachType::Real, kUnitAngle, "0", "true", "FiveAxisYZLimitEnable()",
     nullptr},
    {7968, "FiveAxisYZLimitMax", MachType::Real, kUnitAngle, "360", "true",
     "FiveAxisYZLimitEnable()", nullptr},
    {7972, "FiveAxisXZLimitEnable", MachType::Bool, kUnitPlain, "false", "true", "true", nullptr},
    {7970, "FiveAxisXZLimitMin", MachType::Real, kUnitAngle, "0", "true", "FiveAxisXZLimitEnable()",
     nullptr},
    {7971, "FiveAxisXZLimitMax", MachType::Real, kUnitAngle, "360", "true",
     "FiveAxisXZLimitEnable()", nullptr},
    {7975, "FiveAxisXYLimitEnable", MachType::Bool, kUnitPlain, "false", "true", "true", nullptr},
    {7973, "FiveAxisXYLimitMin", MachType::Real, kUnitAngle, "0", "true", "FiveAxisXYLimitEnable()",
     nullptr},
    {7974, "FiveAxisXYLimitMax", MachType::Real, kUnitAngle, "360", "true",
     "FiveAxisXYLimitEnable()", nullptr},
    {7978, "FiveAxisConeLimitEnable", MachType::Bool, kUnitPlain, "false", "true", "true", nullptr},
    {7976, "FiveAxisConeLimitMin", MachType::Real, kUnitAngle, "0", "true",
     "FiveAxisConeLimitEnable()", nullptr},
    {7977, "FiveAxisConeLimitMax", MachType::Real, kUnitAngle, "180", "true",
     "FiveAxisConeLimitEnable()", nullptr},
    {7979, "FiveAxisConeLimitAxis", MachType::Int, kUnitPlain, "2", "true",
     "FiveAxisConeLimitEnable()", nullptr},
    {7980, "FiveAxisConeLimitAxisX", MachType::Real, kUnitPlain, "0", "true",
     "FiveAxisConeLimitEnable() && (FiveAxisConeLimitAxis() == 3)", nullptr},
    {7981, "FiveAxisConeLimitAxisY", MachType::Real, kUnitPlain, "0", "true",
     "FiveAxisConeLimitEnable() && (FiveAxisConeLimitAxis() == 3)", nullptr},
    {7982, "FiveAxisConeLimitAxisZ", MachType::Real, kUnitPlain, "1", "true",
     "FiveAxisConeLimitEnable() && (FiveAxisConeLimitAxis() == 3)", nullptr},
};
// These rows belong to both gouge stages and read the Coll1 and Coll2 names of the two stage
// groups. The arbor clearance 8178 takes the smaller of a quarter of flute length plus Z thickness
// and the holder thickness, but no less than twice the cut tolerance: 30 plus 10 gives 10, a
// holder thickness of 6 brings it to 6, and a thickness of 0 leaves 0.02 at a tolerance of 0.01.
// The stock rows 7888 and 8008 follow 8149 only while neither stage checks drive surfaces, the
// same condition that enables 8149; otherwise they default to 0.
constexpr SFiveAxisRow kCollisionRows[] = {
    {7879, "FiveAxisCollReportRemainingCollisions", MachType::Bool, kUnitPlain, "true", "true",
     "true", nullptr},
    {8181, "FiveAxisCollShaftClearance", MachType::Real, kUnitDistance, "0", "DDV_MinReal(%1, 0.0)",
     "true", nullptr},
    {8178, "FiveAxisCollArborClearance", MachType::Real, kUnitDistance,
     "max(min(0.25 * (ToolFluteLength() + ToolThicknessZ()), ToolHolderThickness()), 2 * "
     "FiveAxisCutTolerance())",
     "DDV_MinDistanceEx(%1, 0)", "true", nullptr},
    {8149, "FiveAxisCollCheckSurfaceClearance", MachType::Real, kUnitDistance, "0",
     "DDV_MinReal(%1, 0.0)",
     "(!FiveAxisColl1CheckDriveSurfaces() && !FiveAxisColl2CheckDriveSurfaces())", nullptr},
    {7878, "FiveAxisCollCheckBetweenPoints", MachType::Bool, kUnitPlain, "true", "true", "true",
     nullptr},
    {7880, "FiveAxisCollExtendToolToInfinity", MachType::Bool, kUnitPlain, "true", "true", "true",
     nullptr},
    {7881, "FiveAxisCollCheckLinkMotions", MachType::Bool, kUnitPlain, "true", "true", "true",
     nullptr},
    {8115, "FiveAxisCollCheckCutter", MachType::Bool, kUnitPlain, "true", "true", "true", nullptr},
    {8116, "FiveAxisCollCheckHolder", MachType::Bool, kUnitPlain,
     "FiveAxisColl1Status() || FiveAxisColl2Status()", "true",
     "FiveAxisColl1Status() || FiveAxisColl2Status()", nullptr},
    {8187, "FiveAxisCollCheckArbor", MachType::Bool, kUnitPlain, "true", "true", "true", nullptr},
    {8151, "FiveAxisCollHolderClearanceAllowanceFactor", MachType::Real, kUnitPlain, "0.5", "true",
     "true", nullptr},
    {8195, "FiveAxisCollMaxTiltAngle", MachType::Real, kUnitAngle, "90",
     "DDV_MinMaxReal(%1, max(0.01, FiveAxisMaxAngleChange()), 180)",
     "(FiveAxisColl1Status() && (FiveAxisColl1Strategy() == 2)) || (FiveAxisColl2Status() && "
     "(FiveAxisColl2Strategy() == 2))",
     kCollMaxTiltAngleHelp},
    {7888, "FiveAxisColl1StockToLeave", MachType::Real, kUnitDistance,
     "(!FiveAxisColl1CheckDriveSurfaces() && !FiveAxisColl2CheckDriveSurfaces()) ? "
     "FiveAxisCollCheckSurfaceClearance() : 0.0",
     "true", "true", nullptr},
    {8008, "FiveAxisColl2StockToLeave", MachType::Real, kUnitDistance,
     "(!FiveAxisColl1CheckDriveSurfaces() && !FiveAxisColl2CheckDriveSurfaces()) ? "
     "FiveAxisCollCheckSurfaceClearance() : 0.0",
     "true", "true", nullptr},
};
// Many defaults here hang on a few rows of kLeadAndClearanceRows. The local link strategy 8146 is
// mapped by 8145, and the small and large action rows for slices, gaps and passes copy 8145, so
// one choice sets them together. Their UseMacro rows turn on when that strategy is of a retract
// type and the entry or exit type is not 0. Gap sizes scale with the cutter: a diameter of 10
// gives 10 between slices and 2 for the other two. An arc radius of 10 on a cutter of 16 gives a
// percentage of 125. The rapid distance is at least 20 and grows with the safety distance, so 30
// there gives 30.
constexpr SFiveAxisRow kLinkRows[] = {
    {7900, "FiveAxisConversionLinkType", MachType::Int, kUnitPlain, "2", "true", "true", nullptr},
    {7901, "FiveAxisLinkClearanceType", MachType::Int, kUnitPlain, "0", "true", "true", nullptr},
    {7908, "FiveAxisLinkClearanceAngleStepForRapidMoves", MachType::Real, kUnitAngle, "5", "true",
     "(FiveAxisLinkClearanceType() == 2) || (FiveAxisLinkClearanceType() == 1)", nullptr},
    {7917, "FiveAxisLinkEntryAxisOrientation", MachType::Int, kUnitPlain, "1", "true", "true",
     nullptr},
    {7918, "FiveAxisLinkEntryUseWidthLength", MachType::Bool, kUnitPlain, "false", "true", "true",
     nullptr},
    {7919, "FiveAxisLinkEntryWidth", MachType::Real, kUnitDistance, "20", "true",
     "FiveAxisLinkEntryUseWidthLength()", nullptr},
    {7922, "FiveAxisLinkEntryArcDiaOverToolDia", MachType::Real, kUnitPlain,
     "(ToolCutterDiameter() > 0.0) ? ((2.0 * FiveAxisLinkEntryArcRadius()) / ToolCutterDiameter()) "
     "* 100.0 : 0.0",
     "DDV_MinDistanceEx(ToolCutterDiameter(), 0)", "true", nullptr},
    {7923, "FiveAxisLinkEntryHeight", MachType::Real, kUnitDistance, "0", "true", "true", nullptr},
    {7924, "FiveAxisLinkEntryMaxAngleChange", MachType::Real, kUnitAngle, "4", "true", "true",
     nullptr},
    {7910, "FiveAxisLinkRapidDistance", MachType::Real, kUnitDistance,
     "max(20.0,FiveAxisLinkAirMoveSafetyDistance())", "true", "true", nullptr},
    {7909, "FiveAxisLinkFeedDistance", MachType::Real, kUnitDistance, "10", "true", "true",
     nullptr},
    {7911, "FiveAxisLinkAirMoveSafetyDistance", MachType::Real, kUnitDistance, "10", "true", "true",
     nullptr},
    {7912, "FiveAxisLinkFirstEntryType", MachType::Int, kUnitPlain, "0", "true", "true", nullptr},
    {7914, "FiveAxisLinkLastExitType", MachType::Int, kUnitPlain, "0", "true", "true", nullptr},
    {7926, "FiveAxisLinkExitAxisOrientation", MachType::Int, kUnitPlain, "1", "true", "true",
     nullptr},
    {7927, "FiveAxisLinkExitUseWidthLength", MachType::Bool, kUnitPlain, "false", "true", "true",
     nullptr},
    {7928, "FiveAxisLinkExitWidth", MachType::Real, kUnitDistance, "20", "true",
     "FiveAxisLinkExitUseWidthLength()", nullptr},
    {7931, "FiveAxisLinkExitArcDiaOverToolDia", MachType::Real, kUnitPlain,
     "(ToolCutterDiameter() > 0.0) ? ((2.0 * FiveAxisLinkExitArcRadius()) / ToolCutterDiameter()) "
     "* 100.0 : 0.0",
     "DDV_MinDistanceEx(ToolCutterDiameter(), 0)", "true", nullptr},
    {7932, "FiveAxisLinkExitHeight", MachType::Real, kUnitDistance, "0", "true", "true", nullptr},
    {7933, "FiveAxisLinkExitMaxAngleChange", MachType::Real, kUnitAngle, "4", "true", "true",
     nullptr},
    {8145, "FiveAxisLinkStrategy", MachType::Int, kUnitPlain,
     "MapLocalLinkStrategyToExternalLinkStrategy(FiveAxisLocalLinkStrategy())", "true", "true",
     nullptr},
    {7944, "FiveAxisLinkBetweenSlicesGapSize", MachType::Real, kUnitDistance,
     "ToolCutterDiameter()", "true", "true", nullptr},
    {7941, "FiveAxisLinkBetweenSlicesSmallMoveAction", MachType::Int, kUnitPlain,
     "FiveAxisLinkStrategy()", "true", "true", nullptr},
    {7942, "FiveAxisLinkBetweenSlicesSmallMoveEntryUseMacro", MachType::Bool, kUnitPlain,
     "LinkStrategyIsRetractType(FiveAxisLocalLinkStrategy()) && FiveAxis3to5LinkEntryType() != 0",
     "true", "true", nullptr},
    {7943, "FiveAxisLinkBetweenSlicesSmallMoveExitUseMacro", MachType::Bool, kUnitPlain,
     "LinkStrategyIsRetractType(FiveAxisLocalLinkStrategy()) && FiveAxis3to5LinkExitType() != 0",
     "true", "true", nullptr},
    {7945, "FiveAxisLinkBetweenSlicesLargeMoveAction", MachType::Int, kUnitPlain,
     "FiveAxisLinkStrategy()", "true", "true", nullptr},
    {7946, "FiveAxisLinkBetweenSlicesLargeMoveEntryUseMacro", MachType::Bool, kUnitPlain,
     "LinkStrategyIsRetractType(FiveAxisLocalLinkStrategy()) && FiveAxis3to5LinkEntryType() != 0",
     "true", "true", nullptr},
    {7947, "FiveAxisLinkBetweenSlicesLargeMoveExitUseMacro", MachType::Bool, kUnitPlain,
     "LinkStrategyIsRetractType(FiveAxisLocalLinkStrategy()) && FiveAxis3to5LinkExitType() != 0",
     "true", "true", nullptr},
    {7937, "FiveAxisLinkGapsAlongCutGapSize", MachType::Real, kUnitDistance,
     "ToolCutterDiameter() * 0.2", "true", "true", nullptr},
    {7934, "FiveAxisLinkGapsAlongCutSmallGapAction", MachType::Int, kUnitPlain,
     "FiveAxisLinkStrategy()", "true", "true", nullptr},
    {7935, "FiveAxisLinkGapsAlongCutSmallGapEntryUseMacro", MachType::Bool, kUnitPlain,
     "LinkStrategyIsRetractType(FiveAxisLocalLinkStrategy()) && FiveAxis3to5LinkEntryType() != 0",
     "true", "true", nullptr},
    {7936, "FiveAxisLinkGapsAlongCutSmallGapExitUseMacro", MachType::Bool, kUnitPlain,
     "LinkStrategyIsRetractType(FiveAxisLocalLinkStrategy()) && FiveAxis3to5LinkExitType() != 0",
     "true", "true", nullptr},
    {7938, "FiveAxisLinkGapsAlongCutLargeGapAction", MachType::Int, kUnitPlain,
     "FiveAxisLinkStrategy()", "true", "true", nullptr},
    {7939, "FiveAxisLinkGapsAlongCutLargeGapEntryUseMacro", MachType::Bool, kUnitPlain,
     "LinkStrategyIsRetractType(FiveAxisLocalLinkStrategy()) && FiveAxis3to5LinkEntryType() != 0",
     "true", "true", nullptr},
    {7940, "FiveAxisLinkGapsAlongCutLargeGapExitUseMacro", MachType::Bool, kUnitPlain,
     "LinkStrategyIsRetractType(FiveAxisLocalLinkStrategy()) && FiveAxis3to5LinkExitType() != 0",
     "true", "true", nullptr},
    {7951, "FiveAxisLinkBetweenPassesGapSize", MachType::Real, kUnitDistance,
     "ToolCutterDiameter() * 0.2", "true", "true", nullptr},
    {7948, "FiveAxisLinkBetweenPassesSmallMoveAction", MachType::Int, kUnitPlain,
     "FiveAxisLinkStrategy()", "true", "true", nullptr},
    {7949, "FiveAxisLinkBetweenPassesSmallMoveEntryUseMacro", MachType::Bool, kUnitPlain,
     "LinkStrategyIsRetractType(FiveAxisLocalLinkStrategy()) && FiveAxis3to5LinkEntryType() != 0",
     "true", "true", nullptr},
    {7950, "FiveAxisLinkBetweenPassesSmallMoveExitUseMacro", MachType::Bool, kUnitPlain,
     "LinkStrategyIsRetractType(FiveAxisLocalLinkStrategy()) && FiveAxis3to5LinkExitType() != 0",
     "true", "true", nullptr},
    {7952, "FiveAxisLinkBetweenPassesLargeMoveAction", MachType::Int, kUnitPlain,
     "FiveAxisLinkStrategy()", "true", "true", nullptr},
    {7953, "FiveAxisLinkBetweenPassesLargeMoveEntryUseMacro", MachType::Bool, kUnitPlain,
     "LinkStrategyIsRetractType(FiveAxisLocalLinkStrategy()) && FiveAxis3to5LinkEntryType() != 0",
     "true", "true", nullptr},
    {7954, "FiveAxisLinkBetweenPassesLargeMoveExitUseMacro", MachType::Bool, kUnitPlain,
     "LinkStrategyIsRetractType(FiveAxisLocalLinkStrategy()) && FiveAxis3to5LinkExitType() != 0",
     "true", "true", nullptr},
};
// Values that both stages take over: 8152 is the default of the surface tolerances 7889 and 8009,
// so a change to it moves both. The conversion kind replaces the default of each row in this table
// through kConversionGougeShared.
constexpr SFiveAxisRow kGougeSharedRows[] = {
    {8152, "FiveAxisCollCheckSurfaceTolerance", MachType::Real, kUnitDistance,
     "FiveAxisCutTolerance()", "true", "true", nullptr},
    {8196, "FiveAxisCollCheckTipRadiusFlg", MachType::Bool, kUnitPlain, "true", "true", "true",
     kTipRadiusHelp},
};
// The first gouge stage. Each name here contains Coll1 and has a twin with Coll2 in
// kGougeSecondaryRows, which FiveAxisSecondaryId relies on, so rename or add rows in both tables
// together. Strategy 7876 follows the status, 2 when on and 0 when off, and is not enabled unless
// a use says so. The rows that ask for status, avoid strategy 2 and strategy 2 stay closed at
// first, because 7877 defaults to 1. Tolerance 7889 needs surface checking on and drive surface
// checking off, so with both at their default of true it is closed too.
constexpr SFiveAxisRow kGougePrimaryRows[] = {
    {7871, "FiveAxisColl1Status", MachType::Bool, kUnitPlain,
     "SetDefault5AxFreeColl1Status(FiveAxis3to5ToolAxisControl(), FiveAxisCurOutputType(), "
     "FiveAxisColl1CheckDriveSurfaces(), FiveAxisColl1CheckSurfaces())",
     "true", "Is5AxFreeColl1StatusEnabled(FiveAxis3to5ToolAxisControl(), FiveAxisCurOutputType())",
     nullptr},
    {7872, "FiveAxisColl1CheckToolTip", MachType::Bool, kUnitPlain, "FiveAxisCollCheckCutter()",
     "true", "true", nullptr},
    {7873, "FiveAxisColl1CheckToolShaft", MachType::Bool, kUnitPlain, "FiveAxisColl1CheckToolTip()",
     "true", "true", nullptr},
    {7874, "FiveAxisColl1CheckArbor", MachType::Bool, kUnitPlain, "FiveAxisCollCheckArbor()",
     "true", "FiveAxisColl1Status()", nullptr},
    {7875, "FiveAxisColl1CheckHolder", MachType::Bool, kUnitPlain, "FiveAxisCollCheckHolder()",
     "true", "FiveAxisColl1Status()", nullptr},
    {7882, "FiveAxisColl1CheckDriveSurfaces", MachType::Bool, kUnitPlain, "true", "true",
     "FiveAxisColl1Status()", nullptr},
    {7876, "FiveAxisColl1Strategy", MachType::Int, kUnitPlain, "FiveAxisColl1Status() ? 2 : 0",
     "DDV_CollisionCheckStrategy(%1, FiveAxisCurOutputType(), FiveAxis3to5ToolAxisControl())",
     "false", nullptr},
    {7877, "FiveAxisColl1AvoidStrategy", MachType::Int, kUnitPlain, "1", "true",
     "FiveAxisColl1Status()", nullptr},
    {7890, "FiveAxisColl1AvoidMinTiltAngle", MachType::Real, kUnitAngle, "0.1", "true", "true",
     nullptr},
    {7891, "FiveAxisColl1AvoidMaxTiltAngle", MachType::Real, kUnitAngle, "90",
     "DDV_MinMaxReal(%1, 0.1, 180)", "FiveAxisColl1Status()", nullptr},
    {7885, "FiveAxisColl1AvoidTiltSign", MachType::Int, kUnitPlain, "2", "true",
     "FiveAxisColl1Status() && (FiveAxisColl1Strategy() == 2)", nullptr},
    {7897, "FiveAxisColl1KeepToolVertical", MachType::Bool, kUnitPlain, "false", "true",
     "(FiveAxisColl1Strategy() == 2) && (FiveAxisColl1AvoidStrategy() == 2)", nullptr},
    {7898, "FiveAxisColl1UseSplitContourWithinDistance", MachType::Bool, kUnitPlain, "false",
     "true", "FiveAxisColl1Status()", nullptr},
    {7899, "FiveAxisColl1SplitContourWithinDistance", MachType::Real, kUnitDistance, "10",
     "DDV_MinMaxReal(%1, 0.0, 100.0)",
     "FiveAxisColl1UseSplitContourWithinDistance()&&FiveAxisColl1CheckSurfaces() && "
     "!FiveAxisColl1CheckDriveSurfaces()",
     nullptr},
    {7887, "FiveAxisColl1ToolAxOrContinuousFlag", MachType::Bool, kUnitPlain, "true", "true",
     "FiveAxisColl1Status() && (FiveAxisColl1AvoidStrategy() == 2) && (FiveAxisColl1Strategy() == "
     "2)",
     nullptr},
    {7886, "FiveAxisColl1DistanceForToolAxOrContinuous", MachType::Real, kUnitDistance, "0.1",
     "true",
     "FiveAxisColl1Status() && (FiveAxisColl1AvoidStrategy() == 2) && (FiveAxisColl1Strategy() == "
     "2)",
     nullptr},
    {7892, "FiveAxisColl1MinAllowedAngleInCutDirection", MachType::Real, kUnitAngle, "-90",
     "DDV_MinMaxReal(%1, -90, 90)",
     "FiveAxisColl1Status() && (FiveAxisColl1AvoidStrategy() == 2) && (FiveAxisColl1Strategy() == "
     "2)",
     nullptr},
    {7893, "FiveAxisColl1MaxAllowedAngleInCutDirection", MachType::Real, kUnitAngle, "90",
     "DDV_MinMaxReal(%1, -90, 90)",
     "FiveAxisColl1Status() && (FiveAxisColl1AvoidStrategy() == 2) && (FiveAxisColl1Strategy() == "
     "2)",
     nullptr},
    {7894, "FiveAxisColl1ReusePastContoursSolutionFlag", MachType::Bool, kUnitPlain, "false",
     "true",
     "FiveAxisColl1Status() && (FiveAxisColl1AvoidStrategy() == 2) && (FiveAxisColl1Strategy() == "
     "2)",
     nullptr},
    {7895, "FiveAxisColl1UseInitialToolOrientationFlag", MachType::Bool, kUnitPlain, "false",
     "true",
     "FiveAxisColl1Status() && (FiveAxisColl1AvoidStrategy() == 2) && (FiveAxisColl1Strategy() == "
     "2)",
     nullptr},
    {7896, "FiveAxisColl1DeviationAngle", MachType::Real, kUnitAngle, "45",
     "DDV_MinMaxReal(%1, 0, 180)",
     "FiveAxisColl1Status() && (FiveAxisColl1AvoidStrategy() == 2) && (FiveAxisColl1Strategy() == "
     "2) && FiveAxisColl1UseInitialToolOrientationFlag()",
     nullptr},
    {7884, "FiveAxisColl1SideRetractDir", MachType::Int, kUnitPlain, "9", "true",
     "FiveAxisColl1Status()", nullptr},
    {7883, "FiveAxisColl1CheckSurfaces", MachType::Bool, kUnitPlain, "true", "true",
     "FiveAxisColl1Status()", nullptr},
    {7889, "FiveAxisColl1CheckSurfaceTolerance", MachType::Real, kUnitDistance,
     "FiveAxisCollCheckSurfaceTolerance()", "true",
     "FiveAxisColl1CheckSurfaces() && !FiveAxisColl1CheckDriveSurfaces()", nullptr},
};
// The second gouge stage, with the names of the first but not simply a copy of its texts. The
// status follows this stage's own surface switches, which default to true, so the stage starts on.
// Its strategy is a fixed 0 that can be edited while the status is on, and its avoid strategy
// starts at 2. The rows that need strategy 2 are therefore closed at first and open as soon as
// 8000 is set to 2. The side retract direction and the smallest tilt angle also start from other
// values than in the first stage.
constexpr SFiveAxisRow kGougeSecondaryRows[] = {
    {7995, "FiveAxisColl2Status", MachType::Bool, kUnitPlain,
     "FiveAxisColl2CheckDriveSurfaces() || FiveAxisColl2CheckSurfaces()", "true", "true", nullptr},
    {7996, "FiveAxisColl2CheckToolTip", MachType::Bool, kUnitPlain, "FiveAxisCollCheckCutter()",
     "true", "true", nullptr},
    {7997, "FiveAxisColl2CheckToolShaft", MachType::Bool, kUnitPlain, "FiveAxisColl2CheckToolTip()",
     "true", "true", nullptr},
    {7998, "FiveAxisColl2CheckArbor", MachType::Bool, kUnitPlain, "FiveAxisCollCheckArbor()",
     "true", "FiveAxisColl2Status()", nullptr},
    {7999, "FiveAxisColl2CheckHolder", MachType::Bool, kUnitPlain, "FiveAxisCollCheckHolder()",
     "true", "FiveAxisColl2Status()", nullptr},
    {8002, "FiveAxisColl2CheckDriveSurfaces", MachType::Bool, kUnitPlain, "true", "true",
     "FiveAxisColl2Status()", nullptr},
    {8000, "FiveAxisColl2Strategy", MachType::Int, kUnitPlain, "0",
     "DDV_CollisionCheckStrategy(%1, FiveAxisCurOutputType(), FiveAxis3to5ToolAxisControl())",
     "FiveAxisColl2Status()", nullptr},
    {8001, "FiveAxisColl2AvoidStrategy", MachType::Int, kUnitPlain, "2", "true",
     "FiveAxisColl2Status()", nullptr},
    {8017, "FiveAxisColl2KeepToolVertical", MachType::Bool, kUnitPlain, "false", "true",
     "(FiveAxisColl2Strategy() == 2) && (FiveAxisColl2AvoidStrategy() == 2)", nullptr},
    {8018, "FiveAxisColl2UseSplitContourWithinDistance", MachType::Bool, kUnitPlain, "false",
     "true", "FiveAxisColl2Status()", nullptr},
    {8019, "FiveAxisColl2SplitContourWithinDistance", MachType::Real, kUnitDistance, "10",
     "DDV_MinMaxReal(%1, 0.0, 100.0)",
     "FiveAxisColl2UseSplitContourWithinDistance()&&FiveAxisColl2CheckSurfaces() && "
     "!FiveAxisColl2CheckDriveSurfaces()",
     nullptr},
    {8006, "FiveAxisColl2ToolAxOrContinuousFlag", MachType::Bool, kUnitPlain, "true", "true",
     "FiveAxisColl2Status() && (FiveAxisColl2AvoidStrategy() == 2) && (FiveAxisColl2Strategy() == "
     "2)",
     nullptr},
    {8007, "FiveAxisColl2DistanceForToolAxOrContinuous", MachType::Real, kUnitDistance, "0.1",
     "true",
     "FiveAxisColl2Status() && (FiveAxisColl2AvoidStrategy() == 2) && (FiveAxisColl2Strategy() == "
     "2)",
     nullptr},
    {8011, "FiveAxisColl2AvoidMinTiltAngle", MachType::Real, kUnitAngle, "0",
     "DDV_MinMaxReal(%1, 0, 179.99)", "FiveAxisColl2Status() && (FiveAxisColl2Strategy() == 2)",
     nullptr},
    {8010, "FiveAxisColl2AvoidMaxTiltAngle", MachType::Real, kUnitAngle, "90",
     "DDV_MinMaxReal(%1, 0.01, 180)", "FiveAxisColl2Status() && (FiveAxisColl2Strategy() == 2)",
     nullptr},
    {8012, "FiveAxisColl2MinAllowedAngleInCutDirection", MachType::Real, kUnitAngle, "-90",
     "DDV_MinMaxReal(%1, -90, 90)",
     "FiveAxisColl2Status() && (FiveAxisColl2AvoidStrategy() == 2) && (FiveAxisColl2Strategy() == "
     "2)",
     nullptr},
    {8013, "FiveAxisColl2MaxAllowedAngleInCutDirection", MachType::Real, kUnitAngle, "90",
     "DDV_MinMaxReal(%1, -90, 90)",
     "FiveAxisColl2Status() && (FiveAxisColl2AvoidStrategy() == 2) && (FiveAxisColl2Strategy() == "
     "2)",
     nullptr},
    {8014, "FiveAxisColl2ReusePastContoursSolutionFlag", MachType::Bool, kUnitPlain, "false",
     "true",
     "FiveAxisColl2Status() && (FiveAxisColl2AvoidStrategy() == 2) && (FiveAxisColl2Strategy() == "
     "2)",
     nullptr},
    {8015, "FiveAxisColl2UseInitialToolOrientationFlag", MachType::Bool, kUnitPlain, "false",
     "true",
     "FiveAxisColl2Status() && (FiveAxisColl2AvoidStrategy() == 2) && (FiveAxisColl2Strategy() == "
     "2)",
     nullptr},
    {8016, "FiveAxisColl2DeviationAngle", MachType::Real, kUnitAngle, "45",
     "DDV_MinMaxReal(%1, 0, 180)",
     "FiveAxisColl2Status() && (FiveAxisColl2AvoidStrategy() == 2) && (FiveAxisColl2Strategy() == "
     "2) && FiveAxisColl2UseInitialToolOrientationFlag()",
     nullptr},
    {8005, "FiveAxisColl2AvoidTiltSign", MachType::Int, kUnitPlain, "2", "true",
     "FiveAxisColl2Status() && (FiveAxisColl2Strategy() == 2)", nullptr},
    {8004, "FiveAxisColl2SideRetractDir", MachType::Int, kUnitPlain, "0", "true",
     "FiveAxisColl2Status()", nullptr},
    {8003, "FiveAxisColl2CheckSurfaces", MachType::Bool, kUnitPlain, "true", "true",
     "FiveAxisColl2Status()", nullptr},
    {8009, "FiveAxisColl2CheckSurfaceTolerance", MachType::Real, kUnitDistance,
     "FiveAxisCollCheckSurfaceTolerance()", "true",
     "FiveAxisColl2CheckSurfaces() && !FiveAxisColl2CheckDriveSurfaces()", nullptr},
};
// The path rows, declared unchanged by the parallel cuts kind and picked by id in the lists of the
// other kinds. 8056 is derived: its default maps 8057, which can be edited only while 8055 is not
// 1. A list that leaves out 8057 has to give 8056 a default of its own, as kConversionPass does.
// The angle 8127 may run from -90 to 90 and 8128 from 0 to 90, and 8128 starts at its upper end.
constexpr SFiveAxisRow kParallelCutsPathRows[] = {
    {8048, "FiveAxisCurCutType", MachType::Int, kUnitPlain, "0", "true", "true", nullptr},
    {8049, "FiveAxisCuttingAreaType", MachType::Int, kUnitPlain, "0", "true", "true", nullptr},
    {8127, "FiveAxisParallelMachAngleInYX", MachType::Real, kUnitAngle, "0",
     "DDV_MinMaxReal(%1, -90, 90)", "true", nullptr},
    {8128, "FiveAxisParallelMachAngleFromZ", MachType::Real, kUnitAngle, "90",
     "DDV_MinMaxReal(%1, 0, 90)", "true", nullptr},
    {8055, "FiveAxisCurMachType", MachType::Int, kUnitPlain, "0", "true", "true", nullptr},
    {8057, "FiveAxisSwarfDirForOneWay", MachType::Int, kUnitPlain, "0", "true",
     "FiveAxisCurMachType() != 1", nullptr},
    {8056, "FiveAxisDirForOneWay", MachType::Int, kUnitPlain,
     "MapSwarfDirForOneWayToExternalDirForOneWay(FiveAxisSwarfDirForOneWay())", "true", "true",
     nullptr},
    {8089, "FiveAxisStartPosFlag", MachType::Bool, kUnitPlain, "true", "true", "true", nullptr},
    {8059, "FiveAxisMaxStepoverDistance", MachType::Real, kUnitDistance, "1.5",
     "DDV_MinRealEx(%1, 0.0)", "true", nullptr},
};
// Control 8022 is the choice and 7956 the strategy mapped from it, so a new choice also moves the
// conditions in kToolAxisRows that test the strategy. The lag and side tilt angles are open only
// at strategy 1. The texts of 8022 read TiltCurve(), so lists for kinds with other curve inputs
// replace both its default and its validation. With output type 2 the control is disabled.
constexpr SFiveAxisRow kParallelCutsTiltRows[] = {
    {8022, "FiveAxis3to5ToolAxisControl", MachType::Int, kUnitPlain,
     "SetDefault3to5TiltType(TiltCurve(), FiveAxisCurOutputType())",
     "DDV_TiltCurve(%1, FiveAxisCurOutputType(), TiltCurve())", "FiveAxisCurOutputType() != 2",
     nullptr},
    {7956, "FiveAxisTiltStrategy", MachType::Int, kUnitPlain,
     "Map3to5TiltToExternalTilt(FiveAxis3to5ToolAxisControl())", "true", "true", nullptr},
    {8023, "FiveAxisLagAngle", MachType::Real, kUnitAngle, "0", "DDV_MinMaxReal(%1, -90, 90)",
     "FiveAxisTiltStrategy() == 1", nullptr},
    {8024, "FiveAxisSideTiltAngle", MachType::Real, kUnitAngle, "0",
     "DDV_MinMaxReal(%1, -180, 180)", "FiveAxisTiltStrategy() == 1", nullptr},
    {8060, "FiveAxisCurSideTiltDefType", MachType::Int, kUnitPlain, "2", "true", "true", nullptr},
    {8061, "FiveAxisCurCurvTiltType", MachType::Int, kUnitPlain, "0", "true", "true", nullptr},
};
// The lead type decides which sizes can be edited: 0 opens none, 4 opens the length, and any other
// value opens the arc sweep and radius. The clearance type does the same for its shape: 0 opens
// the plane rows, 1 the rows ending in Cyl and 2 those ending in Sph. Sizes come from the two
// points of Extents(). For (0, 0, 0) and (30, 40, 10) the distance is about 50.99, so 8066 becomes
// 26, half of it rounded up, and the centre is (15, 20, 5). The lead types and local link strategy
// at the end feed the defaults of kLinkRows.
constexpr SFiveAxisRow kLeadAndClearanceRows[] = {
    {7920, "FiveAxisLinkEntryLength", MachType::Real, kUnitDistance, "20", "true",
     "FiveAxis3to5LinkEntryType() != 0 &&  (FiveAxis3to5LinkEntryType() == 4)", nullptr},
    {7921, "FiveAxisLinkEntryArcSweep", MachType::Real, kUnitAngle, "90", "true",
     "FiveAxis3to5LinkEntryType() != 0 &&  (FiveAxis3to5LinkEntryType() != 4)", nullptr},
    {8030, "FiveAxisLinkEntryArcRadius", MachType::Real, kUnitDistance, "10",
     "DDV_MinRealEx(%1, 0.0)",
     "FiveAxis3to5LinkEntryType() != 0 &&  (FiveAxis3to5LinkEntryType() != 4)", nullptr},
    {7929, "FiveAxisLinkExitLength", MachType::Real, kUnitDistance, "20", "true",
     "FiveAxis3to5LinkExitType() != 0 &&  (FiveAxis3to5LinkExitType() == 4)", nullptr},
    {7930, "FiveAxisLinkExitArcSweep", MachType::Real, kUnitAngle, "90", "true",
     "FiveAxis3to5LinkExitType() != 0 &&  (FiveAxis3to5LinkExitType() != 4)", nullptr},
    {8031, "FiveAxisLinkExitArcRadius", MachType::Real, kUnitDistance, "10",
     "DDV_MinRealEx(%1, 0.0)",
     "FiveAxis3to5LinkExitType() != 0 && (FiveAxis3to5LinkExitType() != 4)", nullptr},
    {7902, "FiveAxisLinkClearanceAxisPlane", MachType::Int, kUnitPlain, "2", "true",
     "FiveAxisLinkClearanceType() == 0", nullptr},
    {7903, "FiveAxisLinkClearancePlaneHeight", MachType::Real, kUnitDistance,
     "ceil(GetOrdinateValue(GetSinglet(Extents(), 1), FiveAxisLinkClearanceAxisPlane()))",
     "DDV_MinDistance(%1, PosZLo())", "FiveAxisLinkClearanceType() == 0", nullptr},
    {8065, "FiveAxisLinkClearanceAxisCyl", MachType::Int, kUnitPlain, "2", "true",
     "FiveAxisLinkClearanceType() == 1", nullptr},
    {7904, "FiveAxisLinkClearanceRadiusCyl", MachType::Real, kUnitDistance,
     "ceil(Distance2D(GetSinglet(Extents(), 0), GetSinglet(Extents(), 1), "
     "FiveAxisLinkClearanceAxisCyl()) * 0.5)",
     "true", "FiveAxisLinkClearanceType() == 1", nullptr},
    {7905, "FiveAxisLinkClearancePointXCyl", MachType::Real, kUnitDistance,
     "round(GetXPosition(Midpoint2D(GetSinglet(Extents(), 0), GetSinglet(Extents(), 1), "
     "FiveAxisLinkClearanceAxisCyl(), 0)), 0)",
     "true", "FiveAxisLinkClearanceType() == 1", nullptr},
    {7906, "FiveAxisLinkClearancePointYCyl", MachType::Real, kUnitDistance,
     "round(GetYPosition(Midpoint2D(GetSinglet(Extents(), 0), GetSinglet(Extents(), 1), "
     "FiveAxisLinkClearanceAxisCyl(), 0)), 0)",
     "true", "FiveAxisLinkClearanceType() == 1", nullptr},
    {7907, "FiveAxisLinkClearancePointZCyl", MachType::Real, kUnitDistance,
     "round(GetZPosition(Midpoint2D(GetSinglet(Extents(), 0), GetSinglet(Extents(), 1), "
     "FiveAxisLinkClearanceAxisCyl(), 0)), 0)",
     "true", "FiveAxisLinkClearanceType() == 1", nullptr},
    {8066, "FiveAxisLinkClearanceRadiusSph", MachType::Real, kUnitDistance,
     "ceil(Distance(GetSinglet(Extents(), 0), GetSinglet(Extents(), 1)) * 0.5)", "true",
     "FiveAxisLinkClearanceType() == 2", nullptr},
    {8067, "FiveAxisLinkClearancePointXSph", MachType::Real, kUnitDistance,
     "round(GetXPosition(Midpoint(GetSinglet(Extents(), 0), GetSinglet(Extents(), 1))), 0)", "true",
     "FiveAxisLinkClearanceType() == 2", nullptr},
    {8068, "FiveAxisLinkClearancePointYSph", MachType::Real, kUnitDistance,
     "round(GetYPosition(Midpoint(GetSinglet(Extents(), 0), GetSinglet(Extents(), 1))), 0)", "true",
     "FiveAxisLinkClearanceType() == 2", nullptr},
    {8069, "FiveAxisLinkClearancePointZSph", MachType::Real, kUnitDistance,
     "round(GetZPosition(Midpoint(GetSinglet(Extents(), 0), GetSinglet(Extents(), 1))), 0)", "true",
     "FiveAxisLinkClearanceType() == 2", nullptr},
    {7913, "FiveAxisLinkFirstEntryUseMacro", MachType::Bool, kUnitPlain,
     "FiveAxis3to5LinkEntryType() != 0", "true", "true", nullptr},
    {8028, "FiveAxis3to5LinkEntryType", MachType::Int, kUnitPlain, "0", "true", "true", nullptr},
    {7916, "FiveAxisLinkEntryMacroType", MachType::Int, kUnitPlain,
     "Map3to5LinkLeadToExternalLinkLead(FiveAxis3to5LinkEntryType())", "true", "true", nullptr},
    {7915, "FiveAxisLinkLastExitUseMacro", MachType::Bool, kUnitPlain,
     "FiveAxis3to5LinkExitType() != 0", "true", "true", nullptr},
    {8029, "FiveAxis3to5LinkExitType", MachType::Int, kUnitPlain, "0", "true", "true", nullptr},
    {7925, "FiveAxisLinkExitMacroType", MachType::Int, kUnitPlain,
     "Map3to5LinkLeadToExternalLinkLead(FiveAxis3to5LinkExitType())", "true", "true", nullptr},
    {8146, "FiveAxisLocalLinkStrategy", MachType::Int, kUnitPlain, "1", "true", "true", nullptr},
};

// Rows outside the common groups, reached by id from the lists of uses. 6831 and 6977 ask the
// input toolpath for its entity 6832 and then take the surfaces or boundaries from that one, so
// they follow the plan behind the toolpath. Choice 8190 stands in no list of uses: it is found
// from 8189 by FiveAxisSecondaryId, which is why that function searches this group as well and why
// the two names may differ only in the digit after Coll.
constexpr SFiveAxisRow kKindOwnRows[] = {
    {8121, "FiveAxisMorphPathPattern", MachType::Int, kUnitPlain,
     "SetDefaultMorphPathPattern(MorphSurfaces1(), MorphSurfaces2(), MorphCurves1(), "
     "MorphCurves2())",
     "DDV_MorphPathPattern(%1, MorphSurfaces1(), MorphSurfaces2(), MorphCurves1(), "
     "MorphCurves2())",
     "true", nullptr},
    {8150, "FiveAxisSurfaceEdgeCurveTol", MachType::Real, kUnitDistance, "0.03", "true", "true",
     nullptr},
    {6831, "Surfaces", kEntityRow, kUnitPlain, "EvaluateE( EvaluateE(ToolpathIn(),6832), 6831)",
     "true", "true", nullptr},
    {6977, "ConstraintBoundaries", kEntityRow, kUnitPlain,
     "EvaluateE( EvaluateE(ToolpathIn(),6832), 6977)", "true", "true", nullptr},
    {8189, "FiveAxis3to5DlgColl1GougeAvoidance", MachType::Int, kUnitPlain,
     "SetDefault3to5DlgColl1GougeAvoidance(FiveAxis3to5ToolAxisControl(), FiveAxisLagAngle(), "
     "FiveAxisSideTiltAngle())",
     "DDV_3to5DlgGougeAvoidance(%1, FiveAxisCurOutputType(), FiveAxis3to5ToolAxisControl(), "
     "FiveAxisLagAngle(), FiveAxisSideTiltAngle())",
     "true", nullptr},
    // The secondary choice is the primary's with "Coll1" read as "Coll2",
    // but for its default.
    {8190, "FiveAxis3to5DlgColl2GougeAvoidance", MachType::Int, kUnitPlain, "1",
     "DDV_3to5DlgGougeAvoidance(%1, FiveAxisCurOutputType(), FiveAxis3to5ToolAxisControl(), "
     "FiveAxisLagAngle(), FiveAxisSideTiltAngle())",
     "true", nullptr},
};

// Help for stepover 8059 in the conversion kind only. The shared row has none, and the other lists
// that name 8059 leave it so.
constexpr const char* kConversionStepoverHelp =
    "You can set a stepover value for Raster Passes, Radial Passes, Spiral Passes, Morphed "
    "Passes and Constant Surface Stepover Passes. For many strategies, Stepover is the distance "
    "between the passes in a plane perpendicular to the cutter axis, but Constant Surface "
    "Stepover measures in the surface. For most strategies this is a 2D distance, but for "
    "Constant Stepover this is a 3D distance.";
// Used for both 7890 and 7891 in the conversion list, so the smallest and the largest tilt angle
// open and close together. Their shared rows differ: there 7890 is always enabled and 7891 needs
// just the status.
constexpr const char* kTiltAvoidEnabled = "FiveAxisColl1Status() && (FiveAxisColl1Strategy() == 2)";

// An entry with an id alone takes the row as it stands. Only the cut type 8048 is changed: it
// defaults to the external form of the morph path pattern 8121, so the pattern, itself defaulted
// from the given inputs, decides it in place of the row's fixed 0.
constexpr SFiveAxisUse kMorphPath[] = {
    {8121}, {8048, "MapMorphPathPatternToExternalPathPattern(FiveAxisMorphPathPattern())"},
    {8049}, {8127},
    {8128}, {8055},
    {8057}, {8056},
    {8089}, {8150},
    {8059},
};
// Replaces the default and validation of 8022 because the shared texts read TiltCurve(), while the
// morph kind declares no input 8125. The enabling text is left out and so stays the row's, closed
// at output type 2. The strategy 7956 still maps from 8022 and needs no change.
constexpr SFiveAxisUse kMorphTilt[] = {
    {8022,
     "SetDefaultMorphTiltType(MorphCurves1(), MorphCurves2(), MorphCurves3(), "
     "FiveAxisMorphPathPattern(), FiveAxisCurOutputType())",
     "DDV_MorphTiltType(%1, FiveAxisCurOutputType(), MorphCurves1(), MorphCurves2(), "
     "MorphCurves3(), FiveAxisMorphPathPattern())"},
    {7956},
    {8023},
    {8024},
    {8060},
    {8061},
};
// The rows of kMorphPath without the pattern 8121. As 8048 then has no pattern to map from, it
// gets the fixed default 3, and the area type 8049 gets 2 instead of 0.
constexpr SFiveAxisUse kSwarfPath[] = {
    {8048, "3"}, {8049, "2"}, {8127}, {8128}, {8055}, {8057}, {8056}, {8089}, {8150}, {8059},
};
// Leaves out the control 8022, from which the shared row of 7956 would map its default, and so
// fixes the strategy at 1. That is the value the angles 8023 and 8024 wait for, so both are open
// from the start. The side tilt of 90 lies within the -180 to 180 that the row's validation
// allows.
constexpr SFiveAxisUse kSwarfTilt[] = {
    {7956, "1", "true"}, {8023}, {8024, "90"}, {8060}, {8061},
};
// Changes to rows of both gouge stages. The shared texts of 7871, 7876 and 8000 that read
// FiveAxis3to5ToolAxisControl() are all replaced, since kSwarfTilt does not list that parameter;
// keep this so when editing them. A null keeps the row's text while "true" drops the check, so
// 8000 keeps its default of 0 and loses its validation. 7876 gets the default 2 but stays
// disabled, as its row says. The largest tilt angle 7891 starts at 1 and is held between the
// smallest angle 7890 and 180.
constexpr SFiveAxisUse kSwarfGougeEdits[] = {
    {7871, "FiveAxisColl1CheckDriveSurfaces() || FiveAxisColl1CheckSurfaces()", nullptr, "true"},
    {7876, "2", "true"},
    {7891, "1", "DDV_MinRealEx(%1,FiveAxisColl1AvoidMinTiltAngle()) && DDV_MaxReal(%1,180)"},
    {7885, "1"},
    {8000, nullptr, "true"},
};
// The conversion kind takes surfaces and boundaries as parameters with defaults read through the
// toolpath. It declares neither of them among its inputs, unlike the morph and parallel cuts
// kinds.
constexpr SFiveAxisUse kConversionEntities[] = {{6831}, {6977}};
// Direction 8056 gets the fixed default 3, because 8057, which the shared default maps from, is
// not in this list. It also takes over the condition that 8057 carries in its row and is open only
// while 8055 is not 1. The stepover 8059 is read from the plan behind the toolpath; its validation
// becomes "true", so the row's lower bound does not apply to this kind.
constexpr SFiveAxisUse kConversionPass[] = {
    {8048},
    {8049},
    {8127},
    {8128},
    {8055},
    {8056, "3", nullptr, "FiveAxisCurMachType() != 1"},
    {8089, "false"},
    {8059, "EvaluateR(ToolpathIn(), 6873)", "true", nullptr, kConversionStepoverHelp},
};
// Reads Curves() where the shared texts of 8022 read TiltCurve(). The enabling text is replaced by
// "true" as well, so here the control stays open at output type 2, where the shared row closes it.
constexpr SFiveAxisUse kConversionTilt[] = {
    {8022, "SetDefault3to5TiltType(Curves(), FiveAxisCurOutputType())",
     "DDV_TiltCurve(%1, FiveAxisCurOutputType(), Curves())", "true"},
    {7956},
    {8023},
    {8024},
    {8060},
    {8061},
};
// The tolerance 8152 is the holder thickness times the factor 8151, at most the arbor clearance
// and at least 0.001. With the default factor 0.5, a thickness of 6 gives 3, an arbor clearance of
// 2 brings that down to 2, and a thickness of 0 ends at 0.001. The stage tolerances 7889 and 8009
// default to the result.
constexpr SFiveAxisUse kConversionGougeShared[] = {
    {8152, "max(min(ToolHolderThickness() * FiveAxisCollHolderClearanceAllowanceFactor(), "
           "FiveAxisCollArborClearance()), 0.001)"},
    {8196, "false"},
};
// The angle bounds that are other parameters compare as plain numbers: a
// distance check would convert the bound to inches in inch mode.
constexpr SFiveAxisUse kConversionGougePrimary[] = {
    {7871, "FiveAxis3to5DlgColl1GougeAvoidance() != 0", nullptr, "true"},
    {7872, "true", nullptr, "false"},
    {7873, nullptr, nullptr, "false"},
    {7874},
    {7875},
    {7882, "false", nullptr, "true"},
    {8189},
    {7876, "Map3to5GougeAvoidanceToExternalCheckStrategy(FiveAxis3to5DlgColl1GougeAvoidance())",
     "true", "true"},
    {7877,
     "Map3to5GougeAvoidanceToExternalAvoidTiltStrategy(FiveAxis3to5DlgColl1GougeAvoidance())"},
    {7897, nullptr, nullptr, "FiveAxis3to5DlgColl1GougeAvoidance() == 3"},
    {7898},
    {7899},
    {7887},
    {7886},
    {7890, "0",
     "DDV_MinMaxReal(%1, 0, 179.99) && DDV_MaxReal(%1, FiveAxisColl1AvoidMaxTiltAngle())",
     kTiltAvoidEnabled},
    {7891, "FiveAxisCollMaxTiltAngle()", "DDV_MinMaxReal(%1, 0.01, 180)", kTiltAvoidEnabled},
    {7892, "-min(90.0, FiveAxisCollMaxTiltAngle())"},
    {7893, "min(90.0, FiveAxisCollMaxTiltAngle())",
     "DDV_MinMaxReal(%1, -90, 90) && "
     "DDV_MinReal(%1, FiveAxisColl1MinAllowedAngleInCutDirection())"},
    {7894},
    {7895},
    {7896},
    {7885},
    {7884, "Map3to5GougeAvoidanceToExternalSideRetractDir(FiveAxis3to5DlgColl1GougeAvoidance())"},
    {7883, "FiveAxisColl1Status()", nullptr, "true"},
    {7889},
};
// Laid over the whole lead and clearance group, whose other rows keep their texts. The lead radii
// come from the plan behind the toolpath but never default below 1: a radius of 0.4 there gives 1
// and a radius of 6 stays 6. The plane height is taken from that plan instead of from the extents.
// Setting 8146 to 5 also changes the link actions, which derive from it through 8145.
constexpr SFiveAxisUse kConversionLinkEdits[] = {
    {8030, "max(1.0, EvaluateR(ToolpathIn(),6945))"},
    {8031, "max(1.0, EvaluateR(ToolpathIn(),6946))"},
    {7903, "EvaluateR(ToolpathIn(), 6756)"},
    {8146, "5"},
};

// Ids only; the texts stay in the groups, and each id here has its row in one of them. The list is
// common to the kinds and is not cut to what one kind uses: 8150, for example, is in neither the
// parallel cuts path group nor the conversion pass list. Ids of both gouge stages are written out
// one by one, so a new first-stage id does not bring its second-stage twin along.
constexpr std::int32_t kUserAdvancedIds[] = {
    8050, 7983, 8033, 8032, 7955, 8059, 8058, 8150, 7879, 7878, 8049, 8165, 8166, 8167, 8168,
    8169, 8170, 8171, 8172, 8173, 8174, 8175, 8176, 8196, 8178, 8187, 7872, 7891, 7890, 7877,
    7885, 7896, 7886, 7893, 7892, 7996, 8010, 8011, 8001, 8005, 8009, 8016, 8007, 8013, 8012,
    8008, 8000, 7910, 7909, 7911, 7908, 7951, 7952, 7953, 7954, 7948, 7949, 7950, 7944, 7945,
    7946, 7947, 7941, 7942, 7943, 7937, 7934, 7935, 7936, 7938, 7939, 7940, 7975, 7974, 7973,
    7972, 7971, 7970, 7969, 7968, 7967, 7956, 7957, 7958, 7871, 7995, 8177,
};
}  // namespace

// The spans view constant tables that live as long as the program, so callers may keep them, and
// FindFiveAxisRow can return a pointer into them.
std::span<const SFiveAxisRow> FiveAxisRows(EFiveAxisGroup group)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a group added without a case.
    switch (group) {
    case EFiveAxisGroup::BaseSwitches:
        return kBaseSwitchRows;
    case EFiveAxisGroup::Cutting:
        return kCuttingRows;
    case EFiveAxisGroup::ToolAxis:
        return kToolAxisRows;
    case EFiveAxisGroup::Collision:
        return kCollisionRows;
    case EFiveAxisGroup::Link:
        return kLinkRows;
    case EFiveAxisGroup::GougeShared:
        return kGougeSharedRows;
    case EFiveAxisGroup::GougePrimary:
        return kGougePrimaryRows;
    case EFiveAxisGroup::GougeSecondary:
        return kGougeSecondaryRows;
    case EFiveAxisGroup::LeadAndClearance:
        return kLeadAndClearanceRows;
    case EFiveAxisGroup::ParallelCutsPath:
        return kParallelCutsPathRows;
    case EFiveAxisGroup::ParallelCutsTilt:
        return kParallelCutsTiltRows;
    case EFiveAxisGroup::KindOwn:
        return kKindOwnRows;
    }
    // Reached only by a value without a case. The empty span makes a loop over the rows do
    // nothing, so a lookup would pass over such a group without notice and its ids would count as
    // unknown.
    return {};
}

// The result views a constant table and holds bare ids; FindFiveAxisRow leads from an id to its
// row.
std::span<const std::int32_t> FiveAxisUserAdvancedIds()
{
    return kUserAdvancedIds;
}

// Returns a list still unmerged: its null texts mean that the row's text holds, so pass each entry
// through ResolveFiveAxisUse before reading a text from it.
std::span<const SFiveAxisUse> FiveAxisUses(EFiveAxisUses uses)
{
    switch (uses) {
    case EFiveAxisUses::MorphPath:
        return kMorphPath;
    case EFiveAxisUses::MorphTilt:
        return kMorphTilt;
    case EFiveAxisUses::SwarfPath:
        return kSwarfPath;
    case EFiveAxisUses::SwarfTilt:
        return kSwarfTilt;
    case EFiveAxisUses::SwarfGougeEdits:
        return kSwarfGougeEdits;
    case EFiveAxisUses::ConversionEntities:
        return kConversionEntities;
    case EFiveAxisUses::ConversionPass:
        return kConversionPass;
    case EFiveAxisUses::ConversionTilt:
        return kConversionTilt;
    case EFiveAxisUses::ConversionGougeShared:
        return kConversionGougeShared;
    case EFiveAxisUses::ConversionGougePrimary:
        return kConversionGougePrimary;
    case EFiveAxisUses::ConversionLinkEdits:
        return kConversionLinkEdits;
    }
    // For a value without a case the result is empty, so a kind that declares such a list would
    // get no parameters from it and no error here.
    return {};
}

// Searches group by group and returns the first row with the id, or null when no group has it. An
// id must therefore stand in one row only: a second row in a later group would never be found. A
// kind's own texts for an id belong in a list of uses, not in a further row.
const SFiveAxisRow* FindFiveAxisRow(std::int32_t id)
{
    // The search covers just the groups named in kAllFiveAxisGroups, so a new group needs an entry
    // there besides its case in FiveAxisRows; without it, uses of its ids would throw.
    for (const EFiveAxisGroup group : kAllFiveAxisGroups)
        for (const SFiveAxisRow& row : FiveAxisRows(group))
            if (row.id == id)
                return &row;
    // Null is an ordinary answer here. Both callers in this file turn it into a logic_error, and a
    // new caller has to test for it as well.
    return nullptr;
}

// Merges one use with its shared row. For the swarf entry of 8049 with the text "2", the default
// changes from "0" to "2", while name, type, unit, validation, enabling condition and help come
// from the row. The id must belong to a group, or the call throws.
SFiveAxisRow ResolveFiveAxisUse(const SFiveAxisUse& use)
{
    const SFiveAxisRow* shared = FindFiveAxisRow(use.id);
    // An unknown id can only come from a mistake in the tables, not from user input, so it raises
    // a logic_error instead of dropping the parameter in silence.
    if (!shared)
        throw std::logic_error("a five-axis use names an id no group holds");
    // Works on a copy, because the row is constant and shared: one kind's replacement texts must
    // not show up in another kind.
    SFiveAxisRow row = *shared;
    // Null stands for "keep the row's text". To lift a restriction a use has to say "true"
    // outright, as the swarf entry of 7876 does for its validation.
    if (use.defaultText)
        row.defaultText = use.defaultText;
    if (use.validation)
        row.validation = use.validation;
    // Independent of the texts above: the swarf entry of 7871 replaces its default and its
    // condition and leaves the validation null between them.
    if (use.enabled)
        row.enabled = use.enabled;
    // Few uses get here with a text; the conversion stepover is one, and its row has no help of
    // its own.
    if (use.help)
        row.help = use.help;
    // Returned by value, so the caller's row outlives both the use and any later lookup; the texts
    // inside still point to constant strings.
    return row;
}

// Finds the second-stage row for a first-stage id by name, not by a fixed distance between ids:
// 7871 leads to 7995, a step of 124, but 8189 to 8190, a step of 1. Given 7871, the name
// FiveAxisColl1Status becomes FiveAxisColl2Status, whose row holds 7995.
std::int32_t FiveAxisSecondaryId(std::int32_t primaryId)
{
    const SFiveAxisRow* primary = FindFiveAxisRow(primaryId);
    // An unknown id gives an empty name, in which the search below finds nothing, so it ends at
    // the same throw as a name without Coll1.
    std::string name = primary ? primary->name : "";
    const std::size_t at = name.find("Coll1");
    if (at != std::string::npos) {
        // The digit is the fifth character of Coll1, hence the offset of 4: in FiveAxisColl1Status
        // the match begins at 8 and the digit is at 12. Only the first match in the name is
        // changed.
        name[at + 4] = '2';
        // The twins stand in these two groups: those of kGougePrimaryRows in the secondary group
        // and that of 8189 among the kinds' own rows. A twin placed in another group would not be
        // found.
        for (const EFiveAxisGroup group : {EFiveAxisGroup::GougeSecondary, EFiveAxisGroup::KindOwn})
            for (const SFiveAxisRow& row : FiveAxisRows(group))
                if (row.name == name)
                    return row.id;
    }
    // Three cases end here: an id in no group, a name without Coll1, and a name whose Coll2 form
    // has no row. Each is a mistake in the tables, so adding a first-stage row to a list that is
    // also declared for the second stage means adding its twin too.
    throw std::logic_error("no secondary row answers a primary gouge avoidance row");
}
