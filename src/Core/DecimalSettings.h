#pragma once
#include <atomic>
#include <cstdint>
#include <string_view>

// How numbers are written for the user, process-wide. The library edition
// keeps the start-up values; only a stand-alone start-up that chooses a
// length unit changes the places.
inline constexpr std::string_view DecimalSymbol = ".";
inline std::atomic<std::int32_t> DecimalPlaces{4};         // distances
inline std::atomic<std::int32_t> ReducedDecimalPlaces{4};  // distances where room is short
inline constexpr std::int32_t AngleDecimalPlaces = 3;
