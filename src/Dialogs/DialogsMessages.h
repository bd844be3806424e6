#pragma once
#include "Core/MessageBlock.h"

// Ids of the plan dialogs' messages in the library's string table.

inline constexpr int kMsgUserAdvancedCaption = 8139;
inline constexpr int kMsgAllTypesFilterText = 149;
inline constexpr int kMsgAllFilesFilterText = 61442;
inline constexpr int kMsgFileChoiceCancelled = 5800;
inline constexpr int kMsgConflictingToolNumbers = 802;
// The verification list's column headers, "Toolpath Name" to "Tool Holder".
inline constexpr int kMsgVerificationHeaderFirst = 836;
inline constexpr int kMsgPostProcessorBrowseFailed = 5801;
inline constexpr int kMsgStepInBelowMinOffset = 7467;
inline constexpr int kMsgStepInBelowMinOffsetAborted = 7468;

// The texts of these ids, registered at load.
std::span<const SMessageText> DialogsMessageTexts();
