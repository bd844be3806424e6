#pragma once
#include "Core/MessageBlock.h"

// Ids of the rest finishing plan's messages in the library's string table.
inline constexpr int kMsgRestFinishingPassesNotAvailable = 5960;
inline constexpr int kMsgBoxsetInvalidRegion = 5961;

// The texts of these ids, registered at load.
std::span<const SMessageText> RestFinishingMessageTexts();
