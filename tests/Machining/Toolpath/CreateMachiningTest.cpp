/*
 * Feeds moves and arcs to a CCreateMachining and checks both the positions and grid codes it
 * gathers and the toolpaths it writes. Moves collect in a pending pass, which is written when the
 * toolpath type or index changes, when a plane is set, when FlushPass is called or when the
 * builder is destroyed. After a change of type or index the new pass normally begins with the last
 * written position, so the order of calls decides what a test finds. A grid code keeps the
 * position's index in its low 20 bits, with the arc kind, the no-draw flag and the feed bin above
 * them. Tests read the pending arrays before a write and the stored entity through a holder after
 * it.
 */
#include "Machining/Toolpath/CreateMachining.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <cmath>
#include <limits>
#include <vector>

#include "Core/ValueList.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Support/FailureText.h"
#include "Support/TestToolpaths.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {

// Set in a code when the bool passed with the move is false. It lies clear of the index bits and
// of the kind nibble 0xF000000, so index 1 with the flag is 0x40000001.
constexpr std::uint64_t kNoDraw = 0x40000000;

// A builder over a database of its own, not planar.
struct SBuilder
{
    explicit SBuilder(double tolerance = 0.01, bool sortedToolpaths = false)
        : toolpaths(sortedToolpaths),
          builder(database, tolerance, toolpaths, frags, false, {0, 0}, 0)
    {
    }

    // Reads the codes through a view, because the pending grid holds fewer stored values than it
    // has points and cannot be indexed directly.
    std::vector<std::uint64_t> PendingCodes()
    {
        FGridC view(builder.pendingGrid);
        std::vector<std::uint64_t> codes;
        for (std::uint64_t p = 0; p < view.count; ++p)
            codes.push_back(GetGridPoint(view, p).code);
        return codes;
    }
    // Arc centres are positions too, so the result lines up with the indices in PendingCodes and
    // is not just the path travelled.
    std::vector<Cxyz<float>> Positions() const
    {
        std::vector<Cxyz<float>> points;
        for (std::size_t i = 0; i < builder.positions.PointCount(); ++i)
            points.push_back(builder.positions.Point(i));
        return points;
    }
    // Throws through at() when fewer toolpaths were written, so a test that has not checked the
    // size fails instead of reading past the end.
    CEntityKey Toolpath(std::size_t i) const { return toolpaths.Elements().at(i); }

    // The order of these members matters: the builder works on the database and both lists, and it
    // still writes a pending pass in its destructor. Being declared last, it is built after them
    // and destroyed before them.
    CEntityDatabase database;
    EntityList toolpaths;
    EntityList frags{false};
    CCreateMachining builder;
};

// The angle is in radians from the x axis about the origin, in the plane z = 0.
Cxyz<double> OnCircle(double angle, double radius = 1)
{
    return {radius * std::cos(angle), radius * std::sin(angle), 0};
}

double Radius(const Cxyz<float>& p)
{
    return std::hypot(p.x, p.y);
}
}  // namespace

TEST(CCreateMachining, MovesAndArcGiveTheirPositionsAndCodes)
{
    SBuilder b;
    const Cxyz<double> p0{1, 0, 0}, p1{2, 0, 0}, c{0, 0, 0};
    const Cxyz<double> p2{2 * std::cos(1.0), 2 * std::sin(1.0), 0};
    // The second move passes false and so gets the no-draw flag; the arc then turns one radian
    // about c at radius 2, from p1 to p2.
    b.builder.AddMove(p0, kTypeTessToolpathImported, true, -1, 1.0);
    b.builder.AddMove(p1, kTypeTessToolpathImported, false, -1, 1.0);
    b.builder.AddCircularMove(p2, c, 2, {0, 0, 1}, kTypeTessToolpathImported, true, -1, 1.0);
    // The arc adds two positions, its centre and then its end, which is why three calls give four
    // points.
    EXPECT_EQ(b.Positions(), (std::vector<Cxyz<float>>{
                                 {1, 0, 0}, {2, 0, 0}, {0, 0, 0}, {float(p2.x), float(p2.y), 0}}));
    // The third code is the arc's centre: index 2 with kind 5, anticlockwise. The end that follows
    // is a plain index 3.
    EXPECT_EQ(b.PendingCodes(), (std::vector<std::uint64_t>{0, 1 | kNoDraw, 2 | 0x5000000, 3}));
    // Four codes fit in two stored values.
    EXPECT_EQ(b.builder.pendingGrid.values.size(), 2u);

    ASSERT_TRUE(b.builder.FlushPass(0, -1));
    ASSERT_EQ(b.toolpaths.Size(), 1u);
    CEntityHolderR<CTessToolpath> toolpath(&b.database, b.Toolpath(0));
    EXPECT_EQ(toolpath->GetTypeNumber(), kTypeTessToolpathImported);
    ASSERT_EQ(toolpath->passes.size(), 1u);
    EXPECT_EQ(CodesOf(toolpath->passes[0]),
              (std::vector<std::uint64_t>{0, 1 | kNoDraw, 2 | 0x5000000, 3}));
    EXPECT_EQ(toolpath->passes[0].passKind, CCreateMachining::kPassGridKind);
    EXPECT_EQ(toolpath->toolpathNumber, 0);
    EXPECT_FALSE(b.frags.IsEmpty());
    EXPECT_TRUE(b.database.GetEntityStore().IsCommitted(b.Toolpath(0)));
    // The box holds the arc's extreme in y, not just its ends.
    EXPECT_FLOAT_EQ(toolpath->box.ymax, float(p2.y));
    EXPECT_FLOAT_EQ(toolpath->box.xmax, 2);
}

// The two external moves share type and index, so they stay one pending pass and the list is still
// empty. The rapid move changes the type, which writes that pass and then starts the next one.
TEST(CCreateMachining, ExternalToolpathTakesItsIndexAndTheNextPassContinuesFromIt)
{
    SBuilder b;
    b.builder.AddMove({0, 0, 5}, kTypeExternalToolpath, true, 2, 1.0);
    b.builder.AddMove({3, 0, 5}, kTypeExternalToolpath, true, 2, 1.0);
    EXPECT_TRUE(b.toolpaths.IsEmpty());
    b.builder.AddMove({3, 0, 20}, kTypeTessToolpathRapid, true, -1, 1.0);
    ASSERT_EQ(b.toolpaths.Size(), 1u);
    {
        CEntityHolderR<CExternalToolpath> external(&b.database, b.Toolpath(0));
        // The index passed with the moves is stored as the move class here.
        EXPECT_EQ(external->moveClass, 2);
        EXPECT_EQ(external->points.PointCount(), 2u);
        EXPECT_FALSE(external->HasToolAxes());
    }
    // The rapid was given one position, but its pass has two: (3, 0, 5), carried over from the
    // external toolpath, comes first with code 0.
    EXPECT_EQ(b.Positions(), (std::vector<Cxyz<float>>{{3, 0, 5}, {3, 0, 20}}));
    EXPECT_EQ(b.PendingCodes(), (std::vector<std::uint64_t>{0, 1}));
    b.builder.FlushPass(0, -1);
    ASSERT_EQ(b.toolpaths.Size(), 2u);
    CEntityHolderR<CTessToolpath> rapid(&b.database, b.Toolpath(1));
    EXPECT_EQ(rapid->GetTypeNumber(), kTypeTessToolpathRapid);
    // Numbers count from zero over every toolpath written, the external one included.
    EXPECT_EQ(rapid->toolpathNumber, 1);
}

// One position makes no path, so the change of type at the second move discards (1, 1, 1) without
// writing it. Nothing written means nothing to continue from, and (2, 2, 2) becomes the first
// position of its pass.
TEST(CCreateMachining, PassOfOnePositionIsDroppedAndNextStartsWithoutContinuation)
{
    SBuilder b;
    b.builder.AddMove({1, 1, 1}, kTypeTessToolpathImported, true, -1, 1.0);
    b.builder.AddMove({2, 2, 2}, kTypeTessToolpathRapid, true, -1, 1.0);
    EXPECT_TRUE(b.toolpaths.IsEmpty());
    EXPECT_EQ(b.Positions(), (std::vector<Cxyz<float>>{{2, 2, 2}}));
    // The same pair twice: nothing the second time.
    b.builder.AddMove({3, 2, 2}, kTypeTessToolpathRapid, true, -1, 1.0);
    EXPECT_TRUE(b.builder.FlushPass(0, -1));
    // The result tells whether a pass was written, so a repeated flush answers false and adds no
    // toolpath.
    EXPECT_FALSE(b.builder.FlushPass(0, -1));
    EXPECT_EQ(b.toolpaths.Size(), 1u);
}

// The fourth move returns exactly to the first, so the stored toolpath has three points but four
// grid entries, the last one referring to point 0 again. The move to (9, 9, 9) is there to change
// the type and so force the write.
TEST(CCreateMachining, ClosedFragDropsItsRepeatAndTheNextPassStartsAtTheFirstPoint)
{
    SBuilder b;
    for (const Cxyz<double>& p : {Cxyz<double>{0, 0, 0}, Cxyz<double>{4, 0, 0},
                                  Cxyz<double>{4, 4, 0}, Cxyz<double>{0, 0, 0}})
        b.builder.AddMove(p, kTypeTessToolpathImported, true, -1, 1.0);
    b.builder.AddMove({9, 9, 9}, kTypeTessToolpathRapid, true, -1, 1.0);
    CEntityHolderR<CTessToolpath> toolpath(&b.database, b.Toolpath(0));
    EXPECT_EQ(toolpath->points.PointCount(), 3u);
    EXPECT_TRUE(toolpath->passes[0].closed);
    EXPECT_EQ(toolpath->passes[0].count, 4u);
    // The last position comes from the last grid entry, not from the last stored point, which is
    // (4, 4, 0).
    EXPECT_EQ(b.builder.lastPosition, (Cxyz<float>{0, 0, 0}));
    EXPECT_EQ(b.Positions().front(), (Cxyz<float>{0, 0, 0}));
}

TEST(CCreateMachining, ToolpathListKeepsItsOwnOrder)
{
    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted);
        SBuilder b(0.01, sorted);
        // The loop number serves as the toolpath index, so passes 1 and 2 each cause the one
        // before to be written. The third is left for FlushPass.
        for (int pass = 0; pass < 3; ++pass) {
            b.builder.AddMove({0, 0, double(pass)}, kTypeTessToolpathImported, true, pass, 1.0);
            b.builder.AddMove({1, 0, double(pass)}, kTypeTessToolpathImported, true, pass, 1.0);
        }
        b.builder.FlushPass(0, -1);
        ASSERT_EQ(b.toolpaths.Size(), 3u);
        std::vector<CEntityKey> keys = b.toolpaths.Elements();
        // The keys come out ascending whichever way the list was made.
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        // Each pass after the first starts where the one before ended.
        CEntityHolderR<CTessToolpath> second(&b.database, keys[1]);
        // Two moves were added for this pass; the third point is the continuation (1, 0, 0).
        EXPECT_EQ(second->points.PointCount(), 3u);
        EXPECT_EQ(second->points.Point(0), (Cxyz<float>{1, 0, 0}));
    }
}

TEST(CCreateMachining, CircularMovesAreQuarterTurnPiecesWithTheAxisNibble)
{
    struct Case
    {
        const char* name;
        Cxyz<double> end;
        Cxyz<double> axis;
        std::size_t pieces;
        // Kind bits of the centre entry: 5 for anticlockwise about z, 4 for clockwise.
        std::uint64_t nibble;
    };
    const Case cases[] = {
        {"one radian anticlockwise", OnCircle(1), {0, 0, 1}, 1, 0x5000000},
        {"one radian clockwise", OnCircle(-1), {0, 0, -1}, 1, 0x4000000},
        {"three radians", OnCircle(3), {0, 0, 1}, 2, 0x5000000},
        {"just under a turn", OnCircle(-0.01), {0, 0, 1}, 4, 0x5000000},
        // A whole turn comes as four pieces rather than nothing.
        {"whole turn", OnCircle(0), {0, 0, -1}, 4, 0x4000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SBuilder b;
        b.builder.AddMove(OnCircle(0), kTypeTessToolpathImported, true, -1, 1.0);
        b.builder.AddCircularMove(c.end, {0, 0, 0}, 1, c.axis, kTypeTessToolpathImported, true, -1,
                                  1.0);
        const std::vector<std::uint64_t> codes = b.PendingCodes();
        // One code for the start and two for each piece, so two pieces give five codes.
        ASSERT_EQ(codes.size(), 1 + 2 * c.pieces);
        const std::vector<Cxyz<float>> points = b.Positions();
        // Centres sit at the odd places and piece ends at the even ones. For two pieces the
        // centres are codes 1 and 3 and the ends are 2 and 4.
        for (std::size_t i = 0; i < c.pieces; ++i) {
            EXPECT_EQ(codes[1 + 2 * i] & 0xF000000, c.nibble);
            EXPECT_EQ(codes[2 + 2 * i] & 0xF000000, 0u);
            EXPECT_NEAR(Radius(points[2 + 2 * i]), 1, 1e-6);
        }
        // The last piece must finish at the end that was asked for, so that rounding does not
        // build up over the pieces.
        const Cxyz<float> last = points.back();
        EXPECT_NEAR(last.x, c.end.x, 1e-6);
        EXPECT_NEAR(last.y, c.end.y, 1e-6);
    }
}

// Start and end coincide, so the points cannot show which way to turn and only the axis decides
// it.
TEST(CCreateMachining, WholeTurnPiecesRunTheAxisDirection)
{
    SBuilder b;
    b.builder.AddMove({1, 0, 0}, kTypeTessToolpathImported, true, -1, 1.0);
    b.builder.AddCircularMove({1, 0, 0}, {0, 0, 0}, 1, {0, 0, -1}, kTypeTessToolpathImported, true,
                              -1, 1.0);
    // Position 0 is the start and the odd ones are centres, which leaves the piece ends at 2, 4, 6
    // and 8.
    const std::vector<Cxyz<float>> points = b.Positions();
    // Clockwise from (1, 0): (0, -1), (-1, 0), (0, 1), back to (1, 0).
    EXPECT_NEAR(points[2].y, -1, 1e-6);
    EXPECT_NEAR(points[4].x, -1, 1e-6);
    EXPECT_NEAR(points[6].y, 1, 1e-6);
}

// An arc in a vertical plane can be stored as a single centre entry only while it keeps to the
// upper or the lower half of its circle. A crossing of less than 0.002 is still taken as one half;
// beyond that the arc is broken into chords.
TEST(CCreateMachining, VerticalArcIsOneEntryUnlessItCrossesItsCentreHeight)
{
    struct Case
    {
        const char* name;
        double startHeight, endHeight;
        bool entry, upper;
    };
    // With the centre at height 0, an end at -0.001 is within the limit and the arc counts as
    // upper. Heights 1.0 and -0.5 both lie well past the centre, so neither half fits.
    const Case cases[] = {
        {"above", 1.0, 0.2, true, true},
        {"below", -1.0, -0.2, true, false},
        {"crossing by less than 0.002", 1.0, -0.001, true, true},
        {"crossing below by more", 0.001, -1.0, true, false},
        {"crossing on both sides", 1.0, -0.5, false, false},
        {"both at the centre height", 0, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Horizontal distance from the centre at height h on the unit circle: 0.2 gives 0.980 and
        // 1 gives 0. The maximum keeps rounding from handing a negative number to the root.
        const auto along = [](double h) { return std::sqrt(std::max(0.0, 1 - h * h)); };
        const Cxyz<double> start{-along(c.startHeight), 0, c.startHeight};
        const Cxyz<double> end{along(c.endHeight), 0, c.endHeight};
        // Starts as the opposite of the expected answer, so a call that leaves it unset is
        // noticed.
        bool upper = !c.upper;
        EXPECT_EQ(ClassifyVerticalArc(start, {0, 0, 0}, end, upper), c.entry);
        if (c.entry) {
            EXPECT_EQ(upper, c.upper);
        }

        SBuilder b;
        b.builder.AddMove(start, kTypeTessToolpathImported, true, -1, 1.0);
        b.builder.AddVerticalArc(end, {0, 0, 0}, 1, {0, 1, 0}, kTypeTessToolpathImported, -1);
        const std::vector<std::uint64_t> codes = b.PendingCodes();
        // A single entry is start, centre and end, with kind 6 for the upper half and 7 for the
        // lower. Chords carry no kind at all.
        if (c.entry) {
            ASSERT_EQ(codes.size(), 3u);
            EXPECT_EQ(codes[1] & 0xF000000, c.upper ? 0x6000000u : 0x7000000u);
        } else {
            EXPECT_GT(codes.size(), 3u);
            for (const std::uint64_t code : codes)
                EXPECT_EQ(code & 0xF000000, 0u);
            // The circle lies in the xz plane. A centre among the positions would have distance 0
            // and fail here.
            for (const Cxyz<float>& p : b.Positions())
                EXPECT_NEAR(std::hypot(p.x, p.z), 1, 1e-5);
        }
    }
}

TEST(CCreateMachining, ChordedArcsStayWithinTheTolerance)
{
    SBuilder b(0.001);
    b.builder.AddMove({5, 0, 0}, kTypeTessToolpathImported, true, -1, 0.5);
    b.builder.AddChordedArc({0, 5, 0}, {0, 0, 0}, 5, {0, 0, 1}, kTypeTessToolpathImported, false,
                            -1);
    const std::vector<Cxyz<float>> points = b.Positions();
    const std::vector<std::uint64_t> codes = b.PendingCodes();
    // At radius 5 a chord may span about 0.04 radians before its middle lies 0.001 inside the arc,
    // so a quarter turn takes at least 40 chords. The bound of 10 is deliberately loose.
    ASSERT_GT(points.size(), 10u);
    // Starts at 1 because point 0 is the plain move, which has another flag and a feed of 0.5.
    for (std::size_t i = 1; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        // The mask removes the 20 index bits. What remains equals the flag alone, so the chords
        // have no arc kind and have not picked up the 0.5 of the move before.
        EXPECT_NEAR(Radius(points[i]), 5, 1e-5);
        // Chord vertices carry the no-draw flag and the normal feed.
        EXPECT_EQ(codes[i] & 0xFFF00000, kNoDraw);
        // Independent sagitta check: the chord's middle lies within the tolerance.
        const double middle =
            std::hypot((points[i].x + points[i - 1].x) / 2, (points[i].y + points[i - 1].y) / 2);
        EXPECT_LE(5 - middle, 0.001 + 1e-5);
    }
}

// The tool axis turns from z to x while the arc is chorded. Halfway, a plain average of the two
// would be 0.707 long, so each blended axis has to be brought back to length 1.
TEST(CCreateMachining, ToolAxisArcBlendsUnitAxes)
{
    SBuilder b(0.01);
    b.builder.AddMoveWithAxis({1, 0, 0}, {0, 0, 1}, kTypeTessToolpathImported, -1);
    b.builder.AddArcWithAxis({0, 1, 0}, {0, 0, 0}, 1, {0, 0, 1}, {1, 0, 0},
                             kTypeTessToolpathImported, -1);
    // Positions and axes are parallel arrays, so an arc must add one axis for each position.
    ASSERT_EQ(b.builder.toolAxes.PointCount(), b.builder.positions.PointCount());
    for (std::size_t i = 0; i < b.builder.toolAxes.PointCount(); ++i) {
        const Cxyz<float> a = b.builder.toolAxes.Point(i);
        EXPECT_NEAR(std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z), 1, 1e-6);
        // Neither end axis has a y part, so the blend has exactly none either.
        EXPECT_EQ(a.y, 0);
    }
    // The new type writes the arc's pass, which makes the stored toolpath readable below.
    b.builder.AddMoveWithAxis({5, 5, 5}, {0, 1, 0}, kTypeTessToolpathRapid, -1);
    CEntityHolderR<CTessToolpath> first(&b.database, b.Toolpath(0));
    EXPECT_TRUE(first->HasToolAxes());
    // The next pass continues from the written end with its axis.
    EXPECT_EQ(b.builder.toolAxes.Point(0), (Cxyz<float>{1, 0, 0}));
}

// All three moves have one type and index and form one pass. Axes are kept for a whole pass or not
// at all, so the single move without one also discards the two given before it.
TEST(CCreateMachining, MovesWithoutAxesInAnAxisPassDropTheAxes)
{
    SBuilder b(0.01);
    b.builder.AddMoveWithAxis({1, 0, 0}, {0, 0, 1}, kTypeTessToolpathImported, -1);
    b.builder.AddMoveWithAxis({2, 0, 0}, {0, 0, 1}, kTypeTessToolpathImported, -1);
    b.builder.AddMove({3, 0, 0}, kTypeTessToolpathImported, true, -1, 1.0);
    b.builder.FlushPass(0, -1);
    CEntityHolderR<CTessToolpath> toolpath(&b.database, b.Toolpath(0));
    EXPECT_FALSE(toolpath->HasToolAxes());
    EXPECT_TRUE(toolpath->toolAxes.floats.empty());
}

// The feed factor is stored in fifteenths: 0.7 times 15 is 10.5, which becomes 11, so 0.7333 is
// read back.
TEST(CCreateMachining, ContinuationCarriesTheLastFeedFactorBin)
{
    SBuilder b;
    b.builder.AddMove({0, 0, 0}, kTypeTessToolpathImported, true, -1, 0.7);
    b.builder.AddMove({1, 0, 0}, kTypeTessToolpathImported, false, -1, 0.7);
    b.builder.AddMove({1, 1, 0}, kTypeTessToolpathRapid, true, -1, 1.0);
    EXPECT_DOUBLE_EQ(b.builder.lastFeedFactor, 11.0 / 15);
    EXPECT_EQ(b.builder.lastMoveFlags, kNoDraw);
    // The carried-over position has index 0 in the new pass but keeps the feed bin and the no-draw
    // flag of the move that reached it.
    const CGridVal continuation = CGridVal::FromCode(b.PendingCodes().front());
    EXPECT_DOUBLE_EQ(continuation.Factor(), 11.0 / 15);
    EXPECT_EQ(continuation.FlagPart(), kNoDraw);
}

// The offset 0 case sets the plane that is already in force, and the pending pass is written all
// the same.
TEST(CCreateMachining, SetPlaneWritesWhatIsPendingFirst)
{
    for (const double offset : {0.0, 2.0}) {
        SCOPED_TRACE(offset);
        SBuilder b;
        b.builder.SetPlane({0, 0}, 0);
        b.builder.AddMove({0, 0, 0}, kTypeTessToolpathImported, true, -1, 1.0);
        b.builder.AddMove({1, 0, 0}, kTypeTessToolpathImported, true, -1, 1.0);
        b.builder.SetPlane({0, 0}, offset);
        EXPECT_EQ(b.toolpaths.Size(), 1u);
        // Unlike a change of type, a new plane leaves no position to continue from.
        EXPECT_EQ(b.builder.pendingGrid.count, 0u);
        EXPECT_EQ(b.builder.positions.PointCount(), 0u);
        b.builder.AddMove({2, 0, 0}, kTypeTessToolpathImported, true, -1, 1.0);
        b.builder.AddMove({3, 0, 0}, kTypeTessToolpathImported, true, -1, 1.0);
        b.builder.FlushPass(0, -1);
        ASSERT_EQ(b.toolpaths.Size(), 2u);
        CEntityHolderR<CTessToolpath> second(&b.database, b.Toolpath(1));
        EXPECT_TRUE(second->points.planar);
        // The height comes from the plane: the moves gave z = 0, yet with offset 2 the point is
        // read back at z = 2.
        EXPECT_EQ(second->points.Point(0), (Cxyz<float>{2, 0, float(offset)}));
        // The pass kind follows the planar argument of the constructor, false in SBuilder, and is
        // not altered by SetPlane.
        EXPECT_EQ(second->passes[0].passKind, CCreateMachining::kPassGridKind);
    }
}

// Each refusal must come before anything is added, so that the pass keeps its earlier contents.
TEST(CCreateMachining, BadMovesAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::string bad = "Bad input data.";
    struct Case
    {
        const char* name;
        double tolerance;
        // Receives a builder made with the case's tolerance, since two of the cases depend on it.
        std::function<void(CCreateMachining&)> move;
    };
    const Case cases[] = {
        {"NaN point", 0.01,
         [&](CCreateMachining& m) {
             m.AddMove({nan, 0, 0}, kTypeTessToolpathImported, true, -1, 1);
         }},
        {"infinite centre", 0.01,
         [&](CCreateMachining& m) {
             m.AddCircularMove({0, 1, 0}, {inf, 0, 0}, 1, {0, 0, 1}, kTypeTessToolpathImported,
                               true, -1, 1);
         }},
        {"NaN radius", 0.01,
         [&](CCreateMachining& m) {
             m.AddCircularMove({0, 1, 0}, {0, 0, 0}, nan, {0, 0, 1}, kTypeTessToolpathImported,
                               true, -1, 1);
         }},
        {"NaN tool axis", 0.01,
         [&](CCreateMachining& m) {
             m.AddMoveWithAxis({0, 1, 0}, {0, nan, 1}, kTypeTessToolpathImported, -1);
         }},
        {"chords without a tolerance", 0,
         [&](CCreateMachining& m) {
             m.AddChordedArc({0, 1, 0}, {0, 0, 0}, 1, {0, 0, 1}, kTypeTessToolpathImported, true,
                             -1);
         }},
        {"axis chords without a tolerance", -1,
         [&](CCreateMachining& m) {
             m.AddArcWithAxis({0, 1, 0}, {0, 0, 0}, 1, {0, 0, 1}, {0, 0, 1},
                              kTypeTessToolpathImported, -1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SBuilder b(c.tolerance);
        // Gives the arcs a start, so they are refused for the bad value and not for the missing
        // start checked below.
        b.builder.AddMoveWithAxis({1, 0, 0}, {0, 0, 1}, kTypeTessToolpathImported, -1);
        const std::size_t before = b.builder.positions.PointCount();
        // Searching backwards from place 0 can match only at the front, so this asks whether the
        // message begins with the text.
        EXPECT_EQ(FailureText([&] { c.move(b.builder); }).rfind(bad, 0), 0u);
        EXPECT_EQ(b.builder.positions.PointCount(), before);
    }
    // An arc needs a start in the pass.
    SBuilder fresh;
    EXPECT_EQ(FailureText([&] {
                  fresh.builder.AddCircularMove({0, 1, 0}, {0, 0, 0}, 1, {0, 0, 1},
                                                kTypeTessToolpathImported, true, -1, 1);
              }).rfind(bad, 0),
              0u);
}

// The loop fills indices 0 to 1048575, the largest that 20 bits can hold. One more would run into
// the flag bits of the code.
TEST(CCreateMachining, PassBeyondTwentyBitIndicesFails)
{
    SBuilder b;
    for (std::size_t i = 0; i < (std::size_t{1} << 20); ++i)
        b.builder.AddMove({double(i % 1000), double(i / 1000), 0}, kTypeTessToolpathImported, true,
                          -1, 1.0);
    EXPECT_EQ(FailureText([&] {
                  b.builder.AddMove({0, 0, 1}, kTypeTessToolpathImported, true, -1, 1.0);
              }).rfind("Generic algorithm failure.", 0),
              0u);
    // The refused move has added no position.
    EXPECT_EQ(b.builder.positions.PointCount(), std::size_t{1} << 20);
}

// There is no FlushPass here; the end of the inner scope is what writes the pass. The database and
// the lists are declared outside it because the destructor still uses them.
TEST(CCreateMachining, DestructionWritesTheLastPass)
{
    CEntityDatabase database;
    EntityList toolpaths;
    EntityList frags;
    {
        // Planar from the start, at height 3, which gives the planar pass kind checked below.
        CCreateMachining builder(database, 0.01, toolpaths, frags, true, {0, 0}, 3);
        builder.AddMove({0, 0, 3}, kTypeTessToolpathImported, true, -1, 1.0);
        builder.AddMove({1, 0, 3}, kTypeTessToolpathImported, true, -1, 1.0);
    }
    ASSERT_EQ(toolpaths.Size(), 1u);
    CEntityHolderR<CTessToolpath> toolpath(&database, toolpaths.Elements()[0]);
    EXPECT_EQ(toolpath->passes[0].passKind, CCreateMachining::kPlanarGridKind);
    EXPECT_TRUE(toolpath->points.planar);
    EXPECT_EQ(frags.Size(), 1u);
}
