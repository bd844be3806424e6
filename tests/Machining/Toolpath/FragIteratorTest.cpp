/*
 * Drives CFragIterator over small hand-made passes and checks the segments it stops at, their
 * kinds and what it measures or feeds from them. SPass holds the point and grid arrays, its Walk
 * starts an iterator between two positions, and SegmentsOf steps that iterator to its end. Later
 * tests walk a boundary stored in a database, or use WholeWalk with a CRecordingRange to see the
 * points that VisitPoints hands over. A new iterator already stands on its first segment, so loops
 * read first and call Next afterwards. A segment without length is still a stop, with loaded
 * false.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "Database/EntityStore.h"
#include "Geometry/FloatBox.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/RecordingRange.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessBoundary.h"

namespace {
// Segment data entries of the flag nibbles: 4 clockwise and 5 anticlockwise
// helical arcs, 6 and 7 the two vertical-arc forms.
constexpr std::uint64_t kClockwise = 0x4000000;
// The flag sits above the low digits, which hold a point index: kAnticlockwise | 1 is an arc entry
// whose centre is point 1.
constexpr std::uint64_t kAnticlockwise = 0x5000000;
constexpr std::uint64_t kUpperVertical = 0x6000000;

// A copy of what the walk shows at one stop, so that a whole walk can be compared with a list of
// expected values.
struct SSegment
{
    // The tables below write 1 for a straight line.
    std::int32_t kind;
    Cxyz<double> start, end;
    // False when the segment has no length; the walk still stops there.
    bool loaded;
    // Compares doubles exactly, which works because the tables use coordinates such as 0.5 and
    // 1.25 that binary floating point holds without rounding.
    bool operator==(const SSegment&) const = default;
};

// A pass over its own points: the arrays a walk reads.
struct SPass
{
    // The codes become grid entries in the order given, each naming a point by its index, so two
    // entries may share one point. The vectors array stays empty.
    SPass(const std::vector<Cxyz<float>>& pointList, const std::vector<std::uint64_t>& codes)
    {
        for (const Cxyz<float>& p : pointList)
            points.AppendPoint(p);
        std::vector<CGridVal> values;
        for (const std::uint64_t code : codes)
            values.push_back(CGridVal::FromCode(code));
        // A list that ends on the index it began with, such as 0, 1, 2, 3, 0, gives a closed grid;
        // 0, 1, 2, 3 names four separate points along an open line.
        grid = TGridC(values.data(), values.size());
    }

    // Takes an index into the point array, not into the grid, and widens the stored floats to the
    // doubles that positions use.
    Cxyz<double> Point(std::size_t i) const
    {
        const Cxyz<float> p = points.Point(i);
        return {p.x, p.y, p.z};
    }
    FragPosition At(std::uint64_t index, const Cxyz<double>& point, std::int32_t code) const
    {
        return {index, point, code};
    }
    // The positions are given in walking order, so a backwards walk takes the later grid position
    // as from and the earlier one as to.
    CFragIterator Walk(const FragPosition& from, const FragPosition& to, bool backwards) const
    {
        return CFragIterator(FMsArray(points), FMsArray(vectors), FGridC(grid), 0, from, to,
                             backwards);
    }

    TMsArray points;
    TMsArray vectors;
    TGridC grid;
};

// Leaves the walk used up at its last segment. Segments that are not loaded are collected too, so
// the size of the result is the number of stops.
std::vector<SSegment> SegmentsOf(CFragIterator& walk)
{
    std::vector<SSegment> segments;
    // Reads before the first Next, since the constructor has already set up the first segment; a
    // plain while loop would lose it.
    do
        segments.push_back({walk.kind, walk.start, walk.end, walk.loaded});
    while (walk.Next());
    return segments;
}

const std::vector<Cxyz<float>> kLine = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
}  // namespace

// A position's index names the grid entry at which its segment ends, and its point says where on
// that segment it lies. Index 2 with x 1.25 is therefore a quarter of the way from entry 1 to
// entry 2.
TEST(CFragIterator, WalksLinesBetweenPositionsForwardsAndBackwards)
{
    const SPass pass(kLine, {0, 1, 2, 3});
    struct Case
    {
        const char* name;
        FragPosition from, to;
        bool backwards;
        std::vector<SSegment> segments;
    };
    // In the third case the start at x 0.5 has index 1 and cuts the first segment to 0.5..1, the
    // segment 1..2 stays whole, and the end at x 2.5 has index 3 and cuts the last one to 2..2.5.
    // The fourth case covers the same stretch from the other side.
    const Case cases[] = {
        {"whole pass from index 0",
         {0, {0, 0, 0}, 0},
         {3, {3, 0, 0}, 2},
         false,
         {{1, {0, 0, 0}, {1, 0, 0}, true},
          {1, {1, 0, 0}, {2, 0, 0}, true},
          {1, {2, 0, 0}, {3, 0, 0}, true}}},
        {"start and end on one segment",
         {2, {1.25, 0, 0}, 0},
         {2, {1.75, 0, 0}, 2},
         false,
         {{1, {1.25, 0, 0}, {1.75, 0, 0}, true}}},
        {"inside segments at both ends",
         {1, {0.5, 0, 0}, 0},
         {3, {2.5, 0, 0}, 2},
         false,
         {{1, {0.5, 0, 0}, {1, 0, 0}, true},
          {1, {1, 0, 0}, {2, 0, 0}, true},
          {1, {2, 0, 0}, {2.5, 0, 0}, true}}},
        {"backwards: reverse order, ends exchanged",
         {3, {2.5, 0, 0}, 0},
         {1, {0.5, 0, 0}, 2},
         true,
         {{1, {2.5, 0, 0}, {2, 0, 0}, true},
          {1, {2, 0, 0}, {1, 0, 0}, true},
          {1, {1, 0, 0}, {0.5, 0, 0}, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFragIterator walk = pass.Walk(c.from, c.to, c.backwards);
        EXPECT_EQ(SegmentsOf(walk), c.segments);
    }
}

// No segment ends at entry 0, and entry 1 only carries the arc's centre, so the first index that
// can stand for a segment is 2.
TEST(CFragIterator, NormalisesIndexZeroPastASegmentDataEntry)
{
    const SPass pass({{1, 0, 0}, {0, 0, 0}, {-1, 0, 0}}, {0, kAnticlockwise | 1, 2});
    CFragIterator walk = pass.Walk({0, pass.Point(0), 0}, {2, pass.Point(2), 2}, false);
    EXPECT_EQ(walk.walkStart.index, 2u);
    EXPECT_EQ(walk.currentIndex, 2u);
    EXPECT_EQ(walk.kind, kSegmentHorizontalArc);
    // The half turn is the single segment of this pass, so there is nothing to step to.
    EXPECT_FALSE(walk.Next());
}

// The same three points are read with different flags. An arc with equal heights at both ends is
// horizontal and one that rises is a helix, while an arc whose radius comes out as zero falls back
// to a line.
TEST(CFragIterator, KindOfArcEntriesFollowsHeightsAndRadius)
{
    struct Case
    {
        const char* name;
        std::vector<Cxyz<float>> points;
        std::uint64_t data;
        std::int32_t kind;
        // Differs from kind in one row. With the centre on (-1, 0, 0) the forward end is at
        // distance 0, giving a line, but the backward end (1, 0, 0) is at distance 2, giving an
        // arc.
        std::int32_t backwardsKind;  // the radius is measured to the end in walking order
        bool helixSense;             // forwards
    };
    const Case cases[] = {
        {"flat helical entry",
         {{1, 0, 0}, {0, 0, 0}, {-1, 0, 0}},
         kAnticlockwise,
         kSegmentHorizontalArc,
         kSegmentHorizontalArc,
         false},
        {"rising helical entry",
         {{1, 0, 0}, {0, 0, 0}, {-1, 0, 2}},
         kClockwise,
         kSegmentHelix,
         kSegmentHelix,
         true},
        {"centre on the end point",
         {{1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}},
         kAnticlockwise,
         kSegmentLine,
         kSegmentHorizontalArc,
         false},
        {"upper vertical arc",
         {{1, 0, 0}, {0, 0, 0}, {-1, 0, 0}},
         kUpperVertical,
         kSegmentVerticalArc,
         kSegmentVerticalArc,
         false},
        {"entry of no known form",
         {{1, 0, 0}, {0, 0, 0}, {-1, 0, 0}},
         0xC000000,
         kSegmentArc,
         kSegmentArc,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SPass pass(c.points, {0, c.data | 1, 2});
        // Both positions carry index 2 because entry 1 is the centre: the arc from entry 0 to
        // entry 2 is one segment.
        CFragIterator forwards = pass.Walk({2, pass.Point(0), 0}, {2, pass.Point(2), 2}, false);
        EXPECT_TRUE(forwards.loaded);
        EXPECT_EQ(forwards.kind, c.kind);
        EXPECT_EQ(forwards.IsHelixSegment(), c.helixSense);
        EXPECT_EQ(forwards.IsVerticalArcOfKind6(), c.data == kUpperVertical);
        CFragIterator backwards = pass.Walk({2, pass.Point(2), 0}, {2, pass.Point(0), 2}, true);
        EXPECT_EQ(backwards.kind, c.backwardsKind);
        // The backwards walk begins at the grid's last point, so start and end have changed places
        // while the entry is the same.
        EXPECT_EQ(backwards.start, pass.Point(2));
        // Walking backwards turns the sense round in each row, so entries that are not clockwise
        // helical arcs answer true here.
        EXPECT_EQ(backwards.IsHelixSegment(), !c.helixSense);
        EXPECT_EQ(backwards.IsVerticalArcOfKind6(), c.data == kUpperVertical);
    }
}

// The centre is reported as stored, with its own height, even where the radius ignores that
// height.
TEST(CFragIterator, ArcRecordHoldsCentreAndRadius)
{
    // The centre lies 5 up and the end 3 up. In XY the end (0, 2) is 2 from the centre, while the
    // distance in space would be the root of 8.
    const SPass helix({{2, 0, 0}, {0, 0, 5}, {0, 2, 3}}, {0, kAnticlockwise | 1, 2});
    CFragIterator walk = helix.Walk({2, helix.Point(0), 0}, {2, helix.Point(2), 2}, false);
    EXPECT_EQ(walk.centre, (Cxyz<double>{0, 0, 5}));
    // XY distance for the helical kinds, whatever the centre's height.
    EXPECT_DOUBLE_EQ(walk.radius, 2);
    // Here the end lies straight above the centre, so an XY distance would be 0; a radius of 2
    // shows that height counts for the vertical kinds.
    const SPass vertical({{2, 0, 0}, {0, 0, 0}, {0, 0, 2}}, {0, kUpperVertical | 1, 2});
    CFragIterator upright =
        vertical.Walk({2, vertical.Point(0), 0}, {2, vertical.Point(2), 2}, false);
    EXPECT_DOUBLE_EQ(upright.radius, 2);
}

// Next still returns true for a segment between two equal points, so a caller has to look at
// loaded before using the current segment.
TEST(CFragIterator, DegenerateSegmentStaysInTheWalkUnloaded)
{
    const SPass pass({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2, 3});
    // Entries 1 and 2 name different points at the same place, which makes the second of the three
    // segments the empty one.
    CFragIterator walk = pass.Walk({1, pass.Point(0), 0}, {3, pass.Point(3), 2}, false);
    const std::vector<SSegment> segments = SegmentsOf(walk);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_TRUE(segments[0].loaded);
    EXPECT_FALSE(segments[1].loaded);
    EXPECT_TRUE(segments[2].loaded);
}

// Start and end are the same position here, yet the walk must go all the way round instead of
// stopping at once. After the four sides it makes one more stop that begins and ends at (0, 0, 0).
TEST(CFragIterator, WholeClosedPassEndsWithOneDegenerateSegmentAtTheSeam)
{
    const SPass square({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 3, 0});
    // The walk can only be expected to wrap on a closed grid, so the test stops here if the grid
    // did not come out closed.
    ASSERT_TRUE(square.grid.closed);
    CFragIterator walk = square.Walk({0, square.Point(0), 0}, {0, square.Point(0), 2}, false);
    EXPECT_TRUE(walk.mustWrap);
    const std::vector<SSegment> segments = SegmentsOf(walk);
    const std::vector<SSegment> expected = {{1, {0, 0, 0}, {1, 0, 0}, true},
                                            {1, {1, 0, 0}, {1, 1, 0}, true},
                                            {1, {1, 1, 0}, {0, 1, 0}, true},
                                            {1, {0, 1, 0}, {0, 0, 0}, true}};
    // Stops the test on a wrong size, because the lines below take the first four segments and
    // index the fifth.
    ASSERT_EQ(segments.size(), 5u);
    EXPECT_EQ(std::vector<SSegment>(segments.begin(), segments.begin() + 4), expected);
    EXPECT_FALSE(segments[4].loaded);
}

// The end lies before the start on the same segment, so equal indices alone must not be taken for
// a short walk within that segment.
TEST(CFragIterator, WrappingFragAtOneIndexGoesRoundThePass)
{
    const SPass square({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {0, 1, 2, 3, 0});
    // Start three quarters along the segment into 2, end a quarter along it.
    CFragIterator walk = square.Walk({2, {4, 3, 0}, 0}, {2, {4, 1, 0}, 2}, false);
    EXPECT_TRUE(walk.mustWrap);
    // Keeps the loaded segments only, so the expectation does not depend on where a stop without
    // length may fall.
    const std::vector<SSegment> loaded = [&] {
        std::vector<SSegment> kept;
        for (const SSegment& s : SegmentsOf(walk))
            if (s.loaded)
                kept.push_back(s);
        return kept;
    }();
    // The side from (4, 0, 0) to (4, 4, 0) is met twice: its last quarter opens the walk and its
    // first quarter closes it. The pieces are 1, 4, 4, 4 and 1 long.
    const std::vector<SSegment> expected = {{1, {4, 3, 0}, {4, 4, 0}, true},
                                            {1, {4, 4, 0}, {0, 4, 0}, true},
                                            {1, {0, 4, 0}, {0, 0, 0}, true},
                                            {1, {0, 0, 0}, {4, 0, 0}, true},
                                            {1, {4, 0, 0}, {4, 1, 0}, true}};
    EXPECT_EQ(loaded, expected);
}

// A walk that cannot reach its end must still finish, since callers loop on Next.
TEST(CFragIterator, WalkWhoseEndIsNeverMetStopsAtItsThirdPassOverTheStart)
{
    // The end names the arc's data entry, which the walk steps over.
    const SPass pass({{2, 0, 0}, {0, 0, 0}, {-2, 0, 0}, {-2, -2, 0}},
                     {0, kAnticlockwise | 1, 2, 3});
    CFragIterator walk = pass.Walk({2, pass.Point(2), 0}, {1, pass.Point(1), 2}, false);
    int steps = 0;
    // The limit of 100 turns a walk that never stops into a failed count instead of a test that
    // hangs.
    while (walk.Next() && steps < 100)
        ++steps;
    EXPECT_EQ(steps, 4);  // 2 to 3, round to 2, to 3, round to 2 again
    EXPECT_EQ(walk.wrapCount, 3u);
    // A default position as the end gives no target either, and here the first Next already
    // refuses.
    CFragIterator unset = pass.Walk({2, pass.Point(2), 0}, FragPosition{}, false);
    EXPECT_FALSE(unset.Next());
}

// Covers two ways to point outside: a position index beyond the grid, which ends quietly, and a
// grid entry that names a point the array does not have, which raises.
TEST(CFragIterator, PositionsOutsideThePassAreNeverRead)
{
    const SPass pass(kLine, {0, 1, 2, 3});
    EXPECT_EQ(FailureText([&] {
                  // The grid has four entries, so the end index 9 matches none of them.
                  CFragIterator walk = pass.Walk({1, pass.Point(0), 0}, {9, {}, 2}, true);
                  while (walk.Next()) {
                  }
              }),
              "<no exception>");
    // Entry 1 names point 1, but the array holds point 0 alone.
    const SPass broken({{0, 0, 0}}, {0, 1});
    // The exception comes from the constructor, as it loads the first segment; no Next is needed.
    // MaskedLine puts N for the line number, so the expected text does not change when the
    // iterator's source moves.
    EXPECT_EQ(MaskedLine(FailureText([&] {
                             broken.Walk({1, {}, 0}, {1, {}, 2}, false);
                         }),
                         "Machining\\Toolpath\\FragIterator"),
              "Generic algorithm failure. [exception thrown from "
              "Machining\\Toolpath\\FragIterator, line N.]");
}

// The first segment is a pure rise and the second climbs 4 over a run of 3, which covers both
// answers of GetSlope.
TEST(CFragIterator, SlopeAndPositionsOfTheCurrentSegment)
{
    const SPass upright({{0, 0, 0}, {0, 0, 5}, {3, 0, 9}}, {0, 1, 2});
    CFragIterator walk = upright.Walk({1, upright.Point(0), 0}, {2, upright.Point(2), 2}, false);
    // With no run in XY there is nothing to divide by, so a fixed value stands for the slope.
    EXPECT_EQ(walk.GetSlope(), CFragIterator::kVerticalSlope);
    ASSERT_TRUE(walk.Next());
    EXPECT_DOUBLE_EQ(walk.GetSlope(), 4.0 / 3.0);
    // The code depends on where the point falls: the segment's own end gives kEnd, a point between
    // the ends gives kInterior.
    EXPECT_EQ(walk.GetPosition(walk.end).code, FragPosition::kEnd);
    // The segment runs from (0, 0, 5) to (3, 0, 9), so its middle is (1.5, 0, 7). The given point
    // is off by 1 in y, at right angles to the segment, and drops straight onto that middle.
    const FragPosition inside = walk.GetPosition({1.5, 1, 7});
    EXPECT_EQ(inside.index, 2u);
    EXPECT_EQ(inside.code, FragPosition::kInterior);
    // Moved onto the segment.
    EXPECT_NEAR(inside.point.y, 0, 1e-12);
    EXPECT_NEAR(inside.point.x, 1.5, 1e-12);
}

// Both ends of the half turn lie on y 0, so a box of the ends alone would be flat. The turning
// sense decides whether the bulge reaches y 1 or y -1.
TEST(CFragIterator, ExtendBoxAddsArcExtremes)
{
    struct Case
    {
        const char* name;
        std::uint64_t data;
        float ymin, ymax;
    };
    const Case cases[] = {
        {"anticlockwise half turn passes +y", kAnticlockwise, 0, 1},
        {"clockwise half turn passes -y", kClockwise, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SPass pass({{1, 0, 0}, {0, 0, 0}, {-1, 0, 0}}, {0, c.data | 1, 2});
        CFragIterator walk = pass.Walk({2, pass.Point(0), 0}, {2, pass.Point(2), 2}, false);
        FloatBox box;
        walk.ExtendBox(box, {0, 0, 0, 1});
        // Three is the two ends plus the one extreme point between them.
        EXPECT_EQ(box.count, 3);
        EXPECT_EQ(box.ymin, c.ymin);
        EXPECT_EQ(box.ymax, c.ymax);
        EXPECT_EQ(box.xmin, -1);
        EXPECT_EQ(box.xmax, 1);
    }
    // The upper vertical form stands above its centre, so with radius 1 and both ends at height 0
    // the box must reach z 1.
    const SPass top({{1, 0, 0}, {0, 0, 0}, {-1, 0, 0}}, {0, kUpperVertical | 1, 2});
    CFragIterator walk = top.Walk({2, top.Point(0), 0}, {2, top.Point(2), 2}, false);
    FloatBox box;
    walk.ExtendBox(box, {0, 0, 0, 1});
    EXPECT_EQ(box.zmax, 1);
}

// The sense belongs to the walk and not to the stored loop: the same square is anticlockwise
// forwards and clockwise backwards.
TEST(CFragIterator, ClockwiseOfClosedLoops)
{
    const SPass anticlockwise({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 3, 0});
    CFragIterator a =
        anticlockwise.Walk({0, anticlockwise.Point(0), 0}, {0, anticlockwise.Point(0), 2}, false);
    EXPECT_FALSE(a.IsClockwise());
    CFragIterator b =
        anticlockwise.Walk({0, anticlockwise.Point(0), 0}, {0, anticlockwise.Point(0), 2}, true);
    EXPECT_TRUE(b.IsClockwise());
    // A circle of two clockwise half turns.
    const SPass circle({{1, 0, 0}, {0, 0, 0}, {-1, 0, 0}, {0, 0, 0}},
                       {0, kClockwise | 1, 2, kClockwise | 3, 0});
    // The chords of the two half turns run from (1, 0, 0) to (-1, 0, 0) and back and enclose no
    // area, so the answer has to come from the arcs themselves.
    CFragIterator c = circle.Walk({0, circle.Point(0), 0}, {0, circle.Point(0), 2}, false);
    EXPECT_TRUE(c.IsClockwise());
}

namespace {
// A committed boundary of one loop round the square of side 2 from the origin.
CEntityKey StoreSquareBoundary(CEntityDatabase& database)
{
    // Starts as no entity; the holder below creates the boundary and sets the key that is
    // committed and returned.
    CEntityKey key = kNoEntity;
    {
        // The holder lives only inside the block, so the boundary is filled and let go before it
        // is committed.
        CEntityHolderW<CTessBoundary> boundary(&database, kTypeTessBoundary, key);
        const SPass square({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {0, 1, 2, 3, 0});
        boundary->AppendLoop(FMsArray(square.points), FGridC(square.grid));
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}
}  // namespace

// The walk is built from a key and a pass number, and must give the same loop as one built
// straight from arrays: four sides of length 2, perimeter 8.
TEST(CFragIterator, PassConstructorWalksAStoredBoundary)
{
    SCapturedLogDatabase captured;
    const CEntityKey key = StoreSquareBoundary(captured.database);
    CFragIterator walk(captured.database, key, 0);
    double perimeter = 0;
    int loaded = 0;
    do {
        // In a do loop, continue jumps to the condition, so Next still runs and an unloaded
        // segment is passed over without repeating it.
        if (!walk.loaded)
            continue;
        ++loaded;
        perimeter += Length(walk.end - walk.start);
    } while (walk.Next());
    EXPECT_EQ(loaded, 4);
    EXPECT_DOUBLE_EQ(perimeter, 8);
    // The boundary holds a single loop, so pass 0 exists and pass 1 is refused with an exception.
    EXPECT_EQ(MaskedLine(FailureText([&] { CFragIterator(captured.database, key, 1); }),
                         "Machining\\Toolpath\\FragIterator"),
              "Record is not of expected type. [exception thrown from "
              "Machining\\Toolpath\\FragIterator, line N.]");
}

// A walk holds one reference to its toolpath; a copy would either hold a
// second one or take the source's, so walks only move.
static_assert(!std::is_copy_constructible_v<CFragIterator>);
static_assert(std::is_move_constructible_v<CFragIterator>);

// Moves a walk that is already under way, so the current segment has to travel with the toolpath
// reference.
TEST(CFragIterator, MovedWalkTakesTheToolpathReference)
{
    SCapturedLogDatabase captured;
    const CEntityKey key = StoreSquareBoundary(captured.database);
    {
        // Both walks end with this block, so that anything logged as they go is in the capture
        // when it is checked below.
        CFragIterator walk(captured.database, key, 0);
        ASSERT_TRUE(walk.Next());
        CFragIterator moved(std::move(walk));
        // Reads the moved-from walk on purpose: type 0 shows that it no longer refers to a
        // toolpath.
        EXPECT_EQ(walk.GetToolpathType(), 0);
        EXPECT_EQ(moved.GetToolpathType(), kTypeTessBoundary);
        EXPECT_EQ(moved.start, (Cxyz<double>{2, 0, 0}));
        EXPECT_EQ(moved.end, (Cxyz<double>{2, 2, 0}));
        // The moved walk goes on from where the source stood.
        ASSERT_TRUE(moved.Next());
        EXPECT_EQ(moved.start, (Cxyz<double>{2, 2, 0}));
    }
    EXPECT_TRUE(captured.window.Texts().empty());
}

// MeasureBetween returns the length passed in when asked about the walk's own ends and measures
// otherwise. The true length is 3, so an answer of 42 can only be the value handed in.
TEST(CFragIterator, MeasureBetweenTakesIndexZeroAsOne)
{
    const SPass pass(kLine, {0, 1, 2, 3});
    const CFragIterator walk = pass.Walk({0, pass.Point(0), 0}, {3, pass.Point(3), 2}, false);
    // The walk's own ends, the start given unnormalised: the known length.
    EXPECT_EQ(walk.MeasureBetween({0, pass.Point(0), 0}, {3, pass.Point(3), 2}, 42), 42);
    EXPECT_EQ(walk.MeasureBetween({1, pass.Point(0), 0}, {3, pass.Point(3), 2}, 42), 42);
    // Neither position is an end of the walk, so the pieces are added up: 0.5 to 1, 1 to 2 and 2
    // to 2.25 make 1.75.
    EXPECT_DOUBLE_EQ(walk.MeasureBetween({1, {0.5, 0, 0}, 0}, {3, {2.25, 0, 0}, 2}, 42), 1.75);
}

namespace {
// A walk loads such an entry as kSegmentArc, and VisitPoints feeds nothing for it.
constexpr std::uint64_t kUnknownFormEntry = 0xC000000;
const Quaternion kIdentity{0, 0, 0, 1};

// The whole pass, forwards or backwards.
CFragIterator WholeWalk(const SPass& pass, bool backwards = false)
{
    // The first and last positions are worked out from the grid, so tests need not spell out
    // indices. The grid must have entries, since the last index is count - 1.
    FGridC view(pass.grid);
    const std::uint64_t last = view.count - 1;
    // Goes through the grid entry to its point, which drops the flag bits and lets the last entry
    // of a closed pass read point 0.
    const auto at = [&](std::uint64_t i) {
        const Cxyz<float> p = pass.points.Point(GetGridPoint(view, i).PointIndex());
        return Cxyz<double>{p.x, p.y, p.z};
    };
    // The first segment ends at entry 1, or at entry 2 when entry 1 is an arc centre. The count is
    // checked first, so entry 1 is only looked at when another entry follows it.
    const std::uint64_t first = view.count > 2 && GetGridPoint(view, 1).IsArcCentre() ? 2 : 1;
    // kStart goes with the place where walking begins, which is the last grid entry when running
    // backwards.
    if (backwards)
        return pass.Walk({last, at(last), FragPosition::kStart}, {first, at(0), FragPosition::kEnd},
                         true);
    return pass.Walk({first, at(0), FragPosition::kStart}, {last, at(last), FragPosition::kEnd},
                     false);
}
}  // namespace

// The first segment visited feeds both its ends and later ones feed only their far end, so four
// vertices give four points, the first two with the same tag.
TEST(CFragIterator, VisitPointsTagsEachSegmentByItsLastVertex)
{
    const SPass pass({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 1, 2, 3});
    struct Case
    {
        const char* name;
        // The tag is stride times vertex index plus offset: with 5 and 2, vertices 1, 2 and 3 give
        // 7, 12 and 17.
        std::int64_t stride, offset;
        bool backwards;
        std::vector<std::pair<Cxyz<float>, std::int32_t>> fed;
    };
    const Case cases[] = {
        {"plain vertex index",
         1,
         0,
         false,
         {{{0, 0, 0}, 1}, {{1, 0, 0}, 1}, {{2, 0, 0}, 2}, {{3, 0, 0}, 3}}},
        {"stride 5, offset 2",
         5,
         2,
         false,
         {{{0, 0, 0}, 7}, {{1, 0, 0}, 7}, {{2, 0, 0}, 12}, {{3, 0, 0}, 17}}},
        // The tag names the toolpath's own vertex order, whichever way the
        // walk runs.
        {"backwards",
         5,
         2,
         true,
         {{{3, 0, 0}, 17}, {{2, 0, 0}, 17}, {{1, 0, 0}, 12}, {{0, 0, 0}, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFragIterator walk = WholeWalk(pass, c.backwards);
        CRecordingRange range({1, 0, 0});
        walk.VisitPoints(range, kIdentity, c.stride, c.offset);
        EXPECT_EQ(range.fed, c.fed);
        // The range measures along (1, 0, 0), so its limits are the smallest and largest x,
        // whichever way the walk runs.
        EXPECT_EQ(range.min, 0);
        EXPECT_EQ(range.max, 3);
    }
}

// The extreme depends on the direction of the range: along y, the half turn reaches furthest at
// (0, 1, 0), which is no vertex of the pass.
TEST(CFragIterator, VisitPointsFeedsArcExtremesAlongTheDirection)
{
    // A half turn anticlockwise from (1, 0) round the origin through (0, 1),
    // then a line on to (-1, 2).
    const SPass pass({{1, 0, 0}, {0, 0, 0}, {-1, 0, 0}, {-1, 2, 0}}, {0, kAnticlockwise | 1, 2, 3});
    CFragIterator walk = WholeWalk(pass);
    CRecordingRange alongY({0, 1, 0});
    walk.VisitPoints(alongY, kIdentity, 1, 0);
    // The arc feeds its start, its end and then the extreme twice, all tagged 2 for the entry at
    // which it ends. The line adds only its far end, tagged 3.
    const std::vector<std::pair<Cxyz<float>, std::int32_t>> expected = {
        {{1, 0, 0}, 2}, {{-1, 0, 0}, 2}, {{0, 1, 0}, 2}, {{0, 1, 0}, 2}, {{-1, 2, 0}, 3}};
    EXPECT_EQ(alongY.fed, expected);
    EXPECT_EQ(alongY.min, 0);
    // The maximum of 2 comes from the line's end, so the arc's own extreme is proved by the list
    // of fed points and not by this value.
    EXPECT_EQ(alongY.max, 2);

    // The upper vertical half circle from (1, 0, 0) to (-1, 0, 0) tops at z 1.
    const SPass vertical({{1, 0, 0}, {0, 0, 0}, {-1, 0, 0}}, {0, kUpperVertical | 1, 2});
    CFragIterator upright = WholeWalk(vertical);
    CRecordingRange alongZ({0, 0, 1});
    upright.VisitPoints(alongZ, kIdentity, 1, 0);
    EXPECT_FLOAT_EQ(alongZ.max, 1);
}

// Segments that are skipped must leave no trace: no point, no tag and no claim to have been the
// first one visited.
TEST(CFragIterator, VisitPointsPassesOverWhatItCannotFeed)
{
    struct Case
    {
        const char* name;
        std::vector<Cxyz<float>> points;
        std::vector<std::uint64_t> codes;
        std::vector<std::pair<Cxyz<float>, std::int32_t>> fed;
    };
    // In the last row the unknown arc feeds nothing, so the line after it counts as first and
    // feeds its start (-1, 0, 0) as well, with tag 3.
    const Case cases[] = {
        {"no valid segment", {{1, 0, 0}, {1, 0, 0}}, {0, 1}, {}},
        // A degenerate first segment does not count as visited: the next
        // one's start is still fed.
        {"degenerate first segment",
         {{1, 0, 0}, {1, 0, 0}, {2, 0, 0}},
         {0, 1, 2},
         {{{1, 0, 0}, 2}, {{2, 0, 0}, 2}}},
        {"arc of no known form",
         {{1, 0, 0}, {0, 0, 0}, {-1, 0, 0}, {-1, 3, 0}},
         {0, kUnknownFormEntry | 1, 2, 3},
         {{{-1, 0, 0}, 3}, {{-1, 3, 0}, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SPass pass(c.points, c.codes);
        CFragIterator walk = WholeWalk(pass);
        CRecordingRange range({1, 1, 0});
        walk.VisitPoints(range, kIdentity, 1, 0);
        EXPECT_EQ(range.fed, c.fed);
        // With no valid segment the count stays 0, which tells an untouched range from one that
        // was fed.
        EXPECT_EQ(range.count, static_cast<std::int32_t>(c.fed.size()));
    }
}

// The pass is a line from x 2 to x 3 followed by a half turn to (-3, 0, 0), so one call shows both
// treatments.
TEST(CFragIterator, VisitPointsTurnsLinesButNotArcs)
{
    // A quarter turn about Z, in the frame sense of the rotations.
    const double h = std::sqrt(0.5);
    const Quaternion quarter{0, 0, h, h};
    const SPass pass({{2, 0, 0}, {3, 0, 0}, {0, 0, 0}, {-3, 0, 0}}, {0, 1, kAnticlockwise | 2, 3});
    CFragIterator walk = WholeWalk(pass);
    CRecordingRange range({1, 0, 0});
    walk.VisitPoints(range, quarter, 1, 0);
    // Guards the indexing below, which reads the first three fed points.
    ASSERT_GE(range.fed.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
        // The expected place comes from QuaternionRotate itself, so the loop asks for agreement
        // with that function; the check on y then rules out a rotation that did nothing.
        const Cxyz<double> turned = QuaternionRotate(quarter, Cxyz<double>{2.0 + i, 0, 0});
        EXPECT_NEAR(range.fed[i].first.x, turned.x, 1e-6);
        EXPECT_NEAR(range.fed[i].first.y, turned.y, 1e-6);
        EXPECT_NEAR(std::abs(turned.y), 2.0 + i, 1e-6);  // it did turn
    }
    // The arc's end as it lies.
    EXPECT_EQ(range.fed[2].first, (Cxyz<float>{-3, 0, 0}));
}

// The quaternions (0, 0, 0, 1) and (0, 0, 0, -1) describe the same rotation but lead ExtendBox
// along different routes, which have to agree.
TEST(CFragIterator, ExtendBoxOverPlainLinesMatchesTheSegmentWalk)
{
    // Repeated points make segments of no length, which bound nothing; the
    // half turn of the rotation about Z is the identity, but is walked
    // segment by segment.
    const SPass pass({{0, 0, 0}, {0, 0, 0}, {2, 1, 0}, {2, 1, 0}, {3, -1, 4}, {3, -1, 4}},
                     {0, 1, 2, 3, 4, 5});
    struct Case
    {
        const char* name;
        FragPosition from, to;
    };
    // Index 2 ends the segment from (0, 0, 0) to (2, 1, 0), so (1, 0.5, 0) is its middle, and
    // (2.5, 0, 2) is the middle of the one ending at index 4. Indices 1, 3 and 5 end segments
    // without length.
    const Case cases[] = {
        {"the whole pass", {1, pass.Point(0), 0}, {5, pass.Point(5), 2}},
        {"from inside one segment to inside another", {2, {1, 0.5, 0}, 1}, {4, {2.5, 0, 2}, 1}},
        {"within one segment", {2, {0.5, 0.25, 0}, 1}, {2, {1.5, 0.75, 0}, 1}},
        {"of no length", {1, pass.Point(0), 0}, {1, pass.Point(0), 2}},
        {"from a repeated point", {3, pass.Point(3), 0}, {5, pass.Point(5), 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFragIterator fast = pass.Walk(c.from, c.to, false);
        CFragIterator walked = pass.Walk(c.from, c.to, false);
        FloatBox a;
        FloatBox b;
        fast.ExtendBox(a, {0, 0, 0, 1});
        walked.ExtendBox(b, {0, 0, 0, -1});
        // The number of points taken in must match too, not just the limits, as equal limits could
        // hide a point fed twice or left out.
        EXPECT_EQ(a.count, b.count);
        EXPECT_EQ(std::vector<float>({a.xmin, a.xmax, a.ymin, a.ymax, a.zmin, a.zmax}),
                  std::vector<float>({b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax}));
        // ExtendBox moves the walk, so the quick route has to leave it on the same segment and in
        // the same state as stepping would.
        EXPECT_EQ(fast.currentIndex, walked.currentIndex);
        EXPECT_EQ(fast.loaded, walked.loaded);
        EXPECT_EQ(fast.HasNext(), walked.HasNext());
    }
}
