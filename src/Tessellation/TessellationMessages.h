#pragma once
#include "Core/MessageBlock.h"

// Ids of the tessellated entities' messages in the library's string table.

inline constexpr int kMsgWorkPlaneRotateStep = 426;
inline constexpr int kMsgWorkPlaneTranslateStep = 428;
inline constexpr int kMsgWorkPlaneScaleStep = 430;
inline constexpr int kMsgWorkPlaneMirrorStep = 432;
inline constexpr int kMsgDrillingDataName = 973;
inline constexpr int kMsgToolpathName = 440;
inline constexpr int kMsgCircleTaskLabel = 981;

// The texts of these ids, registered at load.
std::span<const SMessageText> TessellationMessageTexts();
