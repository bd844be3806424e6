#pragma once
#include "Core/MessageBlock.h"

// Ids of the tessellated entities' messages in the library's string table.

inline constexpr int kMsgDrillingDataName = 973;

// The texts of these ids, registered at load.
std::span<const SMessageText> TessellationMessageTexts();
