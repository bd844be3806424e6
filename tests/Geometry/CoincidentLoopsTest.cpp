#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "Geometry/CoincidentLoops.h"

namespace {

FlatLoop Rectangle(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;

}  // namespace

// Loops pair where each lies within the tolerance of the other all along,
// whichever way they run, wherever they start and however many corners
// they have; loops that share their box, or most of their course, and part
// from one another by more than the tolerance somewhere do not.
TEST(CoincidentLoops, PairOnlyLoopsThatLieOnOneAnotherAllAlong)
{
    const FlatLoop square = Rectangle(0, 0, 10, 10);
    struct SCase
    {
        const char* name;
        std::vector<FlatLoop> loops;
        Pairs pairs;
    };
    const SCase cases[] = {
        {"the same loop", {square, square}, {{0, 1}}},
        {"the other way round from another corner",
         {square, {{10, 10}, {10, 0}, {0, 0}, {0, 10}}},
         {{0, 1}}},
        {"within the tolerance, with corners more along the sides",
         {square, {{0.004, 0}, {5, -0.004}, {10, 0}, {10.003, 10}, {0, 10.004}}},
         {{0, 1}}},
        {"beyond the tolerance on one side", {square, Rectangle(0, 0, 10, 10.02)}, {}},
        // The same box and corners but one: the notch parts them in the
        // middle of a side, where neither has a corner near the other's.
        {"a notch in one side",
         {square, {{0, 0}, {4, 0}, {5, 1}, {6, 0}, {10, 0}, {10, 10}, {0, 10}}},
         {}},
        // A side bowed out between the same corners.
        {"a side bowed out", {square, {{0, 0}, {10, 0}, {10, 10}, {5, 10.5}, {0, 10}}}, {}},
        {"a loop inside the other", {square, Rectangle(1, 1, 9, 9)}, {}},
        {"three copies pair the first two", {square, square, square}, {{0, 1}}},
        {"two pairs among a third loop",
         {square, Rectangle(20, 0, 30, 5), square, Rectangle(40, 0, 50, 5),
          Rectangle(20, 0, 30, 5)},
         {{0, 2}, {1, 4}}},
        {"a triangle and its box", {{{0, 0}, {10, 0}, {10, 10}}, square}, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PairCoincidentLoops(c.loops, 0.01), c.pairs);
    }
}
