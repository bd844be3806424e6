#pragma once
#include "Core/MessageBlock.h"

// Ids of the post-processing messages in the library's string table.
inline constexpr int kMsgCLDFieldNotNumber = 4062;  // %s: the field
inline constexpr int kMsgCLDRecordTooLong = 4068;   // %d: the most fields

// The texts of these ids, registered at load.
std::span<const SMessageText> PostProcessingMessageTexts();
