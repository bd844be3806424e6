#pragma once
#include <cstdint>

#include "plans/MachiningParameters/MachiningParameterIds.h"

// The machining plan kinds that the parameter groups tell apart, and the
// sets of them that share a form of a group.
inline constexpr std::int32_t kKindRasterPasses = 5124;
inline constexpr std::int32_t kKindDetectShallowAreas = 5130;
inline constexpr std::int32_t kKindConstantStepoverFrom2DBoundaries = 5132;
inline constexpr std::int32_t kKindConstantStepoverFromPasses = 5133;
inline constexpr std::int32_t kKindPencilPasses = 5135;
inline constexpr std::int32_t kKindDetectRestAreas = 5136;
inline constexpr std::int32_t kKindToolpathEditing = 5142;
inline constexpr std::int32_t kKindTrimPassesToSurface = 5151;
inline constexpr std::int32_t kKindDetectTheoreticalRestAreas = 5170;
inline constexpr std::int32_t kKindDetectContactAreas = 5172;
inline constexpr std::int32_t kKindAreaClearancePasses = 5173;
inline constexpr std::int32_t kKindWaterlinePasses = 5174;
inline constexpr std::int32_t kKindHorizontalAreaPasses = 5178;
inline constexpr std::int32_t kKindAxiallyOffsetPasses = 5179;
inline constexpr std::int32_t kKindConstantStepoverFrom3DBoundaries = 5189;
inline constexpr std::int32_t kKindCoreRoughingPasses = 5216;
inline constexpr std::int32_t kKindMachineAlongCurve = 5231;
inline constexpr std::int32_t kKindFiveAxisConversion = 5242;
inline constexpr std::int32_t kKindZigZagRoughingPasses = 5240;
inline constexpr std::int32_t kKindBoundaryPasses = 5138;
inline constexpr std::int32_t kKindStockModel = 5141;
inline constexpr std::int32_t kKindRadialPasses = 5143;
inline constexpr std::int32_t kKindSpiralPasses = 5144;
inline constexpr std::int32_t kKindRasterLinking = 5163;
inline constexpr std::int32_t kKindMorphedPasses = 5171;
inline constexpr std::int32_t kKindToolpathSisterTooling = 5207;
inline constexpr std::int32_t kKind2DStockModel = 5211;
inline constexpr std::int32_t kKindCoreRoughingLinking = 5217;
inline constexpr std::int32_t kKindWaterlinePlusParallelPencil = 5225;
inline constexpr std::int32_t kKindMachineAlongCurveLinking = 5232;
inline constexpr std::int32_t kKindFiveAxisMorphBetweenSurfaces = 5233;
inline constexpr std::int32_t kKindImportedPasses = 5236;
inline constexpr std::int32_t kKindImportedPassesLinking = 5237;
inline constexpr std::int32_t kKindZigZagRoughingLinking = 5241;
inline constexpr std::int32_t kKindFiveAxisSwarfMachining = 5245;
inline constexpr std::int32_t kKindFiveAxisParallelCuts = 5251;
inline constexpr std::int32_t kKindRestFinishingLinking = 5252;
inline constexpr std::int32_t kKindConstantStepoverLinking = 5152;

// Area clearance, waterline, horizontal area, core and zig-zag roughing.
constexpr bool IsZLevelKind(std::int32_t kind)
{
    return kind == kKindAreaClearancePasses || kind == kKindWaterlinePasses ||
           kind == kKindHorizontalAreaPasses || kind == kKindCoreRoughingPasses ||
           kind == kKindZigZagRoughingPasses;
}

// The Z-level kinds that clear areas level by level with concentric
// offsets of one width range.
constexpr bool IsClearingKind(std::int32_t kind)
{
    return kind == kKindAreaClearancePasses || kind == kKindCoreRoughingPasses ||
           kind == kKindZigZagRoughingPasses;
}

// The two plans that trim passes of another plan to something.
constexpr bool IsTrimPassesKind(std::int32_t kind)
{
    return kind == kKindTrimPassesToSurface || kind == kKindTrimPassesToHolder;
}
