#include "Support/CanonMoves.h"

#include <gtest/gtest.h>

#include <string>

// What rs274 prints for
//     T1 M6 / G0 X0 Y0 Z10 / G1 Z-1 F100 / G2 X10 Y0 I5 J0 / G3 X0 Y0 Z-2 I-5 J0 /
//     G18 G2 X5 Z-2 I2.5 K0 / T2 M6 / G0 Z10
// with the commands that are not moves among them, and an error line.
namespace {
const char* const kOutput =
    "    1 N..... USE_LENGTH_UNITS(CANON_UNITS_MM)\n"
    "    2 N..... SELECT_PLANE(CANON_PLANE_XY)\n"
    "    3 N..... SELECT_TOOL(1)\n"
    "    4 N..... START_CHANGE()\n"
    "    5 N..... CHANGE_TOOL(1)\n"
    "    6 N..... STRAIGHT_TRAVERSE(0.0000, 0.0000, 10.0000, 0.0000, 0.0000, 0.0000)\n"
    "    7 N..... SET_FEED_RATE(100.0000)\n"
    "    8 N..... STRAIGHT_FEED(0.0000, 0.0000, -1.0000, 0.0000, 0.0000, 0.0000)\n"
    "    9 N..... ARC_FEED(10.0000, 0.0000, 5.0000, 0.0000, -1, -1.0000, 0.0000, 0.0000, "
    "0.0000)\n"
    "   10 N..... ARC_FEED(0.0000, 0.0000, 5.0000, 0.0000, 1, -2.0000, 0.0000, 0.0000, 0.0000)\n"
    "   11 N..... SELECT_PLANE(CANON_PLANE_XZ)\n"
    "   12 N..... ARC_FEED(-2.0000, 5.0000, -2.0000, 2.5000, -1, 0.0000, 0.0000, 0.0000, "
    "0.0000)\n"
    "   13 N..... SELECT_TOOL(2)\n"
    "   14 N..... CHANGE_TOOL(2)\n"
    "   15 N..... STRAIGHT_TRAVERSE(5.0000, 0.0000, 10.0000, 0.0000, 0.0000, 0.0000)\n"
    "executing\n"
    "Near line 9 of part.ngc:\n"
    "Requested tool 4 not found in the tool table\n";

void ExpectPoint(const SCanonPoint& p, double x, double y, double z)
{
    EXPECT_DOUBLE_EQ(p.x, x);
    EXPECT_DOUBLE_EQ(p.y, y);
    EXPECT_DOUBLE_EQ(p.z, z);
}
}  // namespace

TEST(CanonMoves, MovesChainFromTheOriginWithTheirToolFeedAndArcPlane)
{
    const std::vector<SCanonMove> moves = ParseCanonMoves(kOutput);
    ASSERT_EQ(moves.size(), 6u);
    using K = SCanonMove::EKind;
    const K kinds[] = {K::traverse, K::feed, K::arc, K::arc, K::arc, K::traverse};
    const int tools[] = {1, 1, 1, 1, 1, 2};
    const int lines[] = {6, 8, 9, 10, 12, 15};
    for (std::size_t i = 0; i < moves.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(moves[i].kind, kinds[i]);
        EXPECT_EQ(moves[i].tool, tools[i]);
        EXPECT_EQ(moves[i].line, lines[i]);
        if (i > 0) {
            ExpectPoint(moves[i].start, moves[i - 1].end.x, moves[i - 1].end.y, moves[i - 1].end.z);
        }
    }
    ExpectPoint(moves[0].start, 0, 0, 0);
    EXPECT_EQ(moves[0].feed, 0);
    EXPECT_EQ(moves[1].feed, 100);

    // Clockwise in XY, centre at the start's height.
    ExpectPoint(moves[2].end, 10, 0, -1);
    ExpectPoint(moves[2].centre, 5, 0, -1);
    ExpectPoint(moves[2].axis, 0, 0, 1);
    EXPECT_EQ(moves[2].turns, -1);
    // A counter-clockwise helix down to -2.
    ExpectPoint(moves[3].end, 0, 0, -2);
    ExpectPoint(moves[3].centre, 5, 0, -1);
    EXPECT_EQ(moves[3].turns, 1);
    // In XZ the interpreter gives Z first, then X, and Y along the axis.
    ExpectPoint(moves[4].end, 5, 0, -2);
    ExpectPoint(moves[4].centre, 2.5, 0, -2);
    ExpectPoint(moves[4].axis, 0, 1, 0);
}

TEST(CanonMoves, ErrorsAreTheLinesThatAreNotCommands)
{
    EXPECT_EQ(CanonErrors(kOutput),
              "Near line 9 of part.ngc:\nRequested tool 4 not found in the tool table\n");
    EXPECT_EQ(CanonErrors("    1 N..... PROGRAM_END()\nexecuting\n"), "");
    EXPECT_TRUE(ParseCanonMoves("garbage\n   3 N..... STRAIGHT_FEED(1, 2)\n").empty());
}
