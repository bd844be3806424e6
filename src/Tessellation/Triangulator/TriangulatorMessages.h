#pragma once
#include "Core/MessageBlock.h"

// Ids of the surface triangulator's own messages in the library's string table.
inline constexpr int kMsgTriangulatorBadSetting = 1091;
inline constexpr int kMsgTriangulatorNotANumber = 1092;

// The texts of these ids, registered at load.
std::span<const SMessageText> TriangulatorMessageTexts();
