#include "Machining/Linker/PassPreProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Machining/FragOrder/FragOrderFixture.h"

namespace {
constexpr double kDegree = std::numbers::pi / 180;

Cxyz<float> P(float x, float z, float y = 0)
{
    return {x, y, z};
}

// The point at the inclination from the horizontal, one XY unit along x on.
Cxyz<float> Rise(const Cxyz<float>& from, double degrees)
{
    return {from.x + 1, from.y, static_cast<float>(from.z + std::tan(degrees * kDegree))};
}

struct SPreProcess : SOrderFixture
{
    SPreProcess()
    {
        settings.LinkRFDiscardSpikes = true;
        settings.LinkRFMaxSpikeAngle = 85 * kDegree;
        settings.LinkRFMaxSpikeSearchLength = 5;
        settings.LinkDMShallowSlope = 60 * kDegree;
        settings.LinkDMExtendStart = 1;
        settings.LinkDMExtendEnd = 1;
        settings.LinkDMMoveBreaks = 99999.9;
        settings.LinkDMMoveIteration = 1;
        settings.LinkDownMilling = true;
    }

    std::vector<CEntityKey> Run(const std::vector<CEntityKey>& frags)
    {
        EntityList list(false);
        for (const CEntityKey frag : frags)
            list.Add(frag);
        processor = std::make_unique<CPassPreProcessor>(settings, database);
        processor->Process(list);
        return processor->Output().Elements();
    }

    bool Reversed(CEntityKey frag)
    {
        CEntityHolderR<CToolpathFrag> held(&database, frag);
        return held->reversed;
    }

    std::unique_ptr<CPassPreProcessor> processor;
};

void ExpectNear(const Cxyz<double>& a, const Cxyz<double>& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

struct SSpikeCase
{
    const char* name;
    std::vector<Cxyz<float>> points;
    bool closed;
    bool reversed;
    bool endSpikesOnly;
    // Entry and exit of each frag answered; an empty list is none.
    std::vector<std::pair<Cxyz<double>, Cxyz<double>>> pieces;
    bool ownKey;  // the single frag answered is the one given
};

TEST(PassPreProcessor, SpikesAreCutOutOrTrimmedAtTheEnds)
{
    // The loop: flat along y = 0, a spike up a wall 0.5 wide, flat at the top,
    // and back down at 45 degrees to its start.
    const std::vector<Cxyz<float>> loop = {P(0, 0), P(10, 0), P(10, 10, 0.5), P(10, 10, 10),
                                           P(0, 10, 10)};
    const std::vector<SSpikeCase> cases = {
        {"steep middle",
         {P(0, 0), P(10, 0), P(10.5, 10), P(20, 10)},
         false,
         false,
         false,
         {{{0, 0, 0}, {10, 0, 0}}, {{10.5, 0, 10}, {20, 0, 10}}},
         false},
        {"steep first",
         {P(0, 0), P(0.5, 10), P(10, 10)},
         false,
         false,
         false,
         {{{0.5, 0, 10}, {10, 0, 10}}},
         false},
        {"steep throughout", {P(0, 0), P(0.5, 10), P(1, 20)}, false, false, false, {}, false},
        {"no spike",
         {P(0, 0), P(10, 0), P(20, 5)},
         false,
         false,
         false,
         {{{0, 0, 0}, {20, 0, 5}}},
         true},
        {"closed loop across its seam",
         loop,
         true,
         false,
         false,
         {{{10, 0.5, 10}, {10, 0, 0}}},
         false},
        {"reversed closed loop",
         loop,
         true,
         true,
         false,
         {{{10, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {10, 0.5, 10}}},
         false},
        {"end spike within the search length",
         {P(0, 0), P(2, 0), P(2.5, 10), P(20, 10)},
         false,
         false,
         true,
         {{{2.5, 0, 10}, {20, 0, 10}}},
         false},
        {"end spike beyond the search length",
         {P(0, 0), P(6, 0), P(6.5, 10), P(20, 10)},
         false,
         false,
         true,
         {{{0, 0, 0}, {20, 0, 10}}},
         true},
        {"end spike at the very first segment",
         {P(0, 0), P(0.5, 10), P(20, 10)},
         false,
         false,
         true,
         {{{0.5, 0, 10}, {20, 0, 10}}},
         false},
    };
    for (const SSpikeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SPreProcess db;
        db.settings.LinkRGEndSpikesOnly = c.endSpikesOnly;
        const CEntityKey frag = db.Frag(db.Toolpath({{c.points, c.closed}}), 0, c.reversed);
        const std::vector<CEntityKey> out = db.Run({frag});
        ASSERT_EQ(out.size(), c.pieces.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            const auto facts = db.Read(out[i]);
            ExpectNear(facts.entry, c.pieces[i].first);
            ExpectNear(facts.exit, c.pieces[i].second);
            EXPECT_FALSE(facts.closed && out[i] != frag);
            EXPECT_EQ(db.Reversed(out[i]), c.reversed);
        }
        if (c.ownKey) {
            EXPECT_EQ(out.front(), frag);
        }
    }
}

TEST(PassPreProcessor, SteepnessIsTheSegmentsInclinationAgainstTheAngle)
{
    struct SCase
    {
        double degrees;
        bool split;  // the down-milling split, else the spike test
        std::size_t frags;
        bool ownKey;
    };
    // At 85 degrees a 60 degree segment is no spike (its slope, 1.73, is above
    // 1.48); with a 60 degree shallow angle a 50 degree segment is shallow
    // (its slope, 1.19, is above 1.05) and one of 61 degrees is steep.
    const std::vector<SCase> cases = {
        {60, false, 1, true}, {86, false, 2, false}, {50, true, 1, true}, {61, true, 1, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.degrees);
        SPreProcess db;
        db.settings.LinkRFDiscardSpikes = !c.split;
        db.settings.DirectionStyleIs2Or3 = c.split;
        const Cxyz<float> top = Rise(P(10, 0), c.degrees);
        const CEntityKey frag =
            db.Frag(db.Toolpath({{{P(0, 0), P(10, 0), top, {top.x + 10, 0, top.z}}}}), 0);
        const std::vector<CEntityKey> out = db.Run({frag});
        ASSERT_EQ(out.size(), c.frags);
        EXPECT_EQ(out.front() == frag, c.ownKey);
        if (c.split && !c.ownKey) {  // one rising piece, cut downhill
            EXPECT_TRUE(db.Reversed(out.front()));
        }
    }
}

TEST(PassPreProcessor, RestFinishingSteepFragsComeFirstUntouched)
{
    SPreProcess db;
    db.settings.PassesKind = 9;
    const std::vector<Cxyz<float>> spiked = {P(0, 0), P(10, 0), P(10.5, 10), P(20, 10)};
    const CEntityKey plain = db.Frag(db.Toolpath({{spiked}}), 0);
    const CEntityKey steep = db.Frag(db.Toolpath({{spiked}}), 0);
    {
        CEntityHolderW<CToolpathFrag> held;
        held.Attach(&db.database, steep);
        held->toolpathType = 5250;
    }
    const std::vector<CEntityKey> out = db.Run({plain, steep});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], steep);
    EXPECT_NE(out[1], plain);
}

TEST(PassPreProcessor, DownMillingSplitsAtTheMiddleOfTheGapWithOverlaps)
{
    struct SCase
    {
        const char* name;
        std::vector<Cxyz<float>> points;
        // Entry, exit and reversed flag of each piece.
        std::vector<std::tuple<Cxyz<double>, Cxyz<double>, bool>> pieces;
    };
    const std::vector<SCase> cases = {
        // Climb, flat top, descent: the climb reversed, meeting the descent at
        // the middle of the top (x 6), each running 1 into the other.
        {"climb, top, descent",
         {P(0, 0), P(1, 10), P(11, 10), P(12, 0)},
         {{{7, 0, 10}, {0, 0, 0}, true}, {{5, 0, 10}, {12, 0, 0}, false}}},
        // d, _, d, _, u: the second shallow stretch joins the descent, so the
        // pieces meet where the rise begins (x 10).
        {"d _ d _ u",
         {P(0, 20), P(1, 10), P(5, 10), P(6, 0), P(10, 0), P(11, 10)},
         {{{0, 0, 20}, {10 + 1 / std::sqrt(101.0), 0, 10 / std::sqrt(101.0)}, false},
          {{11, 0, 10}, {9, 0, 0}, true}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SPreProcess db;
        db.settings.LinkRFDiscardSpikes = false;
        db.settings.DirectionStyleIs2Or3 = true;
        const CEntityKey frag = db.Frag(db.Toolpath({{c.points}}), 0);
        const std::vector<CEntityKey> out = db.Run({frag});
        ASSERT_EQ(out.size(), c.pieces.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            const auto facts = db.Read(out[i]);
            ExpectNear(facts.entry, std::get<0>(c.pieces[i]));
            ExpectNear(facts.exit, std::get<1>(c.pieces[i]));
            EXPECT_EQ(db.Reversed(out[i]), std::get<2>(c.pieces[i]));
        }
    }
}

TEST(PassPreProcessor, BreaksOfNeighbouringPassesAreSmoothedOnlyFromTheSecondRound)
{
    // Three climb-top-descent passes one apart; their tops end at x 11, 11
    // and 15, so the breaks lie at x 6, 6 and 8. Smoothing moves the middle
    // break onto the line between its neighbours' breaks, to x 7.
    for (const std::int32_t rounds : {1, 2}) {
        SCOPED_TRACE(rounds);
        SPreProcess db;
        db.settings.LinkRFDiscardSpikes = false;
        db.settings.DirectionStyleIs2Or3 = true;
        db.settings.LinkDMMoveBreaks = 0.001;
        db.settings.LinkDMMoveIteration = rounds;
        std::vector<CEntityKey> frags;
        for (const float end : {11.0f, 11.0f, 15.0f}) {
            const float y = static_cast<float>(frags.size());
            frags.push_back(db.Frag(
                db.Toolpath({{{P(0, 0, y), P(1, 10, y), P(end, 10, y), P(end + 1, 0, y)}}}), 0));
        }
        db.Run(frags);
        const auto& sections = db.processor->Sections();
        ASSERT_EQ(sections.size(), 3u);
        const SPassSection& head = sections[1].front();
        ASSERT_TRUE(head.hasBreaks);
        EXPECT_NEAR(head.breaks.front().at.point.x, rounds == 1 ? 6 : 7, 1e-6);
    }
}
}  // namespace

// A trim can keep nothing of a pass but a point. It is never written out, so
// it is not ordered either: the linking would go to it and back, and to the
// origin for one whose walk has no segment to start it.
TEST(PassPreProcessor, PointsAreLeftOutAndEveryCutKept)
{
    SPreProcess db;
    db.settings.LinkRFDiscardSpikes = false;
    db.settings.LinkDownMilling = false;
    const CEntityKey first = db.Frag(db.Toolpath({{{P(0, 0), P(10, 0)}}}), 0);
    const CEntityKey point = db.Frag(db.Toolpath({{{P(5, 1)}}}), 0);
    const CEntityKey twice = db.Frag(db.Toolpath({{{P(5, 1, 2), P(5, 1, 2)}}}), 0);
    const CEntityKey loop =
        db.Frag(db.Toolpath({{{P(0, 0, 5), P(1, 0, 5), P(1, 0, 6), P(0, 0, 6)}, true}}), 0);
    const CEntityKey last = db.Frag(db.Toolpath({{{P(0, 0, 8), P(0.001f, 0, 8)}}}), 0);
    EXPECT_EQ(db.Run({first, point, twice, loop, last}),
              (std::vector<CEntityKey>{first, loop, last}));
}
