/*
 * Checks the building blocks of a plunge scan from the bottom up: settings and their derived
 * limits, the point lists of a piece and the pool that feeds them, the refinement of gaps between
 * samples, and the clearance bound of a chord. Pieces take their nodes from a ScanPointPool and
 * hand them back with ReleasePoints, so tests that refine use the bench's pool for both. Samples
 * are mostly written by hand with a value and an inside flag, while the bench supplies the surface
 * heights for the points that refinement adds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "Machining/PlungeScan/PlungeScanFixtures.h"
#include "Support/FailureText.h"

namespace {
// Only the beginning of a message is compared, so any detail that follows it may vary.
constexpr const char* kBadInput = "Bad input data.";

// With a start position of 0, rfind can match only at the very beginning and does not search the
// rest of the text.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}
}  // namespace

TEST(PlungeScanSettings, DerivedFieldsFollowTheirInputs)
{
    struct Case
    {
        const char* name;
        double stepover, resolution, posTol, negTol, chord;
        double search, segment, upper, lower, chordSquared;
    };
    // In the first row the search radius is 2 * 0.5 = 1.0, the segment radius adds 2 * 0.1 to give
    // 1.2, and the midpoint limits are 0.5 + 0.01 and 0.5 - 0.02. Without a positive stepover both
    // radii fall to twice the resolution and the upper limit is the tolerance alone. A lower limit
    // that is not positive becomes -1, as 0.5 - 0.5 does, and a negative chord stays -1 instead of
    // being squared to 1.
    const Case cases[] = {
        {"positive stepover", 0.5, 0.1, 0.01, 0.02, 0.3, 1.0, 1.2, 0.51, 0.48, 0.09},
        {"no stepover", -1, 0.1, 0.01, 0.02, -1, 0.2, 0.2, 0.01, -1, -1},
        {"tolerances off", 0.5, 0.1, -1, -1, 0.3, 1.0, 1.2, -1, -1, 0.09},
        {"difference not positive", 0.5, 0.1, 0.01, 0.5, 0.3, 1.0, 1.2, 0.51, -1, 0.09},
        {"zero stepover", 0, 0.25, 0.01, 0.02, 0.3, 0.5, 0.5, 0.01, -1, 0.09},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlungeScanSettings s = MakePlungeScanSettings(
            c.stepover, c.resolution, 2, 0.3, 0.001, 0.002, c.posTol, c.negTol, c.chord, 0.7, 5);
        EXPECT_EQ(s.offset, c.stepover);
        // Derived fields are compared within a small margin because sums such as 0.5 + 0.01 are
        // rounded in binary; fields copied straight from an argument must match exactly.
        EXPECT_NEAR(s.searchRadius, c.search, 1e-12);
        EXPECT_NEAR(s.segmentRadius, c.segment, 1e-12);
        EXPECT_NEAR(s.midpointUpper, c.upper, 1e-12);
        EXPECT_NEAR(s.midpointLower, c.lower, 1e-12);
        EXPECT_NEAR(s.chordChangeSquared, c.chordSquared, 1e-12);
        EXPECT_EQ(s.heightScale, 2);
        EXPECT_EQ(s.maxVerticalStep, 0.3);
        EXPECT_EQ(s.minHorizontalStep, 0.001);
        EXPECT_EQ(s.fibreOffsetEndpointTolerance, 0.002);
        EXPECT_EQ(s.parallelness, 0.7);
        EXPECT_EQ(s.subdivisionLimit, 5);
        // No argument reaches these fields. They start at zero, and a test that needs another mode
        // assigns them after the settings are made.
        EXPECT_EQ(s.areaMode, 0);
        EXPECT_EQ(s.useCrossings, 0);
        EXPECT_EQ(s.dropInteriorPoints, 0);
        EXPECT_EQ(s.endpointTolerance, 0);
        EXPECT_EQ(s.normalChangeSquared, 0);
    }
}

// The resolution must be above zero, while the step may be zero here; the refinements themselves
// refuse a zero step later. NaN needs its own rows because every ordered comparison with it is
// false, so a plain test for "too small" would let it through.
TEST(PlungeScanSettings, RefusesResolutionsAndStepsThatNeverEnd)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        double resolution, minStep;
        bool refused;
    };
    const Case cases[] = {
        {"zero resolution", 0, 0.001, true},  {"negative resolution", -0.1, 0.001, true},
        {"NaN resolution", nan, 0.001, true}, {"negative step", 0.1, -0.001, true},
        {"NaN step", 0.1, nan, true},         {"zero step kept", 0.1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = FailureText([&] {
            MakePlungeScanSettings(1, c.resolution, 1, 1, c.minStep, 0.002, -1, -1, -1, 0, 1);
        });
        if (c.refused)
            EXPECT_TRUE(StartsWith(text, kBadInput)) << text;
        else
            EXPECT_EQ(text, "<no exception>");
    }
}

TEST(BetweenScanPieces, EndPositionByEndKind)
{
    ScanPointPool pool;
    BetweenScanPieces piece;
    // The heights run 5, 2, 3, 3 along y = 0 to 3, so the first two points differ in height and
    // the last two tie, which is what the two wall cases need.
    piece.AppendPoint(Sample(0, 0, 5, 0.5f, false), pool);
    piece.AppendPoint(Sample(0, 1, 2, 0.2f, false), pool);
    piece.AppendPoint(Sample(0, 2, 3, 0.2f, false), pool);
    piece.AppendPoint(Sample(0, 3, 3, -0.5f, true), pool);
    piece.front().contact.code = 0x02000000u;  // segment 1
    struct Case
    {
        const char* name;
        ScanEndKind kind;
        bool atStart;
        double y, z;
    };
    // An open or cut end gives the outermost sample, and a cut-beyond end the next one inwards. A
    // wall end chooses between those two by height and then takes the wall's height: at the start
    // 2 is below 5, so y = 1 with z = 4.5; at the finish 3 equals 3, so the outer y = 3 stays.
    const Case cases[] = {
        {"open start", ScanEndOpen, true, 0, 5},
        {"cut beyond start", ScanEndCutBeyond, true, 1, 2},
        {"wall start takes the lower inner point", ScanEndWall, true, 1, 4.5},
        {"wall end over equal heights takes the outer point", ScanEndWall, false, 3, 4.5},
        {"cut end", ScanEndCut, false, 3, 3},
        {"cut beyond end", ScanEndCutBeyond, false, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanEndRecord& r = c.atStart ? piece.start : piece.finish;
        // The height 4.5 is passed for each kind, yet the cut rows still expect the sample's own
        // z, so it must count for walls only.
        r = MakeScanEnd(c.kind, 4.5);
        const BetweenScanPoint p = piece.EndPosition(c.atStart);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.z, c.z);
        // Puts the end back to its default so that one case's kind does not carry over into the
        // next.
        r = ScanEndRecord{};
    }
    // A wall end's contact is the other point's, made horizontal.
    piece.start = MakeScanEnd(ScanEndWall, 4.5);
    // The position comes from the second point but the contact from the first, the only one given
    // a code. Its segment bits are kept and the 25 bits below them are all set.
    EXPECT_EQ(piece.EndPosition(true).contact.code, 0x02000000u | 0x1FFFFFFu);
    piece.ReleasePoints(pool);
}

TEST(BetweenScanPieces, DropInteriorPointsKeepsEffectiveEnds)
{
    struct Case
    {
        const char* name;
        ScanEndKind start, end;
        std::vector<double> kept;
    };
    // What survives is what EndPosition may still read: the outermost points, and for a cut-beyond
    // end also its inner neighbour. One wall end is enough to keep the whole piece, even when the
    // other end is open.
    const Case cases[] = {
        {"open ends", ScanEndOpen, ScanEndOpen, {0, 4}},
        {"cut beyond ends", ScanEndCutBeyond, ScanEndCutBeyond, {0, 1, 3, 4}},
        {"wall end keeps all", ScanEndWall, ScanEndOpen, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanPointPool pool;
        BetweenScanPieces piece;
        for (int k = 0; k < 5; ++k)
            piece.AppendPoint(Sample(0, k, 0, 1, false), pool);
        piece.start = MakeScanEnd(c.start);
        piece.finish = MakeScanEnd(c.end);
        piece.DropInteriorPoints(pool);
        std::vector<double> ys;
        for (const BetweenScanPoint& p : piece)
            ys.push_back(p.y);
        EXPECT_EQ(ys, c.kept);
        // Dropped points go back to the pool, so pool and piece together still hold the five nodes
        // that were allocated; a lower sum would mean a lost node.
        EXPECT_EQ(pool.size() + piece.size(), 5u);
        EXPECT_EQ(pool.allocated, 5u);
        piece.ReleasePoints(pool);
    }
}

TEST(BetweenScanPieces, PoolNodesAreReusedBeforeNewOnes)
{
    ScanPointPool pool;
    BetweenScanPieces a;
    a.AppendPoint(Sample(0, 0, 0, 0, false), pool);
    a.AppendPoint(Sample(0, 1, 0, 0, false), pool);
    // Kept for its address alone: after the release the node belongs to the pool, and b must
    // receive this very node.
    const BetweenScanPoint* node = &a.back();
    a.ReleasePoints(pool);
    BetweenScanPieces b;
    b.AppendPoint(Sample(7, 7, 7, 0, true), pool);
    EXPECT_EQ(&b.front(), node);  // the pool's last node
    EXPECT_EQ(b.front().x, 7);
    EXPECT_EQ(pool.allocated, 2u);
    BetweenScanPieces c;
    // The pool still holds one node from a, so the copy gets a node of its own without a new
    // allocation.
    c.CopyThroughPool(b, pool);
    EXPECT_EQ(pool.allocated, 2u);
    EXPECT_NE(&c.front(), &b.front());
    b.ReleasePoints(pool);
    c.ReleasePoints(pool);
    EXPECT_EQ(pool.size(), 2u);
}

// Area refinement: a gap whose ends differ is bisected while it is at least
// the smallest step wide; the last split of a gap exactly that wide lands in
// its middle, and gaps of no width or pieces of one point are never split.
TEST(BetweenScanPieces, RefineGapsSplitsDownToTheSmallestStep)
{
    SScanBench bench([](double, double) { return 0.0; });
    // Each point below y = 0.3 is judged outside, whatever flag the test gives its ends, so a
    // middle added to these gaps is always an outside sample.
    bench.owner.judge = [](const Cxyz<double>& p) { return p.y < 0.3 ? -1.0 : 1.0; };
    // The smallest step is 0.25, which binary holds exactly as it does 0.125, so a gap "exactly
    // that wide" is no matter of rounding.
    PlungeScanSettings s = MakePlungeScanSettings(-1, 0.1, 1, 10, 0.25, 0.002, -1, -1, -1, 0, 1);
    s.areaMode = 1;
    s.normalChangeSquared = -1;
    s.endpointTolerance = 0.001;
    struct Case
    {
        const char* name;
        std::vector<double> ys;
        std::vector<bool> inside;
        std::vector<double> expected;
    };
    // In the first case the gap is 0.25 wide and is split at 0.125. The new sample is outside, so
    // the right half still has differing ends, but at 0.125 it is narrower than the step and stays
    // whole.
    const Case cases[] = {
        {"gap of the smallest step", {0, 0.25}, {false, true}, {0, 0.125, 0.25}},
        {"gap of no width", {0.25, 0.25}, {false, true}, {0.25, 0.25}},
        {"one point", {0.25}, {false}, {0.25}},
        {"narrower than the step", {0, 0.2}, {false, true}, {0, 0.2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BetweenScanPieces piece;
        for (std::size_t k = 0; k < c.ys.size(); ++k)
            piece.AppendPoint(Sample(0, c.ys[k], 0, c.inside[k] ? 1 : -1, c.inside[k]), bench.pool);
        // The first two arguments describe the scan line: it runs along y at the fixed x that
        // follows, which must match the x of the samples.
        piece.RefineGaps(true, 0, bench.engine, s, false);
        std::vector<double> ys;
        for (const BetweenScanPoint& p : piece)
            ys.push_back(p.y);
        ASSERT_EQ(ys.size(), c.expected.size());
        for (std::size_t k = 0; k < ys.size(); ++k)
            EXPECT_DOUBLE_EQ(ys[k], c.expected[k]);
        piece.ReleasePoints(bench.pool);
    }
}

TEST(BetweenScanPieces, RefinementsRefuseAStepThatNeverEnds)
{
    SScanBench bench([](double, double) { return 0.0; });
    SPolylineReference reference({{-10, 0, 0}, {10, 0, 0}});
    for (const double step : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(step);
        PlungeScanSettings s = OffsetTwoSettings();
        // Set directly on finished settings, since MakePlungeScanSettings would refuse two of
        // these three steps itself.
        s.minHorizontalStep = step;
        BetweenScanPieces piece;
        // The ends lie 6 and 0 from the line y = 0, which less the offset of 2 gives the values 4
        // and -2. The offset is therefore crossed between them, and there is a gap that refinement
        // would have to split.
        piece.AppendPoint(Sample(5, -6, 0, 4, false), bench.pool);
        piece.AppendPoint(Sample(5, 0, 0, -2, true), bench.pool);
        ScanWallEvents events;
        EXPECT_TRUE(StartsWith(
            FailureText([&] { piece.RefineGaps(true, 5, bench.engine, s, false); }), kBadInput));
        EXPECT_TRUE(StartsWith(FailureText([&] {
                                   piece.RefineOffsetGaps(events, true, 5, bench.engine, s,
                                                          *reference.set);
                               }),
                               kBadInput));
        BPseries series;
        EXPECT_TRUE(StartsWith(FailureText([&] {
                                   series.ScanBetween(true, 5, piece.front(), piece.back(), false,
                                                      false, bench.engine, s, reference.set.get());
                               }),
                               kBadInput));
        // Each refusal must come before any point is inserted, so the same piece can serve all
        // three calls and still hold its two samples.
        EXPECT_EQ(piece.size(), 2u);
        piece.ReleasePoints(bench.pool);
    }
}

// A drop that finds no height sets no flag: the sample counts as outside
// and the refinement ends instead of chasing it.
TEST(BetweenScanPieces, NaNDropsCountAsOutsideAndEndTheRefinement)
{
    // The surface has a height up to y = 0 and none beyond it, so the gap scanned below has a good
    // end and an end without a height.
    SScanBench bench(
        [](double, double y) { return y > 0 ? std::numeric_limits<double>::quiet_NaN() : 0.0; });
    SPolylineReference reference({{-10, 0, 0}, {10, 0, 0}});
    const PlungeScanSettings s = OffsetTwoSettings();
    const BetweenScanPoint p = bench.engine.ScanPoint({5, 1}, s, reference.set.get(), false);
    EXPECT_FALSE(IsInside(p));
    EXPECT_TRUE(std::isnan(p.value));
    BPseries series;
    // The end at y = -1 is 1 from the line and so inside the offset of 2, while the other counts
    // as outside. The flags differ, which makes the scan bisect towards the place where the
    // heights stop.
    series.ScanBetween(true, 5, bench.engine.ScanPoint({5, -1}, s, reference.set.get(), false), p,
                       false, false, bench.engine, s, reference.set.get());
    // The count includes the two drops made for the ends. The limit is loose, as it only has to
    // tell a search that ends from one that keeps splitting.
    EXPECT_LT(bench.owner.drops, 100);
    series.ReleaseAll(bench.pool);
}

// With crossing candidates on, a gap whose ends lie outside and whose
// segment keeps clear of the tube is split first where it crosses the
// reference outlines nearest its middle; without them it is left alone.
TEST(BetweenScanPieces, CrossingCandidatesSplitAtTheOutlineNearestTheMiddle)
{
    for (const bool crossings : {true, false}) {
        SCOPED_TRACE(crossings);
        std::vector<double> dropsAt;
        // Each drop records its y, so the first entry is the place of the first split. The
        // constant height of 5 keeps new samples farther from the outline than the tube's 2.
        SScanBench bench([&](double, double y) {
            dropsAt.push_back(y);
            return 5.0;
        });
        // The first point is repeated to close the square. The scan line x = 0 meets it twice, at
        // y = -1 and y = 1.
        SPolylineReference square({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}});
        PlungeScanSettings s = OffsetTwoSettings();
        s.useCrossings = crossings ? 1 : 0;
        BetweenScanPieces piece;
        // Both ends 5 above the outline's plane: outside the tube of 2.
        piece.AppendPoint(Sample(0, -3, 5, 3.5f, false), bench.pool);
        piece.AppendPoint(Sample(0, 1.5, 5, 3.1f, false), bench.pool);
        ScanWallEvents events;
        piece.RefineOffsetGaps(events, true, 0, bench.engine, s, *square.set);
        if (crossings) {
            ASSERT_FALSE(dropsAt.empty());
            // From y = -3 to 1.5 the gap is 4.5 long, so y = -1 lies at 2 / 4.5 and y = 1 at 4 /
            // 4.5. The first is about 0.06 from the middle and the second about 0.39.
            EXPECT_NEAR(dropsAt.front(), -1, 1e-9);  // t = 4 / 9, against 8 / 9 for y = 1
        } else {
            EXPECT_TRUE(dropsAt.empty());
        }
        piece.ReleasePoints(bench.pool);
    }
}

// With heights scaled up (a vertical stepover below the horizontal one) the
// values are distances in the scaled space, where the chord between two
// samples is longer than in the model. Two samples on either side of the
// reference line, well above and below it, keep outside the offset while
// the chord between them runs through the line itself: the gap must be
// split towards the line, not judged clear by the model's chord.
TEST(BetweenScanPieces, ScaledHeightsJudgeTheChordAsTheValuesMeasureIt)
{
    struct Case
    {
        const char* name;
        double heightScale;
    };
    // At scale 2 each end is hypot(0.5, 6), about 6.02, from the line. The model's chord is about
    // 6.08 long, which would give a clearance of sqrt(36.25 - 9.25), about 5.2, well over the
    // offset of 2. The scaled chord is about 12.04 long, just the sum of both distances, so the
    // clearance is 0 and the gap has to be split. At scale 4 each distance, about 12.01, exceeds
    // the whole model chord.
    const Case cases[] = {
        {"ends farther than the scaled chord is long together", 2},
        {"each end farther than the model's chord is long", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The surface falls through the reference line's height at y = 0.
        SScanBench bench([](double, double y) { return -6 * y; });
        SPolylineReference reference({{-10, 0, 0}, {10, 0, 0}});
        PlungeScanSettings s = OffsetTwoSettings();
        s.heightScale = c.heightScale;
        // Each end's scaled distance from the line, less the offset.
        const double z = 3 * c.heightScale;
        // The value must be measured in scaled space like those of the scan; at scale 2 it is
        // about 6.02 - 2 = 4.02 for both ends.
        const auto value = static_cast<float>(std::hypot(0.5, z) - s.offset);
        BetweenScanPieces piece;
        piece.AppendPoint(Sample(5, -0.5, 3, value, false), bench.pool);
        piece.AppendPoint(Sample(5, 0.5, -3, value, false), bench.pool);
        ScanWallEvents events;
        piece.RefineOffsetGaps(events, true, 5, bench.engine, s, *reference.set);
        bool reached = false;
        for (const BetweenScanPoint& p : piece)
            reached = reached || IsInside(p);
        // Either outcome counts as finding the crossing: a sample inside the offset or a wall
        // event recorded on the way.
        EXPECT_TRUE(reached || !events.empty()) << "the crossing of the offset was not found";
        piece.ReleasePoints(bench.pool);
    }
}

TEST(ChordClearance, ExactWhereTheBallsMeetOrOneHoldsTheOther)
{
    struct Case
    {
        const char* name;
        double da, db, length, clearance;
    };
    // Two unit balls one apart meet over the middle at height sqrt(1 - 0.25). With 1, 3 and 2.5
    // the spheres meet at x = (6.25 + 1 - 9) / 5 = -0.35, before the chord starts, so the first
    // end's own distance of 1 decides. Balls with 1 + 1 < 3 leave part of the chord uncovered, and
    // there, as for NaN, no clearance may be claimed.
    const Case cases[] = {
        {"equal balls meet over the middle", 1, 1, 1, std::sqrt(0.75)},
        {"the circle beyond the first end", 1, 3, 2.5, 1},
        {"the second ball inside the first", 3, 1, 1, 1},
        {"the balls apart", 1, 1, 3, 0},
        {"no chord", 1, 1, 0, 0},
        {"an end on the reference", 0, 1, 0.5, 0},
        {"a bound that is no number", std::nan(""), 1, 0.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ChordClearance(c.da, c.db, c.length), c.clearance, 1e-12);
    }
}

// No reference point outside both balls about the ends comes nearer to the
// chord than the clearance, and the circle where the spheres meet does.
TEST(ChordClearance, NoPointOutsideBothBallsComesNearer)
{
    // A fixed seed makes each run draw the same numbers. The state wraps modulo 2 to the 64th,
    // which unsigned arithmetic defines, and its top 53 bits scaled by 2 to the -53 give a
    // fraction from 0 up to but not including 1.
    std::uint64_t state = 12345;
    auto uniform = [&state](double lo, double hi) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return lo + (hi - lo) * static_cast<double>(state >> 11) * 0x1.0p-53;
    };
    auto toChord = [](double x, double y, double length) {
        // Clamping picks the nearest point of the chord itself, so a point past an end is measured
        // to that end and not to the line's extension.
        const double t = std::clamp(x, 0.0, length);
        return std::hypot(x - t, y);
    };
    for (int trial = 0; trial < 2000; ++trial) {
        const double da = uniform(0.1, 2), db = uniform(0.1, 2), length = uniform(0.01, 3);
        const double clearance = ChordClearance(da, db, length);
        // In the plane through the chord (the first end at the origin, the
        // second at (length, 0)): the balls turn about the chord's line.
        double nearest = std::numeric_limits<double>::infinity();
        for (int k = 0; k < 400; ++k) {
            const double x = uniform(-3, length + 3), y = uniform(0, 3);
            // Points within either ball are ruled out, because a reference point there would be
            // nearer to an end than that end's known distance.
            if (std::hypot(x, y) < da || std::hypot(x - length, y) < db)
                continue;
            nearest = std::min(nearest, toChord(x, y, length));
        }
        // If all 400 points fell within the balls, nearest is still infinite and the check holds.
        EXPECT_GE(nearest, clearance - 1e-12) << da << " " << db << " " << length;
        // Subtracting the two sphere equations removes y and leaves the x where they meet; with
        // all three lengths 1 it is 0.5. The length is at least 0.01, so the division is sound.
        const double s = (length * length + da * da - db * db) / (2 * length);
        // The circle gives the exact clearance only when it lies over the chord's inside. The last
        // condition skips balls that do not meet and keeps the square root real.
        if (s > 0 && s < length && da * da > s * s) {
            EXPECT_NEAR(toChord(s, std::sqrt(da * da - s * s), length), clearance, 1e-12);
        }
    }
}
