#pragma once
#include <span>

#include "Core/MessageBlock.h"

// Ids of the CATIA geometry's messages in the library's string table.
inline constexpr int kMsgDETKSurfaceHasNoGeometry = 1086;
inline constexpr int kMsgDETKIncomplete = 1088;
inline constexpr int kMsgDETKUnreadableEntity = 1098;
inline constexpr int kMsgDETKNoModels = 1211;
inline constexpr int kMsgDETKDamagedRecord = 2522;
inline constexpr int kMsgDETKOffsetCurve3D = 2523;

std::span<const SMessageText> DETKMessageTexts();
