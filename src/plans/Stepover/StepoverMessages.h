#pragma once
#include "Core/MessageBlock.h"

// Ids of the axially offset passes' own messages in the library's string table.
inline constexpr int kMsgAxialOffsetUncopiedType = 5904;

// The texts of these ids, registered at load.
std::span<const SMessageText> StepoverMessageTexts();
