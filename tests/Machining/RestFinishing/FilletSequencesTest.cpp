/*
 * Checks how a context turns fillets into sequences: fusing or joining neighbours, closing loops,
 * capping open ends, dropping overlaps and empty runs, and ordering steep ones. Corner makes
 * synthetic floor-and-wall items, SSequences.Add turns them into fillets held in the context's
 * shallow or steep list, and a merge helper then builds sequences from those lists and merges
 * them. The results are read back from the context as piece counts and as the addresses of
 * fillets, joins and caps. Sequences have to be made before they can be merged, emptied or
 * ordered, whereas overlap removal works on the shallow fillet list itself.
 */
#include "Machining/RestFinishing/FilletSequences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Machining/RestFinishing/FilletContext.h"
#include "Machining/RestFinishing/FilletFixtures.h"
#include "Support/LogCapture.h"

namespace {
constexpr double kRadius = 5;
constexpr double kTolerance = 0.01;  // the plan's StepMachTolerance
const double kDegree = std::acos(-1.0) / 180;

// The corner of the floor and a wall on the left of the travel, the
// reference ball's centre from c0 along the plan direction at the angle,
// the wall's normal leaning from the horizontal towards up by lean degrees
// (a wall at lean 0 meets the floor at 90 degrees of arc).
std::vector<SCornerItem> Corner(const FilletPoint& c0, double degrees, double step, int count,
                                double lean = 0)
{
    // dir is a horizontal unit vector and side is it turned 90 degrees clockwise, so travel along
    // +y gives a wall normal of +x, pointing away from a wall on the left.
    const FilletPoint dir{std::cos(degrees * kDegree), std::sin(degrees * kDegree), 0};
    const FilletPoint side{dir.y, -dir.x, 0};
    // The floor normal is straight up, so the arc between the two normals spans 90 - lean degrees:
    // a lean of 40 leaves an arc of 50.
    const FilletPoint wall =
        side * std::cos(lean * kDegree) + FilletPoint{0, 0, 1} * std::sin(lean * kDegree);
    std::vector<SCornerItem> items;
    // count items span count - 1 steps, so 11 items at step 1 are 10 long. A step of 0 puts every
    // centre on the same point.
    for (int k = 0; k < count; ++k)
        items.push_back({c0 + dir * (k * step), {0, 0, 1}, wall});
    return items;
}

FilletPoint EndOf(const std::vector<SCornerItem>& items)
{
    return items.back().centre;
}

// Owns the chains and the context for one scenario. Each test case makes a fresh one, so no
// fillets, joins or caps carry over.
struct SSequences
{
    CFillet& Add(const std::vector<SCornerItem>& items, bool steep = false)
    {
        const PencilChain& chain = hand.Chain(items);
        TList<CFillet>& list = steep ? context.steepFillets : context.shallowFillets;
        // Tests keep the returned reference while adding further fillets and compare its address
        // after merging, so the list must not move its elements.
        return list.emplace_back(chain, chain.begin(), chain.end(), hand.cutter, false);
    }
    // Merges with a 5 degree direction limit and a gap of min(25 * 0.01, 1) = 0.25. The limits are
    // passed as a cosine and a squared distance.
    void FirstMerge()
    {
        context.MakeSequences();
        const double gap = std::min(25 * kTolerance, 1.0);
        context.Merge(true, true, true, false, std::cos(5 * kDegree), gap * gap);
    }
    // corner is 0 for no corner joins, 1 for joins in the XY plane and 2 for 3D; any non-zero
    // spiral asks for end caps. The gap allowed is only kTolerance, so ends have to all but
    // coincide.
    void SecondMerge(int corner, int spiral, double limit = 150)
    {
        context.MakeSequences();
        // The third flag is set in FirstMerge, where partners fuse into one fillet; with it off
        // they stay separate pieces with a join between them.
        context.Merge(corner != 0, corner == 2, false, spiral != 0, std::cos(limit * kDegree),
                      kTolerance * kTolerance);
    }
    std::vector<std::size_t> PieceCounts() const
    {
        std::vector<std::size_t> counts;
        for (const CFilletSequence& sequence : context.sequences)
            counts.push_back(sequence.pieces.size());
        return counts;
    }

    // Declared before the context so that it is destroyed after it: the fillets go before the
    // chains they were built from.
    CHandChains hand{kRadius};
    CFilletContext context;
};

TEST(FilletSequences, FirstMergeFusesFilletsThatContinueOneAnother)
{
    struct SCase
    {
        const char* name;
        double turn;  // degrees between the two
        std::size_t sequences;
    };
    // The two turns lie either side of FirstMerge's 5 degree limit, while the ends coincide in
    // both cases, so only the angle decides.
    const SCase cases[] = {{"4 degrees apart", 4, 1}, {"6 degrees apart", 6, 2}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SSequences s;
        const std::vector<SCornerItem> first = Corner({kRadius, 0, kRadius}, 90, 1, 11);
        s.Add(first);
        s.Add(Corner(EndOf(first), 90 - c.turn, 1, 11));
        s.FirstMerge();
        ASSERT_EQ(s.context.sequences.size(), c.sequences);
        if (c.sequences != 1)
            continue;
        const CFilletSequence& fused = s.context.sequences.front();
        ASSERT_EQ(fused.pieces.size(), 1u);
        const auto* fillet = dynamic_cast<const CFillet*>(fused.pieces.front());
        ASSERT_NE(fillet, nullptr);
        EXPECT_EQ(fillet->sections.size(), 20u) << "11 - 1 + 11 - 1";
        EXPECT_EQ(fillet, &s.context.shallowFillets.back()) << "the fused fillet is kept";
    }
}

TEST(FilletSequences, AnEndWithTwoPartnersTakesNeitherInTheFirstMerge)
{
    SSequences s;
    const std::vector<SCornerItem> first = Corner({kRadius, 0, kRadius}, 90, 1, 11);
    s.Add(first);
    s.Add(Corner(EndOf(first), 90, 1, 11));
    // At 0 and 3 degrees from the first fillet, both followers are within the 5 degree limit and
    // start exactly at its end. Either would qualify alone; it is the ambiguity that stops the
    // fusing.
    s.Add(Corner(EndOf(first), 87, 1, 11));
    s.FirstMerge();
    EXPECT_EQ(s.context.sequences.size(), 3u);
    EXPECT_EQ(s.context.shallowFillets.size(), 3u) << "nothing fused";
}

TEST(FilletSequences, SecondMergeJoinsCornersAsTheSettingsAsk)
{
    struct SCase
    {
        const char* name;
        int corner;
        double limit;
        double lean;  // of the second fillet's wall
        std::vector<std::size_t> pieces;
    };
    // The plan turn is 90 degrees throughout, with cosine 0. Limit 150 gives -0.87, which admits
    // it, and limit 80 gives 0.17, which does not. The last two cases vary only the arc sizes.
    const SCase cases[] = {
        {"XY plane, limit 150: a right angle in plan joins", 1, 150, 0, {3}},
        {"3D, limit 150", 2, 150, 0, {3}},
        {"none", 0, 150, 0, {1, 1}},
        {"limit 80 refuses a right angle", 1, 80, 0, {1, 1}},
        {"arcs of 90 and 50 degrees (ratio 1.8) stay apart", 1, 150, 40, {1, 1}},
        {"arcs of 90 and 70 degrees (ratio 1.29) join", 1, 150, 20, {3}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SSequences s;
        const std::vector<SCornerItem> first = Corner({kRadius, 0, kRadius}, 90, 1, 11);
        CFillet& a = s.Add(first);
        CFillet& b = s.Add(Corner(EndOf(first), 0, 1, 11, c.lean));
        // Confirms the arcs that the case names speak of before merging, so that a wrong lean is
        // not mistaken for a wrong ratio test.
        EXPECT_NEAR(a.sections.back().arc.SweepAngle(), 90 * kDegree, 1e-6);
        EXPECT_NEAR(b.sections.front().arc.SweepAngle(), (90 - c.lean) * kDegree, 1e-6);
        s.SecondMerge(c.corner, 0, c.limit);
        EXPECT_EQ(s.PieceCounts(), c.pieces);
        if (c.pieces.size() != 1)
            continue;
        const CFilletSequence& joined = s.context.sequences.front();
        ASSERT_EQ(s.context.joins.size(), 1u);
        // Copied into a vector to be indexed; the order must follow the travel, with the join
        // between the fillets it connects.
        const std::vector<const CFilletBase*> pieces(joined.pieces.begin(), joined.pieces.end());
        EXPECT_EQ(pieces[0], &a);
        EXPECT_EQ(pieces[1], &s.context.joins.front());
        EXPECT_EQ(pieces[2], &b);
        EXPECT_FALSE(joined.closed);
    }
}

TEST(FilletSequences, AShallowSequenceMeetingItsOwnStartIsClosedWithAJoin)
{
    // Round a circular pocket's floor, the last item just short of the first.
    std::vector<SCornerItem> items;
    // At radius 10 the missing 0.03 degrees leave a gap of about 0.005, inside SecondMerge's limit
    // of 0.01, so the end counts as meeting the start.
    const double r = 10;
    for (const double degrees :
         {0.0, 30.0, 60.0, 90.0, 120.0, 150.0, 180.0, 210.0, 240.0, 270.0, 300.0, 330.0, 359.97}) {
        const double a = degrees * kDegree;
        items.push_back({{r * std::cos(a), r * std::sin(a), kRadius},
                         {0, 0, 1},
                         {-std::cos(a), -std::sin(a), 0}});
    }
    SSequences s;
    s.Add(items);
    s.SecondMerge(1, 0);
    // One fillet plus the join from its end back to its own start; the join comes last.
    ASSERT_EQ(s.PieceCounts(), std::vector<std::size_t>{2});
    const CFilletSequence& loop = s.context.sequences.front();
    EXPECT_TRUE(loop.closed);
    EXPECT_EQ(loop.pieces.back(), &s.context.joins.front());
}

TEST(FilletSequences, SpiralConnectionsCapEveryOpenEnd)
{
    for (const int spiral : {0, 1, 2}) {
        SCOPED_TRACE(spiral);
        SSequences s;
        CFillet& a = s.Add(Corner({kRadius, 0, kRadius}, 90, 1, 11));
        // Starts at y 50 while the first ends at y 10, so the two cannot connect and all four ends
        // stay open.
        s.Add(Corner({kRadius, 50, kRadius}, 90, 1, 11));
        s.SecondMerge(0, spiral);
        // With caps on, a sequence is start cap, fillet, end cap. Settings 1 and 2 expect the
        // same, as the helper passes on only whether spiral is non-zero.
        const std::size_t each = spiral == 0 ? 1 : 3;
        EXPECT_EQ(s.PieceCounts(), (std::vector<std::size_t>{each, each}));
        EXPECT_EQ(s.context.endCaps.size(), spiral == 0 ? 0u : 4u);
        if (spiral == 0)
            continue;
        const CFilletSequence& first = s.context.sequences.front();
        const auto* start = dynamic_cast<const CFilletEndCap*>(first.pieces.front());
        const auto* end = dynamic_cast<const CFilletEndCap*>(first.pieces.back());
        ASSERT_NE(start, nullptr);
        ASSERT_NE(end, nullptr);
        EXPECT_TRUE(start->atStart);
        EXPECT_FALSE(end->atStart);
        EXPECT_EQ(start->fillet, &a);
    }
}

TEST(FilletSequences, AReversedShallowSequenceIsLoggedAndStillMerged)
{
    SCapturedLogDatabase captured;
    SFilletPlan plan;
    plan.log = &captured.database;
    SSequences s;
    s.context.plan = &plan;
    s.Add(Corner({kRadius, 0, kRadius}, 90, 1, 11));
    s.context.MakeSequences();
    // Set by hand between making and merging the sequences, which is why Merge is called directly
    // here and not through a helper.
    s.context.sequences.front().rising = true;
    s.context.Merge(false, false, false, true, -1, 0);
    const std::vector<std::string> lines = captured.window.Texts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Rest Finishing : Merging does not expect reversed shallow sections"),
              std::string::npos);
    EXPECT_EQ(s.PieceCounts(), std::vector<std::size_t>{3}) << "it is capped all the same";
}

TEST(FilletSequences, OverlappingShallowFilletsLeaveTheSmootherOne)
{
    struct SCase
    {
        const char* name;
        double firstStep, secondStep;
        double firstLength, secondStart, secondLength;
        bool steep;
        std::vector<double> steps;  // the station steps of the fillets left
    };
    // A smaller station step means the smoother fillet. The steep case repeats the geometry of the
    // first one, so only the list it is in differs. In the half covered case the fillets run over
    // y 0..10 and 5..15, and neither goes.
    const SCase cases[] = {
        {"fine first", 0.1, 0.5, 10, 0, 10, false, {0.1}},
        {"fine second", 0.5, 0.1, 10, 0, 10, false, {0.1}},
        {"half covered", 0.1, 0.5, 10, 5, 10, false, {0.1, 0.5}},
        {"steep fillets are never compared", 0.1, 0.5, 10, 0, 10, true, {0.1, 0.5}},
        {"shorter than the tolerance", 0.005, 0.01, 0.01, 0, 0.01, false, {0.005, 0.01}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SSequences s;
        // Rounds the quotient, so one falling just below a whole number does not lose a step: 10
        // long at 0.1 gives 101 items.
        const auto count = [](double length, double step) {
            return static_cast<int>(std::lround(length / step)) + 1;
        };
        s.Add(Corner({kRadius, 0, kRadius}, 90, c.firstStep, count(c.firstLength, c.firstStep)),
              c.steep);
        // The second a little aside: the pencil chains of neighbouring
        // corners never run exactly on one another.
        s.Add(Corner({kRadius + 0.005, c.secondStart, kRadius}, 90, c.secondStep,
                     count(c.secondLength, c.secondStep)),
              c.steep);
        // The limit of 0.02 exceeds the 0.005 offset between the two fillets, so they count as
        // overlapping, and also the 0.01 length of the last case's fillets.
        s.context.RemoveOverlappingShallowFillets(0.02);
        const TList<CFillet>& left = c.steep ? s.context.steepFillets : s.context.shallowFillets;
        std::vector<double> steps;
        for (const CFillet& fillet : left)
            steps.push_back(fillet.sections[1].Centre().y - fillet.sections[0].Centre().y);
        ASSERT_EQ(steps.size(), c.steps.size());
        for (std::size_t i = 0; i < steps.size(); ++i)
            EXPECT_NEAR(steps[i], c.steps[i], 1e-4);
    }
}

TEST(FilletSequences, EmptySequencesGoAndTouchingSteepSequencesRunFromTheTopDown)
{
    SSequences s;
    // Two steep runs up a vertical corner: the lower one first in the list.
    std::vector<SCornerItem> low, high;
    // The lower run spans z 1..6 and the upper 6.5..11.5, a gap of 0.5 that is well within the
    // kRadius passed to OrderSteepSequences.
    for (int k = 0; k < 6; ++k) {
        low.push_back({{kRadius, kRadius, 1.0 + k}, {1, 0, 0}, {0, 1, 0}});
        high.push_back({{kRadius, kRadius, 6.5 + k}, {1, 0, 0}, {0, 1, 0}});
    }
    CFillet& lower = s.Add(low, true);
    CFillet& upper = s.Add(high, true);
    // Two items at step 0 share one centre, giving a fillet of zero length that still gets a
    // sequence of its own until RemoveEmptySequences.
    CFillet& empty = s.Add(Corner({kRadius, 0, kRadius}, 90, 0, 2));
    s.context.MakeSequences();
    ASSERT_EQ(s.context.sequences.size(), 3u);
    EXPECT_EQ(empty.total, 0);
    s.context.RemoveEmptySequences();
    ASSERT_EQ(s.context.sequences.size(), 2u);
    // Only steep sequences are left by now, and MakeSequences has marked the front one as rising
    // without the test setting it.
    EXPECT_TRUE(s.context.sequences.front().rising);
    s.context.OrderSteepSequences(kRadius);
    EXPECT_EQ(s.context.sequences.front().pieces.front(), &upper);
    EXPECT_EQ(s.context.sequences.back().pieces.front(), &lower);
}
}  // namespace
