#pragma once
#include "Core/MessageBlock.h"

// Ids of the rest finishing plan's messages in the library's string table.
inline constexpr int kMsgBoxsetInvalidRegion = 5961;
inline constexpr int kMsgReferenceShaftInvalid = 5962;
inline constexpr int kMsgRestTaperedTool = 5963;

// The texts of these ids and of the fillet code's (5965 to 5968),
// registered at load.
std::span<const SMessageText> RestFinishingMessageTexts();
