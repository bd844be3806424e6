/*
 * Checks that 16-byte records and pairs of doubles are sorted by their first member alone, stably
 * and with NaN at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "Geometry/SortRecords16.h"

namespace {
TEST(SortRecords16, AscendingByKeyTiesInGivenOrderNaNLast)
{
    std::vector<SRecord16> records{{3, 0}, {-1, 1}, {std::nan(""), 2}, {3, 3}, {-1, 4}, {0, 5}};
    SortRecords16(std::span(records));
    // Payloads record the input positions, so the equal keys -1 and 3 show whether ties kept their
    // order.
    const std::uint64_t order[] = {1, 4, 5, 0, 3, 2};
    for (std::size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i].payload, order[i]) << i;

    std::vector<std::pair<double, double>> pairs{{2, 20}, {1, 10}, {2, 21}};
    SortRecords16(std::span(pairs));
    EXPECT_EQ(pairs, (std::vector<std::pair<double, double>>{{1, 10}, {2, 20}, {2, 21}}));
}
}  // namespace
