#pragma once
#include "Core/MessageBlock.h"

// Ids of the five-axis plans' messages in the library's string table. Not in
// the program's own table: the motion engine that computes the toolpaths of
// these kinds is not part of this library, and a run must say so.
inline constexpr int kMsgFiveAxisEngineMissing = 5957;

// The texts of these ids, registered at load.
std::span<const SMessageText> FiveAxisMessageTexts();
