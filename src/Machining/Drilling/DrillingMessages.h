#pragma once
#include "Core/MessageBlock.h"

// Ids of the drilling plans' messages in the library's string table.

inline constexpr int kMsgDrillingPointsFileNotOpened = 5920;
inline constexpr int kMsgDrillingPointsLineNotPoint = 5921;
inline constexpr int kMsgDetectedHolesNotAvailable = 5922;
inline constexpr int kMsgDrillingBadWorkPlane = 5923;

// The texts of these ids, registered at load.
std::span<const SMessageText> DrillingMessageTexts();
