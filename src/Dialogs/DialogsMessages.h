#pragma once

// Ids of the plan dialogs' messages in the library's string table.

inline constexpr int kMsgUserAdvancedCaption = 8139;
inline constexpr int kMsgAllTypesFilterText = 149;
inline constexpr int kMsgAllFilesFilterText = 61442;
inline constexpr int kMsgFileChoiceCancelled = 5800;
