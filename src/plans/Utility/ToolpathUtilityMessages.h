#pragma once
#include <span>

#include "Core/MessageBlock.h"

// Ids of the texts of the plans that load, split and combine toolpaths.

inline constexpr int kMsgToolpathNumberOutOfRange = 5990;
inline constexpr int kMsgMemberNotToolpathCollection = 5991;
// %d, %s, %d, %d: the number, the input plan, its toolpaths, the last number
inline constexpr int kMsgToolpathNumberBeyondInput = 4128;
// %d, %s: the number, the input plan
inline constexpr int kMsgInputHoldsNoToolpath = 4129;
inline constexpr int kMsgSisterIndexBeyondPieces = 5992;
inline constexpr int kMsgSisterToolpathWithoutFrags = 5993;
inline constexpr int kMsgCombineListsItself = 5994;
inline constexpr int kMsgSisterRotationDiffers = 5290;
// %s: the file, each
inline constexpr int kMsgAPTImportFailedAt = 4100;
inline constexpr int kMsgAPTImportNotAFile = 4101;
inline constexpr int kMsgAPTImportUnopened = 4102;  // %s, %s: the file, the system's cause
inline constexpr int kMsgAPTImportNothing = 4103;

// The texts of these ids, registered at load.
std::span<const SMessageText> ToolpathUtilityMessageTexts();
