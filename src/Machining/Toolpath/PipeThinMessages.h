#pragma once
#include <span>

#include "Core/MessageBlock.h"

// Ids of the pipe-thin toolpath writer's texts in the library's string table.

inline constexpr int kMsgRemovedLargeCircularMove = 1220;

// The texts of these ids, registered at load.
std::span<const SMessageText> PipeThinMessageTexts();
