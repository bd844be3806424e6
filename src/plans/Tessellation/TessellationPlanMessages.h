#pragma once
#include <span>

#include "Core/MessageBlock.h"

// Ids of the tessellation plans' messages in the library's string table.
inline constexpr int kMsgTessellateInvalidEntity = 307;
inline constexpr int kMsgUnableToRedoTessellation = 311;
inline constexpr int kMsgSurfacesOutOfBounds = 1079;
inline constexpr int kMsgTrimCurvesOutsideSurface = 1201;
inline constexpr int kMsgUnoffsetSurfacesFolder = 1044;
inline constexpr int kMsgSurfacesNotOffset = 1059;
inline constexpr int kMsgCurveDegenerate = 1093;
inline constexpr int kMsgTessellationBadWorkPlane = 1094;
inline constexpr int kMsgTessellationBadTolerance = 1095;
inline constexpr int kMsgTessellationEntitiesSkipped = 1096;
// Not in the program's own table: the refusal of a work plane whose steps,
// repeated, would be too many to keep.
inline constexpr int kMsgWorkPlaneTooManySteps = 5931;

// The texts of these ids, registered at load.
std::span<const SMessageText> TessellationPlanMessageTexts();
