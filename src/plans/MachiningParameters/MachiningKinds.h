#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

// The sets of machining plan kinds that share a form of a group.

// Area clearance, waterline, horizontal area, core and zig-zag roughing.
constexpr bool IsZLevelKind(std::int32_t kind)
{
    return kind == kTypeAreaClearancePassesPlan || kind == kTypeWaterlinePassesPlan ||
           kind == kTypeHorizontalAreaPassesPlan || kind == kTypeCoreRoughingPassesPlan ||
           kind == kTypeZigZagRoughingPassesPlan;
}

// The Z-level kinds that clear areas level by level with concentric
// offsets of one width range.
constexpr bool IsClearingKind(std::int32_t kind)
{
    return kind == kTypeAreaClearancePassesPlan || kind == kTypeCoreRoughingPassesPlan ||
           kind == kTypeZigZagRoughingPassesPlan;
}

// The plans that drop the tool along a pattern of lines: raster, radial,
// spiral and morphed.
constexpr bool IsPatternKind(std::int32_t kind)
{
    return kind == kTypeRasterPassesPlan || kind == kTypeRadialPassesPlan ||
           kind == kTypeSpiralPassesPlan || kind == kTypeMorphedPassesPlan;
}

// The two plans that trim passes of another plan to something.
constexpr bool IsTrimPassesKind(std::int32_t kind)
{
    return kind == kTypeTrimPassesToSurfacePlan || kind == kTypeTrimPassesToHolderPlan;
}
