#pragma once
#include <cstdint>

// Ids of the fillet code's messages; their texts are registered with the
// rest finishing plan's.
inline constexpr int kMsgFilletStepdownInvalid = 5965;
inline constexpr int kMsgFilletStepoverInvalid = 5966;
inline constexpr int kMsgFilletPassesCapped = 5967;
inline constexpr int kMsgFilletInsertionsCapped = 5968;

// More passes than this in one sequence are not made.
inline constexpr std::uint64_t kMaxSequencePasses = 10000;
