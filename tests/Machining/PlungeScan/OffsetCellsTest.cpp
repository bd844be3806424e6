#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Machining/PlungeScan/PlungeScanFixtures.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Support/ProgressProbe.h"

namespace {
constexpr double kEndTolerance = 0.002;  // fibreOffsetEndpointTolerance

PlungeScanSettings OffsetSettings(double offset)
{
    return MakePlungeScanSettings(offset, 0.5, 1, 0.5, 0.001, kEndTolerance, -1, -1, -1, 0.5, 140);
}

// How far p lies from the boundary of the axis-aligned box.
double BoxBoundaryDistance(double x, double y, double xlo, double xhi, double ylo, double yhi)
{
    const bool inside = x >= xlo && x <= xhi && y >= ylo && y <= yhi;
    if (inside)
        return std::min({x - xlo, xhi - x, y - ylo, yhi - y});
    const double dx = std::max({xlo - x, 0.0, x - xhi});
    const double dy = std::max({ylo - y, 0.0, y - yhi});
    return std::hypot(dx, dy);
}

// Constant stepover's pipeline over the region cells of an outline: a
// rescan against the outline at an offset, subdivision, tracing, grouping.
struct SOffsetPipeline : SRegionScan
{
    explicit SOffsetPipeline(const std::vector<Cxyz<float>>& outline)
        : SRegionScan(outline, 0.5f), reference(outline)
    {
        engine->BuildRegionCells(false);
    }
    void Offset(double offset) { Offset(OffsetSettings(offset)); }
    void Offset(const PlungeScanSettings& with)
    {
        settings = with;
        engine->RescanCells(settings, *reference.set, nullptr);
        engine->PrepareCells();
        engine->SubdivideCells(settings, reference.set.get(), nullptr, nullptr);
        profiles.clear();
        groups.clear();
        engine->TraceProfiles(profiles);
        engine->GroupProfiles(groups, profiles);
    }
    TArray<Cxyz<float>> Loop(std::size_t group)
    {
        TMsArray points;
        TArray<TGridC> grids;
        engine->EmitProfileGroup(nullptr, nullptr, points, grids, groups[group], profiles);
        TArray<Cxyz<float>> out;
        for (std::size_t k = 0; k < points.PointCount(); ++k)
            out.push_back(points.Point(k));
        return out;
    }
    SPolylineReference reference;
    PlungeScanSettings settings;
    PlungeProfiles profiles;
    PlungeProfileGroups groups;
};

const std::vector<Cxyz<float>> kDumbbell = ClosedOutline({{-10, -4, 0},
                                                          {-2, -4, 0},
                                                          {-2, -0.5f, 0},
                                                          {2, -0.5f, 0},
                                                          {2, -4, 0},
                                                          {10, -4, 0},
                                                          {10, 4, 0},
                                                          {2, 4, 0},
                                                          {2, 0.5f, 0},
                                                          {-2, 0.5f, 0},
                                                          {-2, 4, 0},
                                                          {-10, 4, 0}});
}  // namespace

// The region's spans become pieces of their own: their ends at the region's
// edge are cut ends inside, or border ends outside with the border flag.
TEST(PlungeScanRegionCells, SpansEndAtTheRegionsEdge)
{
    for (const bool border : {false, true}) {
        SCOPED_TRACE(border);
        SRegionScan scan(SquareOutline(-10, 10), 0.5f);
        scan.engine->BuildRegionCells(border);
        EXPECT_EQ(scan.engine->cellWalkDone, 0);
        int edgeEnds = 0, wholeEdges = 0;
        scan.ForEachPiece([&](PathCell&, BetweenScanPieces& piece) {
            EXPECT_EQ(piece.size(), 2u);
            for (const bool atStart : {true, false}) {
                const ScanEndRecord& r = atStart ? piece.start : piece.finish;
                const BetweenScanPoint& p = atStart ? piece.front() : piece.back();
                if (r.kind == ScanEndOpen) {
                    EXPECT_FALSE(IsInside(p));
                    continue;
                }
                ++edgeEnds;
                EXPECT_EQ(r.kind, border ? ScanEndBorder : ScanEndCut);
                EXPECT_EQ(IsInside(p), !border);
                EXPECT_NEAR(BoxBoundaryDistance(p.x, p.y, -10, 10, -10, 10), 0, 1e-5);
            }
            if (piece.start.kind == ScanEndOpen && piece.finish.kind == ScanEndOpen)
                ++wholeEdges;
        });
        EXPECT_GT(edgeEnds, 0);
        // An edge wholly inside the region carries no piece.
        EXPECT_EQ(wholeEdges, 0);
    }
}

// Offsetting the square's cells by 2 and then 4 outlines the inset squares,
// every point within the endpoint tolerance of its offset distance.
TEST(PlungeScanRegionCells, SquareOffsetsToItsInsetSquares)
{
    SOffsetPipeline scan(SquareOutline(-10, 10));
    for (const double offset : {2.0, 4.0}) {
        SCOPED_TRACE(offset);
        scan.Offset(offset);
        ASSERT_EQ(scan.groups.size(), 1u);
        ASSERT_EQ(scan.groups[0].size(), 1u);
        const double half = 10 - offset;
        const TArray<Cxyz<float>> loop = scan.Loop(0);
        EXPECT_GT(loop.size(), 8u);
        for (const Cxyz<float>& p : loop)
            EXPECT_LE(BoxBoundaryDistance(p.x, p.y, -half, half, -half, half), kEndTolerance + 1e-5)
                << p.x << " " << p.y;
    }
}

// A fixed-y line laid across a cell split the cell's vertical where they
// cross, open there. The line's run that ends open at the vertical belongs
// to the run of the vertical it meets, whose start is cut lower down, and
// goes with that group into its copy.
TEST(PlungeScanRegionCells, ALineOpenAtAVerticalSplitWhereItCrossesKeepsItsGroup)
{
    SHandCells cells;
    PathCell& cell = cells.Add(3, 2);
    const double x0 = cells.X(2), x1 = cells.X(3), y0 = cells.Y(1), y1 = cells.Y(2);
    const double t = (y0 + y1) / 2;
    cell.corner = Sample(x1, y1, 0, 1, false);
    cell.cornerComputed = true;
    cell.vertical.AppendPieceFromEnds(Sample(x1, y0 + 0.1, 0, 0, false), true,
                                      Sample(x1, t, 0, 1, false), false, false, cells.pool);
    cell.vertical.back().start.profileIndex = 0;
    cell.vertical.AppendPieceFromEnds(Sample(x1, t, 0, 1, false), false,
                                      Sample(x1, y1, 0, 1, false), false, false, cells.pool);
    PathCellExtraSeries& line = cell.extras.emplace_back();
    line.coordinate = t;
    line.series.AppendPieceFromEnds(Sample(x0, t, 0, 1, false), false, Sample(x1, t, 0, 1, false),
                                    false, false, cells.pool);

    PlungeProfiles profiles(1);
    profiles[0].group = 0;
    cells.engine->LabelPiecesByGroup(profiles);
    for (const BetweenScanPieces& piece : cell.vertical)
        EXPECT_EQ(piece.tag, 0);
    ASSERT_EQ(line.series.size(), 1u);
    EXPECT_EQ(line.series.front().tag, 0);

    TArray<TList<PathCell>> rows;
    cells.engine->CopyGroupRows(*cells.engine, rows, 0);
    ASSERT_EQ(rows[2].size(), 1u);
    ASSERT_EQ(rows[2].front().extras.size(), 1u);
    EXPECT_EQ(rows[2].front().extras[0].series.size(), 1u);
    for (TList<PathCell>& row : rows)
        for (PathCell& copy : row)
            copy.Reset(cells.pool);
}

// The dumbbell's bar vanishes at offset 2: two groups, whose cells copy
// apart into rows that share no node; an instance assigned one group
// traces that group alone.
TEST(PlungeScanRegionCells, DumbbellSplitsIntoTwoGroups)
{
    SOffsetPipeline scan(kDumbbell);
    scan.Offset(2);
    ASSERT_EQ(scan.groups.size(), 2u);
    scan.engine->LabelPiecesByGroup(scan.profiles);

    std::set<const void*> source;
    scan.ForEachPiece([&](PathCell&, BetweenScanPieces& piece) {
        source.insert(&piece);
        for (const BetweenScanPoint& p : piece)
            source.insert(&p);
    });
    std::set<const void*> seen;
    TArray<TList<PathCell>> copies[2];
    for (std::int32_t g = 0; g < 2; ++g) {
        SCOPED_TRACE(g);
        TArray<TList<PathCell>>& rows = copies[g];
        scan.engine->CopyGroupRows(*scan.engine, rows, g);
        int pieces = 0;
        for (TList<PathCell>& row : rows) {
            for (PathCell& cell : row) {
                for (BPseries* series : {&cell.horizontal, &cell.vertical}) {
                    for (BetweenScanPieces& piece : *series) {
                        ++pieces;
                        EXPECT_EQ(piece.tag, g);
                        EXPECT_TRUE(seen.insert(&piece).second);
                        EXPECT_EQ(source.count(&piece), 0u);
                        for (const BetweenScanPoint& p : piece) {
                            EXPECT_TRUE(seen.insert(&p).second);
                            EXPECT_EQ(source.count(&p), 0u);
                        }
                    }
                }
            }
        }
        EXPECT_GT(pieces, 0);
    }
    for (TArray<TList<PathCell>>& rows : copies)
        for (TList<PathCell>& row : rows)
            for (PathCell& cell : row)
                cell.Reset(scan.pool);

    // Which group lies on the right.
    const TArray<Cxyz<float>> first = scan.Loop(0);
    const std::int32_t right = first.front().x > 0 ? 0 : 1;
    SPolylineReference raw(SquareOutline(-1, 1));
    scan.engine->rawSet.Assign(std::unique_ptr<EvaBase>(raw.set.release()));
    scan.engine->offsetsDone = 3;
    PlungeScanClassConstStep other;
    other.Assign(*scan.engine, right);
    EXPECT_EQ(other.evaluator, scan.engine->evaluator);
    EXPECT_EQ(other.pointPool, scan.engine->pointPool);
    EXPECT_EQ(other.offsetsDone, 3);
    // The raw set is shared, not copied.
    EXPECT_EQ(other.rawSet.Get(), scan.engine->rawSet.Get());
    EXPECT_EQ(other.weave.xFibres.count, scan.engine->weave.xFibres.count);
    other.PrepareCells();
    other.SubdivideCells(scan.settings, scan.reference.set.get(), nullptr, nullptr);
    PlungeProfiles profiles;
    PlungeProfileGroups groups;
    other.TraceProfiles(profiles);
    other.GroupProfiles(groups, profiles);
    ASSERT_EQ(groups.size(), 1u);
    TMsArray points;
    TArray<TGridC> grids;
    other.EmitProfileGroup(nullptr, nullptr, points, grids, groups[0], profiles);
    for (std::size_t k = 0; k < points.PointCount(); ++k)
        EXPECT_GT(points.Point(k).x, 0);
    other.ReleaseCells();

    // Rebuilt in place from the other group, the instance keeps it alone.
    scan.engine->RebuildRows(1 - right);
    scan.engine->PrepareCells();
    scan.engine->SubdivideCells(scan.settings, scan.reference.set.get(), nullptr, nullptr);
    profiles.clear();
    groups.clear();
    scan.engine->TraceProfiles(profiles);
    scan.engine->GroupProfiles(groups, profiles);
    EXPECT_EQ(groups.size(), 1u);
    // The raw set views rows that go before the engine does.
    scan.engine->rawSet.Reset();
}

TEST(PlungeScanRescan, StagesFollowTheOffset)
{
    // Without an offset only the values change: signed 2D distances,
    // positive inside the outline, and no end is cut.
    {
        SOffsetPipeline scan(SquareOutline(-10, 10));
        std::map<const BetweenScanPieces*, std::pair<ScanEndKind, ScanEndKind>> kinds;
        scan.ForEachPiece([&](PathCell&, BetweenScanPieces& piece) {
            kinds[&piece] = {piece.start.kind, piece.finish.kind};
        });
        PlungeScanSettings settings = OffsetSettings(-1);
        scan.engine->RescanCells(settings, *scan.reference.set, nullptr);
        std::size_t kept = 0;
        scan.ForEachPiece([&](PathCell&, BetweenScanPieces& piece) {
            const auto found = kinds.find(&piece);
            if (found != kinds.end()) {
                ++kept;
                EXPECT_EQ(piece.start.kind, found->second.first);
                EXPECT_EQ(piece.finish.kind, found->second.second);
            } else {
                // The cells the fill adds join their corners by connectors.
                EXPECT_EQ(piece.tag, -1);
            }
            for (const BetweenScanPoint& p : piece)
                EXPECT_FLOAT_EQ(p.value,
                                static_cast<float>(MeasureInteriorDistance2D(
                                    p.x, p.y, settings.searchRadius, *scan.reference.set)));
        });
        EXPECT_EQ(kept, kinds.size());
    }
    // With an offset, border ends whose points come within it turn into
    // cut ends.
    {
        SRegionScan scan(SquareOutline(-10, 10), 0.5f);
        SPolylineReference outline(SquareOutline(-10, 10));
        scan.engine->BuildRegionCells(true);
        int borders = 0;
        scan.ForEachPiece([&](PathCell&, BetweenScanPieces& piece) {
            borders += (piece.start.kind == ScanEndBorder) + (piece.finish.kind == ScanEndBorder);
        });
        ASSERT_GT(borders, 0);
        scan.engine->RescanCells(OffsetSettings(2), *outline.set, nullptr);
        int cuts = 0;
        scan.ForEachPiece([&](PathCell&, BetweenScanPieces& piece) {
            EXPECT_NE(piece.start.kind, ScanEndBorder);
            EXPECT_NE(piece.finish.kind, ScanEndBorder);
            cuts += (piece.start.kind != ScanEndOpen) + (piece.finish.kind != ScanEndOpen);
        });
        EXPECT_GT(cuts, 0);
    }
}

// A single row still passes all five stages: a border end near the
// reference is cut and refined onto the contour. Without an offset a point
// flagged inside before stays inside though its new value is not negative.
TEST(PlungeScanRescan, SingleRowPassesEveryStage)
{
    for (const bool offset : {true, false}) {
        SCOPED_TRACE(offset);
        SHandCells cells;
        cells.engine->rows.resize(1);
        PathCell& cell = cells.Add(3, 0);
        const double y = cells.Y(0), x0 = cells.X(2), x1 = cells.X(3);
        cell.corner = Sample(x1, y, 0, 0, false);
        cell.cornerComputed = true;
        cell.horizontal.AppendPieceFromEnds(Sample(x0, y, 0, 0, false), true,
                                            Sample(x1, y, 0, 0, false), false, true, cells.pool);
        const auto xr = static_cast<float>(x0 - 1.5);
        const auto yf = static_cast<float>(y);
        SProgressProbe probe;
        LiveWorkUnitTiming timing(kTimingLive);
        LiveWorkUnit root(&probe, &timing);
        if (offset) {
            SPolylineReference reference({{xr, yf - 5, 0}, {xr, yf + 5, 0}});
            cells.engine->RescanCells(OffsetSettings(2), *reference.set, &root);
        } else {
            SetInside(cell.horizontal.front().back(), true);
            SPolylineReference reference(SquareOutline(-20, 20));
            cells.engine->RescanCells(OffsetSettings(-1), *reference.set, &root);
        }
        // Five steps a = 0 .. 4, the last reporting 4 / (ny + 4).
        ASSERT_FALSE(probe.published.empty());
        EXPECT_EQ(probe.published.back(), 80);
        ASSERT_EQ(cells.Row(0).size(), 1u);
        const BPseries& h = cells.Row(0).front().horizontal;
        ASSERT_EQ(h.size(), 1u);
        if (offset) {
            EXPECT_TRUE(h.front().start.kind == ScanEndCut ||
                        h.front().start.kind == ScanEndCutBeyond);
            EXPECT_NEAR(h.front().EndPosition(true).x - xr, 2, kEndTolerance);
            EXPECT_EQ(h.front().finish.kind, ScanEndOpen);
        } else {
            EXPECT_EQ(h.front().start.kind, ScanEndBorder);
            EXPECT_GT(h.front().back().value, 0);
            EXPECT_TRUE(IsInside(h.front().back()));
        }
    }
}

// Subdivision passes over a cell while nothing has changed its frame since
// it last asked for no line: a split changes the sides of the cells beside
// and below it and drops links further off. Whatever it passed over, a
// second subdivision over what it left finds no frame that asks for a line,
// and the profiles trace the same.
TEST(PlungeScanSubdivision, LeavesNoFrameAskingForALine)
{
    const std::vector<Cxyz<float>> star = ClosedOutline({{0, -9, 0},
                                                         {2.5f, -3, 0},
                                                         {9, -2.5f, 0},
                                                         {4, 1.5f, 0},
                                                         {6, 8, 0},
                                                         {0.3f, 4, 0},
                                                         {-5.5f, 8.5f, 0},
                                                         {-4, 1, 0},
                                                         {-9.5f, -2, 0},
                                                         {-3, -3.5f, 0}});
    struct SCase
    {
        const std::vector<Cxyz<float>>* outline;
        double offset;
    };
    for (const SCase& c : {SCase{&star, 1.3}, SCase{&star, 2.6}, SCase{&kDumbbell, 1.7}}) {
        SCOPED_TRACE(c.offset);
        SOffsetPipeline scan(*c.outline);
        // The midpoint bands ask for lines where the chords between linked
        // ends leave the contour.
        scan.Offset(MakePlungeScanSettings(c.offset, 0.5, 1, 0.5, 0.001, kEndTolerance, 0.01, 0.01,
                                           -1, 0.5, 140));
        auto lines = [&] {
            std::size_t n = 0;
            for (const TList<PathCell>& row : scan.engine->rows)
                for (const PathCell& cell : row)
                    n += cell.extras.size();
            return n;
        };
        const std::size_t laid = lines();
        ASSERT_GT(laid, 10u);
        ASSERT_FALSE(scan.profiles.empty());
        const std::int64_t ends = scan.engine->tracedEnds;

        scan.engine->SubdivideCells(scan.settings, scan.reference.set.get(), nullptr, nullptr);
        EXPECT_EQ(lines(), laid);
        PlungeProfiles again;
        EXPECT_EQ(scan.engine->TraceProfiles(again), ends);
        EXPECT_EQ(again.size(), scan.profiles.size());
    }
}
