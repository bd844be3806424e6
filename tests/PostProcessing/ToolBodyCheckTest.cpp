#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "Support/CanonProgram.h"
#include "Support/ToolBodyCheck.h"

namespace {
using V = SCheckPoint;

// A ledge 12 up, 6 to 16 out along X, and a wall at x = -2.5 from 20 below
// up to 8: what a shank or a holder may meet beside a cut.
std::vector<SPartTriangle> LedgeAndWall()
{
    const V l0{6, -5, 12}, l1{16, -5, 12}, l2{16, 5, 12}, l3{6, 5, 12};
    const V w0{-2.5, -5, -20}, w1{-2.5, 5, -20}, w2{-2.5, 5, 8}, w3{-2.5, -5, 8};
    return {{l0, l1, l2}, {l0, l2, l3}, {w0, w1, w2}, {w0, w2, w3}};
}

// Flutes 5 long; the body from their top 15 high, then the holder 10 high.
SBodyTool Tool(const std::vector<double>& body, const std::vector<double>& holder)
{
    return {BodySection(5, body, holder), 0, kRapidClearance};
}

const std::vector<double> kShank{6, 0, 6, 15};  // wider than a cutter of 4
const std::vector<double> kNeck{2, 0, 2, 15};
const std::vector<double> kHolder{20, 0, 20, 10};
const std::vector<double> kConeHolder{10, 0, 30, 10};  // 5 to 15 in radius over 10
// Its outline 10 above its bottom, which stands on the body's top: no cone
// joins the body to it.
const std::vector<double> kRaisedHolder{20, 10, 20, 20};

TEST(ToolBodyCheck, ReadsTheBodyAboveTheFlutesAndTheHolderAboveTheBody)
{
    const std::vector<SBodyPoint> section = BodySection(5, kShank, kHolder);
    ASSERT_EQ(section.size(), 4u);
    EXPECT_DOUBLE_EQ(section[0].radius, 3);
    EXPECT_DOUBLE_EQ(section[0].height, 5);
    EXPECT_DOUBLE_EQ(section[1].height, 20);
    EXPECT_DOUBLE_EQ(section[2].radius, 10);
    EXPECT_DOUBLE_EQ(section[2].height, 20);
    EXPECT_DOUBLE_EQ(section[3].height, 30);
    EXPECT_THROW(BodySection(5, {6, 0, 6}, {}), std::invalid_argument);
    EXPECT_EQ(BodySectionHolderFrom(kShank), 2u);
    // A body list whose last height is 0 is left out: the holder stands on
    // the flutes.
    const std::vector<SBodyPoint> flat = BodySection(5, {16, 0}, kHolder);
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_DOUBLE_EQ(flat[0].radius, 10);
    EXPECT_DOUBLE_EQ(flat[0].height, 5);
    EXPECT_DOUBLE_EQ(flat[1].height, 15);
    EXPECT_EQ(BodySectionHolderFrom({16, 0}), 0u);
}

TEST(ToolBodyCheck, MeasuresTheGapOfEachPieceOfTheBodyAtItsHeight)
{
    struct SCase
    {
        const char* what;
        std::vector<double> body, holder;
        V tip;
        double gap;     // mm, < 0 into the part
        double within;  // mm
        double height;  // of the piece nearest the part
    };
    const SCase cases[] = {
        // The wall 2.5 from the axis: the shank of 3 is in it, the neck of 1
        // clears it; the ledge lies between the shank's levels, 3 off.
        {"shank at the wall", kShank, {}, {0, 0, 0}, -0.5, 1e-9, 5},
        {"neck beside the wall", kNeck, {}, {-1, 0, 0}, 0.5, 1e-9, 5},
        {"shank under the ledge's edge", kShank, {}, {4, 0, 0}, -1, 1e-9, 5},
        {"neck under it, the holder above", kNeck, kHolder, {4, 0, 0}, 1, 1e-9, 5},
        // 10 lower, the ledge stands at the holder's level, its edge 6 out.
        {"holder down at the ledge", kNeck, kHolder, {0, 3, -10}, -4, 1e-9, 20},
        {"axis through the ledge", kNeck, kHolder, {10, 0, -10}, -10, 1e-9, 20},
        // The cone is 7 in radius at the ledge's level, 22 above the tip.
        {"cone holder at the ledge", kNeck, kConeHolder, {0, 0, -10}, -1, 0.05, 22},
        {"holder clear beside the ledge", kNeck, kHolder, {10, -16, -10}, 1, 1e-9, 20},
        // The ledge 25 above the tip, between the neck's top and the raised
        // holder's bottom, 4 from the axis, where the neck goes on.
        {"neck up into a raised holder", kNeck, kRaisedHolder, {2, 0, -13}, 3, 1e-9, 20},
        // A body whose last height is 0 is no body: the raised holder stands
        // on the flutes, its bottom above the ledge, where a body of 8 in
        // radius would have met it.
        {"a body of no height under a raised holder", {16, 0}, kRaisedHolder, {0, 0, 0}, 1, 0, 0},
    };
    const std::vector<SPartTriangle> part = LedgeAndWall();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const BodyToolTable tools{{1, Tool(c.body, c.holder)}};
        const SBodyReport report =
            CheckToolBody(CCanonProgram(1, c.tip).Feed(c.tip).Moves(), part, tools);
        // A part farther than the body's radius from its axis may go unseen:
        // it is clear.
        ASSERT_TRUE(report.found || c.gap > 0);
        if (report.found) {
            EXPECT_NEAR(report.gap, c.gap, c.within);
            EXPECT_NEAR(report.height, c.height, 0.051);
        }
        EXPECT_EQ(report.feedTouches, c.gap < 0 ? 2u : 0u);  // both ends of the feed
        EXPECT_EQ(report.Passed(), c.gap >= 0) << report.Describe();
    }
}

TEST(ToolBodyCheck, HoldsTheFacesOfTheBodyToTheClearanceAsItsSides)
{
    // The holder's bottom 0.0001 below the ledge's top, over the ledge: the
    // part is as deep in the holder as that, however far it reaches in.
    const std::vector<SPartTriangle> part = LedgeAndWall();
    const std::vector<SCanonMove> grazing =
        CCanonProgram(1, {10, 0, -8.0001}).Feed({10, 0, -8.0001}).Moves();
    SBodyTool tool = Tool(kNeck, kHolder);
    EXPECT_FALSE(CheckToolBody(grazing, part, {{1, tool}}).Passed());
    tool.clearance = -0.0002;
    EXPECT_TRUE(CheckToolBody(grazing, part, {{1, tool}}).Passed());

    // A shank wider than the cutter turns its bottom down, 0.0001 into the
    // ledge here; on a cutter as wide it is no face of its own, and the
    // ledge is in the shank as far as its axis.
    const std::vector<SCanonMove> shankOnLedge =
        CCanonProgram(1, {8, 0, 6.9999}).Feed({8, 0, 6.9999}).Moves();
    tool = Tool(kShank, {});
    tool.clearance = -0.0002;
    EXPECT_TRUE(CheckToolBody(shankOnLedge, part, {{1, tool}}).Passed());
    tool.cutterRadius = 3;
    EXPECT_FALSE(CheckToolBody(shankOnLedge, part, {{1, tool}}).Passed());
}

// The holder keeps its own clearance at feeds, the body its own: the
// holder's bottom 0.0001 into the ledge, the neck far from the wall. The
// gap reported is the margin plus the clearance of the piece nearest.
TEST(ToolBodyCheck, HoldsTheHolderToItsOwnClearance)
{
    const std::vector<SCanonMove> grazing =
        CCanonProgram(1, {10, 0, -8.0001}).Feed({10, 0, -8.0001}).Moves();
    struct SCase
    {
        const char* name;
        double body, holder;  // clearances, mm
        bool passes;
        double nearest;  // the clearance of the piece nearest to breaking its own
    };
    const SCase cases[] = {
        {"both may come 0.0002 into the part", -0.0002, -0.0002, true, -0.0002},
        {"the holder kept 0.001 off, the body may come 0.0002 in", -0.0002, 0.001, false, 0.001},
        {"the body kept 0.01 off, the holder may come 0.0002 in", 0.01, -0.0002, true, 0.01},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SBodyTool tool = Tool(kNeck, kHolder);
        tool.clearance = c.body;
        tool.holderFrom = BodySectionHolderFrom(kNeck);
        tool.holderClearance = c.holder;
        const SBodyReport report = CheckToolBody(grazing, LedgeAndWall(), {{1, tool}});
        EXPECT_EQ(report.Passed(), c.passes) << report.Describe();
        ASSERT_TRUE(report.found);
        EXPECT_NEAR(report.gap - report.margin, c.nearest, 1e-9) << report.Describe();
    }
}

TEST(ToolBodyCheck, HoldsRapidsClearFromWhereTheToolIsKnownAndFeedsToTheirClearance)
{
    const std::vector<SPartTriangle> part = LedgeAndWall();
    // From rs274's origin the program comes down through the ledge's level
    // with the holder over it; that is no machine's move. Then it feeds
    // down beside the wall, the neck 0.005 off it, and leaves at rapid.
    const std::vector<SCanonMove> moves = CCanonProgram(1, {10, 0, 0})
                                              .FromOrigin()
                                              .Rapid({10, 0, 30})
                                              .Rapid({-1.495, -20, 30})
                                              .Feed({-1.495, -20, -10})
                                              .Feed({-1.495, 0, -10})
                                              .Rapid({-1.495, 0, 30})
                                              .Moves();
    SBodyTool neck = Tool(kNeck, {});
    BodyToolTable tools{{1, neck}};
    SBodyReport report = CheckToolBody(moves, part, tools);
    EXPECT_EQ(report.feedTouches, 0u) << report.Describe();
    EXPECT_GT(report.rapidTouches, 0u) << report.Describe();
    EXPECT_TRUE(report.rapid);
    EXPECT_EQ(report.line, 5);
    EXPECT_NEAR(report.gap, 0.005, 1e-9);

    // Held to 0.01 at its feeds as well, the same feeds come too near.
    tools[1].clearance = 0.01;
    report = CheckToolBody(moves, part, tools);
    EXPECT_GT(report.feedTouches, 0u) << report.Describe();

    // A holder on it takes the ledge at the first feed's start.
    tools[1] = Tool(kNeck, kHolder);
    report = CheckToolBody(CCanonProgram(1, {10, 0, 0}).Feed({10, 0, -10}).Moves(), part, tools);
    EXPECT_FALSE(report.Passed());
    EXPECT_FALSE(report.rapid);

    // So does a program of rapids only, one of them down over the ledge.
    report = CheckToolBody(CCanonProgram(1, {10, 0, 0})
                               .FromOrigin()
                               .Rapid({10, 0, 40})
                               .Rapid({10, 0, -10})
                               .Rapid({10, 0, 40})
                               .Moves(),
                           part, tools);
    EXPECT_GT(report.rapidTouches, 0u) << report.Describe();
    EXPECT_EQ(report.line, 2);
}

// Tilted 20 degrees about X, the tool leans towards -Y and its holder's rim
// comes down 4.6 lower than upright: beside the ledge, its bottom 0.5 over
// the ledge's level upright, it is in the ledge, and the check, given the
// axis, tells where the program puts the tip.
TEST(ToolBodyCheck, TellsATiltedToolsFaultWhereTheProgramPutsTheTip)
{
    const double tilt = 20 * std::numbers::pi / 180;
    const V axis{0, -std::sin(tilt), std::cos(tilt)};
    const V tip{11, 14, -7.5};
    const std::vector<SCanonMove> moves = CCanonProgram(1, tip).Feed(tip).Moves();
    const BodyToolTable tools{{1, Tool(kNeck, kHolder)}};
    EXPECT_TRUE(CheckToolBody(moves, LedgeAndWall(), tools).Passed());
    const SBodyReport report = CheckToolBody(moves, LedgeAndWall(), tools, axis);
    EXPECT_FALSE(report.Passed()) << report.Describe();
    EXPECT_NEAR(report.tip.x, tip.x, 1e-9);
    EXPECT_NEAR(report.tip.y, tip.y, 1e-9);
    EXPECT_NEAR(report.tip.z, tip.z, 1e-9);
}

TEST(ToolBodyCheck, NamesTheFeedsOfAToolItHasNoBodyFor)
{
    const SBodyReport report = CheckToolBody(CCanonProgram(2, {0, 0, 0}).Feed({1, 0, 0}).Moves(),
                                             LedgeAndWall(), {{1, Tool(kNeck, {})}});
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_NE(report.Describe().find("no body for tool 2"), std::string::npos);
    EXPECT_FALSE(report.Passed());
}

}  // namespace

// A neck of 0.02 across, from the flutes' top 5 up, crossing a knife edge
// along y at x 0 whose flanks lean 10 degrees off the vertical: with the
// neck's bottom 0.005 below the edge it meets the edge wherever that falls
// along the move, at a feed or at rapid, though positions kCheckSampleStep
// apart would stand 0.025 either side of it, out of the neck's reach; 0.005
// over the edge it passes.
TEST(ToolBodyCheck, SamplesAThinNeckCloseEnoughToMeetAKnifeEdge)
{
    const double foot = std::tan(10 * std::numbers::pi / 180);
    const V e0{0, -1, 0}, e1{0, 1, 0};
    const V w0{-foot, -1, -1}, w1{-foot, 1, -1}, o0{foot, -1, -1}, o1{foot, 1, -1};
    const std::vector<SPartTriangle> ridge{{w0, e0, e1}, {w0, e1, w1}, {o0, o1, e1}, {o0, e1, e0}};
    SBodyTool neck = Tool({0.02, 0, 0.02, 15}, {});
    neck.cutterRadius = 0.01;
    neck.rapidClearance = 0;
    ASSERT_LT(RimSampleStep(0.01), 4 * 0.01);
    const struct
    {
        const char* name;
        ECanonMoveKind kind;
        double z;  // of the neck's bottom, over the edge
        bool passed;
    } cases[] = {
        {"a feed 0.005 into the edge", ECanonMoveKind::kFeed, -0.005, false},
        {"a rapid 0.005 into the edge", ECanonMoveKind::kTraverse, -0.005, false},
        {"a feed 0.005 over the edge", ECanonMoveKind::kFeed, 0.005, true},
        {"a rapid 0.005 over the edge", ECanonMoveKind::kTraverse, 0.005, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The check starts at the first feed: one where it stands, far off.
        SCanonMove first;
        first.tool = 1;
        first.start = first.end = {-5, 0, 10};
        SCanonMove move;
        move.kind = c.kind;
        move.tool = 1;
        move.start = {-1.5 * kCheckSampleStep + 1e-4, 0, c.z - 5};
        move.end = {1.5 * kCheckSampleStep - 1e-4, 0, c.z - 5};
        const SBodyReport report = CheckToolBody({first, move}, ridge, {{1, neck}});
        EXPECT_EQ(report.Passed(), c.passed) << report.Describe();
    }
}
