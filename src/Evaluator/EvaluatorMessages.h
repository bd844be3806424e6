#pragma once

// Ids of the geometry evaluators' messages in the library's string table.
inline constexpr int kMsgNoEvaluatorForType = 9;
