#pragma once
#include <cstdint>

#include "Machining/Tools/ToolParameters.h"
#include "Macro/MacroType.h"

// Ids of the machining plan parameters that the parameter groups declare or
// refer to, beside the tool ids of ToolParam.
namespace MachParam {
using namespace ToolParam;

inline constexpr std::int32_t ShaftProfileMinShaftRadius = 6760;
inline constexpr std::int32_t ToolIsBallNosed = 6772;
inline constexpr std::int32_t ToolFlatRadius = 6782;
inline constexpr std::int32_t DriveBoundaries = 6803;
inline constexpr std::int32_t Tolerance = 6813;
inline constexpr std::int32_t Surfaces = 6831;
inline constexpr std::int32_t MachiningPasses = 6832;
inline constexpr std::int32_t ToolARotation = 6833;
inline constexpr std::int32_t ToolBRotation = 6834;
inline constexpr std::int32_t SourcePlan = 6841;
inline constexpr std::int32_t ToolShaftRadius = 6846;
inline constexpr std::int32_t ToolThickness = 6851;
inline constexpr std::int32_t StepMachTolerance = 6860;
inline constexpr std::int32_t LinkCutterNarrowByPercent = 6953;
inline constexpr std::int32_t ToolpathIn = 6966;
inline constexpr std::int32_t ConstraintBoundaries = 6977;
inline constexpr std::int32_t EnableTrimToSurfaces = 6990;
inline constexpr std::int32_t LinkerToolThickness = 7024;
inline constexpr std::int32_t LinkerToolCornerRadius = 7025;
inline constexpr std::int32_t MachiningPassesIn = 7088;
inline constexpr std::int32_t ToolLibraryToolHolderID = 7264;
inline constexpr std::int32_t ProtectedSurfaces = 7288;
inline constexpr std::int32_t LinkerToolFluteLength = 7298;
inline constexpr std::int32_t MachNullParameter = 7311;
inline constexpr std::int32_t ShaftProfileEnable = 7327;
inline constexpr std::int32_t ShaftProfileMaxShaftRadius = 7337;
inline constexpr std::int32_t FluteBodyState = 7387;
inline constexpr std::int32_t ShaftProfileMaxShaftDiameter = 7423;
inline constexpr std::int32_t ShaftProfileMinShaftDiameter = 7424;
inline constexpr std::int32_t ToolCRotation = 7427;
inline constexpr std::int32_t ToolpathNumber = 7445;
inline constexpr std::int32_t ToolCutterDiameterAdjusted = 7459;
inline constexpr std::int32_t DrillingToolARotation = 7536;
inline constexpr std::int32_t DrillingToolBRotation = 7537;
inline constexpr std::int32_t DrillingToolCRotation = 7538;
inline constexpr std::int32_t DrillingPlansIn = 7547;
inline constexpr std::int32_t DrillingCycleType = 7548;
inline constexpr std::int32_t ToolShaftRadiusUnAdjusted = 7552;
inline constexpr std::int32_t ToolFlatRadiusUnAdjusted = 7553;
inline constexpr std::int32_t ToolLife = 7556;
inline constexpr std::int32_t ToolHolderCatalogue = 7562;
inline constexpr std::int32_t ToolIsBallNosedUnAdjusted = 7579;
inline constexpr std::int32_t DrillingGougeProtection = 7591;
inline constexpr std::int32_t DisplayGlobalRotation = 7617;
inline constexpr std::int32_t PreferredRotationModel = 7618;
inline constexpr std::int32_t DrillingDepthOvershoot = 7643;
inline constexpr std::int32_t DrillingDepthOvershootDistance = 7644;
inline constexpr std::int32_t HighestDiameter = 7745;
inline constexpr std::int32_t ToolMinimumDiameter = 8188;
}  // namespace MachParam

// Plan kinds whose groups differ from the rest.
inline constexpr std::int32_t kKindMachiningBase = 5128;
inline constexpr std::int32_t kKindShaftProfile = 5134;
inline constexpr std::int32_t kKindFilletSurfaces = 5177;
inline constexpr std::int32_t kKindTrimPassesToHolder = 5209;
inline constexpr std::int32_t kKindLoadToolpaths = 5214;
inline constexpr std::int32_t kKindDrillingCycle = 5222;
inline constexpr std::int32_t kKindRestFinishingPasses = 5248;

// Categories of plan kinds that the groups tell apart.
inline constexpr std::int32_t kCategoryLinkingPlans = 7;
inline constexpr std::int32_t kCategoryFiveAxisPlans = 11;

// The macro types of the groups' parameters.
namespace MachType {
inline constexpr CMacroType Bool{MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL};
inline constexpr CMacroType Int{MACRO_FLAG_SINGLET, MACRO_TYPE_INT};
inline constexpr CMacroType Real{MACRO_FLAG_SINGLET, MACRO_TYPE_REAL};
inline constexpr CMacroType String{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};
inline constexpr CMacroType RealList{0, MACRO_TYPE_REAL};
inline constexpr CMacroType IntList{0, MACRO_TYPE_INT};
inline constexpr CMacroType StringList{0, MACRO_TYPE_STRING};
}  // namespace MachType
