#include <gtest/gtest.h>

#include <vector>

#include "Voronoi/VoiChunks.h"

namespace {

// Counts that end inside a chunk, on its last slot and on the first slot of
// the next, where the end of a walk is easiest to get wrong.
TEST(TVoiChunks, WalksEveryElementInOrderAndKeepsTheirPlaces)
{
    for (std::size_t count : {0, 1, 7, 8, 9, 23, 24, 25, 1000, 1016, 1017}) {
        SCOPED_TRACE(count);
        TVoiChunks<std::size_t> chunks;
        std::vector<const std::size_t*> places;
        for (std::size_t i = 0; i < count; ++i)
            places.push_back(&chunks.emplace_back(i));
        ASSERT_EQ(chunks.size(), count);
        std::size_t i = 0;
        for (const std::size_t& value : chunks) {
            ASSERT_LT(i, count);
            EXPECT_EQ(value, i);
            EXPECT_EQ(&value, places[i]);
            ++i;
        }
        EXPECT_EQ(i, count);
        if (count > 0) {
            EXPECT_EQ(&chunks.back(), places.back());
        }
        TVoiChunks<std::size_t> moved(std::move(chunks));
        EXPECT_EQ(moved.size(), count);
        EXPECT_TRUE(chunks.begin() == chunks.end());
        chunks = std::move(moved);
        EXPECT_EQ(chunks.size(), count);
        if (count > 0) {
            EXPECT_EQ(&chunks.back(), places.back());
        }
        chunks.Clear();
        EXPECT_TRUE(chunks.empty());
        EXPECT_TRUE(chunks.begin() == chunks.end());
    }
}

}  // namespace
