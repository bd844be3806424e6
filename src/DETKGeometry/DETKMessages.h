#pragma once
#include <span>

#include "Core/MessageBlock.h"

// Ids of the CATIA geometry's messages in the library's string table.
inline constexpr int kMsgDETKSurfaceHasNoGeometry = 1086;

std::span<const SMessageText> DETKMessageTexts();
