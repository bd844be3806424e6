/*
 * Checks the path from a tool's dimensions to the table a cutter is queried through.
 * BuildCutterOutline turns radius, corner, taper, flute length and the body and holder lists into
 * segments, plus a count that divides cutting segments from holder segments. CCutter takes both
 * and derives holder, shrunk and offset outlines from them, as well as a profile table of (radius,
 * height) rows that rise from tip to top. The expected segments and rows are worked out by hand,
 * so most comparisons are exact and only those involving roots or trigonometry allow 1e-12.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Core/ValueList.h"
#include "Machining/Tools/Cutter.h"
#include "Machining/Tools/CutterOutline.h"
#include "Machining/Tools/ToolDefinitions.h"
#include "Support/FailureText.h"
#include "Support/TestCutters.h"

namespace {
using Segments = std::vector<CCutterOutlineSegment>;

// Taking the elements out into a std::vector lets an outline be compared with a literal list in
// one EXPECT_EQ.
Segments Copy(const CutterOutline& outline)
{
    return Segments(outline.begin(), outline.end());
}

std::vector<CCutterProfileRow> Rows(const CCutter& cutter)
{
    return std::vector<CCutterProfileRow>(cutter.profile.begin(), cutter.profile.end());
}

void ExpectNear(const CCutterOutlineSegment& s, const CCutterOutlineSegment& expected)
{
    EXPECT_NEAR(s.x0, expected.x0, 1e-12);
    EXPECT_NEAR(s.y0, expected.y0, 1e-12);
    EXPECT_NEAR(s.x1, expected.x1, 1e-12);
    EXPECT_NEAR(s.y1, expected.y1, 1e-12);
}

TEST(BuildCutterOutline, PointsOfTheCuttingPartBodyAndHolder)
{
    const double taper = std::numbers::pi / 6;
    struct Case
    {
        const char* name;
        double theta;
        RealList body, holder;
        Segments segments;
        std::uint64_t cutting;
    };
    // The lists hold pairs of diameter and height. Body heights count from the top of the flutes,
    // not from the pair before: {12, 10, 8, 15} gives radius 6 at 20 + 10 = 30 and radius 4 at 20
    // + 15 = 35. Holder heights count from the top of the body, so {16, 0, 20, 10} over a body 10
    // high runs from (8, 30) to (10, 40). The body first rises at the flutes' radius, then steps
    // to its own. A diameter of 10.0015 is only 0.00075 out in radius, which is too little for a
    // step.
    const Case cases[] = {
        {"flank only", 0, RealList(), RealList(), {{5, 1, 5, 20}}, 1},
        {"body step out",
         0,
         Reals({12, 10}),
         RealList(),
         {{5, 1, 5, 20}, {5, 20, 5, 30}, {5, 30, 6, 30}},
         3},
        {"body ending in 0 is ignored", 0, Reals({12, 0}), RealList(), {{5, 1, 5, 20}}, 1},
        {"body within 0.001 rises only",
         0,
         Reals({10.0015, 10}),
         RealList(),
         {{5, 1, 5, 20}, {5, 20, 5, 30}},
         2},
        {"later body pair",
         0,
         Reals({12, 10, 8, 15}),
         RealList(),
         {{5, 1, 5, 20}, {5, 20, 5, 30}, {5, 30, 6, 30}, {6, 30, 4, 35}},
         4},
        {"one holder pair", 0, RealList(), Reals({16, 5}), {{5, 1, 5, 20}, {8, 25, 8, 25}}, 1},
        {"one holder pair, tapered", taper, RealList(), Reals({16, 5}), {}, 1},
        {"holder of two pairs, no joint to the body",
         0,
         Reals({12, 10}),
         Reals({16, 0, 20, 10}),
         {{5, 1, 5, 20}, {5, 20, 5, 30}, {5, 30, 6, 30}, {8, 30, 10, 40}},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutterOutline outline;
        // Starts at a count no case expects, so a call that left it unset would show.
        std::uint64_t cutting = 99;
        BuildCutterOutline(outline, cutting, 5, 1, c.theta, 20, c.body, c.holder);
        EXPECT_EQ(cutting, c.cutting);
        if (c.theta == 0) {
            EXPECT_EQ(Copy(outline), c.segments);
        } else {
            // The flank from the tangent point, then nothing of the holder.
            ASSERT_EQ(outline.size(), 1u);
            // The corner circle has its centre at (4, 1) and radius 1. A flank leaning out by 30
            // degrees touches it at (4 + cos 30, 1 - sin 30), about (4.866, 0.5), and gains tan 30
            // in radius for each unit of the remaining 19.5 in height.
            const double x0 = 4 + std::cos(taper);
            ExpectNear(outline[0], {x0, 0.5, x0 + 19.5 * std::tan(taper), 20});
        }
    }
}

TEST(BuildCutterOutline, ToolDefinitionTaperIsInDegrees)
{
    CToolDefinition tool;
    tool.Cutter.ToolCutterDiameter = 10;
    tool.Cutter.ToolCornerRadius = 1;
    tool.Cutter.ToolTaperAngle = 30;
    tool.Cutter.ToolFluteLength = 20;
    tool.Cutter.ToolBodyDefinition = Reals({30, 10});
    tool.Holder.ToolHolderDefinition = Reals({40, 0, 40, 30});
    CutterOutline fromTool, general;
    std::uint64_t toolCount = 0, generalCount = 0;
    BuildCutterOutline(fromTool, toolCount, tool);
    BuildCutterOutline(general, generalCount, tool.Cutter.GetEffectiveRadius(), 1,
                       std::numbers::pi / 6, 20, Reals({30, 10}), Reals({40, 0, 40, 30}));
    EXPECT_EQ(Copy(fromTool), Copy(general));
    EXPECT_EQ(toolCount, generalCount);
    ASSERT_FALSE(fromTool.empty());
    // With a corner of 1 the flank starts at 1 - sin(30 degrees) = 0.5, which shows that the angle
    // was converted before use.
    EXPECT_NEAR(fromTool[0].y0, 0.5, 1e-12);

    tool.Cutter.ToolTaperAngle = 90;
    CutterOutline refused;
    // MaskedLine puts N in place of the source line number, so the rest of the message can be
    // compared whole.
    EXPECT_EQ(MaskedLine(FailureText([&] { BuildCutterOutline(refused, toolCount, tool); }),
                         "Machining\\Tools\\CutterOutline"),
              "Bad input data. [exception thrown from Machining\\Tools\\CutterOutline, line N.]");
}

TEST(BuildCutterOutline, RefusesRightAnglesAndNonFiniteValues)
{
    const double nan = std::nan("");
    // The tangent of this double is huge but finite, about 1.6e16, so looking for non-finite
    // coordinates would not catch a right angle. The angle itself has to be tested, and 2 radians,
    // whose tangent is an ordinary negative number, has to be refused as well.
    const double half = std::numbers::pi / 2;
    struct Case
    {
        const char* name;
        double R, theta, L;
        RealList body, holder;
    };
    const Case cases[] = {
        {"right angle", 5, half, 20, RealList(), RealList()},
        {"right angle below", 5, -half, 20, RealList(), RealList()},
        {"beyond", 5, 2, 20, RealList(), RealList()},
        {"radius", nan, 0, 20, RealList(), RealList()},
        {"length", 5, 0, HUGE_VAL, RealList(), RealList()},
        {"angle", 5, nan, 20, RealList(), RealList()},
        {"body", 5, 0, 20, Reals({nan, 3}), RealList()},
        {"holder", 5, 0, 20, RealList(), Reals({10, -HUGE_VAL})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutterOutline outline;
        std::uint64_t cutting = 0;
        const std::string text = FailureText(
            [&] { BuildCutterOutline(outline, cutting, c.R, 1, c.theta, c.L, c.body, c.holder); });
        // A find from the back limited to position 0 is a starts-with test; it leaves the line
        // number at the end of the message open.
        EXPECT_EQ(
            text.rfind(
                "Bad input data. [exception thrown from Machining\\Tools\\CutterOutline, line ", 0),
            0u)
            << text;
        EXPECT_TRUE(outline.empty());
    }
}

TEST(CCutterOutlines, HolderAndShrunkOutlines)
{
    CutterOutline outline;
    std::uint64_t cutting = 0;
    BuildCutterOutline(outline, cutting, 5, 1, 0, 20, Reals({12, 10}), Reals({16, 0, 20, 10}));
    CCutter cutter;
    cutter.InitWithOutline(5, 1, outline, cutting);

    CutterOutline holder;
    EXPECT_EQ(cutter.GetHolderOutline(holder), 4);
    // The holder outline keeps the indices of the full outline: the three cutting segments stay as
    // empty entries and are counted in the 4. The holder segment is moved down by its foot height
    // of 30, so it starts at 0.
    EXPECT_EQ(Copy(holder), (Segments{{}, {}, {}, {8, 0, 10, 10}}));

    CutterOutline shrunk;
    EXPECT_EQ(cutter.GetShrunkOutline(shrunk, 2), 4);
    // Shrinking leaves the start of the flank at (5, 1) and takes 2 off the other cutting radii.
    // The holder segment past the cutting count is not changed.
    EXPECT_EQ(Copy(shrunk),
              (Segments{{5, 1, 3, 20}, {3, 20, 3, 30}, {3, 30, 4, 30}, {8, 30, 10, 40}}));
    shrunk.clear();
    cutter.GetShrunkOutline(shrunk, 5.5);
    // Here 5 - 5.5 would put the flank's end at -0.5. That end and the start of the next segment
    // are held at 0.05 so that they still meet, while the start of the third segment keeps the
    // plain difference.
    EXPECT_EQ(shrunk[0].x1, 0.05);
    EXPECT_EQ(shrunk[1].x0, 0.05);
    EXPECT_EQ(shrunk[2].x0, -0.5);

    CCutter bare;
    bare.InitFromRadii(5, 1);
    CutterOutline none;
    EXPECT_EQ(bare.GetHolderOutline(none), 0);
}

TEST(CCutterOffsetOutline, XYThicknessMovesEverySegmentOut)
{
    CCutter source;
    source.InitFromOutline(MakeOutline({{0, 0, 3, 0}, {3, 0, 5, 4}, {5, 4, 5, 10}}), 2);
    CCutter target;
    // The last three arguments are the holder clearance, the thickness and the XY thickness. The
    // last one adds to the radii alone: heights stay, and the tip that began on the axis now
    // begins at 0.5.
    CCutter::OffsetOutline(target, source, 0, 0, 0.5);
    EXPECT_EQ(Copy(target.outline),
              (Segments{{0.5, 0, 3.5, 0}, {3.5, 0, 5.5, 4}, {5.5, 4, 5.5, 10}}));
}

TEST(CCutterOffsetOutline, ConvexJointIsClosedAtItsMitre)
{
    CCutter source;
    source.InitFromOutline(MakeOutline({{0, 0, 5, 0}, {5, 0, 5, 10}}), 2);
    CCutter target;
    CCutter::OffsetOutline(target, source, 0, 1, 0);
    // The horizontal stays, the vertical moves by (1, 1); both meet one unit out.
    EXPECT_EQ(Copy(target.outline), (Segments{{0, 0, 6, 0}, {6, 0, 6, 11}}));
}

TEST(CCutterOffsetOutline, SharpJointGetsABevelAtTheEnd)
{
    CCutter source;
    source.InitFromOutline(MakeOutline({{0, 0, 5, 0}, {5, 0, 4, 1}}), 2);
    CCutter target;
    CCutter::OffsetOutline(target, source, 0, 1, 0);
    ASSERT_EQ(target.outline.size(), 3u);
    // The float literal matters: 1.1f differs from 1.1 by about 2.4e-8, far more than the 1e-12
    // that ExpectNear allows.
    const double limit = 1.1f;
    const double back = limit / std::sqrt(2.0);
    // The sloped segment moves by (1, 1) to start at (6, 1), so the lines would meet at (7, 0), 2
    // units from one end and 1.41 from the other. Both are instead extended by 1.1, to (6.1, 0)
    // and about (6.778, 0.222), and a third segment joins those points. It is added after the
    // existing segments, so the list is no longer in order along the contour.
    ExpectNear(target.outline[0], {0, 0, 5 + limit, 0});
    ExpectNear(target.outline[1], {6 + back, 1 - back, 5, 2});
    ExpectNear(target.outline[2], {5 + limit, 0, 6 + back, 1 - back});
}

TEST(CCutterOffsetOutline, HolderSegmentsTakeTheClearanceAndTheThickness)
{
    CCutter source;
    source.InitFromOutline(MakeOutline({{0, 0, 5, 0}, {8, 25, 8, 40}}), 1);
    CCutter target;
    CCutter::OffsetOutline(target, source, 2, 0.5, 0);
    // The cutting segment by b alone, the holder's by a + b.
    ExpectNear(target.outline[0], {0, 0, 5.5, 0});
    // The radius grows by 2 + 0.5, but the height only by the thickness 0.5; the clearance does
    // not lift the holder.
    ExpectNear(target.outline[1], {10.5, 25.5, 10.5, 40.5});
}

TEST(CCutterProfileTable, EnvelopesOfHandOutlines)
{
    const double R = 5, r = 1, L = 20, L2 = 30, S = 7;
    struct Case
    {
        const char* name;
        CutterOutline outline;
        std::vector<CCutterProfileRow> rows;
    };
    // A row records the widest radius reached up to its height, so a neck or a narrower holder
    // adds nothing. Vertical pieces in line are merged, as with (5, 20) in the first case, and the
    // closing rise to 50 needs no row because the last radius holds above the table.
    const Case cases[] = {
        {"flank, step out to a shank",
         MakeOutline({{R, r, R, L}, {R, L, R, L2}, {R, L2, S, L2}, {S, L2, S, 50}}),
         {{R, r}, {R, L2}, {S, L2}}},
        {"a neck changes nothing",
         MakeOutline({{R, r, R, L}, {R, L, 3, L}, {3, L, 3, L2}, {3, L2, S, L2}, {S, L2, S, 50}}),
         {{R, r}, {R, L2}, {S, L2}}},
        {"horizontal step then a rise",
         MakeOutline({{R, r, R, L}, {R, L, S, L}, {S, L, S, 50}}),
         {{R, r}, {R, L}, {S, L}}},
        {"a holder narrower than the shank",
         MakeOutline({{R, r, R, L}, {R, L, S, L}, {S, L, S, L2}, {6, 35, 6, 60}}),
         {{R, r}, {R, L}, {S, L}}},
        {"sloped step out above the corner",
         MakeOutline({{R, r, R, L}, {R, L, S, L2}, {S, L2, S, 50}}),
         {{R, r}, {R, L}, {S, L2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCutter cutter;
        cutter.InitWithOutline(R, r, c.outline, c.outline.size());
        EXPECT_EQ(Rows(cutter), c.rows);
        EXPECT_EQ(cutter.tipClass, 0);
        // A vertical flank has no slope to describe, so the second row simply repeats the first.
        EXPECT_EQ(cutter.secondRow, cutter.firstRow);
    }
}

TEST(CCutterProfileTable, TaperedFlankDescribesTheTip)
{
    CutterOutline outline;
    std::uint64_t cutting = 0;
    BuildCutterOutline(outline, cutting, 5, 1, std::numbers::pi / 36, 20, Reals({30, 10}),
                       RealList());
    CCutter cutter;
    cutter.InitWithOutline(5, 1, outline, cutting);
    ASSERT_GE(cutter.profile.size(), 2u);
    EXPECT_EQ(cutter.profile[0], (CCutterProfileRow{outline[0].x0, outline[0].y0}));
    EXPECT_EQ(cutter.profile[1], (CCutterProfileRow{outline[0].x1, outline[0].y1}));
    EXPECT_EQ(cutter.secondRow, cutter.profile[1]);
    EXPECT_EQ(cutter.firstRowDelta.radius, outline[0].x1 - outline[0].x0);
    EXPECT_EQ(cutter.firstRowDelta.height, outline[0].y1 - outline[0].y0);
    EXPECT_EQ(cutter.tipClass, 1);
    // The body pair {30, 10} ends the table at radius 15 and height 20 + 10.
    EXPECT_EQ(cutter.profile.back(), (CCutterProfileRow{15, 30}));
}

TEST(CCutterProfileTable, TipClassTwoIsKeptOnlyWhenRowOneIsTheFlankEnd)
{
    CCutter kept;
    kept.InitWithOutline(5, 1, MakeOutline({{4, 0.5, 5, 3}, {5, 3, 7, 6}}), 2);
    EXPECT_EQ(kept.tipClass, 2);
    EXPECT_EQ(Rows(kept), (std::vector<CCutterProfileRow>{{4, 0.5}, {5, 3}, {7, 6}}));

    // The second segment starts inside the flank's envelope and crosses it.
    CCutter demoted;
    demoted.InitWithOutline(5, 1, MakeOutline({{4, 0.5, 5, 3}, {4.5, 2, 7, 6}}), 2);
    EXPECT_EQ(demoted.tipClass, 1);
    ASSERT_EQ(demoted.profile.size(), 3u);
    // With w measured from radius 4, the flank is at 0.5 + 2.5w and the second segment at 1.2 +
    // 1.6w. They are equal at w = 0.7 / 0.9, about 0.778, so row 1 is the crossing near (4.778,
    // 2.444) and not the flank's end (5, 3).
    const double w = 0.6 + (0.1 / 0.9) * (2.2 - 0.6);
    EXPECT_NEAR(demoted.profile[1].radius, 4 + w, 1e-12);
    EXPECT_NEAR(demoted.profile[1].height, 0.5 + 2.5 * w, 1e-12);
    EXPECT_EQ(demoted.profile[2], (CCutterProfileRow{7, 6}));
}

TEST(CCutterProfileTable, ASteepSegmentStartingOutsideAShallowOneKeepsTheTableRising)
{
    // The steep segment ends above the shallow one's end but nearer the axis:
    // taken row by row the table would fall back from (6, 5) to (10, 1).
    CCutter cutter;
    cutter.InitFromOutline(MakeOutline({{0, 0, 10, 1}, {5.5, 0.5, 6, 5}}), 2);
    // The shallow segment gets to height 0.5 at radius 5, where the table steps out to the steep
    // segment's start and follows it to (6, 5). The shallow end at radius 10 is then entered at
    // height 5 in place of 1.
    EXPECT_EQ(Rows(cutter),
              (std::vector<CCutterProfileRow>{{0, 0}, {5, 0.5}, {5.5, 0.5}, {6, 5}, {10, 5}}));
    // Both queries land on the level step from (6, 5) to (10, 5): its height answers with the
    // outer radius, and a radius of 8, passed squared, with height 5.
    EXPECT_EQ(cutter.RadiusAtHeight(5, -1), 10);
    EXPECT_EQ(cutter.HeightAtRadiusSquared(64), 5);
}

TEST(CCutterProfileTable, OutlineCutterKeepsItsTipOnTheAxis)
{
    CCutter cutter;
    cutter.InitFromOutline(MakeOutline({{0, 2, 3, 2}, {3, 2, 3, 10}}), 2);
    EXPECT_EQ(Rows(cutter), (std::vector<CCutterProfileRow>{{0, 2}, {3, 2}}));
    // Height 1 lies below the tip row at 2, where an outline cutter has no width.
    EXPECT_EQ(cutter.RadiusAtHeight(1, -1), 0);

    // A first segment that starts higher than a later one: row 0 is lowered
    // to the lowest start.
    CCutter lowered;
    lowered.InitFromOutline(MakeOutline({{0, 3, 2, 3}, {1, 1, 4, 5}}), 2);
    EXPECT_EQ(lowered.profile[0], (CCutterProfileRow{0, 1}));
}
}  // namespace
