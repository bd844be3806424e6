/*
 * Tests how a series of scan pieces is split, cut, rebuilt, tagged and filtered, and how path
 * cells holding such series are copied, moved and reset. A test builds pieces by hand from points
 * whose nodes come from the bench's pool, runs one operation, and compares what is left by y
 * values and by the records at the two ends. Node ownership is checked along with the geometry:
 * what was taken from the pool has to go back to it, and in many tests the pool's counters must
 * then agree with its size. The release and reset calls therefore come after the last look at the
 * points.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <vector>

#include "Machining/PlungeScan/PlungeScanFixtures.h"

namespace {
// Appends one point per entry of ys, at x = 0 and z = 0, with the value -1 where inside is set and
// 1 elsewhere, so the sign of the value and the flag agree. inside must be at least as long as ys,
// since it is indexed without a check. The returned reference is to the piece in the series
// itself, which lets a test change an end record or the tag afterwards.
BetweenScanPieces& AddPiece(BPseries& series, ScanPointPool& pool, const std::vector<double>& ys,
                            const std::vector<bool>& inside, ScanEndKind start, ScanEndKind end,
                            std::int32_t tag = 0)
{
    BetweenScanPieces& piece = series.emplace_back();
    for (std::size_t k = 0; k < ys.size(); ++k)
        piece.AppendPoint(Sample(0, ys[k], 0, inside[k] ? -1.0f : 1.0f, inside[k]), pool);
    piece.start = MakeScanEnd(start, 0.5);
    piece.finish = MakeScanEnd(end, 0.75);
    piece.tag = tag;
    return piece;
}

// Gives one inner vector per piece in series order, so a single comparison covers the number of
// runs, their order and their points. Comparing doubles exactly works because the expected points
// are ones the tests put in, not interpolated ones.
std::vector<std::vector<double>> PieceYs(const BPseries& series)
{
    std::vector<std::vector<double>> out;
    for (const BetweenScanPieces& piece : series) {
        std::vector<double>& ys = out.emplace_back();
        for (const BetweenScanPoint& p : piece)
            ys.push_back(p.y);
    }
    return out;
}

}  // namespace

TEST(BPseries, SplitAtInsideKeepsOutsideRuns)
{
    SScanBench bench([](double, double) { return 0.0; });
    ScanPointPool& pool = bench.pool;
    {
        SCOPED_TRACE("no inside point: whole, both records kept");
        BPseries source, out;
        BetweenScanPieces& piece =
            AddPiece(source, pool, {0, 1, 2}, {false, false, false}, ScanEndWall, ScanEndCut);
        // The helper does not set this index, so finding 7 on the output shows that the whole
        // start record was carried over and not just its kind.
        piece.start.profileIndex = 7;
        out.SplitAtInside(piece, bench.engine);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(PieceYs(out)[0], (std::vector<double>{0, 1, 2}));
        EXPECT_EQ(out.front().start.kind, ScanEndWall);
        EXPECT_EQ(out.front().start.profileIndex, 7);
        EXPECT_EQ(out.front().finish.kind, ScanEndCut);
        out.ReleaseAll(pool);
        source.ReleaseAll(pool);
    }
    {
        SCOPED_TRACE("all inside: no run, every node back to the pool");
        BPseries source, out;
        BetweenScanPieces& piece =
            AddPiece(source, pool, {0, 1, 2}, {true, true, true}, ScanEndCut, ScanEndCut);
        // Taken after the piece is built, so its three nodes are in use and not counted in the
        // pool's size. The split has to return them itself, which is why the size must have grown
        // by three before any release call.
        const std::size_t before = pool.size();
        out.SplitAtInside(piece, bench.engine);
        EXPECT_TRUE(out.empty());
        EXPECT_TRUE(piece.empty());
        EXPECT_EQ(pool.size(), before + 3);
        source.ReleaseAll(pool);
    }
    {
        SCOPED_TRACE("inside stretches cut the runs");
        BPseries source, out;
        BetweenScanPieces& piece =
            AddPiece(source, pool, {0, 1, 2, 3, 4, 5, 6},
                     {true, true, false, true, true, false, false}, ScanEndCut, ScanEndOpen);
        // The counter runs on through the blocks that share this bench, so the test looks at its
        // increase and not at its value.
        const std::uint64_t freed = pool.freed;
        // Along y = 0 to 6 the points are in, in, out, in, in, out, out. A run is an outside
        // stretch plus the inside point next to it on each side: the outside point 2 gives 1, 2,
        // 3, and the outside points 5 and 6 give 4, 5, 6. Nothing inside follows 6, so the second
        // run keeps the piece's own open finish, while the other three ends are cuts.
        out.SplitAtInside(piece, bench.engine);
        EXPECT_EQ(PieceYs(out), (std::vector<std::vector<double>>{{1, 2, 3}, {4, 5, 6}}));
        auto first = out.begin();
        auto second = std::next(first);
        EXPECT_EQ(first->start.kind, ScanEndCut);
        EXPECT_EQ(first->finish.kind, ScanEndCut);
        EXPECT_EQ(second->start.kind, ScanEndCut);
        EXPECT_EQ(second->finish.kind, ScanEndOpen);
        // The leading inside points at 0 and 3 are dropped for good.
        EXPECT_EQ(pool.freed, freed + 2);
        out.ReleaseAll(pool);
        source.ReleaseAll(pool);
    }
}

TEST(BPseries, CutWallRangesOfTheWall)
{
    SScanBench bench([](double, double) { return 0.0; });
    struct Case
    {
        const char* name;
        // Inside stretches as fractions of the way from the wall's first point to its last. With a
        // height of 10, the interval 0.4 to 0.6 covers the heights 4 to 6.
        std::vector<SInterval> intervals;
        ScanEndKind start, end;
        // One pair per piece that should remain, giving its start and finish; an empty list means
        // that nothing of the wall is left.
        std::vector<std::pair<double, double>> heights;  // -1 the wall's own record
    };
    // The wall runs from height 0 at its first point to 10 at its last.
    const Case cases[] = {
        {"no intervals, open ends", {}, ScanEndOpen, ScanEndOpen, {{-1, -1}}},
        {"wholly inside, cut start, open end", {{0, 1}}, ScanEndCut, ScanEndOpen, {{10, -1}}},
        {"wholly inside, cut ends", {{0, 1}}, ScanEndCut, ScanEndCut, {}},
        {"middle inside", {{0.4, 0.6}}, ScanEndOpen, ScanEndOpen, {{-1, 4}, {6, -1}}},
        {"low part inside, cut start", {{0, 0.3}}, ScanEndCut, ScanEndOpen, {{3, -1}}},
    };
    // The middle interval leaves 0 to 4 and 6 to 10, so two pieces whose outer ends keep the
    // wall's records. A wall wholly inside vanishes when both ends are cuts, but an open finish
    // has to survive for whatever continues from it: there a piece remains that starts at height
    // 10 and ends in the wall's own finish.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BPseries source, out;
        BetweenScanPieces& wall = source.emplace_back();
        wall.AppendPoint(Sample(0, 1, 0, 1, false), bench.pool);
        wall.AppendPoint(Sample(0, 1.0005, 10, 1, false), bench.pool);
        wall.start = MakeScanEnd(c.start);
        wall.finish = MakeScanEnd(c.end);
        wall.start.profileIndex = 3;
        IntervalList intervals;
        for (const SInterval& i : c.intervals)
            intervals.push_back(i);
        out.CutWall(wall, intervals, bench.engine);
        // The loop below steps through the output once per expected pair without testing for its
        // end, so a wrong count has to stop the test here.
        ASSERT_EQ(out.size(), c.heights.size());
        auto piece = out.begin();
        for (const auto& [h0, h1] : c.heights) {
            // Exact comparison is sound because -1 is a literal marker in the table and no real
            // height on this wall is below 0.
            if (h0 == -1) {
                EXPECT_EQ(piece->start.kind, c.start);
                EXPECT_EQ(piece->start.profileIndex, 3);
            } else {
                EXPECT_EQ(piece->start.kind, ScanEndWall);
                EXPECT_NEAR(piece->start.wallHeight, h0, 1e-12);
                // A piece cut out of the wall begins on an inside point, the same rule that the
                // cut ends made by SplitAtInside follow.
                EXPECT_TRUE(IsInside(piece->front()));
            }
            if (h1 == -1) {
                EXPECT_EQ(piece->finish.kind, c.end);
            } else {
                EXPECT_EQ(piece->finish.kind, ScanEndWall);
                EXPECT_NEAR(piece->finish.wallHeight, h1, 1e-12);
                EXPECT_TRUE(IsInside(piece->back()));
            }
            ++piece;
        }
        // Holds in each case, also where the wall is not cut at all: its nodes have moved to the
        // output or gone back to the pool, so the two releases below cannot return a node twice.
        EXPECT_TRUE(wall.empty());
        out.ReleaseAll(bench.pool);
        source.ReleaseAll(bench.pool);
    }
}

TEST(BPseries, RebuildAreaJoinsAtOpenEndsAndKeepsTheEffectiveEnds)
{
    SScanBench bench([](double, double) { return 0.0; });
    bench.owner.judge = [](const Cxyz<double>&) { return -1.0; };
    PlungeScanSettings s = MakePlungeScanSettings(-1, 0.1, 1, 10, 0.01, 0.002, -1, -1, -1, 0, 1);
    s.areaMode = 1;
    s.normalChangeSquared = -1;
    BPseries series;
    // The two pieces meet at y = 1, where one finishes open and the other starts open, so that
    // point exists twice. Joining them has to give up one of the two nodes.
    AddPiece(series, bench.pool, {0, 0.5, 1}, {false, false, false}, ScanEndCut, ScanEndOpen);
    AddPiece(series, bench.pool, {1, 1.5, 2}, {false, false, false}, ScanEndOpen, ScanEndCut);
    const std::uint64_t freed = bench.pool.freed;
    series.RebuildArea(true, 0, bench.engine, s);
    // The joined line is flat, and only its two ends are left of the positions 0, 0.5, 1, 1.5 and
    // 2. The open ends disappear at the join, and the outer cuts become the ends of the one
    // remaining piece.
    EXPECT_EQ(PieceYs(series), (std::vector<std::vector<double>>{{0, 2}}));
    EXPECT_EQ(series.front().start.kind, ScanEndCut);
    EXPECT_EQ(series.front().finish.kind, ScanEndCut);
    EXPECT_EQ(bench.pool.freed, freed + 1);  // the repeated point at 1
    EXPECT_EQ(bench.owner.drops, 0);
    series.ReleaseAll(bench.pool);
    // Nodes handed back stay in the pool for reuse and do not count as freed, so allocated minus
    // freed is the number of nodes that still exist. With nothing in use that must equal the
    // pool's size; a node lost during the rebuild would make the difference larger.
    EXPECT_EQ(bench.pool.allocated - bench.pool.freed, bench.pool.size());
}

TEST(BPseries, SplitAtInsideAreaMakesWallsOfSteepCutEnds)
{
    SScanBench bench([](double, double) { return 0.0; });
    PlungeScanSettings s = MakePlungeScanSettings(-1, 0.1, 1, 10, 0.01, 0.002, -1, -1, -1, 0, 1);
    s.areaMode = 1;
    BPseries source, out;
    BetweenScanPieces& piece = source.emplace_back();
    // The first gap climbs 3 in z over 0.005 in y and the second gap is level, so the first is
    // split off as a wall of its own. The point at 0.005 then belongs to both pieces, with an open
    // end on either side of it.
    piece.AppendPoint(Sample(0, 0, 0, 0.5f, false), bench.pool);
    piece.AppendPoint(Sample(0, 0.005, 3, 1, false), bench.pool);
    piece.AppendPoint(Sample(0, 1, 3, 1, false), bench.pool);
    // No point here is inside, so it is the cut start that makes the steep first gap end in a wall
    // record. Its height comes from the first point, z 0 plus value 0.5, and may not pass the z of
    // 3 at the top of the gap.
    piece.start = MakeScanEnd(ScanEndCut);
    out.SplitAtInsideArea(piece, true, bench.engine, s);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out.front().start.kind, ScanEndWall);
    EXPECT_DOUBLE_EQ(out.front().start.wallHeight, 0.5);  // min(0 + 0.5, 3)
    EXPECT_EQ(out.front().finish.kind, ScanEndOpen);
    EXPECT_EQ(out.back().start.kind, ScanEndOpen);
    EXPECT_EQ(PieceYs(out), (std::vector<std::vector<double>>{{0, 0.005}, {0.005, 1}}));
    out.ReleaseAll(bench.pool);
    source.ReleaseAll(bench.pool);
}

TEST(BPseries, TaggingAndFiltering)
{
    SScanBench bench([](double, double) { return 0.0; });
    BPseries series;
    AddPiece(series, bench.pool, {0, 1}, {false, false}, ScanEndOpen, ScanEndCut)
        .finish.profileIndex = 0;
    BetweenScanPieces& second =
        AddPiece(series, bench.pool, {2, 3}, {false, false}, ScanEndCut, ScanEndOpen);
    second.start.profileIndex = 1;
    AddPiece(series, bench.pool, {3, 4}, {false, false}, ScanEndOpen, ScanEndOpen);
    const std::int32_t groups[] = {10, 20};
    // Going forward, a run that starts with a cut takes the group of that cut's profile, and a run
    // that starts open carries on the tag before it. The first run has nothing before it and gets
    // the default 5, the second gets groups[1] = 20, and the third inherits 20, which is also the
    // value returned.
    EXPECT_EQ(series.TagRunsForward(groups, 5), 20);
    std::vector<std::int32_t> tags;
    for (const BetweenScanPieces& p : series)
        tags.push_back(p.tag);
    EXPECT_EQ(tags, (std::vector<std::int32_t>{5, 20, 20}));
    // Backward, a run ending cut takes its start's profile, or its end's
    // when it starts open; a run ending open the default.
    series.TagRunsBackward(groups, 5);
    tags.clear();
    for (const BetweenScanPieces& p : series)
        tags.push_back(p.tag);
    EXPECT_EQ(tags, (std::vector<std::int32_t>{10, 5, 5}));
    // This turns the tags 10, 5, 5 into 10, 20, 5, because the second run alone starts with a cut.
    // The line after the loop sets the third to 20 as well, so that filtering has two runs to keep
    // and one to drop.
    for (BetweenScanPieces& p : series)
        p.tag = p.start.kind == ScanEndCut ? 20 : p.tag;
    std::next(series.begin(), 2)->tag = 20;
    // The result tells whether any run is left, so the second call, with a tag that no run has,
    // returns false and empties the series.
    EXPECT_TRUE(series.KeepTagged(20, bench.pool));
    EXPECT_EQ(series.size(), 2u);
    EXPECT_FALSE(series.KeepTagged(99, bench.pool));
    EXPECT_TRUE(series.empty());
    // There is no release call in this test: the six nodes of the three runs are back because
    // KeepTagged returns the points of the runs it drops.
    EXPECT_EQ(bench.pool.size(), 6u);
}

TEST(PathCell, CopiesShareNoNodeAndRelinkTheirPartners)
{
    SScanBench bench([](double, double) { return 0.0; });
    PathCell cell;
    cell.column = 3;
    cell.row = 4;
    BetweenScanPieces& h =
        AddPiece(cell.horizontal, bench.pool, {0, 1}, {false, true}, ScanEndOpen, ScanEndCut);
    BetweenScanPieces& v =
        AddPiece(cell.vertical, bench.pool, {0, 1}, {true, false}, ScanEndCut, ScanEndOpen);
    // The partners link the horizontal and the vertical series of the same cell. A copy that took
    // over the plain pointers would still refer to the source's pieces, so copying has to redirect
    // them.
    h.finish.partner = &v;
    v.start.partner = &h;
    PathCellExtraSeries& extra = cell.extras.emplace_back();
    extra.coordinate = 0.5;
    AddPiece(extra.series, bench.pool, {0, 0.5, 1}, {false, false, false}, ScanEndOpen,
             ScanEndOpen);

    std::set<const void*> sourceNodes;
    // Gathers the addresses of pieces and points alike, so sharing at either level shows up. It
    // reads the first extra line without a check and so needs a cell that has one.
    auto collect = [](const PathCell& c, std::set<const void*>& nodes) {
        for (const BPseries* s : {&c.horizontal, &c.vertical, &c.extras.front().series})
            for (const BetweenScanPieces& piece : *s) {
                nodes.insert(&piece);
                for (const BetweenScanPoint& p : piece)
                    nodes.insert(&p);
            }
    };
    collect(cell, sourceNodes);

    PathCell throughPool;
    throughPool.CopyFrom(cell, bench.pool);
    PathCell copied(cell);
    // Both ways of copying have to meet the same rules: no address in common with the source, and
    // partners that point at the copy's own pieces.
    for (const PathCell* copy : {&throughPool, &copied}) {
        std::set<const void*> nodes;
        collect(*copy, nodes);
        for (const void* node : nodes)
            EXPECT_EQ(sourceNodes.count(node), 0u);
        EXPECT_EQ(copy->column, 3);
        EXPECT_EQ(copy->extras.front().coordinate, 0.5);
        EXPECT_EQ(copy->horizontal.front().finish.partner, &copy->vertical.front());
        EXPECT_EQ(copy->vertical.front().start.partner, &copy->horizontal.front());
    }

    PathCell moved;
    // The move takes over the nodes of throughPool, so that cell needs no reset of its own. They
    // reach the pool when moved is reset, and the final count would fail if some had stayed
    // behind.
    moved.MoveFrom(throughPool);
    EXPECT_TRUE(throughPool.horizontal.empty());
    EXPECT_EQ(moved.horizontal.size(), 1u);
    moved.Reset(bench.pool);
    cell.Reset(bench.pool);
    ScanPointPool heapCopies;  // the plain copy's nodes never came from the pool
    copied.Reset(heapCopies);
    // Two points in the horizontal piece, two in the vertical and three in the extra line.
    // Returned to the bench's pool, these seven would raise its size without having been counted
    // as allocated, and the last check would fail.
    EXPECT_EQ(heapCopies.size(), 7u);
    EXPECT_TRUE(cell.extras.empty());
    // Every node made through the pool is back in it.
    EXPECT_EQ(bench.pool.allocated - bench.pool.freed, bench.pool.size());
}

// Adding extra scan lines moves the earlier ones, never copies them: their
// pieces, and the partners that point at them, stay where they are.
TEST(PathCell, ExtraLinesKeepTheirPiecesAsMoreAreAdded)
{
    SScanBench bench([](double, double) { return 0.0; });
    PathCell cell;
    PathCellExtraSeries& first = cell.extras.emplace_back();
    BetweenScanPieces& piece =
        AddPiece(first.series, bench.pool, {0, 1}, {false, true}, ScanEndOpen, ScanEndCut);
    const BetweenScanPoint* point = &piece.front();
    // Adding lines may relocate the cell's extra lines, so first is not used after this loop and
    // the checks go through the cell again. The piece and its points must keep their addresses all
    // the same.
    for (int k = 0; k < 9; ++k)
        cell.extras.emplace_back().coordinate = k;
    EXPECT_EQ(&cell.extras.front().series.front(), &piece);
    EXPECT_EQ(&cell.extras.front().series.front().front(), point);
    cell.Reset(bench.pool);
    EXPECT_EQ(bench.pool.allocated - bench.pool.freed, bench.pool.size());
}

// Two wall events in one piece: the runs between them, and each wall cut
// where its gap's segment leaves the inside intervals.
TEST(BPseries, SplitAtEventsCutsEveryWall)
{
    SScanBench bench([](double, double) { return 0.0; });
    BetweenScanPieces piece;
    struct SPoint
    {
        double y, z;
        bool inside;
    };
    // A floor at z = 0, a wall up to z = 10 just after y = 1, a plateau, and a wall back down just
    // after y = 1.5. The point at the foot of each wall is inside.
    const SPoint points[] = {{0, 0, false},    {1, 0, true},      {1.0005, 10, false},
                             {1.5, 10, false}, {1.5005, 0, true}, {3, 0, false}};
    TArray<BetweenScanPieces::iterator> nodes;
    for (const SPoint& p : points) {
        piece.AppendPoint(Sample(0, p.y, p.z, p.inside ? -0.5f : 1.0f, p.inside), bench.pool);
        // The events refer to points by iterator, so this relies on iterators staying valid while
        // more points are appended.
        nodes.push_back(std::prev(piece.end()));
    }
    ScanWallEvents events;
    IntervalList up, down;
    // An event names the point at the far end of its gap, and its intervals are fractions along
    // that gap. Going up, 0.1732 of the climb of 10 leaves the inside at height 1.732. Going down,
    // the inside begins at 0.8677, so at height 10 - 8.677 = 1.323.
    up.push_back({0, 0.1732});
    down.push_back({0.8677, 1});
    events.push_back({nodes[2], up});
    events.push_back({nodes[4], down});
    BPseries out;
    out.SplitAtEvents(piece, events, bench.engine);
    EXPECT_EQ(PieceYs(out), (std::vector<std::vector<double>>{
                                {0, 1}, {1, 1.0005}, {1.0005, 1.5}, {1.5, 1.5005}, {1.5005, 3}}));
    // In the order of the runs above. The floor runs end in cuts at the inside points 1 and
    // 1.5005, the walls have a wall record at their lower end, and the plateau is open on both
    // sides. A wall piece keeps the y of its foot point; the height of the cut is in the record.
    const ScanEndKind kinds[][2] = {{ScanEndOpen, ScanEndCut},
                                    {ScanEndWall, ScanEndOpen},
                                    {ScanEndOpen, ScanEndOpen},
                                    {ScanEndOpen, ScanEndWall},
                                    {ScanEndCut, ScanEndOpen}};
    std::size_t k = 0;
    for (const BetweenScanPieces& p : out) {
        SCOPED_TRACE(k);
        EXPECT_EQ(p.start.kind, kinds[k][0]);
        EXPECT_EQ(p.finish.kind, kinds[k][1]);
        ++k;
    }
    EXPECT_NEAR(std::next(out.begin())->start.wallHeight, 1.732, 1e-9);
    EXPECT_NEAR(std::next(out.begin(), 3)->finish.wallHeight, 1.323, 1e-9);
    EXPECT_TRUE(piece.empty());
    out.ReleaseAll(bench.pool);
    EXPECT_EQ(bench.pool.allocated - bench.pool.freed, bench.pool.size());
}

// A cut end that let its neighbour stand for it keeps doing so only while
// the neighbour lies nearer the contour. Values change when the cells are
// rescanned for the next offset: an end point that now lies on the contour
// stands for the end itself, or the profile passes through a neighbour
// beyond the endpoint tolerance and the next pass lies off the stepover.
TEST(BPseries, SplitAtInsideKeepsANeighbourForTheEndOnlyWhileItIsNearer)
{
    struct Case
    {
        const char* name;
        bool atStart;
        float endValue;  // of the inside end point; its neighbour lies 0.2 outside
        ScanEndKind expected;
    };
    const Case cases[] = {
        {"start, end point on the contour", true, -1e-6f, ScanEndCut},
        {"start, end point deeper than the neighbour", true, -0.5f, ScanEndCutBeyond},
        {"end, end point on the contour", false, -1e-6f, ScanEndCut},
        {"end, end point deeper than the neighbour", false, -0.5f, ScanEndCutBeyond},
    };
    SScanBench bench([](double, double) { return 0.0; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BetweenScanPieces piece;
        // The end point comes first or last, and its neighbour with 0.2 lies between it and the
        // point with 0.6. At -1e-6 the end point is nearer the contour than 0.2, so it stands for
        // the end again; at -0.5 it is farther away and the neighbour keeps that role.
        const std::vector<float> values = c.atStart ? std::vector<float>{c.endValue, 0.2f, 0.6f}
                                                    : std::vector<float>{0.6f, 0.2f, c.endValue};
        for (std::size_t k = 0; k < values.size(); ++k)
            piece.AppendPoint(Sample(0, static_cast<double>(k), 0, values[k], values[k] < 0),
                              bench.pool);
        (c.atStart ? piece.start : piece.finish) = MakeScanEnd(ScanEndCutBeyond);
        BPseries out;
        out.SplitAtInside(piece, bench.engine);
        ASSERT_EQ(out.size(), 1u);
        const BetweenScanPieces& run = out.front();
        EXPECT_EQ((c.atStart ? run.start : run.finish).kind, c.expected);
        const double standsAt = run.EndPosition(c.atStart).y;
        const double endPointAt = c.atStart ? 0 : 2;
        // The run's effective position has to agree with its kind: a plain cut lies exactly on the
        // end point, at y = 0 or y = 2, and a cut beyond lies elsewhere.
        EXPECT_EQ(standsAt == endPointAt, c.expected == ScanEndCut);
        out.ReleaseAll(bench.pool);
    }
}

// The offset rebuild of a series: a piece that the offset does not reach
// comes back as it was, points, records and tag, in its place after the
// runs of a piece the offset cuts, and no node leaves the pool's count.
TEST(BPseries, RebuildOffsetKeepsAPieceClearOfTheOffsetAsItWas)
{
    SScanBench bench([](double, double) { return 0.0; });
    SPolylineReference reference({{-10, 0, 0}, {10, 0, 0}});
    const PlungeScanSettings s = OffsetTwoSettings();
    const auto capped = static_cast<float>(s.searchRadius - s.offset);
    BPseries series;
    // From inside the offset of the line at y = 0 out across it at y = 2.
    BetweenScanPieces& crossing = series.emplace_back();
    // The points have x = 5, well within the line's length, so their distance to it is simply y.
    // Less the offset of 2 that gives 1 - 2 = -1, inside, and 3 - 2 = 1, outside.
    crossing.AppendPoint(Sample(5, 1, 0, -1, true), bench.pool);
    crossing.AppendPoint(Sample(5, 3, 0, 1, false), bench.pool);
    crossing.start = MakeScanEnd(ScanEndCut);
    // Beyond the search radius, every value where the measure stops.
    BetweenScanPieces& clear = series.emplace_back();
    for (const double y : {6.0, 6.5, 7.0})
        clear.AppendPoint(Sample(5, y, 0, capped, false), bench.pool);
    clear.start = MakeScanEnd(ScanEndBorder);
    clear.start.profileIndex = 3;
    clear.tag = 5;

    series.RebuildOffset(true, 5, s, bench.engine, *reference.set);
    // A lower bound, because the piece that crosses the offset may come back as more than one run.
    // The checks therefore look at the first and the last piece and not at fixed positions.
    ASSERT_GE(series.size(), 2u);
    const BetweenScanPieces& first = series.front();
    EXPECT_NE(first.start.kind, ScanEndOpen);
    // The new start is searched for and not computed exactly, so it may miss y = 2 by the endpoint
    // tolerance plus one smallest step.
    EXPECT_NEAR(first.EndPosition(true).y, 2, s.fibreOffsetEndpointTolerance + s.minHorizontalStep);
    EXPECT_EQ(first.back().y, 3);
    const BetweenScanPieces& last = series.back();
    EXPECT_EQ(PieceYs(series).back(), (std::vector<double>{6, 6.5, 7}));
    EXPECT_EQ(last.start.kind, ScanEndBorder);
    EXPECT_EQ(last.start.profileIndex, 3);
    EXPECT_EQ(last.finish.kind, ScanEndOpen);
    EXPECT_EQ(last.tag, 5);
    for (const BetweenScanPoint& p : last)
        EXPECT_EQ(p.value, capped);
    series.ReleaseAll(bench.pool);
    EXPECT_EQ(bench.pool.allocated - bench.pool.freed, bench.pool.size());
}
