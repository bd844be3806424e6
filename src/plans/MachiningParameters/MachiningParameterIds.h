/*
 * Gives names to the numbers by which parameter groups declare, look up and cross-reference plan
 * parameters, and to the plan kinds and categories that change a group's form. The ids are plain
 * integers, so the same constant serves for a row's declaration, for the call text that reads it
 * and for finding it again on a loaded plan. The macro type constants at the end say what sort of
 * value a row holds, either a single one or a list.
 */
#pragma once
#include <cstdint>

#include "Machining/Tools/ToolParameters.h"
#include "Macro/MacroType.h"

// Ids of the machining plan parameters that the parameter groups declare or
// refer to, beside the tool ids of ToolParam.
namespace MachParam {
using namespace ToolParam;

// The ids run in ascending order with gaps. Each number must stay unique: the first declaration of
// an id wins, so a second parameter sharing a number would lose its row. A name must also not
// repeat one in ToolParam, or unqualified uses after "using namespace MachParam" become ambiguous.
inline constexpr std::int32_t Extents = 6758;
// Tied to ShaftProfileMinShaftDiameter when a version 4 plan loads. A stored radius text "3.0"
// that differs from the declared default becomes the diameter "2.0 * (3.0)", and the radius is
// rewritten as the diameter's call over 2.0.
inline constexpr std::int32_t ShaftProfileMinShaftRadius = 6760;
inline constexpr std::int32_t TrimBoundaryARotation = 6762;
inline constexpr std::int32_t TrimBoundaryBRotation = 6765;
inline constexpr std::int32_t TrimPassARotation = 6770;
inline constexpr std::int32_t TrimPassBRotation = 6771;
inline constexpr std::int32_t ToolIsBallNosed = 6772;
inline constexpr std::int32_t ToolFlatRadius = 6782;
inline constexpr std::int32_t MinOffset = 6802;
inline constexpr std::int32_t DriveBoundaries = 6803;
inline constexpr std::int32_t Tolerance = 6813;
inline constexpr std::int32_t MaxOffset = 6826;
inline constexpr std::int32_t Surfaces = 6831;
inline constexpr std::int32_t MachiningPasses = 6832;
inline constexpr std::int32_t ToolARotation = 6833;
inline constexpr std::int32_t ToolBRotation = 6834;
inline constexpr std::int32_t SourcePlan = 6841;
// The first of the rows MakeDerivedCutterRows supplies. Its default comes from the caller; the
// drilling tool passes the text made by MakeShaftRadiusText.
inline constexpr std::int32_t ToolShaftRadius = 6846;
// A drilling cycle tool starts this at 0, as it does the XY and Z thicknesses, and puts no range
// on it.
inline constexpr std::int32_t ToolThickness = 6851;
inline constexpr std::int32_t ContactAngleLo = 6852;
inline constexpr std::int32_t ContactAngleHi = 6853;
inline constexpr std::int32_t ContactAngleTol = 6854;
inline constexpr std::int32_t PosZLo = 6855;
inline constexpr std::int32_t PosZHi = 6856;
inline constexpr std::int32_t PosSmoothTol = 6857;
inline constexpr std::int32_t PosSmoothZNormLimit = 6858;
inline constexpr std::int32_t PosSmoothAngThreshold = 6859;
inline constexpr std::int32_t StepMachTolerance = 6860;
inline constexpr std::int32_t StepMaxNormalChange = 6861;
inline constexpr std::int32_t StepContactPointChordChange = 6862;
inline constexpr std::int32_t StepMinHorizontalChange = 6863;
inline constexpr std::int32_t ThinCurveTolerance = 6864;
inline constexpr std::int32_t ThinSegmentLengthMax = 6865;
inline constexpr std::int32_t ThinSegmentLengthMin = 6866;
inline constexpr std::int32_t ThinAngleTolerance = 6867;
inline constexpr std::int32_t ThinArcEnable = 6868;
inline constexpr std::int32_t MachStepover = 6873;
inline constexpr std::int32_t Stepdown = 6874;
inline constexpr std::int32_t ShaftProfileSliceHeight = 6876;
inline constexpr std::int32_t ShaftProfileTolerance = 6877;
inline constexpr std::int32_t PosContactOnly = 6881;
inline constexpr std::int32_t LinkVerticalLeadInRadius = 6945;
inline constexpr std::int32_t LinkVerticalLeadOutRadius = 6946;
inline constexpr std::int32_t LinkCutterNarrowByPercent = 6953;
inline constexpr std::int32_t ToolpathIn = 6966;
inline constexpr std::int32_t StepMaxVerticalChange = 6971;
inline constexpr std::int32_t EnableTrimToBoundaries = 6975;
inline constexpr std::int32_t ConstraintBoundaries = 6977;
inline constexpr std::int32_t KeepExteriorOfPasses = 6978;
inline constexpr std::int32_t TrimBoundaryThickness = 6981;
inline constexpr std::int32_t PosSmoothZNormLimitV = 6983;
inline constexpr std::int32_t JoinGaps = 6984;
inline constexpr std::int32_t PosSmoothEdgeAngleThreshold = 6986;
inline constexpr std::int32_t ArcLinearisationTolerance = 6987;
// Loading a version 4 plan that has a ProtectedSurfaces input replaces this default with a test
// that the surfaces' key is not null, whatever text was stored. Without such an input the stored
// text stays.
inline constexpr std::int32_t EnableTrimToSurfaces = 6990;
inline constexpr std::int32_t OverThickness = 6993;
inline constexpr std::int32_t DefragmentThickness = 6997;
inline constexpr std::int32_t TrimToSurfaceResolution = 6999;
inline constexpr std::int32_t TrimToSurfaceTolerance = 7001;
inline constexpr std::int32_t TrimToSurfJoinGaps = 7003;
inline constexpr std::int32_t TrimToSurfFragmentAllowance = 7005;
inline constexpr std::int32_t TrimToSurfExtension = 7007;
inline constexpr std::int32_t EnableTrimToZRange = 7008;
inline constexpr std::int32_t LinkerToolThickness = 7024;
inline constexpr std::int32_t LinkerToolCornerRadius = 7025;
// The base of the fibre offset tolerances. An area detection plan may set it to 0, so a formula
// using it needs a fallback wherever its result must be above 0.
inline constexpr std::int32_t MachConstStepoverHorizontal = 7085;
inline constexpr std::int32_t MachConstStepoverVertical = 7086;
inline constexpr std::int32_t MachiningPassesIn = 7088;
inline constexpr std::int32_t AdaptiveStepdown = 7096;
inline constexpr std::int32_t AdaptiveStepDownMin = 7097;
inline constexpr std::int32_t AdaptiveStepDownPrecision = 7098;
inline constexpr std::int32_t AdaptiveStepDownBetweenDistanceOffset = 7099;
inline constexpr std::int32_t AdaptiveStepDownDiff = 7100;
inline constexpr std::int32_t StepDownInflexionGradient = 7101;
inline constexpr std::int32_t StepDownInflexionTolerance = 7102;
inline constexpr std::int32_t StepDownInflexionToleranceAvoidance = 7103;
inline constexpr std::int32_t StepDownInflexionToleranceBottom = 7104;
inline constexpr std::int32_t StepDownEvenLastSteps = 7105;
inline constexpr std::int32_t MachConstStepover2D = 7128;
inline constexpr std::int32_t MaxHorizontalStepChange = 7129;
inline constexpr std::int32_t ToolLibraryToolHolderID = 7264;
// The upgrade of version 4 plans asks only whether an input record with this id exists. Whether
// its key is null is left to the macro text, which decides when it is evaluated.
inline constexpr std::int32_t ProtectedSurfaces = 7288;
inline constexpr std::int32_t StraightLineAngleTolerance = 7294;
inline constexpr std::int32_t StraightLineEnable = 7295;
inline constexpr std::int32_t LinkerToolFluteLength = 7298;
// Stands for "no parameter", as when a plan kind has no source plan. It is an ordinary nonzero
// number, so compare with this name and not with 0.
inline constexpr std::int32_t MachNullParameter = 7311;
inline constexpr std::int32_t ThickenedShaftRadius = 7315;
inline constexpr std::int32_t SurfaceTrimKeepExterior = 7325;
// The upgrade of radius limits looks only for the presence of this parameter, not its value: a
// plan without it skips the step, while a plan with profiling switched off is still converted.
inline constexpr std::int32_t ShaftProfileEnable = 7327;
// Converted like the minimum radius but independently of it: if only one of the two texts was
// changed in the file, only that one moves to its diameter.
inline constexpr std::int32_t ShaftProfileMaxShaftRadius = 7337;
inline constexpr std::int32_t TrimBoundaries = 7363;
inline constexpr std::int32_t PosFlatSmoothTol = 7364;
inline constexpr std::int32_t FluteBodyState = 7387;
inline constexpr std::int32_t TrimToSurfaceSimultanious = 7399;
inline constexpr std::int32_t TrimToSurfacePerZLevel = 7400;
inline constexpr std::int32_t PosSmoothSurroundNormalDeviation = 7406;
inline constexpr std::int32_t PosSmoothTriangleExpandLimit = 7407;
inline constexpr std::int32_t PosSmoothMinProportionSmoothed = 7408;
// Takes over a stored radius only if the plan declares this id and the doubled text is still one
// macro expression; otherwise both the radius and the diameter are left as loaded.
inline constexpr std::int32_t ShaftProfileMaxShaftDiameter = 7423;
inline constexpr std::int32_t ShaftProfileMinShaftDiameter = 7424;
inline constexpr std::int32_t ToolCRotation = 7427;
inline constexpr std::int32_t TrimPassCRotation = 7428;
inline constexpr std::int32_t TrimBoundaryCRotation = 7429;
inline constexpr std::int32_t ToolpathNumber = 7445;
// For a drilling cycle tool this defaults to ToolCutterDiameter and carries the check for 0 or
// more, which the plain diameter lacks there.
inline constexpr std::int32_t ToolCutterDiameterAdjusted = 7459;
inline constexpr std::int32_t RasterStepoverMode = 7518;
inline constexpr std::int32_t DrillingToolARotation = 7536;
inline constexpr std::int32_t DrillingToolBRotation = 7537;
inline constexpr std::int32_t DrillingToolCRotation = 7538;
// The default shank diameter of a drilling tool comes from the collection at input index 0 of this
// parameter, together with the flute diameter.
inline constexpr std::int32_t DrillingPlansIn = 7547;
// Drives nearly every drilling default. Type 3 is a mixed case: it has the 90 degree tip of the
// unnamed types but the long body of the drills, 6 shank diameters instead of 4.
inline constexpr std::int32_t DrillingCycleType = 7548;
inline constexpr std::int32_t ToolShaftRadiusUnAdjusted = 7552;
inline constexpr std::int32_t ToolFlatRadiusUnAdjusted = 7553;
inline constexpr std::int32_t ToolLife = 7556;
inline constexpr std::int32_t ToolHolderCatalogue = 7562;
inline constexpr std::int32_t ToolIsBallNosedUnAdjusted = 7579;
// Any nonzero value enables the holder thickness of the drilling tool.
inline constexpr std::int32_t DrillingGougeProtection = 7591;
inline constexpr std::int32_t DisplayGlobalRotation = 7617;
inline constexpr std::int32_t PreferredRotationModel = 7618;
inline constexpr std::int32_t DrillingDepthOvershoot = 7643;
// Editable only while DrillingDepthOvershoot equals 1. Drills default to the tip length plus
// 0.001; types other than drills and 8 get a negative default, minus half the body's first
// diameter. Negative values are valid as long as the body length plus this distance stays above 0.
inline constexpr std::int32_t DrillingDepthOvershootDistance = 7644;
inline constexpr std::int32_t StepDownInflexionToleranceEnable = 7670;
// A value of exactly 0 makes the flute diameter of tools other than type 8 fall back to 10.0.
inline constexpr std::int32_t HighestDiameter = 7745;
inline constexpr std::int32_t EnableTrimToParametricValues = 7777;
inline constexpr std::int32_t TrimSegmentIndices = 7778;
inline constexpr std::int32_t TrimSegmentParametricValues = 7779;
inline constexpr std::int32_t ThinOffsetCurveTolerance = 7792;
inline constexpr std::int32_t CuspHeightTarget = 7844;
inline constexpr std::int32_t CuspHeightEnabled = 7845;
inline constexpr std::int32_t CuspHeightDefault = 7846;
inline constexpr std::int32_t PassesConstantZLevels = 7863;
inline constexpr std::int32_t ThinSegmentLengthMaxEnable = 8041;
inline constexpr std::int32_t StackedPasses = 8045;
inline constexpr std::int32_t ToolMinimumDiameter = 8188;
}  // namespace MachParam

// Plan kinds whose groups differ from the rest.
inline constexpr std::int32_t kKindMachiningBase = 5128;
// GetSourceParameter treats this kind apart: its source is the plan's first input.
inline constexpr std::int32_t kKindShaftProfile = 5134;
inline constexpr std::int32_t kKindFilletSurfaces = 5177;
inline constexpr std::int32_t kKindTrimPassesToHolder = 5209;
inline constexpr std::int32_t kKindLoadToolpaths = 5214;
inline constexpr std::int32_t kKindDrillingCycle = 5222;
inline constexpr std::int32_t kKindRestFinishingPasses = 5248;

// Categories of plan kinds that the groups tell apart.
inline constexpr std::int32_t kCategoryLinkingPlans = 7;
// Kinds and categories are both std::int32_t, and DeclareCutterParameters takes them side by side,
// so swapping the two compiles without complaint.
inline constexpr std::int32_t kCategoryFiveAxisPlans = 11;

// The macro types of the groups' parameters.
namespace MachType {
// The singlet flag marks a single value; the list types further down carry 0 in its place and
// share the same element types.
inline constexpr CMacroType Bool{MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL};
inline constexpr CMacroType Int{MACRO_FLAG_SINGLET, MACRO_TYPE_INT};
inline constexpr CMacroType Real{MACRO_FLAG_SINGLET, MACRO_TYPE_REAL};
inline constexpr CMacroType String{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};
// Used for the tool body and holder definitions. A list may be empty: the drilling holder defaults
// to "[r: ]", whereas the body gets four reals.
inline constexpr CMacroType RealList{0, MACRO_TYPE_REAL};
inline constexpr CMacroType IntList{0, MACRO_TYPE_INT};
inline constexpr CMacroType StringList{0, MACRO_TYPE_STRING};
}  // namespace MachType
