#pragma once
#include "Core/MessageBlock.h"

// Ids of the built-in library's own messages in the library's string table.
inline constexpr int kMsgBuiltinNotAvailable = 4050;
inline constexpr int kMsgCodeNotOneExpression = 4051;
// The prompt for a number outside a range, with the minimum as "%1" and the
// maximum as "%2".
inline constexpr int kMsgNumberOutOfRange = 61715;

// The texts of these ids, registered at load.
std::span<const SMessageText> BuiltinMessageTexts();
