#pragma once
#include "Core/MessageBlock.h"

// Ids of the area detection plans' messages in the library's string table.
inline constexpr int kMsgTriangulationCoarserThanRestDepth = 38;
inline constexpr int kMsgReferenceCutterSmaller = 1265;

// The texts of these ids, registered at load. The tool axis mismatch of the
// reference toolpaths is the stock model's message 1264.
std::span<const SMessageText> AreaDetectionMessageTexts();
