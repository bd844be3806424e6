#pragma once
#include <cstdint>

#include "Core/MessageBlock.h"

class ILogContext;

// Ids of the stock model's messages in the library's string table.
inline constexpr int kMsgUnlinkedPassesForStockModel = 1263;
inline constexpr int kMsgToolpathAxisMismatch = 1264;
// Not in the program's own table: limits and inputs the program did not check.
inline constexpr int kMsgStockGridOverBudget = 5970;
inline constexpr int kMsgStockBoundaryInvalid = 5971;
inline constexpr int kMsgStockToolClassesExhausted = 5972;
inline constexpr int kMsgStockHeightsNotNumbers = 5973;
inline constexpr int kMsgStockNoToolSets = 5974;
inline constexpr int kMsgStockResolutionNotPositive = 5975;
inline constexpr int kMsgStockGridSize = 5976;
// What to change when a toolpath stands along another tool axis than the
// stock model's boundaries: %g x 6, the toolpath's A, B and C rotations and
// then the boundaries', in degrees.
inline constexpr int kMsgStockAxisWhatToChange = 4201;

// The texts of these ids, registered at load.
std::span<const SMessageText> StockModelMessageTexts();

// Logs the grid-size message at level 3 and raises CPlanAbortException with it.
[[noreturn]] void RaiseStockGridOverBudget(std::int64_t nx, std::int64_t ny,
                                           const ILogContext* log);
