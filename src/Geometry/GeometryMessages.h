#pragma once
#include "Core/MessageBlock.h"

// Ids of the geometry kernels' messages in the library's string table.
inline constexpr int kMsgLoopOrGougeAt = 1100;
inline constexpr int kMsgClosingCuspOutsideTolerance = 1101;

// The texts of these ids, registered at load.
std::span<const SMessageText> GeometryMessageTexts();
