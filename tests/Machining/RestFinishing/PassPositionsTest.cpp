/*
 * Checks where passes are placed on a fillet and how an end cap joins them. Stations down the
 * length and positions across the band both divide a length into equal steps no longer than the
 * one asked for, up to a cap on their number. The margin tests cover the distance kept from the
 * band's edges, and the cap tests feed unsorted positions to the two pairing walks and read the
 * keys they leave.
 */
#include "Machining/RestFinishing/PassPositions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Core/Exceptions.h"
#include "Machining/RestFinishing/FilletContext.h"
#include "Machining/RestFinishing/FilletFixtures.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"

namespace {
std::vector<double> Values(const TArray<double>& values)
{
    return {values.begin(), values.end()};
}

void ExpectValues(const std::vector<double>& got, const std::vector<double>& want)
{
    // A failed ASSERT_EQ leaves only this helper: the loop is skipped, but the calling test goes
    // on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12) << i;
}

// A floor-wall fillet of the given length along +y.
struct SAcrossFillet
{
    explicit SAcrossFillet(double length, int items = 11)
    {
        // 11 items have 10 gaps, so a length of 10 puts them 1 apart; items must be at least 2.
        const PencilChain& chain = hand.Chain(FloorWallCorner(5, 0, length / (items - 1), items));
        fillet = CFillet(chain, chain.begin(), chain.end(), hand.cutter, false);
        sequence.across = true;
        // The sequence points at this object's own fillet, so copies of the sequence are usable
        // only while the fixture lives.
        sequence.pieces.push_back(&fillet);
    }
    CHandChains hand{5};
    CFillet fillet;
    CFilletSequence sequence;
};

TEST(PassPositions, StationsStepDownTheFilletEvenly)
{
    struct SCase
    {
        const char* name;
        double length, stepdown;
        bool rising;
        std::vector<double> stations;
    };
    // The step count is rounded up: 10 / 3 gives 4 steps of 2.5, hence stations 0.25 apart, while
    // an exact 3 / 3 must stay one step.
    const SCase cases[] = {
        {"ten by three", 10, 3, false, {0, 0.25, 0.5, 0.75, 1}},
        {"rising", 10, 3, true, {1, 0.75, 0.5, 0.25, 0}},
        {"shorter than the stepdown", 2, 3, false, {0, 1}},
        {"exactly one step", 3, 3, false, {0, 1}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SAcrossFillet f(c.length);
        f.sequence.rising = c.rising;
        CFilletContext context;
        context.MakeStations(f.sequence, c.stepdown);
        ExpectValues(Values(f.sequence.positions), c.stations);
    }
}

TEST(PassPositions, StepsThatAreNotFiniteAndAboveZeroFailThePlan)
{
    SAcrossFillet f(10);
    CFilletContext context;
    // NaN compares false with everything, so a test for step <= 0 alone would not catch it, nor
    // would it catch infinity.
    for (const double step : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(step);
        // Fresh copies for each step, so empty positions afterwards show that the failed call left
        // nothing behind.
        CFilletSequence across = f.sequence;
        EXPECT_THROW(context.MakeStations(across, step), CPlanAbortException);
        EXPECT_TRUE(across.positions.empty());
        CFilletSequence along = f.sequence;
        along.across = false;
        EXPECT_THROW(context.MakeCrossPositions(along, step), CPlanAbortException);
        EXPECT_TRUE(along.positions.empty());
    }
}

TEST(PassPositions, ATinyStepdownIsCappedWithAMessageNamingTheSequence)
{
    SCapturedLogDatabase captured;
    SFilletPlan plan;
    plan.log = &captured.database;
    SAcrossFillet f(10);
    CFilletContext context;
    context.plan = &plan;
    // 10 / 1e-12 would ask for 1e13 steps. The cap of 10000 steps gives 10001 stations, both ends
    // included, and the last must still be exactly 1. The 3 is the number the message quotes.
    context.MakeStations(f.sequence, 1e-12, 3);
    EXPECT_EQ(f.sequence.positions.size(), 10001u);
    EXPECT_EQ(f.sequence.positions.back(), 1);
    const std::vector<std::string> lines = captured.window.Texts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("fillet sequence 3 needs more passes than 10000"), std::string::npos)
        << lines[0];
}

TEST(PassPositions, MarginsHoldBetweenAQuarterAndHalfTheStepoverAndAThirdOfTheWidth)
{
    struct SCase
    {
        double b, stepover, width, margin;
    };
    // A stepover of 4 holds the margin between 1 and 2. The third of the width overrides even the
    // lower bound: width 1.5 gives 0.5 although a quarter of the stepover is 1.
    const SCase cases[] = {
        {0.5, 1, 6, 0.5},    // within the bounds
        {0.1, 4, 100, 1},    // below a quarter of the stepover
        {0.9, 4, 100, 1},    // still below it
        {3, 4, 100, 2},      // above half of it
        {0.1, 4, 1.5, 0.5},  // a narrow band: a third of it
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.b);
        EXPECT_DOUBLE_EQ(EdgeMargin(c.b, c.stepover, c.width), c.margin);
    }
}

TEST(PassPositions, CrossPositionsLieAtEqualArcLengthsFromTheMargin)
{
    // 21 samples of a band 6 wide whose t runs twice as fast over its first
    // half: t follows the arc length piecewise.
    TArray<double> ts, lengths;
    for (int j = 0; j <= 20; ++j) {
        ts.push_back(j / 20.0);
        lengths.push_back(j <= 10 ? j * 0.2 : 2 + (j - 10) * 0.4);
    }
    // Inverts the table above: arc 1.5 gives t 0.375, and arc 2.5 gives 0.5 + 0.5 / 8 = 0.5625.
    const auto tAt = [](double a) { return a <= 2 ? a / 4 : 0.5 + (a - 2) / 8; };
    struct SCase
    {
        const char* name;
        double margin, stepover;
        std::vector<double> arcs;
    };
    // The margin comes off both ends: 6 - 2 * 0.5 = 5 makes five steps of 1 and six positions. A
    // margin of 3 leaves no length between the ends, so one position comes out instead of two
    // equal ones.
    const SCase cases[] = {
        {"stepover 1", 0.5, 1, {0.5, 1.5, 2.5, 3.5, 4.5, 5.5}},
        {"stepover 4", 1, 4, {1, 5}},
        {"no margin, beyond the band", 0, 7, {0, 6}},
        {"the whole band in one", 3, 1, {3}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        TArray<double> positions;
        EXPECT_TRUE(CrossPositionsAlong(ts, lengths, c.margin, c.stepover, positions));
        std::vector<double> want;
        for (const double a : c.arcs)
            want.push_back(tAt(a));
        ExpectValues(Values(positions), want);
    }
    // An arc length past the last sample by rounding takes the last t.
    TArray<double> flat(21, 0.0), positions;
    // All 21 lengths are 0, so the band has no width and a single position at t 0 is expected.
    EXPECT_TRUE(CrossPositionsAlong(ts, flat, 0, 1, positions));
    ExpectValues(Values(positions), {0});
}

struct SCapFixture
{
    SCapFixture()
    {
        const PencilChain& chain = hand.Chain(FloorWallCorner(5, 0, 1, 11));
        fillet = CFillet(chain, chain.begin(), chain.end(), hand.cutter, false);
        for (const double t : {0.8, 0.2, 0.6, 0.4})
            positions.push_back(t);
    }
    CHandChains hand{5};
    CFillet fillet;
    TArray<double> positions;  // unsorted: the walks sort them
    CFilletContext context;
};

TEST(CFilletEndCap, PairingWalksTakeTheSortedPositionsFromTheOutsideIn)
{
    struct SCase
    {
        const char* name;
        bool atStart, crossed;
        std::vector<double> keys;
    };
    // t0 .. t3 = 0.2, 0.4, 0.6, 0.8.
    const SCase cases[] = {
        {"mirrored end: t3 to t0, t2 to t1", false, false, {0.8, 0.6}},
        {"mirrored start: t0 to t2 alone", true, false, {0.2}},
        {"crossed end: t0 to t3, t1 to t2", false, true, {0.2, 0.4}},
        {"crossed start: t3 to t1", true, true, {0.8}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, since the walks reorder the positions they are given.
        SCapFixture f;
        CFilletEndCap cap(f.fillet, c.atStart);
        if (c.crossed)
            cap.AddCapCurvesCrossed(f.positions, f.context);
        else
            cap.AddCapCurvesMirrored(f.positions, f.context);
        ExpectValues(Values(cap.keys), c.keys);
        ASSERT_EQ(cap.curves.size(), c.keys.size());
        for (const TArray<FilletPoint>& curve : cap.curves)
            EXPECT_EQ(curve.size(), 4u);
        EXPECT_FALSE(cap.rawCurves);
    }
    SCapFixture one;
    // One position has no partner, so no curve is made, yet rawCurves must still follow the
    // setting made before the walk.
    one.positions.resize(1);
    CFilletEndCap cap(one.fillet, false);
    one.context.settings.spiralOffSurface = true;
    cap.AddCapCurvesMirrored(one.positions, one.context);
    EXPECT_TRUE(cap.keys.empty());
    EXPECT_TRUE(cap.rawCurves) << "off the surface, the curves are used as built";
}
}  // namespace
