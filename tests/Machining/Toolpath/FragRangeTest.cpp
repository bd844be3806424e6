/*
 * Checks how an SFragRange orders positions and finds the seam of a closed grid. SSquare supplies
 * arrays for ranges built without a frag, and one test builds a range from a stored frag whose
 * flags differ from those of the grid. SeamIndex and FragPositionLess are then asked about
 * positions on the sides of the square.
 */
#include "Machining/Toolpath/FragRange.h"
#include <gtest/gtest.h>

#include <vector>

#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/ToolpathFixture.h"
#include "Support/FailureText.h"

namespace {
// A 10 x 10 square of five positions, the last reading the first's point
// when closed.
struct SSquare
{
    explicit SSquare(bool closed)
    {
        for (const Cxyz<float>& p :
             std::vector<Cxyz<float>>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}})
            array.AppendPoint(p);
        grid.Append(CGridVal::FromCode(0));
        for (int i = 1; i < 5; ++i)
            grid.Append(CGridVal::FromCode(0));
        // Set by hand, so the same entries serve as an open and as a closed grid.
        grid.closed = closed;
    }
    // The range gets a list of one grid, with 0 as the current one.
    SFragRange Range() const { return SFragRange(FMsArray(array), {FGridC(grid)}, 0); }

    TMsArray array;
    TGridC grid;
};

// A position at the middle of the segment ending at vertex i.
FragPosition Mid(std::uint64_t i, double x, double y)
{
    return FragPosition{i, {x, y, 0}, FragPosition::kInterior};
}

using Pairs = std::vector<FragPositionPair>;
}  // namespace

// The seam is the pair that starts before the one ahead of it ends, with the last pair standing
// ahead of pair 0. In c-d, a-b the second pair starts at index 1 after an end at index 4, so the
// answer is 1.
TEST(SFragRange, SeamIndexFindsThePairThatWrapsOnAClosedGrid)
{
    const FragPosition a = Mid(1, 5, 0);
    const FragPosition b = Mid(2, 10, 5);
    const FragPosition c = Mid(3, 5, 10);
    const FragPosition d = Mid(4, 0, 5);
    struct SCase
    {
        const char* name;
        bool closed;
        Pairs pairs;
        // -1 means that no pair wraps: the grid is open, the list is empty, or a single piece
        // crosses the seam itself.
        std::int64_t seam;
    } cases[] = {
        {"open grid", false, {{c, d}, {a, b}}, -1},
        // In grid order the pieces come round to the first at pair 0.
        {"first starts before the last ends", true, {{a, b}, {c, d}}, 0},
        {"three in order", true, {{a, b}, {b, c}, {Mid(4, 0, 8), d}}, 0},
        {"one piece over the seam", true, {{c, a}}, -1},
        {"wrap in the middle", true, {{c, d}, {a, b}}, 1},
        {"no pairs", true, {}, -1},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        const SSquare square(test.closed);
        EXPECT_EQ(square.Range().SeamIndex(test.pairs), test.seam);
    }
}

TEST(SFragRange, GridRangeRunsForwardsWithTheGridsClosedFlag)
{
    const SSquare open(false);
    const SSquare closed(true);
    EXPECT_FALSE(open.Range().IsClosed());
    EXPECT_TRUE(closed.Range().IsClosed());
    EXPECT_FALSE(closed.Range().Direction());
    // The start has index 1 and not 0, since the first segment ends at entry 1, but its point is
    // that of entry 0.
    EXPECT_EQ(closed.Range().WalkStart(), (FragPosition{1, {0, 0, 0}, FragPosition::kStart}));
}

// The index decides first. Within segment 2, which runs up the side at x 10, y 2 comes before y 5.
TEST(FragPositionLess, SeamRuleOfAClosedGrid)
{
    const SSquare closed(true);
    const SFragRange range = closed.Range();
    const FragPosition p = Mid(2, 10, 5);
    EXPECT_TRUE(FragPositionLess(range, Mid(1, 5, 0), p));
    EXPECT_FALSE(FragPositionLess(range, p, Mid(1, 5, 0)));
    // Along one segment by parameter.
    EXPECT_TRUE(FragPositionLess(range, Mid(2, 10, 2), p));
    EXPECT_FALSE(FragPositionLess(range, p, Mid(2, 10, 2)));
    // A place compared with itself comes first.
    EXPECT_TRUE(FragPositionLess(range, p, p));
}

// Frag and grid disagree on purpose here, which shows which of the two each answer is taken from.
TEST(SFragRange, FragRangeTakesTheFragsFlagsButTheGridsSeam)
{
    SToolpathFixture fixture;
    const CEntityKey toolpath =
        fixture.AddToolpath({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {{0, 1, 2, 3, 0}});
    const CEntityKey fragKey = fixture.AddWholePassFrag(toolpath, 0, true);
    CEntityHolderR<CToolpathFrag> frag(&fixture.Database(), fragKey);
    const CFragQueries queries(fixture.Database(), frag.Get());

    // The frag covers a closed pass, but the range's current grid is open.
    SSquare square(false);
    const SFragRange range(queries, FMsArray(square.array), {FGridC(square.grid)}, 0);
    EXPECT_TRUE(range.Direction());
    EXPECT_TRUE(range.IsClosed());
    // The same pairs give 1 on a closed grid. The frag makes the range closed, yet the grid in use
    // is open and has no seam.
    EXPECT_EQ(range.SeamIndex({{Mid(3, 5, 10), Mid(4, 0, 5)}, {Mid(1, 5, 0), Mid(2, 10, 5)}}), -1);
    // Reversed: the later grid position comes first.
    EXPECT_TRUE(FragPositionLess(range, Mid(2, 10, 5), Mid(1, 5, 0)));
}

TEST(SFragRange, CurrentIndexPastTheGridsRaises)
{
    // Building the range with no grids is allowed; the current index 0 is only checked once
    // IsClosed needs that grid.
    const SFragRange range(FMsArray(), {}, 0);
    EXPECT_EQ(
        MaskedLine(FailureText([&] { (void)range.IsClosed(); }), "Machining\\Toolpath\\FragRange"),
        "Generic algorithm failure. [exception thrown from Machining\\Toolpath\\FragRange, line "
        "N.]");
}
