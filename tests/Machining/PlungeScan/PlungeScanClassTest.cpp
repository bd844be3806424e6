/*
 * Checks the scan engine's building blocks one at a time: the test for points inside the weave,
 * the values given to scan points, the corner drop, and the constructor. The first tests lay
 * fibres by hand or use an engine with no weave, over a fake evaluator whose heights and
 * judgements are plain functions, so each expected number can be worked out on paper. The
 * constructor tests instead build a weave from real outlines, with and without extra sets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Machining/PlungeScan/PlungeScanFixtures.h"
#include "Support/FailureText.h"

namespace {
// Fibres at the integers 0 to 10 in both sets; the fibres 1 to 9 are
// covered from 0.25 to 9.75, the square the region's edge runs round.
void LayIntegerFibres(CFibreSet& set, bool alongX)
{
    set.fibres.resize(11);
    for (int k = 0; k <= 10; ++k) {
        FibreIntervalList& fibre = set.fibres[static_cast<std::size_t>(k)];
        fibre.position = static_cast<float>(k);
        // Fibres 0 and 10 stay in the set without an interval, so the outermost cells have corners
        // that no fibre covers.
        if (k >= 1 && k <= 9) {
            SFibreInterval interval;
            interval.low = 0.25f;
            interval.high = 9.75f;
            fibre.Add(interval);
        }
    }
    // These fields restate the positions laid above and must agree with them: 11 fibres from 0 to
    // 10 leave a spacing of 1. The cross limits are wider than the covered stretch from 0.25 to
    // 9.75.
    set.lo = 0;
    set.hi = 10;
    set.count = 11;
    set.runsAlongX = alongX;
    set.crossLo = 0;
    set.crossHi = 10;
}

struct SSquareWeave : SScanBench
{
    // The bench's engine starts without a weave, so both fibre sets are filled directly. An X
    // fibre stands at a fixed x and its interval spans y; a Y fibre is the reverse.
    SSquareWeave() : SScanBench([](double, double) { return 0.0; })
    {
        LayIntegerFibres(engine.weave.xFibres, false);
        LayIntegerFibres(engine.weave.yFibres, true);
    }
    bool Inside(double x, double y) { return engine.IsInsideWeave(Sample(x, y, 0, 0, false)); }
};

// The reference fixture takes an open polyline, so the first point is repeated to close the
// square.
const std::vector<Cxyz<float>> kSquare = {
    {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
}  // namespace

TEST(PlungeScanClassConstStep, IsInsideWeave)
{
    SSquareWeave w;
    struct Case
    {
        const char* name;
        double x, y;
        bool inside;
    };
    // Off the fibres the edge is taken as the chord between neighbouring interval ends. Between Y
    // fibres 5 and 6 it runs at x = 0.25, so 0.3 is inside and 0.2 is not. In the corner cell it
    // joins (9, 9.75) to (9.75, 9), the line x + y = 18.75: 9.2 + 9.2 = 18.4 lies inside, 9.7 +
    // 9.7 = 19.4 beyond.
    const Case cases[] = {
        {"on an X fibre, in its interval", 3, 0.5, true},
        {"on an X fibre, below its interval", 3, 0.1, false},
        {"on an uncovered X fibre", 0, 5, false},
        {"on a Y fibre, in its interval", 0.5, 4, true},
        {"on a Y fibre, beyond its interval", 9.9, 4, false},
        {"on both fibres", 9, 9, true},
        {"cell the edge crosses, inside it", 0.3, 5.5, true},
        {"cell the edge crosses, outside it", 0.2, 5.5, false},
        {"cell wholly inside", 4.5, 4.5, true},
        {"cell corner on the uncovered border", 0, 0, false},
        {"corner cell of the edge, inside", 9.8, 9.7, false},
        {"corner cell, beyond the chord that cuts the corner", 9.7, 9.7, false},
        {"corner cell, inside the chord", 9.2, 9.2, true},
        {"beyond the X limit", 10.5, 5, false},
        {"beyond the Y limit", 5, -0.5, false},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(w.Inside(c.x, c.y), c.inside);
    }
}

TEST(PlungeScanClassConstStep, AreaPointOutsideTheWeaveIsRefused)
{
    SSquareWeave w;
    // The judge accepts every position with 0.5, so a value of -1 can come only from the weave
    // check. The point (0.1, 5) lies on Y fibre 5 but short of its start at 0.25.
    w.owner.judge = [](const Cxyz<double>&) { return 0.5; };
    PlungeScanSettings s = MakePlungeScanSettings(-1, 0.5, 1, 1, 0.001, 0.002, -1, -1, -1, 0, 1);
    s.areaMode = 1;
    struct Case
    {
        const char* name;
        double x, y;
        bool checkInside;
        float value;
    };
    const Case cases[] = {
        {"inside the weave", 5, 5, true, 0.5f},
        {"outside, checked", 0.1, 5, true, -1},
        {"outside, not checked", 0.1, 5, false, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BetweenScanPoint p = w.engine.ScanPoint({c.x, c.y}, s, nullptr, c.checkInside);
        EXPECT_EQ(p.value, c.value);
        // In area mode a value of zero or more marks the point inside.
        EXPECT_EQ(IsInside(p), c.value >= 0);
    }
}

TEST(PlungeScanClassConstStep, OffsetValueScalesHeightsAndKeepsTheDrop)
{
    struct Case
    {
        const char* name;
        double heightScale;
        // The drop is 1 away from the segment sideways and heightScale * 1 away in height, so the
        // value is sqrt(1 + scale * scale) less the offset 0.5: about 0.914 unscaled and 1.736
        // doubled.
        float value;
    };
    // A drop at (0, 1) resting at height 1 above the segment along x at z 0.
    const Case cases[] = {{"unscaled", 1.0, static_cast<float>(std::sqrt(2.0) - 0.5)},
                          {"doubled", 2.0, static_cast<float>(std::sqrt(5.0) - 0.5)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SScanBench bench([](double, double) { return 1.0; });
        SPolylineReference reference({{-10, 0, 0}, {10, 0, 0}});
        PlungeScanSettings s =
            MakePlungeScanSettings(0.5, 0.5, c.heightScale, 1, 0.001, 0.002, -1, -1, -1, 0, 1);
        s.searchRadius = 10;
        const BetweenScanPoint p = bench.engine.ScanPoint({0, 1}, s, reference.set.get(), false);
        // The scale enters only the measured distance; the stored point keeps the height it rested
        // at.
        EXPECT_EQ(p.z, 1);
        EXPECT_NEAR(p.value, c.value, 1e-5);
        // Against an offset a positive value means beyond it, so the flag stays clear, the
        // opposite sense to area mode.
        EXPECT_FALSE(IsInside(p));
    }
    // An empty reference answers the search radius less the offset.
    SScanBench bench([](double, double) { return 1.0; });
    SPolylineReference empty({});
    const PlungeScanSettings s = OffsetTwoSettings();
    EXPECT_NEAR(bench.engine.ScanPoint({0, 1}, s, empty.set.get(), false).value, s.searchRadius - 2,
                1e-6);
}

TEST(PlungeScanClassConstStep, CornerDropsOnceAndOnlyWithAnEvaluator)
{
    // The height equals x, so a second drop at x = 4 would show as z = 4; the slot keeping 2
    // proves that the computed flag stopped it.
    SScanBench bench([](double x, double) { return x; });
    BetweenScanPoint slot = Sample(9, 9, 9, 0, false);
    bool computed = false;
    bench.engine.DropCornerPoint(slot, computed, {2, 3});
    EXPECT_TRUE(computed);
    EXPECT_EQ(slot.z, 2);
    bench.engine.DropCornerPoint(slot, computed, {4, 3});
    EXPECT_EQ(slot.z, 2);
    EXPECT_EQ(bench.owner.drops, 1);
    // With no evaluator neither the slot nor the flag may change, or the corner would count as
    // dropped while holding a stale height.
    PlungeScanClassConstStep bare;
    BetweenScanPoint untouched = Sample(9, 9, 9, 0, false);
    bool notComputed = false;
    bare.DropCornerPoint(untouched, notComputed, {2, 3});
    EXPECT_FALSE(notComputed);
    EXPECT_EQ(untouched.z, 9);
}

TEST(PlungeScanClassConstStep, ConstructionRefusesResolutionsThatNeverEnd)
{
    SPolylineReference region(kSquare);
    ScanPointPool pool;
    TList<BetweenScanPieces> pieces;
    // NaN compares false with every number, so a guard written as r <= 0 alone would let it
    // through.
    for (const float r : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(r);
        const std::string text = FailureText([&] {
            PlungeScanClassConstStep engine(&pool, &pieces, r, 0, 0, nullptr, *region.set, nullptr);
        });
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(text.rfind("Bad input data.", 0), 0u) << text;
    }
}

// The region box is grown by the resolution plus the largest cutter radius
// of the extra sets, and the extra sets' swept intervals join the weave.
TEST(PlungeScanClassConstStep, RegionBoxAndExtraSets)
{
    SPolylineReference region(kSquare);
    // A wall beside the square swept by a cutter of radius 1, and a short
    // stroke inside it carrying a cutter of radius 3.
    const std::vector<Cxyz<float>> beside = {{11, -1, 0}, {11, 11, 0}};
    const std::vector<Cxyz<float>> inside = {{5, 5, 0}, {5.5, 5, 0}};
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::vector<Cxyz<float>>, double>> extras;
        // Growth is the resolution 1 plus the largest radius: 1 + 0, 1 + 1 and 1 + 3. The last
        // case puts the larger cutter second, so using just the first set's radius would fail.
        float grow;
        bool swept;
    };
    const Case cases[] = {
        {"no extra set", {}, 1, false},
        {"one extra set", {{beside, 1}}, 2, true},
        {"the larger cutter second", {{beside, 1}, {inside, 3}}, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The holders own the sets; the fixtures keep the rows they view.
        std::vector<std::unique_ptr<SPolylineReference>> rows;
        // Declared after the rows so that it is destroyed before them, since the sets it owns view
        // those rows.
        TArray<EvaluatorHolder<ToolBoxSet>> holders;
        for (const auto& [points, radius] : c.extras) {
            rows.push_back(std::make_unique<SPolylineReference>(points, radius));
            // Releasing the pointer leaves the fixture's own one null, so the set has a single
            // owner.
            holders.emplace_back().Assign(std::unique_ptr<EvaBase>(rows.back()->set.release()));
        }
        ScanPointPool pool;
        TList<BetweenScanPieces> pieces;
        PlungeScanClassConstStep engine(&pool, &pieces, 1, 0, 0, nullptr, *region.set,
                                        c.extras.empty() ? nullptr : &holders);
        // The fibres lie over the square grown by 1 + (1 + 0 + 0 + 1).
        EXPECT_FLOAT_EQ(engine.weave.xFibres.lo, -3);
        EXPECT_FLOAT_EQ(engine.weave.xFibres.hi, 13);
        EXPECT_FLOAT_EQ(engine.weave.box[0], -3 - c.grow);
        EXPECT_FLOAT_EQ(engine.weave.box[1], 13 + c.grow);
        EXPECT_FLOAT_EQ(engine.weave.box[2], -3 - c.grow);
        EXPECT_FLOAT_EQ(engine.weave.box[3], 13 + c.grow);
        EXPECT_EQ(engine.weave.box[4], 0);
        EXPECT_EQ(engine.weave.box[5], 0);
        EXPECT_EQ(engine.cellWalkDone, 0);
        EXPECT_TRUE(engine.IsInsideWeave(Sample(5, 5, 0, 0, false)));
        // Left of the square and out of reach of both extra sets, so it stays outside in every
        // case.
        EXPECT_FALSE(engine.IsInsideWeave(Sample(-1.5, 5, 0, 0, false)));
        // The wall's sweep, a flat cutter of 1 + 1 about x = 11.
        EXPECT_EQ(engine.IsInsideWeave(Sample(12.2, 5.3, 0, 0, false)), c.swept);
    }
}
