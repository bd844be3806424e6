/*
 * Checks CFragView, which shows a pass as a stretch with a start, an end, a length and a
 * direction. Views are made either from arrays, through SPass, or from frags stored by
 * SToolpathFixture, which can also be reversed. The tests then compare positions in view order and
 * look for positions at a given distance from a centre.
 */
#include "Machining/Toolpath/FragView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Machining/Toolpath/ToolpathFixture.h"
#include "Support/FailureText.h"

namespace {
// A pass over the caller's arrays: points and codes, closed or not.
struct SPass
{
    // The caller states whether the pass is closed; it is not worked out from the codes.
    SPass(const std::vector<Cxyz<float>>& pointList, const std::vector<std::uint64_t>& codes,
          bool closed)
    {
        for (const Cxyz<float>& p : pointList)
            points.AppendPoint(p);
        TGridC grid;
        for (const std::uint64_t code : codes)
            grid.Append(CGridVal::FromCode(code));
        grid.closed = closed;
        grids.push_back(grid);
    }
    CFragView View() const { return CFragView(FMsArray(points), FMsArray(), grids, 0); }

    TMsArray points;
    std::vector<TGridC> grids;
};

const std::vector<Cxyz<float>> kSquare{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};

bool StartsWith(const std::string& text, const char* prefix)
{
    // Searching backwards from position 0 can only match at the very beginning, so this tests the
    // prefix without scanning the rest of the text.
    return text.rfind(prefix, 0) == 0;
}
}  // namespace

// On a closed pass the start and end share index and point, and only their codes tell them apart.
TEST(CFragView, InMemoryPassesStartAtTheirFirstSegmentEnd)
{
    const SPass loop(kSquare, {0, 1, 2, 3, 0}, true);
    const CFragView closed = loop.View();
    EXPECT_EQ(closed.Start().index, closed.End().index);
    EXPECT_EQ(closed.Start().point, closed.End().point);
    EXPECT_EQ(closed.Start().code, FragPosition::kStart);
    EXPECT_EQ(closed.End().code, FragPosition::kEnd);
    EXPECT_DOUBLE_EQ(closed.Length(), 40);
    EXPECT_TRUE(closed.IsClosed());

    // A half circle: the entry after the first point is the arc's centre.
    const SPass arc({{2, 0, 0}, {0, 0, 0}, {-2, 0, 0}}, {0, 0x5000001, 2}, false);
    const CFragView open = arc.View();
    EXPECT_EQ(open.Start().index, 2u);
    EXPECT_EQ(open.End().index, 2u);
    // Half of a circle of radius 2 is 2 times pi long; the straight distance between the ends
    // would be 4.
    EXPECT_NEAR(open.Length(), 2 * std::acos(-1.0), 1e-6);

    // There is one grid, so pass 1 does not exist. Only the beginning of the message is compared.
    const std::string missing =
        FailureText([&] { CFragView(FMsArray(arc.points), FMsArray(), arc.grids, 1); });
    EXPECT_TRUE(StartsWith(missing, "Bad input data.")) << missing;
}

// Comparing a position with itself shows the tie rule: true forwards, false on a reversed open
// view, and true again on a reversed closed view except at its start.
TEST(CFragView, APositionComesBeforeItselfOnlyForwardsOrAwayFromTheSeam)
{
    SToolpathFixture f;
    const CEntityKey line = f.AddToolpath({{0, 0, 0}, {10, 0, 0}}, {{0, 1}});
    const CEntityKey loop = f.AddToolpath(kSquare, {{0, 1, 2, 3, 0}});
    const FragPosition mid{1, {5, 0, 0}, FragPosition::kInterior};
    struct SCase
    {
        const char* name;
        CEntityKey toolpath;
        bool reversed;
        FragPosition position;
        bool less;
    } cases[] = {
        {"forward", line, false, mid, true},
        {"reversed", line, true, mid, false},
        {"closed, reversed, away from the start", loop, true, mid, true},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        // The frag covers the whole of pass 0, so the view's direction is the only thing that
        // changes for the same toolpath.
        const CFragView view(f.Database(), f.AddWholePassFrag(test.toolpath, 0, test.reversed));
        EXPECT_EQ(view.IsReversed(), test.reversed);
        EXPECT_EQ(FragPositionLess(view, test.position, test.position), test.less);
    }
    // At the start of a reversed closed view the seam rule does not hold.
    const CFragView reversedLoop(f.Database(), f.AddWholePassFrag(loop, 0, true));
    EXPECT_FALSE(FragPositionLess(reversedLoop, reversedLoop.Start(), reversedLoop.Start()));

    // A toolpath key is refused: the view wants the key of a frag.
    const std::string notFrag = FailureText([&] { CFragView(f.Database(), line); });
    EXPECT_TRUE(StartsWith(notFrag, "Entity wrong type in evaluator.")) << notFrag;
}

TEST(CFragView, PositionsAtARadiusAlongTheView)
{
    const SPass pass({{0, 0, 0}, {10, 0, 0}}, {0, 1}, false);
    const CFragView view = pass.View();
    // Starts as true, so the first check for false proves that the call writes the flag.
    bool reachedEnd = true;
    const FragPosition start = view.Start();
    // At radius 0 the starting position itself comes back, code included.
    EXPECT_EQ(view.PositionAtRadius(start, {0, 0, 0}, 0, reachedEnd), start);
    EXPECT_FALSE(reachedEnd);
    // The line leaves the centre along x, so distance 4 is met at x 4, short of the end at 10.
    const FragPosition at = view.PositionAtRadius(start, {0, 0, 0}, 4, reachedEnd);
    EXPECT_FALSE(reachedEnd);
    EXPECT_NEAR(at.point.x, 4, 1e-9);
    // Backwards from the end.
    EXPECT_NEAR(view.PositionAtRadius(view.End(), {10, 0, 0}, -3, reachedEnd).point.x, 7, 1e-9);
    // Beyond the end: the end, with the flag.
    EXPECT_EQ(view.PositionAtRadius(start, {0, 0, 0}, 20, reachedEnd), view.End());
    EXPECT_TRUE(reachedEnd);
    // Measuring back from the start to the position found gives the radius again, as the line runs
    // straight out from the centre.
    EXPECT_DOUBLE_EQ(view.MeasureLength(start, at), 4);
}
