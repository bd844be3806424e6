/*
 * Lays out ball tips along a corner, makes pencil chains of them and checks how
 * CFilletContext::BuildFillets cuts these into steep and shallow fillets. Build passes the chains
 * on with smoothing off and reduces the context's two fillet lists to counts. The slope of the
 * steps between tips picks the list, and adjoining pieces share the section where the slope
 * changes.
 */
#include "Machining/RestFinishing/FilletContext.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Machining/RestFinishing/FilletFixtures.h"

namespace {
const double kDegree = std::acos(-1.0) / 180;

// Items whose tips follow the points, each a ball of radius 5 in the corner
// of a floor and a wall along y.
std::vector<SCornerItem> Through(const std::vector<FilletPoint>& tips)
{
    // The 5 added to z below takes a tip to its ball's centre, so it must match the radius given
    // to CHandChains.
    std::vector<SCornerItem> items;
    for (const FilletPoint& tip : tips)
        items.push_back({tip + FilletPoint{0, 0, 5}, {0, 0, 1}, {0, -1, 0}});
    return items;
}

// Tips from the start by steps of the length rising at the angles in turn.
std::vector<FilletPoint> Climb(FilletPoint at, const std::vector<double>& degrees, double length)
{
    // The start counts as a tip, so six angles give seven tips.
    std::vector<FilletPoint> tips{at};
    for (const double a : degrees) {
        at = at + FilletPoint{length * std::cos(a * kDegree), 0, length * std::sin(a * kDegree)};
        tips.push_back(at);
    }
    return tips;
}

struct SFillets
{
    std::size_t steep = 0, shallow = 0;
    std::vector<std::size_t> steepSections, shallowSections;
};

SFillets Build(CHandChains& hand, std::int32_t areas, double lowestZ = -100)
{
    CFilletContext context;
    // The default of -100 lies far below the tips used here, so the limit matters only to the test
    // that passes its own.
    context.settings.lowestZ = lowestZ;
    PencilChainLists lists(1);
    for (PencilChain& chain : hand.chains)
        lists[0].push_back(chain);
    SFilletBuild build;
    build.areasToMachine = areas;
    build.smooth = false;
    context.BuildFillets(lists, hand.cutter, build);
    SFillets out{context.steepFillets.size(), context.shallowFillets.size(), {}, {}};
    for (const CFillet& f : context.steepFillets)
        out.steepSections.push_back(f.sections.size());
    for (const CFillet& f : context.shallowFillets)
        out.shallowSections.push_back(f.sections.size());
    return out;
}

TEST(FilletsFromChains, AreasToMachineChooseTheLists)
{
    struct SCase
    {
        std::int32_t areas;
        std::size_t steep, shallow;
    };
    const SCase cases[] = {{0, 1, 1}, {1, 1, 0}, {2, 0, 1}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.areas);
        CHandChains hand(5);
        // Three level steps and three at 70 degrees make seven tips. The fourth ends the level
        // piece and begins the steep one, so each piece has 4 sections.
        hand.Chain(Through(Climb({0, 0, 0}, {0, 0, 0, 70, 70, 70}, 1)));
        const SFillets made = Build(hand, c.areas);
        EXPECT_EQ(made.steep, c.steep);
        EXPECT_EQ(made.shallow, c.shallow);
        if (c.steep) {
            // Braces make a vector holding the one value 4; parentheses would make four zeros.
            EXPECT_EQ(made.steepSections, std::vector<std::size_t>{4});
        }
        if (c.shallow) {
            EXPECT_EQ(made.shallowSections, std::vector<std::size_t>{4});
        }
    }
}

TEST(FilletsFromChains, SlopesEitherSideOfTheSteepAngleInSinglePrecision)
{
    struct SCase
    {
        double degrees;
        std::size_t steep, shallow;
    };
    // 59 and 61 bracket the steep angle; 90 and 0 are the extremes, with no level run beyond
    // rounding and with no rise.
    for (const SCase& c : {SCase{61, 1, 0}, SCase{59, 0, 1}, SCase{90, 1, 0}, SCase{0, 0, 1}}) {
        SCOPED_TRACE(c.degrees);
        CHandChains hand(5);
        hand.Chain(Through(Climb({0, 0, 0}, {c.degrees, c.degrees, c.degrees}, 1)));
        const SFillets made = Build(hand, 0);
        EXPECT_EQ(made.steep, c.steep);
        EXPECT_EQ(made.shallow, c.shallow);
    }
}

TEST(FilletsFromChains, HeightLimitCutsLiftsOrDropsTheChain)
{
    // Lowest Z 10 less the corner radius 5: tips below 5 are out.
    struct SCase
    {
        const char* name;
        std::vector<FilletPoint> tips;
        std::vector<std::size_t> steep, shallow;  // sections of each fillet
        double lastTipZ;
    };
    // The wall's last tip goes from z 2 to the limit of 5, and its step down from z 8 stays
    // vertical. The slope's last tip is left out but keeps its z of 2. In the last case the tip at
    // z 0 drops out, leaving pieces of three and two.
    const SCase cases[] = {
        {"wholly below", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {}, {}, 0},
        // The lifted step is still vertical: a steep piece of two.
        {"down a wall the last is lifted",
         {{0, 0, 8}, {1, 0, 8}, {2, 0, 8}, {2, 0, 2}},
         {2},
         {3},
         5},
        {"down a slope the last is cut off",
         {{0, 0, 8}, {1, 0, 8}, {2, 0, 8}, {6, 0, 2}},
         {},
         {3},
         2},
        {"a middle item below splits the run",
         {{0, 0, 8}, {1, 0, 8}, {2, 0, 8}, {3, 0, 0}, {4, 0, 8}, {5, 0, 8}},
         {},
         {3, 2},
         8},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CHandChains hand(5);
        // Held by reference, because the lift is made to the chain's own item and read back below.
        PencilChain& chain = hand.Chain(Through(c.tips));
        const SFillets made = Build(hand, 0, 10);
        EXPECT_EQ(made.steepSections, c.steep);
        EXPECT_EQ(made.shallowSections, c.shallow);
        EXPECT_EQ(chain.back().Position(0, false).z, static_cast<float>(c.lastTipZ));
    }
}

TEST(FilletsFromChains, ClosedChainSteepAtBothEndsGivesOneCyclicFillet)
{
    CHandChains hand(5);
    PencilChain& chain =
        hand.Chain(Through({{0, 0, 10}, {0.5, 0, 12}, {5, 0, 12}, {10, 0, 12}, {10.5, 0, 10}}));
    // Equal ids are what sets this chain apart from the open one below, which gives two steep
    // fillets.
    chain.startId = chain.endId = 3;
    CFilletContext context;
    context.settings.lowestZ = -100;
    PencilChainLists lists(1);
    lists[0].push_back(chain);
    SFilletBuild build;
    build.smooth = false;
    context.BuildFillets(lists, hand.cutter, build);
    ASSERT_EQ(context.steepFillets.size(), 1u);
    const CFillet& cyclic = context.steepFillets.front();
    EXPECT_TRUE(cyclic.cyclic);
    // From the last steep run over the chain's end to the first one's stop.
    ASSERT_EQ(cyclic.sections.size(), 4u);
    // The end steps rise or fall 2 over 0.5, about 76 degrees, and are steep. The cyclic fillet
    // takes the last two tips first, x 10 and 10.5, then the first two, x 0 and 0.5.
    const double xs[] = {10, 10.5, 0, 0.5};
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(cyclic.sections[k].Centre().x, xs[k], 1e-6);
    ASSERT_EQ(context.shallowFillets.size(), 1u);
    EXPECT_FALSE(context.shallowFillets.front().cyclic);
    EXPECT_EQ(context.shallowFillets.front().sections.size(), 3u);

    // Open, the same chain gives its two steep ends apart.
    CHandChains open(5);
    open.Chain(Through({{0, 0, 10}, {0.5, 0, 12}, {5, 0, 12}, {10, 0, 12}, {10.5, 0, 10}}));
    // The outer parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(Build(open, 1).steepSections, (std::vector<std::size_t>{2, 2}));
}

TEST(FilletsFromChains, PiecesOfFewerThanTwoSectionsAreDropped)
{
    CHandChains hand(5);
    // One distinct position: every later item repeats it.
    hand.Chain(Through({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
    const SFillets made = Build(hand, 0);
    EXPECT_EQ(made.steep + made.shallow, 0u);
}
}  // namespace
