#include <gtest/gtest.h>

#include <vector>

#include "Machining/PlungeScan/CellFrame.h"
#include "Machining/PlungeScan/PlungeScanFixtures.h"
#include "Machining/ToolBoxSet/SampleSpacing.h"
#include "Machining/Tools/StepControl.h"

namespace {
struct SEnd
{
    double x, y;
    ScanEndKind kind = ScanEndCut;
};

// A frame over [0, 1] x [0, 1] whose end list holds one-point pieces at the
// given positions, in order; each stands for its start end.
struct SHandFrame : SScanBench
{
    explicit SHandFrame(const std::vector<SEnd>& at)
        : SScanBench([](double, double) { return 0.0; })
    {
        frame.xLow = frame.yLow = 0;
        frame.xHigh = frame.yHigh = 1;
        for (const SEnd& e : at) {
            BetweenScanPieces& piece = pieces.emplace_back();
            piece.AppendPoint(Sample(e.x, e.y, 0, -1, e.kind != ScanEndBorder), pool);
            piece.start = MakeScanEnd(e.kind);
            frame.ends.push_back({&piece, true});
        }
    }
    ~SHandFrame() { pieces.ReleaseAll(pool); }
    // The entry the even entry k was linked to, -1 for none.
    int LinkedTo(std::size_t k) const
    {
        const ScanEndRecord& r = frame.ends[k].Record();
        for (std::size_t j = 0; j < frame.ends.size(); ++j)
            if (frame.ends[j].piece == r.partner && r.partnerIsStart)
                return static_cast<int>(j);
        return -1;
    }
    BPseries pieces;
    CellFrame frame;
};

PlungeScanSettings OffsetSettings(double parallelness)
{
    PlungeScanSettings s =
        MakePlungeScanSettings(2, 0.5, 1, 0.5, 0.001, 0.002, -1, -1, -1, parallelness, 4);
    return s;
}
}  // namespace

// The links a frame's ends receive: two ends at once, four by the
// parallelness of the reference or else across.
TEST(CellFrameLinkEnds, PairsTheEnds)
{
    // Nearly parallel to the connection of the midpoints (0.5, 0.6) and
    // (0.5, 0.4), and within the offset of it.
    SPolylineReference reference({{0.5f, -5, 0}, {0.6f, 5, 0}});
    const std::vector<SEnd> four = {{0, 0.4}, {0, 0.6}, {1, 0.6}, {1, 0.4}};
    struct Case
    {
        const char* name;
        std::vector<SEnd> ends;
        double parallelness;
        bool withReference;
        std::vector<int> links;  // of entries 0, 2, ...
    };
    const Case cases[] = {
        {"two ends", {{0, 0.5}, {1, 0.5}}, 0.5, false, {1}},
        {"four ends, nothing decides", four, 0.5, false, {3, 1}},
        {"four ends along the reference", four, 0.5, true, {1, 3}},
        {"parallelness off never chooses by score", four, -1, true, {3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SHandFrame f(c.ends);
        f.frame.LinkEnds(OffsetSettings(c.parallelness),
                         c.withReference ? reference.set.get() : nullptr, f.engine);
        for (std::size_t k = 0; k < c.links.size(); ++k)
            EXPECT_EQ(f.LinkedTo(2 * k), c.links[k]) << k;
        // Only the even entry of a pair is linked.
        for (std::size_t k = 1; k < c.ends.size(); k += 2)
            EXPECT_EQ(f.frame.ends[k].Record().partner, nullptr);
    }
}

TEST(CellFrameSplit, PlacementKeepsOffTheSides)
{
    struct Case
    {
        const char* name;
        double xHigh;
        double expected;
    };
    // The split between (0.02, 0.3) and (0.08, 0.3) falls at x = 0.05, half
    // the smallest step above the low side.
    const Case cases[] = {
        {"moved in by 0.9 steps", 1, 0.1 * static_cast<double>(0.9f)},
        {"no farther than the middle", 0.1, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SHandFrame f({});
        f.frame.xHigh = c.xHigh;
        PlungeScanSettings s = OffsetSettings(0.5);
        s.minHorizontalStep = 0.1;
        CellSplitPlacement placement;
        f.frame.SplitPosition(placement, false, s, Sample(0.02, 0.3, 0, 0, true),
                              Sample(0.08, 0.3, 0, 0, true));
        EXPECT_TRUE(placement.fixedX);
        EXPECT_DOUBLE_EQ(placement.coordinate, c.expected);
    }
}

// The end count asks for a split only past four distinct positions, and
// never in area mode.
TEST(CellFrameSplit, CountSplitNeedsFiveDistinctPositions)
{
    const std::vector<SEnd> fourDistinct = {{0, 0.2}, {0, 0.2}, {0, 0.8},
                                            {1, 0.8}, {1, 0.2}, {1, 0.2}};
    const std::vector<SEnd> fiveDistinct = {{0, 0.2}, {0, 0.5}, {0, 0.8},
                                            {1, 0.8}, {1, 0.2}, {1, 0.2}};
    struct Case
    {
        const char* name;
        const std::vector<SEnd>& ends;
        bool areaMode;
        bool wanted;
    };
    const Case cases[] = {
        {"four distinct positions", fourDistinct, false, false},
        {"five distinct positions", fiveDistinct, false, true},
        {"area mode", fiveDistinct, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SHandFrame f(c.ends);
        PlungeScanSettings s = OffsetSettings(0.5);
        s.areaMode = c.areaMode ? 1 : 0;
        CellSplitPlacement placement;
        EXPECT_EQ(f.frame.CountSplit(placement, s), c.wanted);
        const CellSplitDecision d = f.frame.DecideSplit(placement, s, nullptr, nullptr, f.engine);
        EXPECT_EQ(d.wanted, c.wanted);
        EXPECT_FALSE(d.strong);
    }
}

// Ends 0.01 apart are farther than the endpoint tolerance 0.002: their
// connection is tested against the lower band, which it dips into.
TEST(CellFrameSplit, MidpointSplitExaminesPairsBeyondTheTolerance)
{
    SPolylineReference reference({{0, -1, 1}, {0, 1, 1}});
    for (const bool areaMode : {false, true}) {
        SCOPED_TRACE(areaMode);
        SHandFrame f({{-0.005, 0}, {0.005, 0}});
        f.frame.xLow = -0.5;
        f.frame.xHigh = 0.5;
        PlungeScanSettings s = OffsetSettings(0.5);
        s.midpointLower = 1.000005;
        s.areaMode = areaMode ? 1 : 0;
        f.frame.LinkEnds(s, reference.set.get(), f.engine);
        CellSplitPlacement placement;
        EXPECT_EQ(f.frame.MidpointSplit(placement, s, reference.set.get()), !areaMode);
        if (!areaMode) {
            EXPECT_TRUE(placement.fixedX);
            EXPECT_NEAR(placement.coordinate, 0, 1e-12);
        }
        const CellSplitDecision d =
            f.frame.DecideSplit(placement, s, reference.set.get(), nullptr, f.engine);
        EXPECT_EQ(d.wanted, !areaMode);
    }
}

// With crossings, a border end linked to an inner end asks for a strong
// split without any test; without them the pair is skipped.
TEST(CellFrameSplit, BorderToInnerPairIsStrongWithCrossings)
{
    for (const bool crossings : {true, false}) {
        SCOPED_TRACE(crossings);
        SHandFrame f({{0, 0.3, ScanEndBorder}, {1, 0.7, ScanEndCut}});
        SStepControl limits;
        limits.minHorizontalChange = 0.001;
        limits.machTolerance = -1;
        limits.maxHorizontalChange = -1;
        limits.contactPointChordChange = -1;
        limits.maxVerticalChange = -1;
        limits.cutter = &f.owner.cutter;
        const SampleSpacingTest test = MakeCellSpacingTest(limits);
        PlungeScanSettings s = OffsetSettings(0.5);
        s.useCrossings = crossings ? 1 : 0;
        CellSplitPlacement placement;
        const CellSplitDecision d = f.frame.DecideSplit(placement, s, nullptr, &test, f.engine);
        EXPECT_EQ(d.wanted, crossings);
        EXPECT_EQ(d.strong, crossings);
    }
}
