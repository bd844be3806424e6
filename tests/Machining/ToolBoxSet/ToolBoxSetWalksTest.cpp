/*
 * Checks the walks that hand toolpath segments to a visitor, and the coverage code that decides
 * which grid cells a segment belongs to. Small hand-made rows pin down kinds, ids and skip rules
 * through the recorded calls. Sets are filled in one go or by CountEntries followed by FillCells,
 * and the tests stop if built is not set before they walk the cells. The random soup ties the
 * parts together: the counts of the first pass must equal the entries of the second, and a cell
 * walk reports a segment once however many cells hold it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "Core/ValueList.h"
#include "Geometry/GridC.h"
#include "Geometry/GridVal.h"
#include "Geometry/MsArray.h"
#include "Machining/ToolBoxSet/SegmentCoverage.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Machining/ToolBoxSet/ToolBoxSetWalks.h"
#include "Machining/ToolBoxSet/ToolBoxSetFixtures.h"
#include "Machining/Toolpath/ToolpathFixture.h"

namespace {
// A visitor with straight segments only.
struct LineOnlyVisitor
{
    // With no arc or chord method at all, this type also shows that the walks compile without them
    // and drop such segments rather than pass them as lines.
    void Line(const Cxyz<double>&, const Cxyz<double>&, const SSegmentTag&) { ++lines; }
    int lines = 0;
};

struct ChordVisitor : RecordingVisitor
{
    // Goes into the same list as the inherited calls under its own kind 'C', so chords can be told
    // from lines yet counted with them.
    void VerticalChord(const Cxyz<double>& s, const Cxyz<double>& e, const SSegmentTag& tag)
    {
        calls.push_back({'C', s, {}, e, false, tag.id});
    }
};

std::vector<std::pair<int, int>> CellsOf(const CBoxGrid& grid, Point3f a, Point3f b)
{
    std::vector<std::pair<int, int>> cells;
    // Cell indices run along x first: on a 3 x 3 grid index 7 is column 1, row 2. The ends are put
    // in order before the walk, which is why a segment and its reverse give the same list.
    ForEachCoveredCell(grid, OrderSegmentEnds(a, b), [&](const SCoveredCell& c) {
        cells.push_back({c.cell % grid.nx, c.cell / grid.nx});
    });
    return cells;
}

CBoxGrid UnitGrid(int n)
{
    std::vector<float> bounds;
    // n cells need n + 1 boundaries, hence the <=: n = 3 gives 0, 1, 2, 3.
    for (int i = 0; i <= n; ++i)
        bounds.push_back(float(i));
    CBoxGrid grid;
    grid.InitFromBoundaries(bounds, bounds, {-1, 1});
    return grid;
}
}  // namespace

TEST(ToolBoxSetWalks, GridRowsTable)
{
    // Element 2 of 5: a line to position 1, a clockwise arc through the data
    // code at 2 to position 3, a vertical arc through 4 to 5, a line to 6
    // and a line to 7 whose end is marked skippable.
    SRows rows(
        {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 1}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}});
    rows.AddRow({0, 1, 2 | kClockwise, 3, 4 | kUpperVertical, 5, 6, 7 | kSkippable});
    const FMsArray points(rows.points);
    {
        RecordingVisitor v;
        VisitGridSegments(v, points, FGridC(rows.grids[0]), true, 5, 2);
        ASSERT_EQ(v.calls.size(), 5u);
        const char kinds[] = {'L', 'H', 'V', 'L', 'L'};
        // An id is the element plus 5 times a code's position in its row: 7, 12, 22, 32 and 37.
        // Arcs take the position of their data code (2 and 4), not of their end, so 3 and 5 give
        // no id.
        const std::int64_t ids[] = {2 + 5 * 1, 2 + 5 * 2, 2 + 5 * 4, 2 + 5 * 6, 37};
        for (std::size_t k = 0; k < 5; ++k) {
            EXPECT_EQ(v.calls[k].kind, kinds[k]) << k;
            EXPECT_EQ(v.calls[k].id, ids[k]) << k;
        }
        EXPECT_TRUE(v.calls[1].sense);
        EXPECT_EQ(v.calls[1].centre.x, 2);
        EXPECT_EQ(v.calls[1].end.x, 3);
        EXPECT_TRUE(v.calls[2].sense);
        EXPECT_EQ(37 % 5, 2);
    }
    {
        // Without all segments the marked one is left out.
        RecordingVisitor v;
        VisitGridSegments(v, points, FGridC(rows.grids[0]), false, 5, 2);
        EXPECT_EQ(v.calls.size(), 4u);
        LineOnlyVisitor lines;
        VisitGridSegments(lines, points, FGridC(rows.grids[0]), true, 5, 2);
        EXPECT_EQ(lines.lines, 3);
    }
    {
        // A row whose codes all carry the mark gives nothing; a data code
        // with nothing after it ends the row.
        SRows marked({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
        marked.AddRow({0 | kSkippable, 1 | kSkippable, 2 | kSkippable});
        marked.AddRow({0, 1, 2 | kClockwise});
        RecordingVisitor v;
        VisitGridSegments(v, FMsArray(marked.points), FGridC(marked.grids[0]), false, 1, 0);
        EXPECT_TRUE(v.calls.empty());
        VisitGridSegments(v, FMsArray(marked.points), FGridC(marked.grids[0]), true, 1, 0);
        EXPECT_EQ(v.calls.size(), 2u);
        RecordingVisitor w;
        // Only the line from 0 to 1 remains, as the arc has no code left for its end.
        VisitGridSegments(w, FMsArray(marked.points), FGridC(marked.grids[1]), true, 1, 0);
        EXPECT_EQ(w.calls.size(), 1u);
    }
}

TEST(ToolBoxSetWalks, FragsTable)
{
    SToolpathFixture f;
    // A line, then an anticlockwise quarter arc about (1, 1) from (1, 0) to (2, 1).
    const CEntityKey toolpath = f.AddToolpath({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}},
                                              {{0, 1, 2 | kAnticlockwise, 3}});
    const CEntityKey forward = f.AddWholePassFrag(toolpath);
    const CEntityKey backward = f.AddWholePassFrag(toolpath, 0, true);
    const Quaternion turn = QuaternionFromAxisAngle({0, 0, 1}, std::acos(-1.0) / 2);
    // Makes a new holder and iterator per walk, so that no walk starts where an earlier one
    // stopped.
    auto walk = [&](CEntityKey frag, const Quaternion& q, double zOffset) {
        EvaluatorHolder<EvaToolpathFrag> holder(f.Database(), frag, Quaternion{0, 0, 0, 1}, 0);
        CFragIterator iterator(*holder.Get(), false);
        RecordingVisitor v;
        VisitFragSegments(iterator, v, q, zOffset, 1, 0);
        return v.calls;
    };
    const std::vector<SCall> plain = walk(forward, kToolBoxIdentity, 0);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].kind, 'L');
    EXPECT_EQ(plain[0].end.z, 0);
    EXPECT_EQ(plain[1].kind, 'H');

    const std::vector<SCall> raised = walk(forward, kToolBoxIdentity, 0.5);
    EXPECT_EQ(raised[0].start.z, 0.5);
    EXPECT_EQ(raised[0].end.z, 0.5);
    EXPECT_EQ(raised[1].centre.z, 0.5);

    const std::vector<SCall> turned = walk(forward, turn, 0);
    // The expected point comes from the same quaternion, so the check does not depend on which way
    // a positive angle turns. Only the line takes the turn; the arc's points are expected just as
    // in the plain walk.
    const Cxyz<double> e = QuaternionRotate(turn, {1, 0, 0});
    EXPECT_NEAR(turned[0].end.x, e.x, 1e-12);
    EXPECT_NEAR(turned[0].end.y, e.y, 1e-12);
    EXPECT_EQ(turned[1].start.x, plain[1].start.x);
    EXPECT_EQ(turned[1].centre.y, plain[1].centre.y);

    const std::vector<SCall> reversed = walk(backward, kToolBoxIdentity, 0);
    ASSERT_EQ(reversed.size(), 2u);
    // Walked backward, the pass begins with its last segment, now from (2, 1) to (1, 0). The sense
    // has to flip with it, or the quarter arc would become the other three quarters of the circle.
    EXPECT_EQ(reversed[0].kind, 'H');
    EXPECT_NE(reversed[0].sense, plain[1].sense);

    EvaluatorHolder<EvaToolpathFrag> holder(f.Database(), forward, Quaternion{0, 0, 0, 1}, 0);
    CFragIterator iterator(*holder.Get(), false);
    LineOnlyVisitor lines;
    VisitFragSegments(iterator, lines, kToolBoxIdentity, 0, 1, 0);
    EXPECT_EQ(lines.lines, 1);
}

TEST(ToolBoxSetWalks, MiddleOutOrder)
{
    // The order starts at first + (count - 1) / 2 and then steps alternately up and down, so an
    // even count begins with the lower of its two middle values. An empty range makes no call.
    auto order = [](int first, int count) {
        std::vector<int> seen;
        ForEachMiddleOut(first, count, [&](int i) {
            seen.push_back(i);
            return true;
        });
        return seen;
    };
    EXPECT_EQ(order(10, 4), (std::vector<int>{11, 12, 10, 13}));
    EXPECT_EQ(order(10, 5), (std::vector<int>{12, 13, 11, 14, 10}));
    EXPECT_EQ(order(3, 1), (std::vector<int>{3}));
    EXPECT_TRUE(order(3, 0).empty());
}

TEST(ToolBoxSetWalks, ColoursOfRowsAndTheSkippedVertices)
{
    // Row 2 of 5: the line ending at position 3, and in the other set the
    // arc with its data code at 3, carry 2 + 5 x 3 = 17.
    for (const bool arc : {false, true}) {
        SCOPED_TRACE(arc);
        SRows rows({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 1, 0}, {9, 9, 0}});
        // Rows of one code hold no segment but still count as elements, which puts the row under
        // test at index 2 of 5.
        rows.AddRow({0});
        rows.AddRow({0});
        if (arc)
            rows.AddRow({0, 1, 2, 3 | kClockwise, 4});
        else
            rows.AddRow({0, 1, 2, 3});
        rows.AddRow({0});
        rows.AddRow({2, 5 | kSkippable});
        const std::vector<FGridC> views = rows.Views();
        ToolBoxSetRaw set(FMsArray(rows.points), views.data(), 5, -1, false, true, true);
        // The range from -1 to 11 takes in (9, 9) too, so that vertex can only be missing because
        // of its mark.
        set.BuildCells({-1, 11}, {-1, 11}, {-1, 1}, 1.0f, true, kToolBoxIdentity);
        ASSERT_TRUE(set.built);
        // A segment may have entries in several cells, all of one colour. In a set, the count of 1
        // for colour 17 means present, not entered once.
        std::set<std::uint64_t> colours;
        for (const LineEntry& e : set.lineEntries)
            colours.insert(e.Color());
        for (const ArcEntry& e : set.arcEntries)
            colours.insert(e.Color());
        EXPECT_EQ(colours.count(17), 1u);
        EXPECT_EQ(set.arcEntries.empty(), !arc);
        // The segment to the marked vertex (9, 9) is neither entered nor visited.
        for (const LineEntry& e : set.lineEntries)
            EXPECT_NE(e.points[1].x, 9.0f);
        RecordingVisitor v;
        VisitToolBoxSetAroundPoint(set, v, 9, 9, CBoxGrid::kEverything);
        for (const SCall& c : v.calls)
            EXPECT_NE(c.end.x, 9.0);
        RecordingVisitor all;
        VisitToolBoxSetElements(set, all, kToolBoxIdentity);
        EXPECT_EQ(all.calls.size(), v.calls.size());
    }
}

TEST(SegmentCoverage, CellsOfSegmentsAndTheirReverses)
{
    const CBoxGrid grid = UnitGrid(3);
    using Cells = std::vector<std::pair<int, int>>;
    // At x = 1 the diagonal stands at y = 1, the lower boundary of row 1, so column 0 covers rows
    // 0 and 1, and column 1 likewise rows 1 and 2. The end at (3, 3) is held to row 2.
    EXPECT_EQ(CellsOf(grid, {0, 0, 0}, {3, 3, 0}), (Cells{{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}}));
    EXPECT_EQ(CellsOf(grid, {3, 3, 0}, {0, 0, 0}), CellsOf(grid, {0, 0, 0}, {3, 3, 0}));
    EXPECT_EQ(CellsOf(grid, {0.2f, 0.2f, 0}, {0.7f, 0.4f, 0}), (Cells{{0, 0}}));
    // The low end (lowest z, then lowest y) to the right of the high one:
    // both end columns still cover every row the segment crosses there.
    for (const auto& [a, b] : {std::pair<Point3f, Point3f>{{0.5f, 0.5f, 1}, {1.5f, 2.5f, 0}},
                               std::pair<Point3f, Point3f>{{0.5f, 2.5f, 0}, {1.5f, 0.5f, 0}}}) {
        // Both segments cross x = 1 at y = 1.5, in row 1. The rising one covers rows 0 to 1 and
        // then 1 to 2, the falling one rows 1 to 2 and then 0 to 1.
        const Cells cells = CellsOf(grid, a, b);
        const Cells expected = a.y < b.y ? Cells{{0, 0}, {0, 1}, {1, 1}, {1, 2}}
                                         : Cells{{0, 1}, {0, 2}, {1, 0}, {1, 1}};
        EXPECT_EQ(cells, expected) << a.x << " " << a.y << " " << a.z;
    }
    // Beyond the grid the ends are clamped into its border cells.
    EXPECT_EQ(CellsOf(grid, {-5, 0.5f, 0}, {0.5f, 0.5f, 0}), (Cells{{0, 0}}));
    // Two segments sharing an end add 3 points; reversed, the same counts.
    for (const bool reverse : {false, true}) {
        ToolBoxSetCount record;
        record.cellLineCounts.assign(9, 0);
        record.cellArcCounts.assign(9, 0);
        BoxTranslate<ToolBoxSetCount> count(record, grid);
        const Point3f a{0.5f, 0.5f, 0}, b{2.5f, 0.5f, 1}, c{2.5f, 2.5f, 0};
        count.CountLine(reverse ? b : a, reverse ? a : b);
        count.CountLine(reverse ? c : b, reverse ? b : c);
        // Forward, the second line starts at b, where the first ended, so the points are a, b and
        // c. Reversed, the calls run b to a and then c to b; c is not where the first line ended,
        // so 2 + 2 = 4 points are added.
        EXPECT_EQ(record.pointCount, reverse ? 4 : 3);
        // Three cells along row 0 plus three up column 2, the corner cell counting for both lines.
        EXPECT_EQ(record.lineCount, 6);
        EXPECT_EQ(record.cellLineCounts[1], 1);
    }
}

TEST(SegmentCoverage, ArcsCoverTheCellsTheyBulgeIntoAndGraze)
{
    CBoxGrid grid = UnitGrid(3);
    grid.cellSize = 1;
    auto cells = [&](Point3f s, Point3f c, Point3f e, bool cw) {
        std::set<std::pair<int, int>> out;
        ForEachArcCell(grid, cw, s, c, e, [&](int cell) { out.insert({cell % 3, cell / 3}); });
        return out;
    };
    // Ends in cell (1, 0), bulging up into (1, 1).
    const auto bulge = cells({1.2f, 0.8f, 0}, {1.5f, 0.7f, 0}, {1.8f, 0.8f, 0}, true);
    // The radius is sqrt(0.09 + 0.01) = 0.316, so the top reaches y = 1.016, just inside row 1.
    // Looking at the two ends alone would miss that cell.
    EXPECT_EQ(bulge, (std::set<std::pair<int, int>>{{1, 0}, {1, 1}}));
    // Wholly inside one cell, away from its sides.
    const auto inside = cells({1.2f, 0.5f, 0}, {1.5f, 0.5f, 0}, {1.8f, 0.5f, 0}, false);
    // Anticlockwise from its left end the arc dips to y = 0.2. It keeps 0.2 away from the cell's
    // sides, enough to leave the neighbours out.
    EXPECT_EQ(inside, (std::set<std::pair<int, int>>{{1, 0}}));
    // Passing 0.03 below row 1 without entering it: within the margin.
    const auto near = cells({1.3f, 0.77f, 0}, {1.5f, 0.77f, 0}, {1.7f, 0.77f, 0}, true);
    EXPECT_TRUE(near.count({1, 1}));
}

TEST(SegmentCoverage, CountsEqualTheFilledEntriesOverARandomSoup)
{
    std::mt19937 random(4711);
    std::uniform_real_distribution<float> coordinate(0, 100), height(-5, 5);
    SRows rows({});
    // Mirrors the index of the point about to be appended. An AppendPoint without its next++ would
    // shift all later codes to the wrong points.
    std::uint64_t next = 0;
    for (int r = 0; r < 60; ++r) {
        std::vector<std::uint64_t> codes;
        for (int k = 0; k < 12; ++k) {
            const float x = coordinate(random), y = coordinate(random);
            rows.points.AppendPoint({x, y, height(random)});
            codes.push_back(next++);
            if (k % 4 == 1) {
                // An arc: centre, then an end on its circle.
                const float radius = 3 + coordinate(random) / 20;
                const float a = coordinate(random);
                // For k = 1 and 9 the arc is level: next has already moved on, so next - 1 is the
                // start point just added. For k = 5 centre and end share a height of their own, so
                // the arc climbs or falls.
                const float z = k % 8 == 1 ? rows.points.Point(next - 1).z : height(random);
                rows.points.AppendPoint({x - radius, y, z});
                codes.push_back(next++ | (k % 8 == 1 ? kClockwise : kAnticlockwise));
                rows.points.AppendPoint(
                    {x - radius + radius * std::cos(a), y + radius * std::sin(a), z});
                codes.push_back(next++);
            }
            if (k % 6 == 5) {
                rows.points.AppendPoint({x, y, 3});
                codes.push_back(next++ | kUpperVertical);
                rows.points.AppendPoint({x + 6, y, 0});
                codes.push_back(next++);
            }
        }
        rows.AddRow(codes);
    }
    for (const bool flatArcs : {true, false}) {
        SCOPED_TRACE(flatArcs);
        const std::vector<FGridC> views = rows.Views();
        ToolBoxSetRaw set(FMsArray(rows.points), views.data(), std::uint32_t(views.size()), 0.05,
                          true, false, true);
        // The count comes first because FillCells works from this record; the loop below then
        // holds the filled ranges against it cell by cell.
        ToolBoxSetCount record;
        set.CountEntries(record, {-10, 110}, {-10, 110}, 7.0f, {-10, 10}, flatArcs,
                         kToolBoxIdentity);
        set.FillCells(record);
        ASSERT_TRUE(set.built);
        EXPECT_EQ(set.pointCount, record.pointCount);
        // A row has 11 lines, so the soup has 660. Passing 700 takes segments entered in several
        // cells or as chords, the cases the stamps are there for.
        EXPECT_GT(set.lineEntries.size(), 700u);
        EXPECT_EQ(set.arcEntries.empty(), !flatArcs);
        for (std::size_t c = 0; c < set.cellLines.size(); ++c) {
            ASSERT_EQ(set.cellLines[c].end - set.cellLines[c].begin, record.cellLineCounts[c]);
            ASSERT_EQ(set.cellArcs[c].end - set.cellArcs[c].begin, record.cellArcCounts[c]);
        }
        // Over the cells every segment is met once per query, as over the
        // elements (vertical arcs as their chords).
        ChordVisitor cellsWalk;
        VisitToolBoxSetAroundPoint(set, cellsWalk, 50, 50, CBoxGrid::kEverything);
        std::map<std::int64_t, int> perId;
        for (const SCall& c : cellsWalk.calls)
            ++perId[c.id];
        EXPECT_EQ(perId.size(), 1u);  // without colours every id reads 0
        // Entries of one segment in several cells share a stamp, so distinct pointers count
        // segments: 3 cells give 3 entries, one stamp and one expected call. An entry without a
        // stamp is counted by itself.
        std::set<const std::int32_t*> multi;
        std::size_t single = 0;
        for (const LineEntry& e : set.lineEntries)
            e.stamp ? (void)multi.insert(e.stamp) : (void)++single;
        std::size_t arcsSingle = 0;
        for (const ArcEntry& e : set.arcEntries)
            e.stamp ? (void)multi.insert(e.stamp) : (void)++arcsSingle;
        EXPECT_EQ(cellsWalk.calls.size(), single + arcsSingle + multi.size());
    }
}

TEST(ToolBoxSetWalks, VerticalArcsReachOnlyVisitorsOfTheirChords)
{
    SRows rows({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    // Half a circle of radius 1 about (1, 0), standing upright in the plane y = 0.
    rows.AddRow({0, 1 | kUpperVertical, 2});
    const std::vector<FGridC> views = rows.Views();
    ToolBoxSetRaw set(FMsArray(rows.points), views.data(), 1, 0.01, true, false, true);
    set.BuildToolBoxSetRoundEverything(true, 1.0f, 0.0f);
    ASSERT_TRUE(set.built);
    // Without stored chords the zero lines expected below would prove nothing.
    ASSERT_FALSE(set.lineEntries.empty());
    LineOnlyVisitor lines;
    VisitToolBoxSetAroundPoint(set, lines, 1, 0, CBoxGrid::kEverything);
    EXPECT_EQ(lines.lines, 0);
    ChordVisitor chords;
    VisitToolBoxSetAroundPoint(set, chords, 1, 0, CBoxGrid::kEverything);
    EXPECT_GT(chords.calls.size(), 4u);
    for (const SCall& c : chords.calls) {
        EXPECT_EQ(c.kind, 'C');
        EXPECT_NEAR(std::hypot(c.start.x - 1, c.start.z), 1.0, 1e-6);
    }
}

TEST(ToolBoxSetWalks, CellWalkVisitsOnlyTheCellsWithinReach)
{
    const CBoxGrid grid = UnitGrid(10);
    std::set<int> cells;
    // d2 is a squared distance, hence the limit of 1.44: a corner neighbour gives 0.25 + 0.25 =
    // 0.5, the next ring 2.25.
    WalkCellsAroundPoint(grid, 5.5, 5.5, 1.2, [&](int cell, int, int, double d2) {
        EXPECT_LE(d2, 1.2 * 1.2);
        cells.insert(cell);
        return true;
    });
    // The 3 x 3 block around the point's cell, corners included (their
    // distance is 0.5 sqrt 2 < 1.2); the cells beyond lie 1.5 away.
    EXPECT_EQ(cells.size(), 9u);
    int visited = 0;
    // Converting NaN to an integer is undefined in C++, so such a position has to be turned away
    // before it becomes a cell index.
    WalkCellsAroundPoint(grid, std::nan(""), 5, 1, [&](int, int, int, double) {
        ++visited;
        return true;
    });
    EXPECT_EQ(visited, 0);
}
