/*
 * Traces linked scan pieces into profiles, groups them and writes the first group, checking what
 * is logged and what reaches the toolpath. The pieces come either from a real scan of discs judged
 * inside or outside, or from two pieces set into one cell and linked by hand. Control runs in one
 * order: the cells are scanned and subdivided, then TraceProfiles fills the profiles,
 * GroupProfiles sorts them into groups, and EmitProfileGroup reads a group together with those
 * same profiles.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Machining/PlungeScan/PlungeScanFixtures.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Support/LogCapture.h"

namespace {
// Fifteen decimals are printed, then zeros are stripped from the end and a bare point after them:
// 2.5 gives "2.5" and 10 gives "10". The point stops the stripping, so the zeros of a whole number
// survive.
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

// Discs (a disc of radius 5 unless given) scanned in area mode and subdivided, its ends linked.
struct SLinkedDisc : SRegionScan
{
    explicit SLinkedDisc(std::vector<std::array<double, 3>> discs = {{0, 0, 5}})
        : SRegionScan(SquareOutline(-8, 8), 0.5f)
    {
        // The judge is set before the cells are walked, and subdivision comes last because it
        // works on the cells that the two calls before it filled.
        owner.judge = DiscJudge(std::move(discs));
        engine->WalkCells(settings, nullptr);
        engine->PrepareCells();
        engine->SubdivideCells(settings, nullptr, nullptr, nullptr);
    }
    // A member initializer runs before the constructor's body, so the settings are ready for the
    // walk although they are declared below it.
    PlungeScanSettings settings = AreaSettings(0.01);
};

// The scan's profiles traced and grouped, and its first group written when
// there is one.
struct SWrittenGroup
{
    // The profiles and groups live only as long as this constructor; what the tests read
    // afterwards is the group count, the diameter and the written output.
    explicit SWrittenGroup(SLinkedDisc& scan)
    {
        PlungeProfiles profiles;
        PlungeProfileGroups found;
        scan.engine->TraceProfiles(profiles);
        scan.engine->GroupProfiles(found, profiles);
        groups = found.size();
        // Without a group there is no found[0] to read, and the diameter stays 0.
        if (groups != 0)
            diameter = scan.engine->EmitProfileGroup(&toolpath, nullptr, points, grids, found[0],
                                                     profiles);
    }
    std::size_t groups = 0;
    double diameter = 0;
    TMsArray points;
    TArray<TGridC> grids;
    CPipeThinToolpath toolpath;
};

// Two pieces on the horizontal edge of one cell whose facing ends, of the
// given kind, are linked to each other: a profile of two ends.
struct STwoEndProfile : SHandCells
{
    explicit STwoEndProfile(ScanEndKind kind)
    {
        PathCell& cell = Add(3, 3);
        const double y = Y(3);
        cell.horizontal.AppendTwoPointPiece(Sample(X(2), y, 0, -1, false),
                                            Sample(X(2) + 0.3, y, 0, 0, false), pool, 0);
        cell.horizontal.AppendTwoPointPiece(Sample(X(3) - 0.3, y, 0, 0, false),
                                            Sample(X(3), y, 0, -1, false), pool, 0);
        // Both pieces are appended before either reference is taken; any earlier, back() would
        // still name the first piece.
        BetweenScanPieces& a = cell.horizontal.front();
        BetweenScanPieces& b = cell.horizontal.back();
        a.finish = MakeScanEnd(kind);
        b.start = MakeScanEnd(kind);
        // A link is held at both ends, and partnerIsStart tells which end of the partner it meets:
        // a's finish meets b's start, b's start meets a's finish.
        a.finish.partner = &b;
        a.finish.partnerIsStart = true;
        b.start.partner = &a;
        b.start.partnerIsStart = false;
        engine->TraceProfiles(profiles);
        engine->GroupProfiles(groups, profiles);
    }
    PlungeProfiles profiles;
    PlungeProfileGroups groups;
};
}  // namespace

// A link removed by hand, or turned to a piece that no cell holds, breaks
// one disc's loop: the line names the piece where the walk stopped, that
// loop is left out and the other disc's loop is traced, grouped and written
// as before.
TEST(PlungeScanTracing, BrokenLinkLeavesItsLoopOutAndKeepsTheRest)
{
    // Declared outside the loop, so the pointer set into a disc's piece stays valid for the whole
    // of each run.
    BetweenScanPieces stray;
    for (BetweenScanPieces* to : {static_cast<BetweenScanPieces*>(nullptr), &stray}) {
        SCOPED_TRACE(to ? "a piece no cell holds" : "no piece");
        // The discs span x from -6.5 to -1.5 and from 1.5 to 6.5, so the sign of x alone tells
        // whose loop a point belongs to.
        SLinkedDisc discs({{-4, 0, 2.5}, {4, 0, 2.5}});
        BetweenScanPieces* cut = nullptr;
        discs.ForEachPiece([&](PathCell&, BetweenScanPieces& piece) {
            if (!cut && piece.finish.kind != ScanEndOpen && piece.finish.partner &&
                !piece.empty() && piece.front().x > 0)
                cut = &piece;
        });
        ASSERT_NE(cut, nullptr);
        // Only this direction of the link changes; the former partner still points back at the cut
        // piece.
        cut->finish.partner = to;
        // Capturing starts after the scan, so the single line expected below can come only from
        // tracing, grouping or writing.
        SCapturedLogDatabase logged;
        CScopedThreadDatabase context(&logged.database);
        const SWrittenGroup written(discs);
        const std::vector<std::string> lines = logged.window.Texts();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "warning:   nends " + Decimal(cut->front().x) + ", " +
                                Decimal(cut->front().y) + "\n");
        ASSERT_EQ(written.groups, 1u);
        EXPECT_NEAR(written.diameter, 5, 0.02);
        ASSERT_EQ(written.toolpath.passes.size(), 1u);
        // The right disc's loop was cut, so a point with positive x would mean that part of it was
        // written after all.
        for (std::uint64_t k = 0; k < written.points.PointCount(); ++k)
            EXPECT_LT(written.points.Point(k).x, 0) << k;
    }
}

TEST(PlungeScanTracing, LinkedEndsFormTwoEndProfiles)
{
    struct Case
    {
        const char* name;
        ScanEndKind kind;
        bool passes;
        double result;
        bool flagged;
    };
    const Case cases[] = {
        {"all along the border", ScanEndBorder, false, -1.0, true},
        {"passes of a degenerate loop", ScanEndCut, true, -0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        STwoEndProfile two(c.kind);
        ASSERT_EQ(two.profiles.size(), 1u);
        EXPECT_EQ(two.profiles[0].flags, c.kind == ScanEndBorder ? PlungeProfile::kHasBorderEnd
                                                                 : PlungeProfile::kHasInnerEnd);
        ASSERT_EQ(two.groups.size(), 1u);
        TMsArray points;
        TArray<TGridC> grids;
        CPipeThinToolpath toolpath;
        const double result = two.engine->EmitProfileGroup(
            c.passes ? &toolpath : nullptr, nullptr, points, grids, two.groups[0], two.profiles);
        EXPECT_EQ(result, c.result);
        // Only the second case hands this toolpath over, so it is the one that shows a two-end
        // loop adding no pass.
        EXPECT_TRUE(toolpath.passes.empty());
        ASSERT_EQ(grids.size(), 1u);
        // Three entries over two points: the row cannot have a point of its own for each entry, as
        // when a loop returns to its first point.
        ASSERT_EQ(grids[0].count, 3u);
        EXPECT_EQ(points.PointCount(), 2u);
        for (std::uint64_t k = 0; k < grids[0].count; ++k)
            EXPECT_EQ(grids[0].GetGridVal(k).FlagPart(),
                      c.flagged ? static_cast<std::uint64_t>(CGridVal::kFlagsClassMinus) : 0u)
                << k;
    }
}

// The default disc has radius 5, so the diameter must come out as 10 within 0.02, and a single
// loop must give one pass with one kind beside it.
TEST(PlungeScanTracing, DiscGroupWritesOneClosedPass)
{
    SLinkedDisc disc;
    const SWrittenGroup written(disc);
    ASSERT_EQ(written.groups, 1u);
    EXPECT_NEAR(written.diameter, 10, 0.02);
    ASSERT_EQ(written.toolpath.passes.size(), 1u);
    ASSERT_EQ(written.toolpath.passKinds.size(), 1u);
    EXPECT_EQ(written.toolpath.passKinds[0], CPipeThinToolpath::kGeneralPassKind);
}
