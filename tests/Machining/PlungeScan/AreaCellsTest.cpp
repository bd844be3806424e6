#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Geometry/CurveDiameter.h"
#include "Machining/BoxSet/BoxSetFixtures.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/PlungeScan/PlungeScanFixtures.h"
#include "Machining/Tools/StepControl.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Support/ProgressProbe.h"

namespace {
constexpr double kTolerance = 0.01;  // the endpoint tolerance of the area scans

// Area detection's pipeline over the 40 x 40 square about the origin at
// resolution 0.5: walk, prepare, subdivide, trace and group.
struct SAreaPipeline : SRegionScan
{
    explicit SAreaPipeline(
        std::vector<std::array<double, 3>> discs, float half = 20,
        std::function<double(double, double)> height = [](double, double) { return 0.0; })
        : SRegionScan(SquareOutline(-half, half), 0.5f, std::move(height))
    {
        owner.judge = DiscJudge(std::move(discs));
    }
    void Walk()
    {
        CScopedThreadDatabase context(&logged.database);
        engine->WalkCells(settings, nullptr);
        walkLog = logged.window.Texts();
        for (const CCollectingLogWindow::SLine& line : logged.window.Lines())
            walkLevels.push_back(line.level);
    }
    void Trace(const SStepControl* limits = nullptr)
    {
        engine->PrepareCells();
        {
            CScopedThreadDatabase context(&logged.database);
            engine->SubdivideCells(settings, nullptr, limits, nullptr);
        }
        profiles.clear();
        groups.clear();
        engine->TraceProfiles(profiles);
        engine->GroupProfiles(groups, profiles);
    }
    // The result of writing one group out as points and grids.
    double Diameter(std::size_t group)
    {
        TMsArray points;
        TArray<TGridC> grids;
        return engine->EmitProfileGroup(nullptr, nullptr, points, grids, groups[group], profiles);
    }
    PlungeScanSettings settings = AreaSettings(kTolerance);
    SCapturedLogDatabase logged;
    std::vector<std::string> walkLog;
    std::vector<std::int32_t> walkLevels;
    PlungeProfiles profiles;
    PlungeProfileGroups groups;
};

std::string StoredLine(std::uint64_t stored, std::uint64_t total)
{
    return "information: Number of cells stored " + std::to_string(stored) + " out of " +
           std::to_string(total) + "\n";
}
}  // namespace

TEST(PlungeScanAreaCells, DiscGivesOneClosedProfileOnItsOutline)
{
    SAreaPipeline scan({{0, 0, 5}});
    scan.Walk();
    const std::uint64_t nx = static_cast<std::uint64_t>(scan.engine->weave.xFibres.count);
    const std::uint64_t ny = static_cast<std::uint64_t>(scan.engine->weave.yFibres.count);
    const std::uint64_t stored = scan.StoredCells();
    ASSERT_EQ(scan.walkLog.size(), 1u);
    EXPECT_EQ(scan.walkLog[0], StoredLine(stored, nx * ny));
    EXPECT_EQ(scan.walkLevels[0], 0x8000001);
    EXPECT_LT(stored * 4, nx * ny);
    EXPECT_EQ(scan.engine->cellWalkDone, 1);

    scan.Trace();
    ASSERT_EQ(scan.groups.size(), 1u);
    ASSERT_EQ(scan.groups[0].size(), 1u);
    TMsArray points;
    TArray<TGridC> grids;
    const double diameter = scan.engine->EmitProfileGroup(nullptr, nullptr, points, grids,
                                                          scan.groups[0], scan.profiles);
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_TRUE(grids[0].closed);
    EXPECT_GT(points.PointCount(), 20u);
    for (std::size_t k = 0; k < points.PointCount(); ++k) {
        const Cxyz<float> p = points.Point(k);
        EXPECT_NEAR(std::hypot(p.x, p.y), 5, kTolerance) << k;
    }
    EXPECT_NEAR(diameter, 10, 0.02);
}

TEST(PlungeScanAreaCells, WeaveWithoutIntervalsStoresNothing)
{
    SAreaPipeline scan({{0, 0, 5}});
    scan.engine->weave.xFibres.ClearIntervals();
    scan.engine->weave.yFibres.ClearIntervals();
    scan.Walk();
    const std::uint64_t nx = static_cast<std::uint64_t>(scan.engine->weave.xFibres.count);
    const std::uint64_t ny = static_cast<std::uint64_t>(scan.engine->weave.yFibres.count);
    ASSERT_EQ(scan.walkLog.size(), 1u);
    EXPECT_EQ(scan.walkLog[0], StoredLine(0, nx * ny));
    EXPECT_EQ(scan.StoredCells(), 0u);
    scan.Trace();
    EXPECT_TRUE(scan.profiles.empty());
    EXPECT_TRUE(scan.groups.empty());
}

TEST(PlungeScanAreaCells, TwoDiscsGiveTwoGroups)
{
    SAreaPipeline scan({{0, 0, 5}, {12, 0, 0.6}});
    scan.Walk();
    scan.Trace();
    ASSERT_EQ(scan.groups.size(), 2u);
    TArray<double> diameters;
    for (const TArray<std::int32_t>& group : scan.groups) {
        TMsArray points;
        TArray<TGridC> grids;
        diameters.push_back(
            scan.engine->EmitProfileGroup(nullptr, nullptr, points, grids, group, scan.profiles));
    }
    std::sort(diameters.begin(), diameters.end());
    EXPECT_NEAR(diameters[0], 1.2, 0.05);
    EXPECT_NEAR(diameters[1], 10, 0.02);
}

namespace {
// Spacing limits with only the far limit (strong) or the height limit
// (plain) on.
SStepControl SpacingLimits(const CCutter& cutter, double far, double height)
{
    SStepControl limits;
    limits.minHorizontalChange = 0;
    limits.machTolerance = -1;
    limits.maxHorizontalChange = far;
    limits.contactPointChordChange = -1;
    limits.maxVerticalChange = height;
    limits.cutter = &cutter;
    return limits;
}

std::string Decimal(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.15f", v);
    std::string s = text;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

struct SGridSize
{
    std::int64_t columns, rows;
    std::int64_t Size() const { return columns * rows; }
    // The smaller of the sizes the grid can have grown from.
    std::int64_t Before() const { return std::min((columns - 1) * rows, columns * (rows - 1)); }
};

SGridSize GridOf(const PathCell& cell)
{
    return {cell.seriesCount + 1,
            static_cast<std::int64_t>(cell.extras.size()) - cell.seriesCount + 1};
}
}  // namespace

// The subdivision limit counts sub-cells; a strong split may grow a cell to
// five times it. Only strong refusals are logged, with the cell's ranges.
TEST(PlungeScanSubdivision, LimitBoundsTheSubCells)
{
    struct Case
    {
        const char* name;
        std::int32_t limit;
        double far, height;
        std::int64_t bound;  // no split starts from a grid of this size
        bool logged;
    };
    const Case cases[] = {
        {"weak splits at limit 4", 4, -1, 0.001, 4, false},
        {"strong splits at limit 4", 4, 0.05, -1, 20, true},
        {"no limit", -1, 0.05, -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SAreaPipeline scan({{0, 0, 5}}, 20, [](double x, double) { return 0.2 * x; });
        scan.settings.subdivisionLimit = c.limit;
        scan.settings.minHorizontalStep = 0.02;
        scan.Walk();
        const SStepControl limits = SpacingLimits(scan.owner.cutter, c.far, c.height);
        scan.Trace(&limits);
        std::int64_t largest = 0;
        std::vector<std::string> expected;
        for (const TList<PathCell>& row : scan.engine->rows) {
            for (const PathCell& cell : row) {
                const SGridSize grid = GridOf(cell);
                largest = std::max(largest, grid.Size());
                if (c.bound > 0 && grid.Size() > 1) {
                    EXPECT_LT(grid.Before(), c.bound) << cell.column << " " << cell.row;
                }
                if (c.bound > 0 && grid.Size() >= c.bound) {
                    const CFibreSet& xs = scan.engine->weave.xFibres;
                    const CFibreSet& ys = scan.engine->weave.yFibres;
                    expected.push_back("warning: Exceeded cell subdivision between x " +
                                       Decimal(xs.Position(cell.column - 1)) + ", " +
                                       Decimal(xs.Position(cell.column)) + " and y " +
                                       Decimal(ys.Position(cell.row - 1)) + ", " +
                                       Decimal(ys.Position(cell.row)) + " with strength\n");
                }
            }
        }
        EXPECT_GE(largest, c.bound > 0 ? c.bound : 21);
        std::vector<std::string> refusals;
        for (const std::string& line : scan.logged.window.Texts())
            if (line.find("Exceeded cell subdivision") != std::string::npos)
                refusals.push_back(line);
        for (const CCollectingLogWindow::SLine& line : scan.logged.window.Lines())
            if (line.text.find("Exceeded cell subdivision") != std::string::npos) {
                EXPECT_EQ(line.level, 0x8000002);
            }
        if (c.logged) {
            ASSERT_FALSE(refusals.empty());
            for (const std::string& line : refusals)
                EXPECT_NE(std::find(expected.begin(), expected.end(), line), expected.end())
                    << line;
        } else {
            EXPECT_TRUE(refusals.empty());
        }
        // Every link still closes a loop after the splits.
        EXPECT_EQ(scan.groups.size(), 1u);
    }
}

// A cell whose top side runs out open while its corner is inside: its
// sides disagree at the corner, so a limited subdivision leaves it whole,
// while without a limit every split wider than the smallest step goes ahead.
TEST(PlungeScanSubdivision, NoLimitSkipsTheCornerTest)
{
    struct Case
    {
        const char* name;
        std::int32_t limit;
        bool split;
    };
    const Case cases[] = {{"limited", 1000, false}, {"no limit", -1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SHandCells cells;
        cells.owner.judge = [](const Cxyz<double>&) { return 0.0; };
        PathCell& cell = cells.Add(3, 3);
        const double x0 = cells.X(2), x1 = cells.X(3), y0 = cells.Y(2), y1 = cells.Y(3);
        cell.corner = Sample(x1, y1, 0, 0, true);
        cell.cornerComputed = true;
        cell.horizontal.AppendTwoPointPiece(Sample(x0, y1, 0, 0, true), Sample(x1, y1, 0, 0, true),
                                            cells.pool, 0);
        cell.horizontal.front().finish = MakeScanEnd(ScanEndOpen);
        cell.vertical.AppendTwoPointPiece(Sample(x1, y0, 0, 0, true), Sample(x1, y1, 0, 0, true),
                                          cells.pool, 0);
        cell.vertical.front().start = MakeScanEnd(ScanEndOpen);
        PlungeScanSettings settings = AreaSettings(0.1, c.limit);
        const SStepControl limits = SpacingLimits(cells.owner.cutter, 0.05, -1);
        cells.engine->PrepareCells();
        cells.engine->SubdivideCells(settings, nullptr, &limits, nullptr);
        const PathCell& after = cells.Row(3).front();
        EXPECT_EQ(!after.extras.empty(), c.split);
        for (std::size_t k = 1; k < after.extras.size(); ++k)
            if (k != static_cast<std::size_t>(after.seriesCount)) {
                EXPECT_GT(after.extras[k].coordinate - after.extras[k - 1].coordinate,
                          0.5 * settings.minHorizontalStep);
            }
    }
}

// A split re-cuts the side the cell shares with the row below, so the row
// below is visited again before the row above. Every visit judges the ends
// of its frame: the rows those judgements fall in step back one at a time.
TEST(PlungeScanSubdivision, ASplitRevisitsTheRowBelowFirst)
{
    SAreaPipeline scan({{0, 0, 5}}, 20, [](double x, double) { return 0.2 * x; });
    scan.settings.subdivisionLimit = 4;
    scan.settings.minHorizontalStep = 0.02;
    scan.Walk();
    const CFibreSet& ys = scan.engine->weave.yFibres;
    std::vector<std::int32_t> visited;
    const auto judge = scan.owner.judge;
    scan.owner.judge = [&](const Cxyz<double>& p) {
        const auto y = static_cast<float>(p.y);
        const std::int32_t j = ys.CellIndex(y);
        // Only positions strictly between two fibres name their row.
        if (y != ys.Position(j) && y != ys.Position(j + 1)) {
            const std::int32_t row = j + 1;
            if (visited.empty() || visited.back() != row)
                visited.push_back(row);
        }
        return judge(p);
    };
    const SStepControl limits = SpacingLimits(scan.owner.cutter, 0.05, -1);
    scan.Trace(&limits);
    int descents = 0;
    for (std::size_t k = 1; k < visited.size(); ++k)
        if (visited[k] < visited[k - 1]) {
            ++descents;
            EXPECT_EQ(visited[k], visited[k - 1] - 1) << k;
        }
    EXPECT_GT(descents, 0);
    EXPECT_EQ(scan.groups.size(), 1u);
}

// A judge that accepts at random in a small window: subdivision without a
// limit still ends, at the width of the smallest step.
TEST(PlungeScanSubdivision, NoisyJudgeWithoutLimitEnds)
{
    SAreaPipeline scan({}, 3);
    scan.owner.judge = [](const Cxyz<double>& p) {
        if (std::fabs(p.x) > 0.6 || std::fabs(p.y) > 0.6)
            return -1.0;
        const auto h = static_cast<std::uint64_t>(std::llround(p.x * 1e5) * 73856093) ^
                       static_cast<std::uint64_t>(std::llround(p.y * 1e5) * 19349663);
        return (h >> 3) % 2 ? 0.0 : -1.0;
    };
    scan.settings.subdivisionLimit = -1;
    scan.settings.minHorizontalStep = 0.05;
    scan.Walk();
    const SStepControl limits = SpacingLimits(scan.owner.cutter, 0.01, -1);
    scan.engine->PrepareCells();
    scan.engine->SubdivideCells(scan.settings, nullptr, &limits, nullptr);
    std::int64_t largest = 0;
    for (const TList<PathCell>& row : scan.engine->rows) {
        for (const PathCell& cell : row) {
            largest = std::max(largest, GridOf(cell).Size());
            // Only cells wider than the smallest step are split, at least half way in.
            for (std::size_t k = 1; k < cell.extras.size(); ++k)
                if (k != static_cast<std::size_t>(cell.seriesCount)) {
                    EXPECT_GT(cell.extras[k].coordinate - cell.extras[k - 1].coordinate,
                              0.5 * scan.settings.minHorizontalStep);
                }
        }
    }
    EXPECT_GT(largest, 1);
}

// Removing the small disc's profile dissolves it into its surroundings:
// retracing finds the large disc alone, and the edges that lay wholly in
// the small disc are bridged corner to corner.
TEST(PlungeScanRemoval, SmallProfileMergesIntoItsSurroundings)
{
    SAreaPipeline scan({{0, 0, 5}, {12, 0, 0.6}});
    scan.Walk();
    scan.Trace();
    ASSERT_EQ(scan.groups.size(), 2u);
    TArray<std::int32_t> small;
    for (const TArray<std::int32_t>& group : scan.groups) {
        TMsArray points;
        TArray<TGridC> grids;
        if (scan.engine->EmitProfileGroup(nullptr, nullptr, points, grids, group, scan.profiles) <
            5)
            small.insert(small.end(), group.begin(), group.end());
    }
    ASSERT_EQ(small.size(), 1u);
    scan.engine->RemoveProfiles({});
    scan.engine->RemoveProfiles(small);

    const CFibreSet& xs = scan.engine->weave.xFibres;
    const CFibreSet& ys = scan.engine->weave.yFibres;
    auto onFibre = [](const CFibreSet& set, double v) {
        const std::int32_t i = set.NearestFibre(static_cast<float>(v));
        return set.Position(i) == static_cast<float>(v);
    };
    int cornerToCorner = 0;
    scan.ForEachPiece([&](PathCell&, BetweenScanPieces& piece) {
        if (piece.tag != -10)
            return;
        EXPECT_EQ(piece.start.kind, ScanEndOpen);
        EXPECT_EQ(piece.finish.kind, ScanEndOpen);
        const BetweenScanPoint& a = piece.front();
        const BetweenScanPoint& b = piece.back();
        if (onFibre(xs, a.x) && onFibre(ys, a.y) && onFibre(xs, b.x) && onFibre(ys, b.y))
            ++cornerToCorner;
        EXPECT_NEAR(std::hypot(a.x - 12, a.y), 0.6, 0.6);
    });
    EXPECT_GT(cornerToCorner, 0);

    scan.profiles.clear();
    scan.groups.clear();
    scan.engine->TraceProfiles(scan.profiles);
    scan.engine->GroupProfiles(scan.groups, scan.profiles);
    ASSERT_EQ(scan.groups.size(), 1u);
    EXPECT_NEAR(scan.Diameter(0), 10, 0.02);
}

// A judgement that is no number counts as outside: it neither links nor
// flags a point inside, and the disc comes out as with a plain refusal.
TEST(PlungeScanAreaCells, NaNJudgementCountsAsOutside)
{
    SAreaPipeline scan({}, 10);
    const auto disc = DiscJudge({{0, 0, 5}});
    scan.owner.judge = [disc](const Cxyz<double>& p) { return disc(p) >= 0 ? 0.0 : std::nan(""); };
    scan.Walk();
    scan.ForEachPiece([&](PathCell&, BetweenScanPieces& piece) {
        for (const BetweenScanPoint& p : piece)
            if (std::isnan(p.value)) {
                EXPECT_FALSE(IsInside(p));
            }
    });
    scan.Trace();
    ASSERT_EQ(scan.groups.size(), 1u);
    EXPECT_NEAR(scan.Diameter(0), 10, 0.02);
}

// The walk reports row by row up to the whole, and a cancellation at one of its
// progress calls unwinds it with the rows walked so far kept.
TEST(PlungeScanAreaCells, WalkReportsRowsAndUnwindsWhenCancelled)
{
    int checks = 0;
    std::uint64_t allStored = 0;
    {
        SAreaPipeline scan({{0, 0, 5}});
        SProgressProbe probe;
        LiveWorkUnitTiming timing(kTimingLive);
        LiveWorkUnit root(&probe, &timing);
        scan.engine->WalkCells(scan.settings, &root);
        ASSERT_FALSE(probe.published.empty());
        EXPECT_TRUE(std::is_sorted(probe.published.begin(), probe.published.end()));
        EXPECT_EQ(probe.published.back(), 100);
        checks = probe.checks;
        allStored = scan.StoredCells();
    }
    ASSERT_GT(checks, 4);
    SAreaPipeline scan({{0, 0, 5}});
    SProgressProbe probe;
    probe.stopAt = checks / 2;
    LiveWorkUnitTiming timing(kTimingLive);
    LiveWorkUnit root(&probe, &timing);
    EXPECT_THROW(scan.engine->WalkCells(scan.settings, &root), CPlanTerminationException);
    EXPECT_LT(scan.StoredCells(), allStored);
    EXPECT_EQ(scan.engine->rows.size(), static_cast<std::size_t>(scan.engine->weave.yFibres.count));
}

// A model without triangles: every drop rests at the box set's floor with
// a finite answer, nothing is accepted and the walk ends with no cell kept.
TEST(PlungeScanAreaCells, ModelWithoutTrianglesWalksToTheEnd)
{
    CEntityDatabase database;
    const CEntityKey collection = MakeSurfaceCollection(database, {});
    EvaBoxSet surfaces(database, collection, IdentityOrientation(), 0);
    surfaces.BuildForCutter(-5, 1, 1, {6, -20, 20, -20, 20, -1, 4}, 1);
    const CCutter ball = CutterFromRadii(1, 1);
    CBoxSetPlungeOwner owner(surfaces, ball, -5);
    // Accepts what rests above the floor: nothing here.
    owner.judge = [](const Cxyz<double>& tip) { return tip.z > -5 ? 0.0 : -1.0; };
    SPolylineReference region(SquareOutline(-5, 5));
    ScanPointPool pool;
    TList<BetweenScanPieces> pieces;
    PlungeScanClassConstStep engine(&pool, &pieces, 0.5f, 0, 0, &owner, *region.set, nullptr);
    const PlungeScanSettings settings = AreaSettings(kTolerance);
    EXPECT_TRUE(engine.WalkCells(settings, nullptr));
    EXPECT_GT(owner.drops, 0);
    for (TList<PathCell>& row : engine.rows)
        for (PathCell& cell : row) {
            EXPECT_TRUE(std::isfinite(cell.corner.z));
            cell.ForEachSeries([](BPseries& series) {
                for (const BetweenScanPieces& piece : series)
                    for (const BetweenScanPoint& p : piece) {
                        EXPECT_TRUE(std::isfinite(p.z));
                        EXPECT_FALSE(IsInside(p));
                    }
            });
        }
    engine.PrepareCells();
    engine.SubdivideCells(settings, nullptr, nullptr, nullptr);
    PlungeProfiles profiles;
    engine.TraceProfiles(profiles);
    EXPECT_TRUE(profiles.empty());
    engine.ReleaseCells();
}
