#pragma once
#include "Core/MessageBlock.h"

// Ids of the drilling dialogs' texts in the library's string table.
inline constexpr int kMsgColumnPart = 1046;
inline constexpr int kMsgColumnStartDistance = 1047;
inline constexpr int kMsgColumnEndDistance = 1048;
inline constexpr int kMsgColumnDepth = 1049;
inline constexpr int kMsgColumnStartDiameter = 1050;
inline constexpr int kMsgColumnEndDiameter = 1051;
inline constexpr int kMsgHoleShapeInvalid = 1052;
inline constexpr int kMsgDrillTechnologyTitle = 7226;
inline constexpr int kMsgReamerTechnologyTitle = 7243;
inline constexpr int kMsgTapTechnologyTitle = 7256;
inline constexpr int kMsgBoreTechnologyTitle = 7575;

// The texts of these ids, registered at load.
std::span<const SMessageText> DrillingDialogMessageTexts();
