#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "Machining/BoxSet/BoxSetFixtures.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/PlungeScan/PlungeScanFixtures.h"
#include "Support/LogCapture.h"

namespace {
constexpr double kEndTolerance = 0.002;  // fibreOffsetEndpointTolerance of the scans
const Cxyz<double> kSegmentStart{-10, 0, 0}, kSegmentEnd{10, 0, 0};

// The scans along x = 5 against the segment from (-10, 0) to (10, 0).
struct SLineScan
{
    explicit SLineScan(std::function<double(double, double)> height)
        : bench(std::move(height)), reference({{-10, 0, 0}, {10, 0, 0}})
    {
    }
    void Scan(double y0, double y1, bool startPulled, bool endPulled)
    {
        const BetweenScanPoint a =
            bench.engine.ScanPoint({5, y0}, settings, reference.set.get(), false);
        const BetweenScanPoint b =
            bench.engine.ScanPoint({5, y1}, settings, reference.set.get(), false);
        series.ScanBetween(true, 5, a, b, startPulled, endPulled, bench.engine, settings,
                           reference.set.get());
    }
    SScanBench bench;
    SPolylineReference reference;
    PlungeScanSettings settings = OffsetTwoSettings();
    BPseries series;
};

// The value rule of cut ends: beyond when the end point lies deeper inside
// than its neighbour.
ScanEndKind ExpectedCutKind(const BetweenScanPieces& piece, bool atStart)
{
    const BetweenScanPoint& p = atStart ? piece.front() : piece.back();
    const BetweenScanPoint& q = atStart ? *std::next(piece.begin()) : *std::prev(piece.end(), 2);
    return p.value < 0 && std::fabs(p.value) > std::fabs(q.value) ? ScanEndCutBeyond : ScanEndCut;
}
}  // namespace

TEST(BPseriesScanBetween, OffsetCutsLieOnTheContour)
{
    SLineScan scan([](double, double) { return 0.0; });
    scan.Scan(-6, 6, false, false);
    ASSERT_EQ(scan.series.size(), 2u);
    const BetweenScanPieces& first = scan.series.front();
    const BetweenScanPieces& second = scan.series.back();
    EXPECT_EQ(first.start.kind, ScanEndOpen);
    EXPECT_EQ(second.finish.kind, ScanEndOpen);
    EXPECT_EQ(first.finish.kind, ExpectedCutKind(first, false));
    EXPECT_EQ(second.start.kind, ExpectedCutKind(second, true));
    const BetweenScanPoint e0 = first.EndPosition(false);
    const BetweenScanPoint e1 = second.EndPosition(true);
    EXPECT_NEAR(e0.y, -2, kEndTolerance);
    EXPECT_NEAR(e1.y, 2, kEndTolerance);
    // By brute force: the effective ends lie at the offset from the segment.
    for (const BetweenScanPoint& e : {e0, e1})
        EXPECT_NEAR(SegmentDistance({e.x, e.y, e.z}, kSegmentStart, kSegmentEnd), 2,
                    kEndTolerance + 1e-6);
    scan.series.ReleaseAll(scan.bench.pool);
}

TEST(BPseriesScanBetween, AStepMakesAWallWhereItLeavesTheTube)
{
    SLineScan scan([](double, double y) { return y < 1 ? 0.0 : 10.0; });
    scan.Scan(-6, 6, false, false);
    const BetweenScanPieces* wall = nullptr;
    bool atStart = false;
    for (const BetweenScanPieces& piece : scan.series) {
        if (piece.start.kind == ScanEndWall)
            wall = &piece, atStart = true;
        if (piece.finish.kind == ScanEndWall)
            wall = &piece, atStart = false;
    }
    ASSERT_NE(wall, nullptr);
    const BetweenScanPoint e = wall->EndPosition(atStart);
    EXPECT_NEAR(e.y, 1, 0.001 + 1e-9);
    EXPECT_NEAR((atStart ? wall->start : wall->finish).wallHeight, std::sqrt(3.0), 0.001);
    // The other contour end is the plain cut at y = -2.
    EXPECT_EQ(scan.series.front().finish.kind, ExpectedCutKind(scan.series.front(), false));
    EXPECT_NEAR(scan.series.front().EndPosition(false).y, -2, kEndTolerance);
    scan.series.ReleaseAll(scan.bench.pool);
}

TEST(BPseriesScanBetween, PullBackCases)
{
    struct Case
    {
        const char* name;
        double y0, y1;
        bool startPulled, endPulled;
        std::size_t pieces;
        bool logged;
    };
    const Case cases[] = {
        {"both pulled back, no crossing", 4, 8, true, true, 0, false},
        {"neither pulled back and all inside", -1, 1, false, false, 0, true},
        {"start pulled back, no crossing", 3, 8, true, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCapturedLogDatabase logged;
        CScopedThreadDatabase context(&logged.database);
        SLineScan scan([](double, double) { return 0.0; });
        scan.Scan(c.y0, c.y1, c.startPulled, c.endPulled);
        ASSERT_EQ(scan.series.size(), c.pieces);
        const std::vector<std::string> lines = logged.window.Texts();
        if (c.logged) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines.front().find(" non-pullbacks on empty"), std::string::npos);
            EXPECT_EQ(logged.window.Lines().front().level & 3, 2);
        } else {
            EXPECT_TRUE(lines.empty());
        }
        if (c.pieces == 1) {
            // The cut is forced at the point nearest the reference: the
            // pulled-back end itself.
            EXPECT_EQ(scan.series.front().start.kind, ScanEndCut);
            EXPECT_EQ(scan.series.front().front().y, 3);
            EXPECT_EQ(scan.series.front().finish.kind, ScanEndOpen);
        }
        scan.series.ReleaseAll(scan.bench.pool);
    }
}

TEST(BPseriesScanBetween, NoLineWithoutAThreadContext)
{
    SLineScan scan([](double, double) { return 0.0; });
    scan.Scan(-1, 1, false, false);
    EXPECT_TRUE(scan.series.empty());
}

TEST(BPseriesScanBetween, PoolHoldsEveryNodeAndARescanTakesNoMore)
{
    SLineScan scan([](double, double y) { return y < 1 ? 0.0 : 10.0; });
    scan.Scan(-6, 6, false, false);
    scan.series.ReleaseAll(scan.bench.pool);
    ScanPointPool& pool = scan.bench.pool;
    EXPECT_EQ(pool.allocated - pool.freed, pool.size());
    const std::uint64_t allocated = pool.allocated, freed = pool.freed;
    scan.Scan(-6, 6, false, false);
    scan.series.ReleaseAll(pool);
    EXPECT_LE(pool.allocated - allocated, freed);
    EXPECT_EQ(pool.allocated - pool.freed, pool.size());
}

TEST(BPseries, FindPointAtAnswersEndPointsOnly)
{
    SScanBench bench([](double, double) { return 0.0; });
    BPseries series;
    BetweenScanPieces& a = series.emplace_back();
    a.AppendPoint(Sample(0, 0, 0, 1, false), bench.pool);
    a.AppendPoint(Sample(0, 2, 0, -1, true), bench.pool);
    a.finish = MakeScanEnd(ScanEndCut);
    BetweenScanPieces& b = series.emplace_back();
    b.AppendPoint(Sample(0, 4, 0, -1, true), bench.pool);
    b.AppendPoint(Sample(0, 6, 0, 1, false), bench.pool);
    b.start = MakeScanEnd(ScanEndCut);
    struct Case
    {
        const char* name;
        double at;
        double pointY;  // -1 none
        bool cut;
    };
    const Case cases[] = {
        {"strictly inside a piece", 1, -1, true},
        {"between pieces", 3, -1, true},
        {"at a cut end", 2, 2, true},
        {"at a cut start", 4, 4, true},
        {"at an open start", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BPseries::PieceCursor cursor{series.begin(), series.end()};
        const BPseries::FoundPoint found = series.FindPointAt(cursor, true, c.at);
        if (c.pointY < 0) {
            EXPECT_EQ(found.point, nullptr);
        } else {
            ASSERT_NE(found.point, nullptr);
            EXPECT_EQ(found.point->y, c.pointY);
        }
        EXPECT_EQ(found.cut, c.cut);
    }
    series.ReleaseAll(bench.pool);
}

TEST(BPseries, SampleCrossingSplitsThePieceAtTheCrossing)
{
    SLineScan scan([](double, double) { return 0.0; });
    scan.Scan(-6, 6, false, false);
    ASSERT_EQ(scan.series.size(), 2u);
    BPseries::PieceCursor cursor{scan.series.begin(), scan.series.end()};
    const BPseries::CrossingSample outside = scan.series.SampleCrossing(
        cursor, true, -4, 5, scan.bench.engine, scan.settings, scan.reference.set.get());
    EXPECT_FALSE(outside.cut);
    EXPECT_EQ(outside.point.y, -4);
    EXPECT_FALSE(IsInside(outside.point));
    // The crossing point now ends one piece and starts the next.
    std::size_t atCrossing = 0;
    for (const BetweenScanPieces& piece : scan.series)
        for (const BetweenScanPoint& p : {piece.front(), piece.back()})
            atCrossing += p.y == -4 ? 1 : 0;
    EXPECT_EQ(atCrossing, 2u);

    BPseries::PieceCursor between{scan.series.begin(), scan.series.end()};
    const BPseries::CrossingSample inside = scan.series.SampleCrossing(
        between, true, 0, 5, scan.bench.engine, scan.settings, scan.reference.set.get());
    EXPECT_TRUE(inside.cut);
    EXPECT_TRUE(IsInside(inside.point));
    EXPECT_NEAR(inside.point.value, -2, 1e-6);
    scan.series.ReleaseAll(scan.bench.pool);
    EXPECT_EQ(scan.bench.pool.allocated - scan.bench.pool.freed, scan.bench.pool.size());
}

// The real drop of a ball over a box standing on a floor: in area mode the
// positions on the box top are accepted, and the scan cuts where the ball
// leaves the floor for the box edge.
TEST(BPseriesScanBetween, AreaScanOverABoxMesh)
{
    using Facet = std::array<Cxyz<float>, 3>;
    const auto quad = [](float x0, float y0, float x1, float y1, float z) {
        return std::vector<Facet>{{{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}}},
                                  {{{x0, y0, z}, {x1, y1, z}, {x0, y1, z}}}};
    };
    std::vector<Facet> facets = quad(-20, -20, 20, 20, 0);
    for (const Facet& f : quad(-2, -2, 2, 2, 3))
        facets.push_back(f);
    CEntityDatabase database;
    const CEntityKey collection = MakeSurfaceCollection(database, {MakeFacets(database, facets)});
    EvaBoxSet surfaces(database, collection, IdentityOrientation(), 0);
    surfaces.BuildForCutter(-5, 1, 1, {6, -20, 20, -20, 20, -1, 4}, 1);
    ASSERT_TRUE(surfaces.built);
    const CCutter ball = CutterFromRadii(1, 1);

    CBoxSetPlungeOwner owner(surfaces, ball, -5);
    owner.judge = [](const Cxyz<double>& tip) { return tip.z - 1; };
    ScanPointPool pool;
    TList<BetweenScanPieces> pieces;
    // The weave over the scanned square, which the area samples must lie in.
    SPolylineReference square(
        {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}, {-10, -10, 0}});
    PlungeScanClassConstStep engine(&pool, &pieces, 1, 0, 0, &owner, *square.set, nullptr);
    PlungeScanSettings s = MakePlungeScanSettings(-1, 0.5, 1, 0.5, 0.001, 0.002, -1, -1, -1, 0, 1);
    s.areaMode = 1;
    s.endpointTolerance = 0.001;
    s.normalChangeSquared = -1;

    const BetweenScanPoint a = engine.ScanPoint({0, -6}, s, nullptr, false);
    const BetweenScanPoint top = engine.ScanPoint({0, 0}, s, nullptr, false);
    const BetweenScanPoint b = engine.ScanPoint({0, 6}, s, nullptr, false);
    EXPECT_NEAR(a.z, 0, 1e-6);
    EXPECT_NEAR(top.z, 3, 1e-6);
    EXPECT_TRUE(IsInside(top));
    BPseries series;
    series.ScanBetween(true, 0, a, top, false, false, engine, s, nullptr);
    series.ScanBetween(true, 0, top, b, false, false, engine, s, nullptr);
    ASSERT_EQ(series.size(), 2u);
    // Off the box the ball rests on the floor until its side meets the edge
    // at |y| = 2 + 1.
    const BetweenScanPoint end0 = series.front().EndPosition(false);
    const BetweenScanPoint end1 = series.back().EndPosition(true);
    EXPECT_EQ(series.front().finish.kind, ScanEndCut);
    EXPECT_EQ(series.back().start.kind, ScanEndCut);
    EXPECT_NEAR(end0.y, -3, 0.001 + 1e-6);
    EXPECT_NEAR(end1.y, 3, 0.001 + 1e-6);
    EXPECT_GT(end0.z, 1);
    EXPECT_GT(end1.z, 1);
    series.ReleaseAll(pool);
}

// Runs between two cuts that lie near the pull-back reference are that
// reference's own contour again and go; with no lower midpoint they stay.
TEST(BPseriesScanBetween, PullBackRemovalDropsRunsNearThePullBackReference)
{
    struct Case
    {
        const char* name;
        bool pullBack;
        double midpointLower;  // -1 switches the removal off
        std::size_t pieces;
    };
    const Case cases[] = {
        {"no pull-back reference", false, 5, 3},
        {"removal off", true, -1, 3},
        {"middle run removed", true, 5, 2},
        {"middle run farther than half the midpoint", true, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pass between them; its rows outlive the engine that holds it.
        SPolylineReference between({{-10, 4, 0}, {10, 4, 0}});
        SScanBench bench([](double, double) { return 0.0; });
        // Two passes at y = 0 and y = 8 as one reference.
        SPolylineReference reference({{-10, 0, 0}, {10, 0, 0}, {10, 8, 0}, {-10, 8, 0}});
        if (c.pullBack)
            bench.engine.rawSet.Assign(std::unique_ptr<EvaBase>(between.set.release()));
        PlungeScanSettings s = OffsetTwoSettings();
        s.midpointLower = c.midpointLower;
        const BetweenScanPoint a = bench.engine.ScanPoint({5, -6}, s, reference.set.get(), false);
        const BetweenScanPoint b = bench.engine.ScanPoint({5, 14}, s, reference.set.get(), false);
        BPseries series;
        series.ScanBetween(true, 5, a, b, false, false, bench.engine, s, reference.set.get());
        EXPECT_EQ(series.size(), c.pieces);
        series.ReleaseAll(bench.pool);
    }
}

TEST(BPseries, RebuildOffsetCutsAtTheNewOffsetAndDropsWallsInside)
{
    SScanBench bench([](double, double) { return 0.0; });
    SPolylineReference reference({{-10, 0, 0}, {10, 0, 0}});
    const PlungeScanSettings s =
        MakePlungeScanSettings(3, 0.5, 1, 0.5, 0.001, 0.002, -1, -1, -1, 0, 1);
    BPseries series;
    // Valued for offset 3: outside at both ends, the tube between.
    BetweenScanPieces& open = series.emplace_back();
    open.AppendPoint(Sample(5, -6, 0, 3, false), bench.pool);
    open.AppendPoint(Sample(5, 6, 0, 3, false), bench.pool);
    // A wall piece whose segment lies wholly within 3 of the reference.
    BetweenScanPieces& wall = series.emplace_back();
    wall.AppendPoint(Sample(5, 0.5, 0, -2.5f, true), bench.pool);
    wall.AppendPoint(Sample(5, 0.5005, 1, -2.5f, true), bench.pool);
    wall.start = MakeScanEnd(ScanEndWall, 0.5);
    wall.finish = MakeScanEnd(ScanEndCut);
    series.RebuildOffset(true, 5, s, bench.engine, *reference.set);
    ASSERT_EQ(series.size(), 2u);
    EXPECT_NEAR(series.front().EndPosition(false).y, -3, 0.002);
    EXPECT_NEAR(series.back().EndPosition(true).y, 3, 0.002);
    EXPECT_EQ(series.front().start.kind, ScanEndOpen);
    EXPECT_EQ(series.back().finish.kind, ScanEndOpen);
    series.ReleaseAll(bench.pool);
    EXPECT_EQ(bench.pool.allocated - bench.pool.freed, bench.pool.size());
}

// A wall piece crossed by an outside sample between its end heights
// becomes two pieces that meet at the sample with open ends.
TEST(BPseries, SampleCrossingSplitsAWallAtAnOutsideSample)
{
    // The crossing line meets the wall's series at y = 2, where the drop
    // rests at 5, far from the reference: outside.
    SScanBench bench([](double, double) { return 5.0; });
    SPolylineReference reference({{-10, 0, 0}, {10, 0, 0}});
    const PlungeScanSettings s = OffsetTwoSettings();
    BPseries series;
    BetweenScanPieces& wall = series.emplace_back();
    wall.AppendPoint(Sample(0, 1.9995, 0, -1, true), bench.pool);
    wall.AppendPoint(Sample(0, 2.0005, 10, 8, false), bench.pool);
    wall.start = MakeScanEnd(ScanEndWall, 1);
    wall.finish = MakeScanEnd(ScanEndWall, 9);
    BPseries::PieceCursor cursor{series.begin(), series.end()};
    const BPseries::CrossingSample sample =
        series.SampleCrossing(cursor, true, 2, 0, bench.engine, s, reference.set.get());
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series.front().finish.kind, ScanEndOpen);
    EXPECT_EQ(series.back().start.kind, ScanEndOpen);
    EXPECT_EQ(series.front().back().y, 2);
    EXPECT_EQ(series.back().front().y, 2);
    EXPECT_EQ(series.front().start.kind, ScanEndWall);
    EXPECT_EQ(series.back().finish.kind, ScanEndWall);
    EXPECT_FALSE(sample.cut);
    EXPECT_EQ(sample.point.z, 5);
    series.ReleaseAll(bench.pool);
}

// A crossing line that meets a wall piece below the height where the wall
// leaves the tube moves the piece's end point to the crossing sample, but
// the wall end stays on the tube; a sample past the end height carries the
// end along. The step lies at y = 1; the reference runs along y = ref at
// z = 0, offset 2, so the wall leaves the tube at sqrt(3).
TEST(BPseries, SampleCrossingOnAWallKeepsTheEndOnTheTube)
{
    const double root3 = std::sqrt(3.0);
    struct SCase
    {
        const char* name;
        bool wallAtStart;     // the wall end is the piece's start (it runs upward)
        double ledge;         // height of the drop at the crossing
        double endHeight;     // the wall end's height before the crossing
        double expected;      // and after it
        double tubeDistance;  // of the wall end from the reference, -1: not checked
    };
    const SCase cases[] = {
        {"foot below the start", true, 0, root3, root3, 2},
        {"ledge past the start", true, 1.5, 1.0, 1.5, -1},
        {"foot past the end", false, 0, root3, root3, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const double ref = c.wallAtStart ? 0 : 2;
        const double crossing = c.wallAtStart ? 0.9998 : 1.0002;
        SScanBench bench([&](double, double y) {
            const bool low = c.wallAtStart ? y < 1 : y >= 1;
            if (!low)
                return 10.0;
            return std::fabs(y - crossing) < 1e-9 ? c.ledge : 0.0;
        });
        SPolylineReference reference(
            {{-10, static_cast<float>(ref), 0}, {10, static_cast<float>(ref), 0}});
        const PlungeScanSettings s = OffsetTwoSettings();
        BPseries series;
        BetweenScanPieces& wall = series.emplace_back();
        const double below = 0.9996, above = 1.0004;
        if (c.wallAtStart) {
            wall.AppendPoint(Sample(5, below, 0, -1, true), bench.pool);
            wall.AppendPoint(Sample(5, above, 10, 8, false), bench.pool);
            wall.start = MakeScanEnd(ScanEndWall, c.endHeight);
        } else {
            wall.AppendPoint(Sample(5, below, 10, 8, false), bench.pool);
            wall.AppendPoint(Sample(5, above, 0, -1, true), bench.pool);
            wall.finish = MakeScanEnd(ScanEndWall, c.endHeight);
        }
        BPseries::PieceCursor cursor{series.begin(), series.end()};
        series.SampleCrossing(cursor, true, crossing, 5, bench.engine, s, reference.set.get());
        ASSERT_EQ(series.size(), 1u);
        const BetweenScanPieces& piece = series.front();
        const ScanEndRecord& end = c.wallAtStart ? piece.start : piece.finish;
        ASSERT_EQ(end.kind, ScanEndWall);
        EXPECT_EQ((c.wallAtStart ? piece.front() : piece.back()).y, crossing);
        EXPECT_NEAR(end.wallHeight, c.expected, 1e-9);
        if (c.tubeDistance > 0) {
            const BetweenScanPoint e = piece.EndPosition(c.wallAtStart);
            EXPECT_NEAR(SegmentDistance({e.x, e.y, e.z}, {-10, ref, 0}, {10, ref, 0}),
                        c.tubeDistance, kEndTolerance);
        }
        series.ReleaseAll(bench.pool);
    }
}

// A long scan whose two samples both measure beyond the search radius: the
// chord between them passes under the tube about a raised reference, yet
// the surface between rises into it. The gap is bisected until the
// contour shows.
TEST(BPseriesScanBetween, LongBlindGapsAreBisected)
{
    SScanBench bench([](double, double y) { return std::fabs(y) < 3 ? 10.0 : 0.0; });
    SPolylineReference reference({{-10, 0, 10}, {10, 0, 10}});
    const PlungeScanSettings s = OffsetTwoSettings();
    const BetweenScanPoint a = bench.engine.ScanPoint({5, -12}, s, reference.set.get(), false);
    const BetweenScanPoint b = bench.engine.ScanPoint({5, 12}, s, reference.set.get(), false);
    BPseries series;
    series.ScanBetween(true, 5, a, b, false, false, bench.engine, s, reference.set.get());
    ASSERT_EQ(series.size(), 2u);
    EXPECT_NEAR(series.front().EndPosition(false).y, -2, kEndTolerance);
    EXPECT_NEAR(series.back().EndPosition(true).y, 2, kEndTolerance);
    series.ReleaseAll(bench.pool);
}

// Over a sphere of radius 10 against a reference pass over its crown along
// y = 0: every cut of scans across it lies at the offset from the pass, by
// brute force over the pass's segments.
TEST(BPseriesScanBetween, CutsOverASphereLieAtTheOffset)
{
    const auto sphere = [](double x, double y) {
        const double r2 = x * x + y * y;
        return r2 < 100 ? std::sqrt(100 - r2) : 0.0;
    };
    std::vector<Cxyz<float>> pass;
    for (int k = -16; k <= 16; ++k) {
        const double x = 0.5 * k;
        pass.push_back({static_cast<float>(x), 0, static_cast<float>(sphere(x, 0))});
    }
    for (const double x : {-5.0, 0.0, 2.5, 6.0}) {
        SCOPED_TRACE(x);
        SScanBench bench(sphere);
        SPolylineReference reference(pass);
        const PlungeScanSettings s = OffsetTwoSettings();
        const BetweenScanPoint a = bench.engine.ScanPoint({x, -7}, s, reference.set.get(), false);
        const BetweenScanPoint b = bench.engine.ScanPoint({x, 7}, s, reference.set.get(), false);
        BPseries series;
        series.ScanBetween(true, x, a, b, false, false, bench.engine, s, reference.set.get());
        std::vector<BetweenScanPoint> cuts;
        for (const BetweenScanPieces& piece : series) {
            if (piece.start.kind != ScanEndOpen)
                cuts.push_back(piece.EndPosition(true));
            if (piece.finish.kind != ScanEndOpen)
                cuts.push_back(piece.EndPosition(false));
        }
        EXPECT_EQ(cuts.size(), 2u);
        for (const BetweenScanPoint& e : cuts) {
            double nearest = 1e30;
            for (std::size_t i = 0; i + 1 < pass.size(); ++i) {
                const Cxyz<double> p{pass[i].x, pass[i].y, pass[i].z};
                const Cxyz<double> q{pass[i + 1].x, pass[i + 1].y, pass[i + 1].z};
                nearest = std::min(nearest, SegmentDistance({e.x, e.y, e.z}, p, q));
            }
            EXPECT_NEAR(nearest, 2, kEndTolerance + 1e-6);
        }
        series.ReleaseAll(bench.pool);
    }
}

// A crossing at a coordinate a point already carries takes no new sample:
// the piece is split at that point.
TEST(BPseries, SampleCrossingAtAnExistingPointTakesNoSample)
{
    SScanBench bench([](double, double) { return 0.0; });
    SPolylineReference reference({{-10, 100, 0}, {10, 100, 0}});
    const PlungeScanSettings s = OffsetTwoSettings();
    const float far = static_cast<float>(s.searchRadius - s.offset);
    BPseries series;
    BetweenScanPieces& piece = series.emplace_back();
    for (const double y : {0.0, 1.0, 2.0, 3.0})
        piece.AppendPoint(Sample(0, y, 0, far, false), bench.pool);
    BPseries::PieceCursor cursor{series.begin(), series.end()};
    const BPseries::CrossingSample sample =
        series.SampleCrossing(cursor, true, 2, 0, bench.engine, s, reference.set.get());
    EXPECT_EQ(bench.owner.drops, 0);
    EXPECT_FALSE(sample.cut);
    EXPECT_EQ(sample.point.y, 2);
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series.front().back().y, 2);
    EXPECT_EQ(series.back().front().y, 2);
    EXPECT_EQ(series.front().finish.kind, ScanEndOpen);
    EXPECT_EQ(series.back().start.kind, ScanEndOpen);
    series.ReleaseAll(bench.pool);
}
