#pragma once
#include <span>

#include "Core/MessageBlock.h"

// Ids of the linker's messages in the library's string table.
inline constexpr int kMsgCycleToolpathEmpty = 1037;
inline constexpr int kMsgNoSafePathToSafeZ = 1221;
inline constexpr int kMsgNoSafePathToHomePoint = 1222;
inline constexpr int kMsgHorizontalLeadsBlocked = 1230;

// The texts of these ids, registered at load.
std::span<const SMessageText> LinkerMessageTexts();
