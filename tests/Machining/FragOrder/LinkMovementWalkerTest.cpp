/*
 * Checks how the walker turns a move's kindFlags into two answers, whether the piece is an arc and
 * whether it runs clockwise. Each case fills in a fresh move, hands its address to a walker and
 * compares the answer.
 */
#include <gtest/gtest.h>

#include "Machining/FragOrder/LinkMovementWalker.h"

namespace {
TEST(CLinkMovementWalker, ArcPiecesByEitherCentreFlag)
{
    const struct
    {
        std::uint8_t flags;
        // True when 2 or 8 is set. The last row sets every other bit and must still give false.
        bool arc;
    } cases[] = {{2, true},
                 {8, true},
                 {10, true},
                 {4, false},
                 {16, false},
                 {0, false},
                 {2 | 1 | 4 | 32 | 64 | 128, true},
                 {1 | 4 | 16 | 32 | 64 | 128, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flags));
        CSCutLConnect move;
        move.kindFlags = c.flags;
        const CLinkMovementWalker walker{&move};
        EXPECT_EQ(walker.IsArc(), c.arc);
    }
}

TEST(CLinkMovementWalker, SenseFollowsSideAndReversedFlags)
{
    const struct
    {
        std::uint8_t side, reversed;
        // The answer with 16 set: true when side and reversed are both zero or both nonzero. 7
        // with 0xFF gives true, so only zero or nonzero counts, not equal values.
        bool clockwiseWhenSet;
    } cases[] = {{0, 0, true}, {0, 1, false},    {1, 0, false},
                 {1, 1, true}, {0x80, 0, false}, {7, 0xFF, true}};
    for (const auto& c : cases) {
        for (const std::uint8_t other : {0, 1 | 2 | 4 | 8 | 32 | 64 | 128}) {
            SCOPED_TRACE(testing::Message()
                         << int(c.side) << " " << int(c.reversed) << " " << int(other));
            CSCutLConnect set, clear;
            set.kindFlags = static_cast<std::uint8_t>(other | 16);
            clear.kindFlags = other;
            EXPECT_EQ((CLinkMovementWalker{&set, c.side, c.reversed}.IsClockwise()),
                      c.clockwiseWhenSet);
            EXPECT_EQ((CLinkMovementWalker{&clear, c.side, c.reversed}.IsClockwise()),
                      !c.clockwiseWhenSet);
        }
    }
}
}  // namespace
