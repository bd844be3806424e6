#pragma once
#include "Core/MessageBlock.h"

// Ids of the IGES reader's messages in the library's string table.
inline constexpr int kMsgIGESInvalidFormNumber = 5037;

// The texts of these ids, registered at load.
std::span<const SMessageText> IGESMessageTexts();
