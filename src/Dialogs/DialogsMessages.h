#pragma once

// Ids of the plan dialogs' messages in the library's string table.

inline constexpr int kMsgUserVariableReference = 1070;
inline constexpr int kMsgUserVariablesUnresolved = 1071;
inline constexpr int kMsgUserVariableNotExpression = 5772;
