#pragma once
#include "Core/MessageBlock.h"

// Ids of the boundary and area detection plans' messages in the library's
// string table.
inline constexpr int kMsgTriangulationCoarserThanRestDepth = 38;
inline constexpr int kMsgReferenceCutterSmaller = 1265;
// %s, %d, %s: the plan given as BoundariesIn, its kind, the kind's name
inline constexpr int kMsgBoundariesInHoldsPlan = 4141;
// %d, %s: the entity's type number, the type's name
inline constexpr int kMsgBoundariesInHoldsOther = 4142;

// The texts of these ids, registered at load. The tool axis mismatch of the
// reference toolpaths is the stock model's message 1264.
std::span<const SMessageText> AreaDetectionMessageTexts();
