#pragma once
#include <array>
#include <cstdint>
#include <utility>

// Globals of the data exchange plans, built at load: a table of the digit
// pairs (0, 0) to (9, 9) and three identifiers taken in turn from a counter
// that starts at 1.
struct SDataExchangeGlobals
{
    std::array<std::pair<std::int32_t, std::int32_t>, 10> digitPairs{};
    std::int32_t identifiers[3] = {};
};

void BuildDataExchangeGlobals();
const SDataExchangeGlobals& DataExchangeGlobals();
// The counter the identifiers come from; the next one it gives.
std::int32_t NextDataExchangeIdentifier();
