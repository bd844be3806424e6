#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Support/CanonProgram.h"
#include "Support/FoldBackCheck.h"

namespace {
using V = SCheckPoint;
constexpr double kExact = 1e-9;  // mm, straight moves are measured at their ends
// Arcs are measured at their samples: a sample can miss an arc's extreme
// by r (1 - cos(half a sample's angle)).
constexpr double kSampled = 1e-3;  // mm
constexpr int kTool = 1;

// Arcs in a raster line's own plane: XZ, about Y, turning from Z towards X.
constexpr int kAboutY = 1;
constexpr int kZTowardsX = 1;

V Along30(double t, double z)
{
    const double a = 30 * std::numbers::pi / 180;
    return {t * std::cos(a), t * std::sin(a), z};
}
}  // namespace

TEST(CheckFoldBack, FindsLinesThatGoBackAlongTheirDirection)
{
    struct Case
    {
        const char* name;
        std::vector<SCanonMove> moves;
        double angle;  // degrees
        std::size_t lines, folded;
        double deepest, within;
    };
    // One way along X, down a lead, a fold as the line falls, up a lead.
    const CCanonProgram fold = CCanonProgram(kTool, {0, 5, 5})
                                   .Feed({0, 5, 0})
                                   .Feed({10, 5, 0})
                                   .Feed({9.57, 5, -0.55})
                                   .Feed({20, 5, -0.55})
                                   .Feed({20, 5, 5});
    // Four lines both ways over bumps, linked up, across and down at the
    // feed rate, the first coming in down a quarter arc in its own plane.
    const CCanonProgram zigzag = CCanonProgram(kTool, {-1, 0, 1})
                                     .Arc({0, 0, 0}, {-1, 0, 0}, kAboutY, kZTowardsX)
                                     .Feed({5, 0, 2})
                                     .Feed({10, 0, -1})
                                     .Feed({20, 0, 0})
                                     .Feed({20, 0, 3})
                                     .Feed({20, 1, 3})
                                     .Feed({20, 1, 0})
                                     .Feed({12, 1, 4})
                                     .Feed({0, 1, 0})
                                     .Feed({0, 1, 3})
                                     .Feed({-0.5, 2, 3})
                                     .Feed({0, 2, 0})
                                     .Feed({20, 2, 0})
                                     .Feed({20, 2, 3})
                                     .Feed({20.5, 3, 3})
                                     .Feed({20, 3, 0})
                                     .Feed({0, 3, 0});
    // Lines all one way: the way back is a feed link across and a traverse
    // along a line, neither of them a line.
    const CCanonProgram oneWay = CCanonProgram(kTool, {0, 0, 0})
                                     .Feed({20, 0, 0})
                                     .Feed({20, 0, 5})
                                     .Feed({0, 1, 5})
                                     .Feed({0, 1, 0})
                                     .Feed({20, 1, 0})
                                     .Feed({20, 1, 5})
                                     .Rapid({0, 1, 5})
                                     .Feed({0, 2, 5})
                                     .Feed({0, 2, 0})
                                     .Feed({20, 2, 0});
    const CCanonProgram linksOnly =
        CCanonProgram(kTool, {0, 0, 5}).Feed({20, 1, 5}).Feed({0, 2, 5}).Feed({20, 3, 5});
    const CCanonProgram turned = CCanonProgram(kTool, Along30(0, 0))
                                     .Feed(Along30(10, 0))
                                     .Feed(Along30(9.5, -1))
                                     .Feed(Along30(20, -1));
    // A half circle in the line's plane that swings 1 beyond where the line
    // goes on from: only its samples show it.
    const CCanonProgram swing = CCanonProgram(kTool, {0, 5, 2})
                                    .Feed({10, 5, 2})
                                    .Arc({10, 5, 0}, {10, 5, 1}, kAboutY, kZTowardsX)
                                    .Feed({20, 5, 0});
    const Case cases[] = {
        {"a line that folds back 0.43 mm", fold.Moves(), 0, 1, 1, 0.43, kExact},
        {"a clean zigzag", zigzag.Moves(), 0, 4, 0, 0, kExact},
        {"links between one-way lines", oneWay.Moves(), 0, 3, 0, 0, kExact},
        {"links alone", linksOnly.Moves(), 0, 0, 0, 0, kExact},
        {"a line at 30 degrees that folds back 0.5 mm", turned.Moves(), 30, 1, 1, 0.5, kExact},
        {"an arc that swings back", swing.Moves(), 0, 1, 1, 1, kSampled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SFoldBackReport report = CheckFoldBack(c.moves, c.angle, 0.0042);
        EXPECT_EQ(report.lines, c.lines) << report.Describe();
        EXPECT_EQ(report.folded, c.folded) << report.Describe();
        EXPECT_NEAR(report.deepest, c.deepest, c.within) << report.Describe();
        EXPECT_EQ(report.Passed(), c.lines > 0 && c.folded == 0);
    }
}

TEST(CheckFoldBack, NamesTheLineAndTheMoveThatGoBack)
{
    const CCanonProgram path = CCanonProgram(kTool, {0, 0, 0})
                                   .Feed({20, 0, 0})
                                   .Feed({20, 1, 0})
                                   .Feed({10, 1, 0})
                                   .Feed({10.43, 1, -0.55})
                                   .Feed({0, 1, -0.55});
    const SFoldBackReport report = CheckFoldBack(path.Moves(), 0, 0.01);
    EXPECT_EQ(report.lines, 2u);
    EXPECT_EQ(report.firstMove, 2u);
    EXPECT_EQ(report.firstLine, 1 + 2);
    EXPECT_EQ(report.move, 3u);
    EXPECT_EQ(report.line, 1 + 3);
    EXPECT_EQ(report.farthest.x, 10);
    EXPECT_EQ(report.back.x, 10.43);
    EXPECT_EQ(report.Describe(),
              "2 raster lines, 1 going back by more than 0.01 mm; the most: 0.4300 mm, on the "
              "line from move 2 (line 3), back from (10.0000, 1.0000, 0.0000) to (10.4300, "
              "1.0000, -0.5500) at move 3 (line 4)");
}

// A line along X with a half circle in its own plane at x = 1, from z 0 up
// to 2 r, turning back r along X on its way, then on to x = 2: a turn of
// r = 0.01, as a small cutter's leads make, is shorter than kCheckSampleStep
// and goes back twice the limit, though its ends alone go nowhere back; one
// of r = 0.002 goes back less than the limit.
TEST(CheckFoldBack, SamplesASmallArcCloseEnoughToSeeItTurnBack)
{
    constexpr double kLimit = 0.005;
    for (const double r : {0.01, 0.002}) {
        SCOPED_TRACE(r);
        ASSERT_LT(std::numbers::pi * r, kCheckSampleStep);
        const std::vector<SCanonMove> moves =
            CCanonProgram(kTool, {0, 0, 0})
                .Feed({1, 0, 0})
                .Arc({1, 0, 2 * r}, {1, 0, r}, kAboutY, kZTowardsX)
                .Feed({2, 0, 2 * r})
                .Moves();
        const SFoldBackReport report = CheckFoldBack(moves, 0, kLimit);
        EXPECT_EQ(report.lines, 1u) << report.Describe();
        EXPECT_EQ(report.folded, r > kLimit ? 1u : 0u) << report.Describe();
        EXPECT_NEAR(report.deepest, r, kSampled) << report.Describe();
    }
}
