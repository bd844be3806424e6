/*
 * Trims one planar level, C, to the outline of another, B, and checks the resulting loops, the
 * pairing of C's grids with them, the failure record and the log. Levels are built from point
 * lists by chained calls, and Trim runs the whole algorithm on two of them with a fresh trimmer.
 * Tests of a single step build the two MeasureData objects and the trimmer themselves and fill in
 * by hand the state that earlier steps would have left. The random test checks the trimmer against
 * an independent answer: it flattens arcs into chords and compares areas with a count of grid
 * cells.
 */
#include "Machining/ZLevel/CurveTrimmer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>
#include <string>
#include <vector>

#include "Machining/ZLevel/LevelPasses.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"

namespace {
constexpr std::uint32_t kSignal = 0x40000000;
// Both centre codes contain the bit 0x4000000 and differ in 0x1000000, so testing that one bit
// finds a centre of either sense, while telling the senses apart takes the mask 0xF000000. A plain
// output vertex carries 0x1000000 alone. kSignal lies outside that mask, so a flagged vertex reads
// 0x41000000.
constexpr std::uint32_t kCw = 0x4000000;
constexpr std::uint32_t kCcw = 0x5000000;

struct SLoopPoint
{
    double x, y;
    std::uint32_t flags = 0;  // kSignal on a vertex, kCw or kCcw on a centre
};

// A level at one height: planar points and plain-form grids.
struct SLevel
{
    explicit SLevel(double z = 0) : points(true, 0, 0, z) {}

    // A closed loop: the first point is repeated at the end.
    SLevel& Loop(const std::vector<SLoopPoint>& loop, std::int32_t kind = kOuterLoopKind)
    {
        return Pass(loop, kind, true);
    }
    // Appends one grid and returns the level itself, so calls can be chained. The points of all
    // grids share one array.
    SLevel& Pass(const std::vector<SLoopPoint>& pass, std::int32_t kind, bool closed = false)
    {
        TGridC grid;
        grid.passKind = kind;
        // Indices run on across the grids of a level: once a Box has taken 0 to 3, the next loop
        // starts at 4.
        const std::uint64_t first = points.PointCount();
        for (const SLoopPoint& p : pass) {
            // The code is made before its point is appended, so PointCount() is the index that
            // point is about to get. The flags occupy the high bits above the index.
            grid.AppendExplicit(CGridVal::FromCode(points.PointCount() | p.flags));
            points.AppendPoint({static_cast<float>(p.x), static_cast<float>(p.y), 0});
        }
        // The closing code reuses the first index, flags included, so a closed Box has four points
        // but five codes. A closed pass must hold at least one point, because front() is read
        // here.
        if (closed)
            grid.AppendExplicit(CGridVal::FromCode(first | pass.front().flags));
        grid.closed = closed;
        grids.push_back(grid);
        return *this;
    }

    TMsArray points;
    std::vector<TGridC> grids;
};

// Four corners, anticlockwise from the lower left when x0 < x1 and y0 < y1. Loop adds the closing
// repeat.
std::vector<SLoopPoint> Box(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Holds what TrimToolpath fills in, together with the call counter, which the trimmer takes from
// outside and advances.
struct SResult
{
    bool result = false;
    TMsArray points;
    std::vector<TGridC> grids;
    std::vector<TrimPair> pairs;
    UndercutFailure failure;
    std::int32_t counter = 0;

    // Follows the code at position p of grid g to its place in the shared output points. The
    // closing position of a loop therefore gives the same point as its first.
    Cxy<double> Point(std::size_t g, std::size_t p) const
    {
        const Cxyz<float> q = points.Point(grids[g].GetGridVal(p).PointIndex());
        return {q.x, q.y};
    }
    std::uint64_t Code(std::size_t g, std::size_t p) const { return grids[g].GetGridVal(p).code; }
};

SResult Trim(const SLevel& c, const SLevel& b, bool clearsAreas = false, double step = 0.01)
{
    SResult r;
    CurveTrimmer trimmer(false, 1e-6, 100, r.counter);
    // The views are named variables because raw pointers into both vectors are handed to the call
    // below and must stay valid until it returns.
    const std::vector<FGridC> cv = MakeGridViews(c.grids), bv = MakeGridViews(b.grids);
    r.result = trimmer.TrimToolpath(FMsArray(c.points), cv.data(), cv.size(), FMsArray(b.points),
                                    bv.data(), bv.size(), step, r.points, r.grids, clearsAreas,
                                    r.pairs, r.failure);
    return r;
}

// The vertices of an output loop (arc centres left out) without its closing repeat.
std::vector<std::pair<float, float>> Corners(const SResult& r, std::size_t g)
{
    std::vector<std::pair<float, float>> out;
    // The last code is left out for open passes as well, so a pass from (3, 3) to (4, 4) yields
    // just (3, 3), which is what the expected lists below hold. Writing p + 1 < count instead of p
    // < count - 1 keeps an empty grid from wrapping round in unsigned arithmetic.
    for (std::size_t p = 0; p + 1 < r.grids[g].count; ++p)
        if ((r.Code(g, p) & 0x4000000) == 0)
            out.emplace_back(r.Point(g, p).x, r.Point(g, p).y);
    // Sorting makes the comparison independent of where the loop starts and which way it runs.
    // Repeated vertices are kept, so a doubled corner still shows up as a difference.
    std::sort(out.begin(), out.end());
    return out;
}

// Puts an expected list into the order Corners returns, so that the tests can write corners in any
// order.
std::vector<std::pair<float, float>> Sorted(std::vector<std::pair<float, float>> corners)
{
    std::sort(corners.begin(), corners.end());
    return corners;
}
}  // namespace

TEST(CurveTrimmer, OverlappingSquaresGiveTheirCommonSquare)
{
    SLevel c, b;
    c.Loop(Box(0, 0, 10, 10));
    b.Loop(Box(5, 5, 15, 15));
    const SResult r = Trim(c, b);
    ASSERT_TRUE(r.result);
    ASSERT_EQ(r.grids.size(), 1u);
    EXPECT_TRUE(r.grids[0].closed);
    EXPECT_EQ(r.grids[0].passKind, kOuterLoopKind);
    ASSERT_EQ(r.pairs, (std::vector<TrimPair>{{0, 0}}));
    EXPECT_EQ(Corners(r, 0), Sorted({{5, 5}, {5, 10}, {10, 5}, {10, 10}}));
    // The mask covers the signal bit as well as the kind, so this also shows that cut points pick
    // up no flag when C has none.
    for (std::size_t p = 0; p < r.grids[0].count; ++p)
        EXPECT_EQ(r.Code(0, p) & 0xFF000000, 0x1000000u);
}

TEST(CurveTrimmer, SignalFlagsOfCPassToTheBSpanTheyProjectOnto)
{
    // B's bottom edge at 4 keeps the nearest C span to each end unique.
    SLevel c, b;
    // A flag on a vertex belongs to the span that ends there. It marks the piece from (0, 10) to
    // (0, 7), not the closing span from (0, 7) down to (0, 0).
    c.Loop({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 7, kSignal}});
    b.Loop(Box(5, 4, 15, 15));
    const SResult r = Trim(c, b);
    ASSERT_TRUE(r.result);
    ASSERT_EQ(r.grids.size(), 1u);
    // The codes are compared in order and unsorted, so unlike Corners this also fixes the start
    // point, the direction and the closing repeat.
    std::vector<std::tuple<double, double, std::uint64_t>> got;
    for (std::size_t p = 0; p < r.grids[0].count; ++p)
        got.emplace_back(r.Point(0, p).x, r.Point(0, p).y, r.Code(0, p) & 0xFF000000);
    // From the cut on C's top edge along B: the piece over C's flagged span
    // (0, 10)-(0, 7) carries its flag, split at that vertex's projection.
    const std::vector<std::tuple<double, double, std::uint64_t>> expected = {
        {5, 10, 0x1000000}, {5, 7, 0x41000000},  {5, 4, 0x1000000},
        {10, 4, 0x1000000}, {10, 10, 0x1000000}, {5, 10, 0x1000000}};
    EXPECT_EQ(got, expected);
}

TEST(CurveTrimmer, CentresOfCopiedArcsKeepTheirSense)
{
    // C's right side bulges out in an anticlockwise arc inside B.
    SLevel c, b;
    // The arc has radius 2 about (10, 5) and runs from (10, 3) through (12, 5) to (10, 7). That is
    // well within B, which reaches x = 15, so the arc has to be copied uncut.
    c.Loop({{0, 0}, {10, 0}, {10, 3}, {10, 5, kCcw}, {10, 7}, {10, 10}, {0, 10}});
    b.Loop(Box(5, -5, 15, 15));
    const SResult r = Trim(c, b);
    ASSERT_TRUE(r.result);
    ASSERT_EQ(r.grids.size(), 1u);
    int centres = 0;
    for (std::size_t p = 0; p < r.grids[0].count; ++p)
        if ((r.Code(0, p) & 0xF000000) == 0x5000000) {
            ++centres;
            EXPECT_EQ(r.Point(0, p).x, 10);
            EXPECT_EQ(r.Point(0, p).y, 5);
        }
    // Exactly one centre means the arc was copied in one piece, neither split in two nor written
    // twice.
    EXPECT_EQ(centres, 1);
}

TEST(CurveTrimmer, LevelPairs)
{
    struct Case
    {
        const char* name;
        SLevel c, b;
        bool clearsAreas;
        // The cases that expect false also expect C back whole, with each grid paired with itself.
        bool result;
        // A pair is the index of a grid of C and the index of the output grid it became, or -1 if
        // it was dropped. A loop of C cut in two appears twice, as {0, 0} and {0, 1}. The order of
        // the pairs is compared too.
        std::vector<TrimPair> pairs;
        // One entry per output grid in the form Corners gives, so an open pass of two points is
        // listed by its first point alone.
        std::vector<std::vector<std::pair<float, float>>> loops;
    };
    std::vector<Case> cases;
    // The pairs stay empty here: grid 0 of C is not even reported as dropped. A loop of C that
    // overlaps B's box but is trimmed away gives {0, -1} instead, as a later case shows.
    cases.push_back({"disjoint boxes",
                     SLevel().Loop(Box(0, 0, 1, 1)),
                     SLevel().Loop(Box(5, 5, 6, 6)),
                     false,
                     true,
                     {},
                     {}});
    cases.push_back({"C inside B, nowhere near it",
                     SLevel().Loop(Box(2, 2, 8, 8)).Pass({{3, 3}, {4, 4}}, 32),
                     SLevel().Loop(Box(0, 0, 10, 10)),
                     true,
                     false,
                     {{0, 0}, {1, 1}},
                     {{{2, 2}, {2, 8}, {8, 2}, {8, 8}}, {{3, 3}}}});
    // B's loop lies 0.05 inside C, so the output takes B's corners but is still paired with C's
    // grid 0.
    cases.push_back({"B's loop inside C's outer loop",
                     SLevel().Loop(Box(0, 0, 10, 10)),
                     SLevel().Loop(Box(0.05, 0.05, 9.95, 9.95)),
                     false,
                     true,
                     {{0, 0}},
                     {{{0.05, 0.05}, {0.05, 9.95}, {9.95, 0.05}, {9.95, 9.95}}}});
    // B is an L whose notch holds C with a gap of 1. Its bounding box, 0 to 5 both ways, contains
    // C, so comparing boxes cannot tell the two apart and the loops themselves must be examined.
    cases.push_back({"C outside B in B's box: trimmed away",
                     SLevel().Loop(Box(0, 0, 2, 2)),
                     SLevel().Loop({{3, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 3}, {3, 3}}),
                     false,
                     true,
                     {{0, -1}},
                     {}});
    cases.push_back({"B's loop deep inside C's outer loop",
                     SLevel().Loop(Box(0, 0, 10, 10)),
                     SLevel().Loop(Box(3, 3, 7, 7)),
                     false,
                     true,
                     {{0, 0}},
                     {{{3, 3}, {3, 7}, {7, 3}, {7, 7}}}});
    // The dropped island is reported before the outer loop, although it is grid 1 and the outer
    // loop is grid 0.
    cases.push_back({"island outside B",
                     SLevel().Loop(Box(0, 0, 10, 10)).Loop(Box(1, 1, 3, 3), kInnerLoopKind),
                     SLevel().Loop(Box(5, -5, 15, 15)),
                     false,
                     true,
                     {{1, -1}, {0, 0}},
                     {{{5, 0}, {5, 10}, {10, 0}, {10, 10}}}});
    // B is a U open at the top. Its gap runs from x = 3 to x = 7 and down to y = -2, below C's
    // bottom edge, so C's square falls into two strips, x from 0 to 3 and x from 7 to 10.
    const std::vector<SLoopPoint> u = {{-1, -5}, {11, -5}, {11, 11}, {7, 11},
                                       {7, -2},  {3, -2},  {3, 11},  {-1, 11}};
    // With clearsAreas false the open pass, grid 1 of C, gets no pair at all, not even {1, -1}.
    cases.push_back({"split outline, areas not cleared",
                     SLevel().Loop(Box(0, 0, 10, 10)).Pass({{1, 5}, {2, 5}}, 32),
                     SLevel().Loop(u),
                     false,
                     true,
                     {{0, 0}, {0, 1}},
                     {{{0, 0}, {0, 10}, {3, 0}, {3, 10}}, {{7, 0}, {7, 10}, {10, 0}, {10, 10}}}});
    // The same levels with clearsAreas true: the open pass now counts, the trim fails, and C is
    // returned unsplit together with its pass.
    cases.push_back({"split outline, areas cleared",
                     SLevel().Loop(Box(0, 0, 10, 10)).Pass({{1, 5}, {2, 5}}, 32),
                     SLevel().Loop(u),
                     true,
                     false,
                     {{0, 0}, {1, 1}},
                     {{{0, 0}, {0, 10}, {10, 0}, {10, 10}}, {{1, 5}}}});
    // B's bottom edge, y = 5, meets C's right side exactly at the vertex (10, 5). The cut must
    // give that point once. Corners keeps repeats, so writing it both as a vertex and as a cut
    // point would fail.
    cases.push_back({"cut exactly on a C vertex",
                     SLevel().Loop({{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}}),
                     SLevel().Loop(Box(5, 5, 15, 15)),
                     false,
                     true,
                     {{0, 0}},
                     {{{5, 5}, {5, 10}, {10, 5}, {10, 10}}}});
    // The common square is 5 to 10 both ways. The first pass lies in it and the second lies
    // outside. The third starts inside at (6, 9) and leaves towards (1, 9), and it is dropped
    // whole rather than cut at x = 5.
    cases.push_back({"open passes inside kept, outside dropped",
                     SLevel()
                         .Loop(Box(0, 0, 10, 10))
                         .Pass({{6, 6}, {9, 9}}, 32)
                         .Pass({{1, 1}, {2, 2}}, 32)
                         .Pass({{6, 9}, {1, 9}}, 32),
                     SLevel().Loop(Box(5, 5, 15, 15)),
                     true,
                     true,
                     {{0, 0}, {1, 1}, {2, -1}, {3, -1}},
                     {{{5, 5}, {5, 10}, {10, 5}, {10, 10}}, {{6, 6}}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SResult r = Trim(c.c, c.b, c.clearsAreas);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.pairs, c.pairs);
        // This has to stop the test on a mismatch, because the loop below uses g to index both
        // lists.
        ASSERT_EQ(r.grids.size(), c.loops.size());
        for (std::size_t g = 0; g < r.grids.size(); ++g) {
            EXPECT_EQ(Corners(r, g), Sorted(c.loops[g])) << "loop " << g;
        }
    }
}

// The outline of an area-clearance level with rounded corners, as the level
// below an upright wall repeats it: every span lies along the same span of
// the level above, arcs included, and one attempt hands it back whole.
TEST(CurveTrimmer, ALevelLyingAlongTheLevelAboveIsKeptInOneAttempt)
{
    // The outline runs clockwise from the middle of the bottom edge. The values are float
    // literals, so storing them as floats again changes nothing and the output can be compared
    // exactly. Corners that mirror each other differ in the last digits, such as 36.789288 and
    // 36.789291.
    const std::vector<SLoopPoint> outline = {
        {30.000000f, 23.000000f},      {18.416975f, 23.000000f}, {18.416975f, 23.299999f, kCw},
        {18.202097f, 23.090649f},      {18.085123f, 23.210711f}, {18.299999f, 23.420061f, kCw},
        {18.000000f, 23.420061f},      {18.000000f, 36.579937f}, {18.299999f, 36.579937f, kCw},
        {18.085123f, 36.789288f},      {18.202097f, 36.909351f}, {18.416975f, 36.700001f, kCw},
        {18.416975f, 37.000000f},      {30.000000f, 37.000000f}, {41.583023f, 37.000000f},
        {41.583023f, 36.700001f, kCw}, {41.797901f, 36.909351f}, {41.914875f, 36.789291f},
        {41.700001f, 36.579937f, kCw}, {42.000000f, 36.579937f}, {42.000000f, 23.420063f},
        {41.700001f, 23.420063f, kCw}, {41.914875f, 23.210711f}, {41.797901f, 23.090649f},
        {41.583023f, 23.299999f, kCw}, {41.583023f, 23.000000f}};
    for (const bool clearsAreas : {false, true}) {
        SCOPED_TRACE(clearsAreas);
        // The captured log is declared before the scope that installs it for this thread, so it is
        // destroyed after that scope has ended.
        SCapturedLogDatabase log;
        CScopedThreadDatabase scope(&log.database);
        SLevel c, b;
        c.Loop(outline).Pass({{25, 30}, {35, 30}}, 32);
        b.Loop(outline);
        const SResult r = Trim(c, b, clearsAreas, 0.02);
        EXPECT_TRUE(r.result);
        EXPECT_FALSE(r.failure.failed);
        // Attempts from the second on write a warning, so an empty log shows that the first one
        // succeeded.
        EXPECT_TRUE(log.window.Texts().empty());
        ASSERT_FALSE(r.grids.empty());
        // The first pair alone is checked because the rest depends on clearsAreas: the open pass
        // is considered in one of the two rounds.
        EXPECT_EQ(r.pairs.front(), TrimPair(0, 0));
        // The count includes arc centres, which Corners skips, so the two checks together show
        // that no arc was lost or split.
        EXPECT_EQ(r.grids[0].count, c.grids[0].count);
        // Wraps C's own grids as a result so that Corners can read them in the same way as the
        // output.
        SResult whole;
        whole.points = c.points;
        whole.grids = c.grids;
        EXPECT_EQ(Corners(r, 0), Corners(whole, 0));
    }
}

TEST(CurveTrimmer, ReplacingLoopOfBCarriesTheFlagsOfC)
{
    // C's bottom span (ending at (10, 0)) is flagged; B lies just inside C.
    SLevel c, b;
    c.Loop({{0, 0}, {10, 0, kSignal}, {10, 10}, {0, 10}});
    b.Loop(Box(0.05, 0.05, 9.95, 9.95));
    const SResult r = Trim(c, b);
    ASSERT_TRUE(r.result);
    ASSERT_EQ(r.grids.size(), 1u);
    ASSERT_EQ(r.pairs, (std::vector<TrimPair>{{0, 0}}));
    // Starts at 1 because each code is judged with the one before it, as the span between them.
    // The closing repeat at the end brings in the last span, so no span is missed.
    for (std::size_t p = 1; p < r.grids[0].count; ++p) {
        const Cxy<double> q = r.Point(0, p);
        const Cxy<double> before = r.Point(0, p - 1);
        // A span lies on the bottom when both its ends have y = 0.05. The coordinates were stored
        // as floats, so they are compared as floats; the double 0.05 would not match.
        const bool onBottom =
            static_cast<float>(q.y) == 0.05f && static_cast<float>(before.y) == 0.05f;
        SCOPED_TRACE(p);
        EXPECT_EQ((r.Code(0, p) & kSignal) != 0, onBottom);
    }
}

namespace {
// Two kind-30 loops of B make every attempt fail once the open passes are
// to be placed.
SLevel SplitC()
{
    // The chained calls return a reference to the temporary level. std::move lets the return value
    // take over its contents before the temporary is destroyed at the end of this statement.
    return std::move(SLevel().Loop(Box(0, 0, 10, 10)).Pass({{1, 5}, {2, 5}}, 32));
}
SLevel SplitB()
{
    return std::move(SLevel().Loop(
        {{-1, -5}, {11, -5}, {11, 11}, {7, 11}, {7, -2}, {3, -2}, {3, 11}, {-1, 11}}));
}
}  // namespace

TEST(CurveTrimmer, BaseToleranceGrowsWithTheDistanceFromTheOrigin)
{
    struct Case
    {
        const char* name;
        double offset;
        double tolerance;
    };
    // The three results agree with 1e-6 times the larger of 100 and the largest coordinate. B
    // reaches offset + 15, so these are 15, 100 and 100,000, giving 1e-4 from the lower limit,
    // 1e-4 exactly at it, and 0.1.
    const Case cases[] = {
        {"near the origin", 0, 1e-4}, {"within 100", 85, 1e-4}, {"100,000 away", 99985, 0.1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SLevel c, b;
        c.Loop(Box(k.offset, k.offset, k.offset + 10, k.offset + 10));
        b.Loop(Box(k.offset + 5, k.offset + 5, k.offset + 15, k.offset + 15));
        std::int32_t counter = 0;
        CurveTrimmer trimmer(false, 1e-6, 100, counter);
        const std::vector<FGridC> cv = MakeGridViews(c.grids), bv = MakeGridViews(b.grids);
        MeasureData cm(FMsArray(c.points), cv.data(), cv.size(), FMsArray(b.points), bv.data(),
                       bv.size(), -1, false);
        MeasureData bm(FMsArray(b.points), bv.data(), bv.size(), FMsArray(c.points), cv.data(),
                       cv.size(), -1, false);
        // The margin is relative, so one comparison suits tolerances that differ by a factor of
        // 1000.
        EXPECT_NEAR(trimmer.BaseTolerance(cm, bm), k.tolerance, k.tolerance * 1e-6);
    }
}

TEST(CurveTrimmer, FailedAttemptsLogFromTheSecondOnAndRecordTheResidual)
{
    SCapturedLogDatabase log;
    CScopedThreadDatabase scope(&log.database);
    SLevel c = SplitC();
    SLevel b = SplitB();
    SResult r;
    r.counter = 6;  // the engine's earlier calls
    // Starts below the residual this trim will report, so the record has to be overwritten.
    r.failure.residual = 0.05;
    CurveTrimmer trimmer(false, 1e-6, 100, r.counter);
    const std::vector<FGridC> cv = MakeGridViews(c.grids), bv = MakeGridViews(b.grids);
    r.result = trimmer.TrimToolpath(FMsArray(c.points), cv.data(), cv.size(), FMsArray(b.points),
                                    bv.data(), bv.size(), 1e-4, r.points, r.grids, true, r.pairs,
                                    r.failure);
    EXPECT_FALSE(r.result);
    // One call advances the counter by one, however many attempts it makes; at least two were made
    // here. The 7 is also the toolpath number in the warning.
    EXPECT_EQ(r.counter, 7);
    // The first attempt is silent. With a step of 1e-4 the second already uses the largest
    // tolerance, 0.0002, so no third follows.
    EXPECT_EQ(
        log.window.Texts(),
        (std::vector<std::string>{
            "warning: CurveTrimmer::TrimToolpath : For toolpath 7 on level 0 undercut removal "
            "attempt number 2 with tolerance 0.0002, max 0.0002\n"}));
    // C comes back whole, every grid paired with itself.
    EXPECT_EQ(r.pairs, (std::vector<TrimPair>{{0, 0}, {1, 1}}));
    ASSERT_EQ(r.grids.size(), 2u);
    EXPECT_EQ(r.grids[0].count, c.grids[0].count);
    EXPECT_EQ(r.points.floats.size(), c.points.floats.size());
    EXPECT_TRUE(r.points.planar);
    // The middle of C's top edge lies 2 outside B, farther than the search
    // reaches (1000 tolerances): the residual is at least that reach.
    EXPECT_TRUE(r.failure.failed);
    // The search reach of the last attempt is 1000 times 0.0002, which is 0.2. This is larger than
    // the 0.05 set beforehand and replaces it.
    EXPECT_NEAR(r.failure.residual, 0.2, 1e-9);
    EXPECT_EQ(r.failure.level, 0);

    // A smaller residual sets the flag and keeps the record.
    UndercutFailure larger{false, 5.0, 3.0};
    SResult again;
    CurveTrimmer second(false, 1e-6, 100, again.counter);
    second.TrimToolpath(FMsArray(c.points), cv.data(), cv.size(), FMsArray(b.points), bv.data(),
                        bv.size(), 1e-4, again.points, again.grids, true, again.pairs, larger);
    EXPECT_TRUE(larger.failed);
    EXPECT_EQ(larger.residual, 5.0);
    EXPECT_EQ(larger.level, 3.0);
}

TEST(CurveTrimmer, OneAttemptForDisjointLevelsAndCountersPerEngine)
{
    SCapturedLogDatabase log;
    CScopedThreadDatabase scope(&log.database);
    std::int32_t first = 0, second = 0;
    const SLevel c = std::move(SLevel().Loop(Box(0, 0, 1, 1)));
    const SLevel b = std::move(SLevel().Loop(Box(5, 5, 6, 6)));
    const std::vector<FGridC> cv = MakeGridViews(c.grids), bv = MakeGridViews(b.grids);
    // Each round builds a new trimmer, so a count that survives from one round to the next must
    // live in the integer passed in. Two rounds share the first counter and one uses the second.
    for (std::int32_t* counter : {&first, &first, &second}) {
        CurveTrimmer trimmer(false, 1e-6, 100, *counter);
        SResult r;
        EXPECT_TRUE(trimmer.TrimToolpath(FMsArray(c.points), cv.data(), cv.size(),
                                         FMsArray(b.points), bv.data(), bv.size(), 0.01, r.points,
                                         r.grids, false, r.pairs, r.failure));
        EXPECT_TRUE(r.grids.empty());
        EXPECT_TRUE(r.pairs.empty());
        EXPECT_EQ(r.points.PointCount(), 0u);
    }
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
    // No warning means that no second attempt was made, so an empty result is accepted at once and
    // not taken for a failure to be retried.
    EXPECT_TRUE(log.window.Texts().empty());
}

TEST(CurveTrimmer, BadInput)
{
    SLevel c, b;
    c.Loop(Box(0, 0, 10, 10));
    b.Loop(Box(5, 5, 15, 15));
    {
        SLevel bad = c;
        // C has just the four points 0 to 3, so a code naming point 40 leads outside the array.
        bad.grids[0].values[2] = CGridVal::FromCode(40);
        const std::vector<FGridC> cv = MakeGridViews(bad.grids), bv = MakeGridViews(b.grids);
        SResult r;
        CurveTrimmer trimmer(false, 1e-6, 100, r.counter);
        // Searching backwards from position 0 can match at the very start alone, so a result of 0
        // means the text begins with these words.
        EXPECT_EQ(FailureText([&] {
                      trimmer.TrimToolpath(FMsArray(bad.points), cv.data(), cv.size(),
                                           FMsArray(b.points), bv.data(), bv.size(), 0.01, r.points,
                                           r.grids, false, r.pairs, r.failure);
                  }).rfind("Bad input data.", 0),
                  0u);
    }
    {
        // A point that is not a number never reaches the measures: the
        // level comes back whole with an unbounded residual.
        SLevel bad = c;
        bad.points.floats[2] = NAN;
        SResult r = Trim(bad, b);
        // Trim returns normally here: a bad coordinate ends in a false result, while a bad index
        // in the block above ends in an error.
        EXPECT_FALSE(r.result);
        EXPECT_EQ(r.pairs, (std::vector<TrimPair>{{0, 0}}));
        EXPECT_TRUE(r.failure.failed);
        EXPECT_TRUE(std::isinf(r.failure.residual));
    }
}

TEST(CurveTrimmer, GougeCheckFindsVerticesOutsideCByMoreThanTheRadius)
{
    SLevel c, b;
    c.Loop(Box(0, 0, 10, 10));
    b.Loop(Box(5, 5, 15, 15));
    const std::vector<FGridC> cv = MakeGridViews(c.grids), bv = MakeGridViews(b.grids);
    // The 1e-4 given here is the radius that the cases below are measured against.
    MeasureData bm(FMsArray(b.points), bv.data(), bv.size(), FMsArray(c.points), cv.data(),
                   cv.size(), 1e-4, false);
    std::int32_t counter = 0;
    CurveTrimmer trimmer(false, 1e-6, 100, counter);
    struct Case
    {
        const char* name;
        double x;
        bool gouge;
    };
    // C's right edge is at x = 10. The second vertex lies 5e-5 outside it, within the radius of
    // 1e-4, and the third 1e-3 outside. Floats near 10 are about 1e-6 apart, so these distances
    // survive the conversion.
    const Case cases[] = {{"inside", 9.9, false},
                          {"outside within the radius", 10.00005, false},
                          {"outside by more", 10.001, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TMsArray points(true, 0, 0, 0);
        TGridC grid;
        for (const Cxy<double>& p : std::vector<Cxy<double>>{{5, 5}, {k.x, 5}, {5, 8}, {5, 5}}) {
            // The codes carry 0x1000000 as the trimmer's own output vertices do. The triangle is
            // closed by a fourth stored point at (5, 5), not by reusing the first index.
            grid.AppendExplicit(CGridVal::FromCode(points.PointCount() | 0x1000000));
            points.AppendPoint({static_cast<float>(p.x), static_cast<float>(p.y), 0});
        }
        EXPECT_EQ(trimmer.GougeCheck(points, grid, bm), k.gouge);
    }
}

// Where the level above follows an arc of C, its vertices lie on the arc
// within the tolerance, on either side, and its chords cut inside C: the
// piece of B that closes the trimmed loop runs along C all the way, far from
// every straight span of C, and is no gouge.
TEST(CurveTrimmer, APieceOfBAlongAnArcOfCIsNoGouge)
{
    const double radius = std::hypot(0.5, 1.0);  // of C's arc about (9.5, 5)
    // The offsets are a third or less of the base tolerance of 1e-4, so all three variants must
    // count as lying on the arc.
    for (const double off : {3e-5, 0.0, -3e-5}) {
        SCOPED_TRACE(off);
        auto onArc = [&](double degrees) {
            const double a = degrees * std::acos(-1.0) / 180;
            return SLoopPoint{9.5 + (radius + off) * std::cos(a), 5 + (radius + off) * std::sin(a)};
        };
        // C's arc spans about 63 degrees either side of the x direction, so both points fall
        // inside it. The chord between them is at x = 10.47, nearly 0.5 beyond C's straight right
        // side, and passes about 0.15 inside the arc at its middle. A check against straight spans
        // alone would call it a gouge.
        const SLoopPoint p1 = onArc(-30), p2 = onArc(30);
        SLevel c, b;
        c.Loop({{0, 0}, {10, 0}, {10, 4}, {9.5, 5, kCcw}, {10, 6}, {10, 10}, {0, 10}});
        b.Loop({{3, 2}, {5, 2}, {10, 4}, p1, p2, {10, 6}, {5, 8}, {5, 12}, {3, 12}});
        const SResult r = Trim(c, b);
        EXPECT_TRUE(r.result);
        EXPECT_FALSE(r.failure.failed);
        ASSERT_EQ(r.grids.size(), 1u);
        EXPECT_EQ(r.pairs, (std::vector<TrimPair>{{0, 0}}));
        // The computed points are rounded to float when the level stores them, so the expected
        // values have to be rounded in the same way.
        const auto f = [](double v) { return static_cast<float>(v); };
        // C's top edge, y = 10, cuts off B's upper end, which is why B's corners at y = 12 become
        // (5, 10) and (3, 10). All the rest is B's own outline.
        EXPECT_EQ(Corners(r, 0), Sorted({{3, 2},
                                         {5, 2},
                                         {10, 4},
                                         {f(p1.x), f(p1.y)},
                                         {f(p2.x), f(p2.y)},
                                         {10, 6},
                                         {5, 8},
                                         {5, 10},
                                         {3, 10}}));
    }
}

TEST(CurveTrimmer, TrappedLoopedArcStopsTheCopy)
{
    // An anticlockwise arc of 240 degrees about (10, 3); the copy ends on
    // it 210 degrees round, more than half a turn from its start.
    SLevel c, b;
    // The arc has radius 3 and starts straight below its centre. Its end at (10 - r3, 4.5) is 150
    // degrees round from the x direction, which makes the 240 degrees.
    const double r3 = 3 * std::sqrt(3.0) / 2;
    c.Loop({{0, 0}, {10, 0}, {10, 3, kCcw}, {10 - r3, 4.5}, {0, 10}});
    b.Loop(Box(5, 5, 15, 15));
    const std::vector<FGridC> cv = MakeGridViews(c.grids), bv = MakeGridViews(b.grids);
    MeasureData cm(FMsArray(c.points), cv.data(), cv.size(), FMsArray(b.points), bv.data(),
                   bv.size(), 1e-4, false);
    MeasureData bm(FMsArray(b.points), bv.data(), bv.size(), FMsArray(c.points), cv.data(),
                   cv.size(), 1e-4, false);
    std::int32_t counter = 0;
    CurveTrimmer trimmer(false, 1e-6, 100, counter);
    SCapturedLogDatabase log;
    CScopedThreadDatabase scope(&log.database);
    // The copy starts at (5, 0), in the middle of C's bottom edge, which ends at position 1. It is
    // to stop at (8.5, 5.6) on the arc, whose end vertex is at position 3 because the centre takes
    // position 2.
    const GArrayPoint from{0, 1, 5, 0, 0, 1, 0};
    const GArrayPoint to{0, 3, 8.5, 3 + 1.5 * std::sqrt(3.0), 0, 1, 0};
    TMsArray points(true, 0, 0, 0);
    TGridC grid;
    // The start vertex has to be written first, since the copy appends to the same grid.
    trimmer.AddCutVertex(from, 1, points, grid, 0);
    trimmer.CopyBetweenGArrayPoints(cm, bm, 1, from, to, points, grid, 0);
    // The vertex just added and one more: the copy stopped short of writing the arc, which would
    // have taken both a centre and an end.
    ASSERT_EQ(grid.count, 2u);
    const std::vector<std::string> texts = log.window.Texts();
    ASSERT_EQ(texts.size(), 1u);
    // The logged length agrees with the straight distance from the arc's start at (10, 0) to the
    // stopping point, about 5.8. Along the arc it would be about 11.
    EXPECT_EQ(texts[0].rfind("warning: CurveTrimmer : Trapped looped arc of length 5.", 0), 0u);
    EXPECT_NE(texts[0].find(" at level 0"), std::string::npos);
}

TEST(CurveTrimmer, ShortArcPieceAtACutPointIsWrittenAsALine)
{
    // C's arc about (9.9, 5) ends 1.4e-4 past B's bottom edge.
    SLevel c, b;
    // The arc's radius is about 0.141, and it crosses B's bottom edge near x = 10.0001. What
    // remains of it up to (10, 5.1) is about 1e-4 in each direction, close to the tolerance.
    c.Loop({{0, 0}, {10, 0}, {10, 4.9}, {9.9, 5, kCcw}, {10, 5.1}, {10, 10}, {0, 10}});
    b.Loop(Box(5, 5.0999, 15, 15));
    const SResult r = Trim(c, b);
    ASSERT_TRUE(r.result);
    ASSERT_EQ(r.grids.size(), 1u);
    for (std::size_t p = 0; p < r.grids[0].count; ++p)
        EXPECT_EQ(r.Code(0, p) & 0x4000000, 0u) << p;
}

namespace {
using Polyline = std::vector<Cxy<double>>;

// A loop of codes over points, its arcs in chords.
Polyline Flatten(const std::vector<Cxy<double>>& points, const std::vector<std::uint32_t>& kinds)
{
    constexpr int kChords = 64;
    Polyline out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (kinds[i] == 0) {
            out.push_back(points[i]);
            continue;
        }
        // A centre takes its arc's ends from its two neighbours, so the list may neither begin nor
        // end with one, and two centres may not be adjacent.
        const Cxy<double> s = points[i - 1], c = points[i], e = points[i + 1];
        ArcSpan2D arc{
            c.x, c.y, std::hypot(s.x - c.x, s.y - c.y), s.x, s.y, e.x, e.y, kinds[i] == kCw};
        // Only the 63 inner points are added. The ends of the arc are vertices in their own right
        // and are pushed on their own turns, so none is doubled.
        for (int k = 1; k < kChords; ++k)
            out.push_back(arc.PointAtParameter(double(k) / kChords));
    }
    return out;  // closing point repeated as the loop gives it
}

Polyline FlattenOutput(const SResult& r, std::size_t g)
{
    std::vector<Cxy<double>> points;
    std::vector<std::uint32_t> kinds;
    for (std::size_t p = 0; p < r.grids[g].count; ++p) {
        points.push_back(r.Point(g, p));
        // The mask drops the signal flag and the index, so a flagged vertex is still treated as a
        // plain one.
        const std::uint64_t kind = r.Code(g, p) & 0xF000000;
        kinds.push_back(kind == 0x4000000 ? kCw : (kind == 0x5000000 ? kCcw : 0));
    }
    return Flatten(points, kinds);
}

// Counts how often a ray from p towards larger x crosses the loop; an odd count means inside. The
// loop must repeat its first point at the end, or its closing edge is missed. A point right on the
// boundary can come out either way.
bool InsidePolyline(const Polyline& loop, const Cxy<double>& p)
{
    bool inside = false;
    for (std::size_t i = 0; i + 1 < loop.size(); ++i) {
        const Cxy<double> a = loop[i], b = loop[i + 1];
        // Comparing both ends with the same strict test counts a vertex at p's height once: with
        // p.y = 5, an edge from 0 to 5 is skipped and the next, from 5 to 10, is taken. It also
        // skips horizontal edges, which would otherwise divide by zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

double DistanceToPolyline(const Polyline& loop, const Cxy<double>& p)
{
    // Stays infinite for a loop without edges, so such a loop is near nothing.
    double best = HUGE_VAL;
    for (std::size_t i = 0; i + 1 < loop.size(); ++i)
        best = std::min(best, std::sqrt(PointSegmentDistanceSquared2D(p, loop[i], loop[i + 1])));
    return best;
}

// Signed area: positive for an anticlockwise loop and negative for a clockwise one. A square from
// 0 to 10 gives the terms 0, 100, 100 and 0, hence 100. The caller sums the loops, so holes
// running the other way are subtracted.
double Area(const Polyline& loop)
{
    double a = 0;
    for (std::size_t i = 0; i + 1 < loop.size(); ++i)
        a += loop[i].x * loop[i + 1].y - loop[i + 1].x * loop[i].y;
    return 0.5 * a;
}

bool SelfCrossing(const Polyline& loop)
{
    // The number of edges. The loop must not be empty, because the unsigned subtraction would wrap
    // round.
    const std::size_t n = loop.size() - 1;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 2; j < n; ++j) {
            // The first and last edges meet at the closing point, like the neighbours that
            // starting j at i + 2 leaves out.
            if (i == 0 && j == n - 1)
                continue;
            const Segment2D a{loop[i].x, loop[i].y, loop[i + 1].x, loop[i + 1].y};
            const Segment2D b{loop[j].x, loop[j].y, loop[j + 1].x, loop[j + 1].y};
            const Cxy<double> da = a.Direction(), db = b.Direction();
            const double den = Cross(da, db);
            // Parallel edges have no single crossing point, so edges that lie along each other are
            // not counted.
            if (den == 0)
                continue;
            const Cxy<double> w = b.P0() - a.P0();
            // Solves a.P0 + t * da = b.P0 + u * db; taking the cross product with db removes u,
            // and with da removes t.
            const double t = Cross(w, db) / den, u = Cross(w, da) / den;
            constexpr double kInterior = 1e-9;
            // Both parameters must be clearly inside their edges, so a loop that merely touches
            // itself at a vertex does not count as crossing.
            if (t > kInterior && t < 1 - kInterior && u > kInterior && u < 1 - kInterior)
                return true;
        }
    return false;
}

// A star-shaped loop about a centre: simple whatever its radii. Some spans
// are shallow arcs bulging outwards.
struct SRandomLoop
{
    std::vector<SLoopPoint> codes;
    Polyline flat;
};

SRandomLoop RandomLoop(std::mt19937& random, double cx, double cy)
{
    std::uniform_real_distribution<double> radius(3, 10), turn(0, 1);
    const int n = 5 + static_cast<int>(random() % 6);
    SRandomLoop loop;
    std::vector<Cxy<double>> vertices;
    for (int i = 0; i < n; ++i) {
        // Each vertex keeps to the middle 60 percent of its own sector, so the angles increase
        // strictly. Neighbours are at most 1.6 sectors apart, which is 115 degrees for the
        // smallest n, 5, so the centre stays inside the loop.
        const double a = 2 * M_PI * (i + 0.2 + 0.6 * turn(random)) / n;
        const double r = radius(random);
        vertices.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    std::vector<Cxy<double>> points;
    std::vector<std::uint32_t> kinds;
    for (int i = 0; i < n; ++i) {
        const Cxy<double> s = vertices[i], e = vertices[(i + 1) % n];
        loop.codes.push_back({s.x, s.y});
        points.push_back(s);
        kinds.push_back(0);
        if (random() % 3 == 0) {
            // Centre on the inner side, far enough for a shallow arc.
            const Cxy<double> m = 0.5 * (s + e), d = e - s;
            // The vertices run anticlockwise, so turning the span's direction a quarter turn to
            // the left points into the loop.
            const Cxy<double> inward{-d.y, d.x};
            // The centre is 1.5 span lengths from the chord, which makes the radius about 1.58
            // lengths and the bulge about 0.08 of the length.
            const Cxy<double> c = m + 1.5 * inward;
            loop.codes.push_back({c.x, c.y, kCcw});
            points.push_back(c);
            kinds.push_back(kCcw);
        }
    }
    // The closing vertex also gives a centre on the last span the following point that Flatten
    // needs.
    points.push_back(vertices[0]);
    kinds.push_back(0);
    loop.flat = Flatten(points, kinds);
    return loop;
}
}  // namespace

TEST(CurveTrimmer, RandomLevelsGiveTheirCommonRegion)
{
    std::vector<unsigned> seeds;
    for (unsigned seed = 1; seed <= 40; ++seed)
        seeds.push_back(seed);
    // B wholly inside C, farther from it than the nearest-element search
    // reaches: the common region once came back empty.
    seeds.push_back(198);
    int failed = 0;
    for (unsigned seed : seeds) {
        SCOPED_TRACE(seed);
        // Both loops and the shift draw from this one generator, so adding or removing a draw
        // changes the shapes that follow, and seed 198 would no longer stand for the case
        // described above.
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> shift(-6, 6);
        const SRandomLoop cl = RandomLoop(random, 0, 0);
        const SRandomLoop bl = RandomLoop(random, shift(random), shift(random));
        SLevel c, b;
        c.Loop(cl.codes);
        b.Loop(bl.codes);
        const double step = 0.01;
        const SResult r = Trim(c, b, false, step);
        // Records the failure and goes on, so that one bad seed does not hide the results of the
        // others.
        if (!r.result) {
            ++failed;
            ADD_FAILURE() << "no attempt succeeded";
            continue;
        }
        double area = 0;
        for (std::size_t g = 0; g < r.grids.size(); ++g) {
            const Polyline loop = FlattenOutput(r, g);
            EXPECT_FALSE(SelfCrossing(loop)) << "loop " << g;
            area += Area(loop);
            for (std::size_t p = 0; p < r.grids[g].count; ++p) {
                // Centres do not lie on the contour, so they are not tested.
                if (r.Code(g, p) & 0x4000000)
                    continue;
                const Cxy<double> q = r.Point(g, p);
                // Output vertices mostly lie on one of the two outlines, where the inside test may
                // go either way, so a distance of up to one step is accepted as well.
                EXPECT_TRUE(InsidePolyline(cl.flat, q) || DistanceToPolyline(cl.flat, q) <= step);
                EXPECT_TRUE(InsidePolyline(bl.flat, q) || DistanceToPolyline(bl.flat, q) <= step);
            }
        }
        // The common region counted on a fine grid. The cells the boundary
        // cuts err either way and mostly cancel: a few hundred of them at
        // 0.0036 mm^2 each stay well inside half a square millimetre, while
        // a wrong piece changes the area by whole units.
        constexpr int kCells = 400;
        // The common region lies within C, whose vertices are at most 10 from the origin, so a
        // grid from -12 to 12 covers it wherever B is shifted. Each cell is 24 / 400 = 0.06 wide.
        const double x0 = -12, size = 24, h = size / kCells;
        int count = 0;
        for (int i = 0; i < kCells; ++i)
            for (int j = 0; j < kCells; ++j) {
                // Cells are judged by their centres, hence the half step.
                const Cxy<double> p{x0 + (i + 0.5) * h, x0 + (j + 0.5) * h};
                if (InsidePolyline(cl.flat, p) && InsidePolyline(bl.flat, p))
                    ++count;
            }
        const double expected = count * h * h;
        constexpr double kGridError = 0.5;  // mm^2
        EXPECT_NEAR(area, expected, kGridError) << "loops " << r.grids.size();
    }
    EXPECT_EQ(failed, 0);
}

TEST(CurveTrimmer, EachOpenPassIsTestedOnItsOwn)
{
    // The first open pass lies inside the trimmed outline; the second runs
    // out of it under B's contour and goes, with a warning.
    SCapturedLogDatabase log;
    CScopedThreadDatabase scope(&log.database);
    SLevel c, b;
    c.Loop(Box(0, 0, 10, 10)).Pass({{6, 6}, {9, 9}}, 32).Pass({{6, 9}, {1, 9}}, 32);
    b.Loop(Box(5, 5, 15, 15));
    const SResult r = Trim(c, b, true);
    // A dropped pass is logged but does not make the trim fail.
    ASSERT_TRUE(r.result);
    EXPECT_EQ(r.pairs, (std::vector<TrimPair>{{0, 0}, {1, 1}, {2, -1}}));
    EXPECT_EQ(log.window.Texts(), (std::vector<std::string>{
                                      "warning: CurveTrimmer::KeepOtherPasses : Pass 2 on level 0 "
                                      "leaves the trimmed outline and is dropped\n"}));
}

TEST(CurveTrimmer, CutPointsBeyondTheEndOfASpanOfB)
{
    // P = (5, 0) on C's bottom edge lies 2e-5 past the end of B's first span.
    SLevel c;
    c.Loop(Box(0, 0, 10, 10));
    struct Case
    {
        const char* name;
        std::vector<SLoopPoint> b;
        bool allowFar;
        // A line accepts a point slightly past its end if the point comes from the nearest
        // approach, and an arc does not accept it in either case.
        bool accepted;
    };
    const std::vector<SLoopPoint> line = {{5, -5}, {5, -2e-5}, {6, -3}};
    // About the origin through (0, -5): P lies 2e-5 round past its end.
    const std::vector<SLoopPoint> arc = {{0, -5}, {0, 0, kCcw}, {5, -2e-5}, {6, -6}};
    const Case cases[] = {{"line, from a crossing", line, false, false},
                          {"line, from the nearest approach", line, true, true},
                          {"arc, from a crossing", arc, false, false},
                          {"arc, from the nearest approach", arc, true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SLevel b;
        b.Loop(k.b);
        const std::vector<FGridC> cv = MakeGridViews(c.grids), bv = MakeGridViews(b.grids);
        MeasureData cm(FMsArray(c.points), cv.data(), cv.size(), FMsArray(b.points), bv.data(),
                       bv.size(), 1e-4, false);
        MeasureData bm(FMsArray(b.points), bv.data(), bv.size(), FMsArray(c.points), cv.data(),
                       cv.size(), 1e-4, false);
        std::int32_t counter = 0;
        CurveTrimmer trimmer(false, 1e-6, 100, counter);
        // FindCutPoints is not run here, so the list for C's grid 0 has to be made by hand.
        trimmer.CutPoints.resize(1);
        // Parameter 0.5 of C's span 1, from (0, 0) to (10, 0), gives the point P = (5, 0).
        EXPECT_EQ(trimmer.AddCutPoint(0, 1, 0.5, 1, cm, bm, k.allowFar), k.accepted);
        ASSERT_EQ(trimmer.CutPoints[0].size(), k.accepted ? 1u : 0u);
        if (k.accepted) {
            EXPECT_EQ(trimmer.CutPoints[0][0].bKind, 2);
            EXPECT_EQ(trimmer.CutPoints[0][0].cKind, 1);
        }
    }
}

TEST(MeasureData, RecordsRunsAndFirstLoops)
{
    // C's bottom edge runs along B's for its whole length; B has two
    // kind-30 loops.
    SLevel c, b;
    c.Loop(Box(0, 0, 10, 10));
    b.Loop(Box(0, -5, 10, 0)).Loop(Box(20, 0, 30, 10));
    const std::vector<FGridC> cv = MakeGridViews(c.grids), bv = MakeGridViews(b.grids);
    MeasureData cm(FMsArray(c.points), cv.data(), cv.size(), FMsArray(b.points), bv.data(),
                   bv.size(), 1e-4, false);
    EXPECT_TRUE(cm.SeveralFirstLoops);
    // With first loops at grids 0 and 1 this holds 1. With none it is -1, as the last test relies
    // on.
    EXPECT_EQ(cm.OtherFirstLoop, 1);
    cm.RecordMeasureData(true, -1);
    ASSERT_EQ(cm.Segments.size(), 1u);
    // The bottom edge whole, and the ends of the two sides that meet it.
    const std::vector<SegmentMeasure>& records = cm.Segments[0];
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].position, 1);
    EXPECT_EQ(records[0].t0, 0.0);
    EXPECT_EQ(records[0].t1, 1.0);
    // The leading :: is needed because the test body is a member of a class derived from
    // testing::Test, whose own Run would hide this type.
    std::vector<::Run> runs;
    cm.GroupRuns(runs, 0);
    ASSERT_EQ(runs.size(), 1u);
    // The first index is above the last because the run passes the loop's start: it begins at
    // record 2 on the closing side, goes on through the whole bottom edge and ends at record 1 on
    // the next side.
    EXPECT_EQ(runs[0].first, 2);
    EXPECT_EQ(runs[0].last, 1);

    // Crossings at one parameter: a repeat of the same colour goes.
    MeasureData bm(FMsArray(b.points), bv.data(), bv.size(), FMsArray(c.points), cv.data(),
                   cv.size(), 1e-4, false);
    // RecordSegmentMeasures is called on its own here, so the list it fills has to be added first.
    bm.Segments.emplace_back();
    IntervalList intervals;
    intervals.Add({0.2, 0.4});
    intervals.Add({0.6, 0.8});
    SegmentCrossingList crossings;
    crossings.push_back({0.3, 5});
    crossings.push_back({0.3, 5});
    crossings.push_back({0.3, 7});
    crossings.push_back({0.4, 9});
    bm.RecordSegmentMeasures(intervals, crossings, 3);
    ASSERT_EQ(bm.Segments[0].size(), 2u);
    // All four crossings fall in the interval from 0.2 to 0.4, including the one exactly at its
    // end. The second interval gets none, so its record has no crossing.
    EXPECT_EQ(bm.Segments[0][0].colours, (std::vector<std::int32_t>{5, 7, 9}));
    EXPECT_TRUE(bm.Segments[0][0].hasCrossing);
    EXPECT_FALSE(bm.Segments[0][1].hasCrossing);
}

TEST(CurveTrimmer, GapWithoutATargetLoopFailsTheAttempt)
{
    // B holds no kind-30 loop and nothing of it lies near the gap's ends.
    SLevel c, b;
    c.Loop(Box(0, 0, 10, 10));
    b.Loop(Box(50, 50, 60, 60), kInnerLoopKind);
    const std::vector<FGridC> cv = MakeGridViews(c.grids), bv = MakeGridViews(b.grids);
    MeasureData cm(FMsArray(c.points), cv.data(), cv.size(), FMsArray(b.points), bv.data(),
                   bv.size(), 1e-4, false);
    MeasureData bm(FMsArray(b.points), bv.data(), bv.size(), FMsArray(c.points), cv.data(),
                   cv.size(), 1e-4, false);
    ASSERT_EQ(cm.OtherFirstLoop, -1);
    // Stands in for a measuring run: one record that covers span 1 of C up to its end.
    SegmentMeasure record;
    record.position = 1;
    record.t1 = 1;
    cm.Segments = {{record}};
    std::int32_t counter = 0;
    CurveTrimmer trimmer(false, 1e-6, 100, counter);
    // The state the earlier steps would leave: one grid with gaps, where the run before the gap
    // and the run after it are both record 0.
    trimmer.GridStates = {CurveTrimmer::HasGaps};
    trimmer.LeaveRuns = {{::Run{0, 0}}};
    trimmer.EnterRuns = {{::Run{0, 0}}};
    EXPECT_FALSE(trimmer.FindCutPoints(cm, bm));
    // The grid still gets its list of cut points, and the failed search leaves nothing in it.
    ASSERT_EQ(trimmer.CutPoints.size(), 1u);
    EXPECT_TRUE(trimmer.CutPoints[0].empty());
}
