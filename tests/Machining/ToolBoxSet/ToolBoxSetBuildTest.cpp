/*
 * Checks how a tool box set sorts segments and arcs into grid cells, and how queries walk them
 * afterwards. Most tests fill an SRows with points and rows, wrap it in an SRawSet, build it, then
 * read the grid, entries, keys and stamps directly or count the calls a RecordingVisitor receives.
 * Builds go either through BuildToolBoxSetRoundEverything, which works out the region itself, or
 * through BuildCells with an explicit region, where a test needs to know the cell borders. The
 * memory budget tests swap the process-wide memory reader for the length of a scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "Geometry/GridC.h"
#include "Geometry/GridVal.h"
#include "Geometry/MsArray.h"
#include "Machining/ToolBoxSet/SegmentCoverage.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Machining/ToolBoxSet/ToolBoxSetWalks.h"
#include "Machining/ToolBoxSet/ToolBoxSetFixtures.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"

namespace {
constexpr const char* kBadInput = "Bad input data.";

// A raw set over the rows, with its views kept alive beside it.
struct SRawSet
{
    explicit SRawSet(const SRows& rows, bool includeAll = true, bool colours = false,
                     double tolerance = -1)
        : views(rows.Views()),
          set(FMsArray(rows.points), views.data(), static_cast<std::uint32_t>(views.size()),
              tolerance, includeAll, colours, true)
    {
    }
    // Must stay declared above set: members are initialised in declaration order, and the set's
    // constructor is handed views.data().
    std::vector<FGridC> views;
    ToolBoxSetRaw set;
};

// A memory reader the tests set the free page file of.
std::uint64_t g_freeBytes = 0;
bool SmallMemory(SMemoryStatus& status)
{
    status.availablePageFile = g_freeBytes;
    // A fixed 2^40 bytes of physical memory leaves the free page file as the one figure a test
    // varies.
    status.totalPhysical = std::uint64_t(1) << 40;
    return true;
}

struct SMemoryOverride
{
    // Dividing by three with rounding up and then taking four keeps the budget from falling short:
    // 10 bytes give 12 / 3 * 4 = 16 free, three quarters of which is 12. A budget of 0 stays 0.
    explicit SMemoryOverride(std::uint64_t budgetBytes)
    {
        // Rounded up: the budget is three quarters of whole quarters.
        g_freeBytes = (budgetBytes + 2) / 3 * 4;
        previous = SetToolBoxSetMemoryReader(&SmallMemory);
    }
    // Puts the earlier reader back, so that a failed assertion leaving the test early does not
    // pass the small budget on to later tests.
    ~SMemoryOverride() { SetToolBoxSetMemoryReader(previous); }
    ToolBoxSetMemoryReader previous;
};

std::size_t EntriesOf(const CellRange<LineEntry>& r)
{
    return static_cast<std::size_t>(r.end - r.begin);
}
}  // namespace

TEST(ToolBoxSet, AutomaticCellSizeAndTheSharedPointsOfAPolyline)
{
    // A region 10 wide and 10 000 long: 0.002 x 12 is below the least size.
    SRows tall({{0, 0, 0}, {10, 10000, 0}});
    tall.AddRow({0, 1});
    SRawSet a(tall);
    // The -1 asks for an automatic cell size.
    a.set.BuildToolBoxSetRoundEverything(true, -1.0f, 0.0f);
    ASSERT_TRUE(a.set.built);
    EXPECT_EQ(a.set.grid.cellSize, 10.0f);

    // Five segments in one cell store six points; each lies in one cell
    // and has no stamp.
    SRows poly({{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {3, 2, 0}, {3, 3, 0}, {4, 3, 0}});
    poly.AddRow({0, 1, 2, 3, 4, 5});
    SRawSet b(poly);
    b.set.BuildToolBoxSetRoundEverything(true, 100.0f, 0.0f);
    ASSERT_TRUE(b.set.built);
    // Neighbouring segments share their common point; stored separately, the five would take ten.
    EXPECT_EQ(b.set.pointCount, 6);
    EXPECT_EQ(b.set.lineEntries.size(), 5u);
    for (const LineEntry& e : b.set.lineEntries)
        EXPECT_EQ(e.stamp, nullptr);
    EXPECT_TRUE(b.set.stamps.empty());
    EXPECT_EQ(b.set.visitStamp, 1);
}

TEST(ToolBoxSet, ASegmentOverFourCellsSharesOneStampAndIsVisitedOnce)
{
    SRows rows({{1, 1, 0}, {39, 1, 0}, {2, 2, 0}, {3, 2, 0}});
    rows.AddRow({0, 1});
    rows.AddRow({2, 3});
    SRawSet s(rows);
    // Cells of 10 from -1: the long segment crosses four columns.
    s.set.BuildCells({-1, 41}, {-1, 9}, {-1, 1}, 10.0f, true, kToolBoxIdentity);
    ASSERT_TRUE(s.set.built);
    ASSERT_EQ(s.set.grid.nx, 4);
    // Four entries for the long segment, one in each column, and one for the short segment.
    EXPECT_EQ(s.set.lineEntries.size(), 5u);
    EXPECT_EQ(s.set.stamps.size(), 1u);
    std::int32_t* shared = nullptr;
    for (const LineEntry& e : s.set.lineEntries) {
        if (e.points[0].x == 1) {
            ASSERT_NE(e.stamp, nullptr);
            if (shared) {
                EXPECT_EQ(e.stamp, shared);
            }
            shared = e.stamp;
        } else {
            EXPECT_EQ(e.stamp, nullptr);
        }
    }
    // Each query has to meet the long segment once and no more, although four cells list it.
    // Repeating the query shows that a stamp left by one does not hide the segment from the next.
    for (int query = 0; query < 3; ++query) {
        RecordingVisitor v;
        VisitToolBoxSetAroundPoint(s.set, v, 20, 1, CBoxGrid::kEverything);
        ASSERT_EQ(v.calls.size(), 2u);
        // Two calls alone could be the long segment met twice; different start points show that
        // both segments were visited.
        EXPECT_NE(v.calls[0].start.x, v.calls[1].start.x);
    }
}

TEST(ToolBoxSet, KeysAreTheLowestHeightOfEachPieceAndSortAscending)
{
    SRows rows({{1, 1, 0}, {19, 1, 18}, {2, 2, 5}, {3, 2, 5}});
    rows.AddRow({0, 1});
    rows.AddRow({2, 3});
    SRawSet s(rows);
    // Along the sloping segment z is x - 1, so its piece in the left cell runs from z 0 to 9.005
    // and its piece in the right cell from 9.005 to 18. The level segment lies in the left cell
    // only.
    s.set.BuildCells({0, 20.01f}, {0, 10}, {-1, 20}, 10.0f, true, kToolBoxIdentity);
    ASSERT_TRUE(s.set.built);
    ASSERT_EQ(s.set.grid.nx, 2);
    const CellRange<LineEntry>& left = s.set.cellLines[0];
    const CellRange<LineEntry>& right = s.set.cellLines[1];
    ASSERT_EQ(EntriesOf(left), 2u);
    ASSERT_EQ(EntriesOf(right), 1u);
    // The sloping one enters the right cell at x 10.005, z 9.005; it starts
    // in the left at z 0, below the level one at 5.
    EXPECT_FLOAT_EQ(left.begin[0].Key(), 0.0f);
    EXPECT_FLOAT_EQ(left.begin[1].Key(), 5.0f);
    EXPECT_NEAR(right.begin[0].Key(), 9.005f, 1e-3);

    // Descending keys take the highest z of each piece, highest first.
    SRawSet d(rows);
    // Set before the build, because the keys and their order are worked out while the cells are
    // filled.
    d.set.keyOrder = 1;
    d.set.BuildCells({0, 20.01f}, {0, 10}, {-1, 20}, 10.0f, true, kToolBoxIdentity);
    // The order in the left cell turns round: the sloping piece now counts by its top, 9.005, and
    // still comes before the level one at 5, while the right cell's key becomes the end point's
    // 18.
    EXPECT_NEAR(d.set.cellLines[0].begin[0].Key(), 9.005f, 1e-3);
    EXPECT_FLOAT_EQ(d.set.cellLines[0].begin[1].Key(), 5.0f);
    EXPECT_FLOAT_EQ(d.set.cellLines[1].begin[0].Key(), 18.0f);
}

TEST(ToolBoxSet, ArcsWithoutATolerancePassAsTheirChordsAndFlatArcsAsArcs)
{
    // A half circle about (5, 5), radius 3, clockwise from (2, 5) to (8, 5).
    SRows rows({{2, 5, 0}, {5, 5, 0}, {8, 5, 0}});
    // An arc takes three codes: start, centre with the direction flag or'ed in, and end.
    rows.AddRow({0, 1 | kClockwise, 2});
    {
        SRawSet chords(rows);
        // With false the arc may not stay an arc, and the tolerance of -1 gives nothing to divide
        // it by, so one chord from start to end is left.
        chords.set.BuildToolBoxSetRoundEverything(false, 100.0f, 0.0f);
        ASSERT_TRUE(chords.set.built);
        EXPECT_TRUE(chords.set.arcEntries.empty());
        ASSERT_EQ(chords.set.lineEntries.size(), 1u);
        EXPECT_EQ(chords.set.lineEntries[0].points[0], (Point3f{2, 5, 0}));
        EXPECT_EQ(chords.set.lineEntries[0].points[1], (Point3f{8, 5, 0}));
    }
    {
        SRawSet arcs(rows);
        arcs.set.BuildToolBoxSetRoundEverything(true, 100.0f, 0.0f);
        ASSERT_EQ(arcs.set.arcEntries.size(), 1u);
        EXPECT_TRUE(arcs.set.arcEntries[0].arcSense);
        // For an arc entry the middle point is the centre, which is why three points are stored
        // for one arc.
        EXPECT_EQ(arcs.set.arcEntries[0].points[1], (Point3f{5, 5, 0}));
        EXPECT_EQ(arcs.set.pointCount, 3);
    }
    {
        // With a tolerance the chords lie on the arc.
        SRawSet fine(rows, true, false, 0.01);
        fine.set.BuildToolBoxSetRoundEverything(false, 100.0f, 0.0f);
        EXPECT_GT(fine.set.lineEntries.size(), 4u);
        // Only the stored chord ends are checked: each has to lie 3 from the centre. The middle of
        // a chord lies closer in by its nature.
        for (int i = 0; i < fine.set.pointCount; ++i) {
            const Point3f& p = fine.set.points[std::size_t(i)];
            EXPECT_NEAR(std::hypot(p.x - 5.0, p.y - 5.0), 3.0, 1e-5);
        }
    }
}

TEST(ToolBoxSet, ARotatedBuildChordsItsArcsAndTurnsTheChordPoints)
{
    SRows rows({{2, 5, 0}, {5, 5, 0}, {8, 5, 0}});
    rows.AddRow({0, 1 | kAnticlockwise, 2});
    SRawSet s(rows, true, false, 0.01);
    // A quarter turn about x: (x, y, z) is expressed as (x, z, -y).
    const Quaternion q = QuaternionFromAxisAngle({1, 0, 0}, std::acos(-1.0) / 2);
    // Arcs are allowed here (true), but the turn stands this one upright in the grid's frame, so
    // it is no longer flat there and has to be divided. The region is given in the turned frame.
    s.set.BuildCells({-10, 20}, {-20, 20}, {-20, 20}, 5.0f, true, q);
    ASSERT_TRUE(s.set.built);
    EXPECT_TRUE(s.set.arcEntries.empty());
    ASSERT_FALSE(s.set.lineEntries.empty());
    for (int i = 0; i < s.set.pointCount; ++i) {
        const Point3f& p = s.set.points[std::size_t(i)];
        // Turning each stored point back must land it on the original circle at z 0; the margin of
        // 1e-4 leaves room for float rounding.
        const Cxyz<double> back = QuaternionRotateBack(q, {p.x, p.y, p.z});
        EXPECT_NEAR(std::hypot(back.x - 5.0, back.y - 5.0), 3.0, 1e-4);
        EXPECT_NEAR(back.z, 0.0, 1e-4);
    }
}

TEST(ToolBoxSet, TheQueryAfterStampMinusOneClearsEveryStamp)
{
    SRows rows({{1, 1, 0}, {39, 1, 0}});
    rows.AddRow({0, 1});
    SRawSet s(rows);
    s.set.BuildCells({-1, 41}, {-1, 9}, {-1, 1}, 10.0f, true, kToolBoxIdentity);
    ASSERT_EQ(s.set.stamps.size(), 1u);
    // 77 plays a stamp left behind by an earlier query. After -1 the counter would reach 0, the
    // value of a cleared stamp, so it skips to 1 and the stamps are cleared; otherwise old stamps
    // could match the restarted numbers and hide segments.
    s.set.stamps[0] = 77;
    s.set.visitStamp = -1;
    s.set.NextVisitStamp();
    EXPECT_EQ(s.set.visitStamp, 1);
    EXPECT_EQ(s.set.stamps[0], 0);
    s.set.NextVisitStamp();
    EXPECT_EQ(s.set.visitStamp, 2);
    // The counter runs on through the negative values to -1.
    s.set.visitStamp = std::numeric_limits<std::int32_t>::max();
    s.set.NextVisitStamp();
    EXPECT_EQ(s.set.visitStamp, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(s.set.stamps[0], 0);
}

TEST(ToolBoxSet, BudgetRetriesWithLargerCellsAtMostTenTimes)
{
    // A diagonal over a wide region: the need falls as the cells grow.
    SRows rows({{0, 0, 0}, {100000, 20, 0}});
    rows.AddRow({0, 1});
    struct Case
    {
        const char* name;
        float fitsAt;  // the first cell size whose need fits the budget
        bool built;
    };
    // Each try multiplies the cell size by 2.5: 10, 25, 62.5 and so on to about 38147 at the
    // tenth. An eleventh would use about 95367, still less than the region's width of 100002, so
    // the last case ends by the number of tries and not by the region.
    const Case cases[] = {
        {"first try", 10.0f, true},
        {"third try", 62.5f, true},
        {"tenth try", 10.0f * std::pow(2.5f, 9), true},
        {"never within ten", 10.0f * std::pow(2.5f, 10), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The need at the size where it should first fit.
        SRawSet probe(rows);
        ToolBoxSetCount record;
        // Has to run before the estimate, since it also lays out the grid whose cell count is read
        // next. The region matches the one given to BuildCells below, or the need would belong to
        // another grid.
        probe.set.CountEntries(record, {-1, 100001}, {-1, 21}, c.fitsAt, {-1, 1}, true,
                               kToolBoxIdentity);
        const std::uint64_t need = ToolBoxSet::EstimateBytes(record, probe.set.grid.count);
        SMemoryOverride budget(need);
        SRawSet s(rows);
        s.set.BuildCells({-1, 100001}, {-1, 21}, {-1, 1}, 10.0f, true, kToolBoxIdentity);
        EXPECT_EQ(s.set.built, c.built);
        if (c.built) {
            // Compared as floats with a margin, as repeated multiplication by 2.5 may round
            // differently from std::pow.
            EXPECT_FLOAT_EQ(s.set.grid.cellSize, c.fitsAt);
        }
    }
    // Cells outgrowing the region stop the tries early.
    SMemoryOverride none(0);
    SRows small({{0, 0, 0}, {30, 30, 0}});
    small.AddRow({0, 1});
    SRawSet s(small);
    s.set.BuildToolBoxSetRoundEverything(true, 10.0f, 0.0f);
    EXPECT_FALSE(s.set.built);
    RecordingVisitor v;
    VisitToolBoxSetAroundPoint(s.set, v, 0, 0, 1);
    EXPECT_EQ(v.calls.size(), 1u);  // the unbuilt set walks its elements
}

TEST(ToolBoxSet, EmptyOrNotANumberRegionsStayUnbuilt)
{
    SCapturedLogDatabase log;
    // Makes the capturing database current for this thread before the build, so that its message
    // lands in log.
    CScopedThreadDatabase thread(&log.database);
    SRows none({});
    SRawSet empty(none);
    empty.set.BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);
    EXPECT_FALSE(empty.set.built);
    const std::vector<std::string> lines = log.window.Texts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("ToolBoxSet::BuildToolBoxSetRoundEverything: Attempting to build "
                            "boxset for invalid region"),
              std::string::npos);

    SRows nan({{0, 0, 0}, {std::nanf(""), 5, 0}, {5, 5, 0}});
    nan.AddRow({0, 1, 2});
    SRawSet s(nan);
    s.set.BuildCells({-1, 10}, {-1, 10}, {-1, 1}, 1.0f, true, kToolBoxIdentity);
    ASSERT_TRUE(s.set.built);
    // The segments through the point that is not a number are left out.
    EXPECT_TRUE(s.set.lineEntries.empty());
    // Reset by hand: a true left over from the build above would otherwise be mistaken for the
    // result of the next call.
    s.set.built = false;
    s.set.BuildCells({std::nanf(""), 10}, {-1, 10}, {-1, 1}, 1.0f, true, kToolBoxIdentity);
    EXPECT_FALSE(s.set.built);
}

TEST(ToolBoxSet, BadInputRaises)
{
    SRows rows({{0, 0, 0}, {1, 1, 0}});
    rows.AddRow({0, 5});
    // A row naming point 5 of two is refused while the set is being constructed. rfind from
    // position 0 tests that the text starts with kBadInput, whatever follows it.
    EXPECT_EQ(FailureText([&] { SRawSet s(rows); }).rfind(kBadInput, 0), 0u);
    EXPECT_EQ(FailureText([] { ToolBoxSet set(nullptr, kNoEntity, 101); }),
              "Bad input data. [exception thrown from Evaluator\\evaBase, line 24.]");
    EXPECT_EQ(FailureText([] { ToolBoxSet set(nullptr, kNoEntity, 100); }), "<no exception>");
}

TEST(ToolBoxSet, FragHolderRefusesOtherSets)
{
    SRows rows({});
    EvaBase* raw = new ToolBoxSetRaw(FMsArray(rows.points), nullptr, 0, -1, true, false, false);
    CToolBoxFragsHolder holder;
    EXPECT_EQ(FailureText([&] { holder.Take(raw); }),
              "Entity wrong type in evaluator. [exception thrown from evaluator\\EvaluatorHolder, "
              "line 267.]");
    // After a refusal the pointer is left as it was and the set still belongs to the caller, who
    // deletes it.
    EXPECT_NE(raw, nullptr);
    delete raw;
}

TEST(ToolBoxSet, RowSkipTablesPointToTheNextRowsWithEntries)
{
    SRows rows({{0.5f, 0.5f, 0}, {0.6f, 0.6f, 0}, {0.5f, 3.5f, 0}, {0.6f, 3.6f, 0}});
    rows.AddRow({0, 1});
    rows.AddRow({2, 3});
    SRawSet s(rows);
    s.set.BuildCells({0, 2}, {0, 5.01f}, {-1, 1}, 1.0f, true, kToolBoxIdentity);
    ASSERT_EQ(s.set.grid.ny, 5);
    s.set.BuildRowSkipTables();
    const std::int32_t nx = s.set.grid.nx;
    // Rows 0 and 3 hold the entries. Each table names the nearest filled row strictly above or
    // below: row 3 finds 0 below it and none above. No such row is shown by ny (5) going up and by
    // -1 going down.
    const std::int32_t up[] = {3, 3, 3, 5, 5}, down[] = {-1, 0, 0, 0, 3};
    for (int row = 0; row < 5; ++row) {
        // The tables have one value per cell; row * nx picks the first column of each row.
        EXPECT_EQ(s.set.rowUp[std::size_t(row * nx)], up[row]) << row;
        EXPECT_EQ(s.set.rowDown[std::size_t(row * nx)], down[row]) << row;
    }
}

TEST(ToolBoxSet, CellSizesThatAreNoPositiveNumberAreAutomatic)
{
    SRows rows({{0, 0, 0}, {10, 10000, 0}});
    rows.AddRow({0, 1});
    for (const float size : {0.0f, -3.0f, std::nanf("")}) {
        SRawSet s(rows);
        s.set.BuildToolBoxSetRoundEverything(true, size, 0.0f);
        ASSERT_TRUE(s.set.built);
        EXPECT_EQ(s.set.grid.cellSize, 10.0f);
    }
}

TEST(ToolBoxSet, ArcEntriesAreNeverCutShortByTheLineStop)
{
    // Two flat arcs in one cell, the lower one second: a walk that stops its
    // lines at once still meets both.
    SRows rows({{1, 2, 5}, {2, 2, 5}, {3, 2, 5}, {1, 3, 1}, {2, 3, 1}, {3, 3, 1}});
    rows.AddRow({0, 1 | kClockwise, 2});
    rows.AddRow({3, 4 | kClockwise, 5});
    SRawSet s(rows);
    s.set.BuildCells({0, 10}, {0, 10}, {-1, 6}, 20.0f, true, kToolBoxIdentity);
    ASSERT_EQ(s.set.arcEntries.size(), 2u);
    // VisitCellEntries is called directly here, without a query around it to move the stamp on, so
    // the test does that itself.
    s.set.NextVisitStamp();
    RecordingVisitor v;
    // The stop test returns true for any line, the strictest case there is.
    VisitCellEntries(s.set, 0, v, [](const LineEntry&) { return true; });
    ASSERT_EQ(v.calls.size(), 2u);
    EXPECT_EQ(v.calls[1].start.z, 1);
}

TEST(ToolBoxSet, GetCutterNarrowsByTheRadialOffset)
{
    ToolBoxSet set(nullptr, kNoEntity, 0);
    set.cutter.InitFromRadii(5, 1);
    EXPECT_EQ(set.GetCutter().radius, 5);
    set.cutterRadialOffset = 1e-7;
    // An offset as small as 1e-7 counts as none, and the radius stays exactly 5.
    EXPECT_EQ(set.GetCutter().radius, 5);
    set.cutterRadialOffset = 0.5;
    const CCutter narrowed = set.GetCutter();
    EXPECT_EQ(narrowed.radius, 4.5);
    // Only the radius shrinks, 5 - 0.5 = 4.5; the corner radius is kept.
    EXPECT_EQ(narrowed.cornerRadius, 1);
}

TEST(ToolBoxSetRaw, RowsAreReleasedAfterTheFillUnlessKept)
{
    SRows rows({{1, 1, 0}, {5, 1, 0}, {5, 5, 0}});
    rows.AddRow({0, 1, 2});
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        const std::vector<FGridC> views = rows.Views();
        ToolBoxSetRaw set(FMsArray(rows.points), views.data(), 1, -1, true, false, keep);
        // The region is known from construction, before any cells exist.
        EXPECT_EQ(set.region.xmax, 5.0f);
        set.BuildToolBoxSetRoundEverything(true, 2.0f, 0.0f);
        ASSERT_TRUE(set.built);
        EXPECT_EQ(set.rawReleased, !keep);
        EXPECT_EQ(set.rowCount, keep ? 1u : 0u);
        RecordingVisitor v;
        VisitToolBoxSetAroundPoint(set, v, 3, 3, CBoxGrid::kEverything);
        // Both segments are still found once the rows are gone, so the walk of a built set must
        // not depend on them.
        EXPECT_EQ(v.calls.size(), 2u);
    }
    SRows none({});
    ToolBoxSetRaw empty(FMsArray(none.points), nullptr, 0, -1, true, false, false);
    EXPECT_EQ(empty.region.count, 0);
    // With no points xmin lies above xmax, an inverted region that contains nothing; count is what
    // tells it apart.
    EXPECT_EQ(empty.region.xmin, 99999.99f);
    EXPECT_EQ(empty.region.xmax, -8.88888e28f);
}

// A segment to a point far out spans the whole of a grid at its cell cap:
// the cells and entries stay within what the set's points hold, however
// many segments reach that far.
TEST(ToolBoxSet, SegmentsToAFarPointCostWhatTheyHoldNotTheGridsCap)
{
    const Cxyz<float> far[] = {{1e15f, 5, 0}, {5, -1e18f, 0}, {2.3e20f, 1.2e10f, 0}};
    for (const Cxyz<float>& point : far) {
        for (const int segments : {1, 300}) {
            SCOPED_TRACE(std::to_string(point.x) + ", " + std::to_string(point.y) + ": " +
                         std::to_string(segments));
            std::vector<Cxyz<float>> points = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
            SRows rows(points);
            rows.AddRow({0, 1, 2});
            for (int i = 0; i < segments; ++i) {
                // Taken before the two points are appended, so start and start + 1 name exactly
                // this segment's points.
                const auto start = static_cast<std::uint64_t>(rows.points.PointCount());
                // The starts climb the edge at x 10, from y 0 to just under 10 for 300 segments,
                // so they are not all the same segment.
                rows.points.AppendPoint({10, i / 30.0f, 0});
                rows.points.AppendPoint(point);
                rows.AddRow({start, start + 1});
            }
            SRawSet s(rows);
            s.set.BuildToolBoxSetRoundEverything(true, 10.0f, 0.0f);
            ASSERT_TRUE(s.set.built);
            const std::uint64_t held = ToolBoxSet::kCellBytes * std::uint64_t(s.set.grid.count) +
                                       sizeof(LineEntry) * s.set.lineEntries.size();
            // 12 bytes for the three floats of a point: three points of the corner row and two for
            // each segment, so 60 bytes for one segment and 7236 for 300. The limit grows with
            // these bytes and not with the distance of the far point.
            const std::uint64_t pointBytes = 12 * (3 + 2 * std::uint64_t(segments));
            EXPECT_LE(held,
                      CBoxGrid::kContentFloorBytes + ToolBoxSet::kBytesPerPointByte * pointBytes);
        }
    }
}
