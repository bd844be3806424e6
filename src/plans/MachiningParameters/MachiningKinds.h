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
