#pragma once
#include "Core/MessageBlock.h"

// Ids of the machining utility plans' messages in the library's string table.
inline constexpr int kMsgToolpathMayContainLoops = 1099;
// Not in the program's own table: a curve that cannot be followed.
inline constexpr int kMsgCurvePointNotFinite = 5985;

// The texts of these ids, registered at load.
std::span<const SMessageText> UtilityMessageTexts();
