#pragma once

// Ids of the evaluator factory's messages in the library's string table.
inline constexpr int kMsgNoEvaluatorForType = 9;
