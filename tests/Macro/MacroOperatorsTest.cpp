#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "Macro/MacroOperators.h"

using MacroOperators::CIntDivisor;

namespace {
// Small values, the values on both sides of every power of two, the int
// limits and a spread of others: where a multiplication by a magic number
// would round wrong first.
std::vector<std::int32_t> EdgeInts(std::int32_t small, int spread, unsigned seed)
{
    std::vector<std::int32_t> values;
    for (std::int32_t v = -small; v <= small; ++v)
        values.push_back(v);
    for (int k = 1; k < 31; ++k)
        for (int e = -2; e <= 2; ++e) {
            const std::int64_t v = (std::int64_t{1} << k) + e;
            if (v <= INT_MAX) {
                values.push_back(static_cast<std::int32_t>(v));
                values.push_back(static_cast<std::int32_t>(-v));
            }
        }
    values.insert(values.end(), {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1});
    std::mt19937 random(seed);
    for (int i = 0; i < spread; ++i)
        values.push_back(static_cast<std::int32_t>(random()));
    return values;
}
}  // namespace

// A constant divisor divides by a multiplication: quotient and remainder
// must be those of / and % for every dividend.
TEST(CIntDivisor, DividesAsTheDivisionDoes)
{
    const std::vector<std::int32_t> dividends = EdgeInts(1000, 1000, 1);
    for (const std::int32_t d : EdgeInts(300, 300, 2)) {
        if (!CIntDivisor::Usable(d))
            continue;
        const CIntDivisor divisor(d);
        for (const std::int32_t n : dividends) {
            if (divisor.Quotient(n) != n / d || divisor.Remainder(n) != n % d) {
                ADD_FAILURE() << n << " by " << d << ": " << divisor.Quotient(n) << " rest "
                              << divisor.Remainder(n) << ", not " << n / d << " rest " << n % d;
                return;
            }
        }
    }
}
