/*
 * Checks how a zig-zag evaluator lays parallel scan lines over a region and turns them into raster
 * passes. SZigZag builds the evaluator over the fixture's plan and sets its members directly;
 * SRegion supplies an outline, with or without an island, and receives the passes, links and
 * pieces. The first tests stop at MakeScanLines and look at line positions alone, the middle ones
 * run ReworkPasses on regions in memory, and the last sends a toolpath through the database and
 * back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Support/FailureText.h"
#include "plans/ZLevel/ZLevelEngineFixture.h"

namespace {
// A zig-zag evaluator over the fixture's plan, its raster members set by the
// test rather than read from the plan.
struct SZigZag
{
    SZigZag(double stepover, double rasterAngleDegrees = 0, bool stagger = false, double offset = 0)
        : z(5240)
    {
        // One evaluator over a plan at a time: each holds the plan's frag
        // adjacency for writing.
        z.engine.reset();
        // The evaluator works on the database and plan held by z, so z must exist before it is
        // made.
        zigZag = std::make_unique<EvaZigZagRoughingPassesPlan>(z.database, z.plan);
        zigZag->Stepover = stepover;
        // The scan angle points across the lines, not along them, hence the quarter turn. A raster
        // angle of 0 gives a cosine of 0 and a sine of 1, so a line's offset is simply its y.
        zigZag->ScanAngle = rasterAngleDegrees * std::numbers::pi / 180 + std::numbers::pi / 2;
        zigZag->Stagger = stagger;
        zigZag->BoundaryOffset = offset;
    }

    // The offsets of the lines across a region box.
    std::vector<double> Offsets(float x0, float y0, float x1, float y1)
    {
        const SZLevelToolpath box = Outline(x0, y0, x1, y1);
        const std::vector<FGridC> views = MakeGridViews(box.passGrids);
        ToolBoxSetRaw set(FMsArray(box.passPoints), views.data(),
                          static_cast<std::uint32_t>(views.size()), -1, false, false, false);
        TMsArray points;
        std::vector<TGridC> lines;
        std::vector<SScanLine> records;
        zigZag->MakeScanLines(points, lines, records, set);
        // Lines and records run in parallel, and each line owns two consecutive points: line i
        // uses points 2i and 2i + 1. EXPECT is used here because the fatal ASSERT form cannot
        // appear in a function that returns a value.
        EXPECT_EQ(lines.size(), records.size());
        EXPECT_EQ(points.PointCount(), 2 * lines.size());
        std::vector<double> offsets;
        for (const SScanLine& r : records)
            offsets.push_back(r.offset);
        return offsets;
    }

    // Declared before the evaluator so that it is destroyed after it.
    SZLevelEngine z;
    std::unique_ptr<EvaZigZagRoughingPassesPlan> zigZag;
};

// Compares offsets in order, within a small tolerance. The fatal size check leaves this helper
// before the loop can index past the shorter list; the calling test itself carries on.
void ExpectOffsets(const std::vector<double>& got, const std::vector<double>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-5) << i;
}

// A region at height 5: the outline round 0..10 square, and optionally an
// island from 4 to 6 in x and 3 to 4 in y, as the level writer hands them.
struct SRegion
{
    explicit SRegion(bool island)
    {
        record = Outline(0, 0, 10, 10, 5);
        if (island) {
            const SZLevelToolpath hole = Outline(4, 3, 6, 4, 5);
            TGridC grid;
            for (std::uint64_t p = 0; p < hole.passPoints.PointCount(); ++p) {
                // The point count is read before the append, so it is the index the new point is
                // about to get. Island points therefore continue the numbering after the outline's
                // points in the one shared array.
                grid.Append(CGridVal::FromCode(record.passPoints.PointCount()));
                record.passPoints.AppendPoint(hole.passPoints.Point(p));
            }
            grid.closed = true;
            grid.passKind = kInnerLoopKind;
            record.passGrids.push_back(grid);
        }
        points = TMsArray(true, 0, 0, 5);
        for (std::uint64_t p = 0; p < record.passPoints.PointCount(); ++p)
            points.AppendPoint(record.passPoints.Point(p));
        // A copy, so the passes that Rework adds to grids leave the record as it was built.
        grids = record.passGrids;
    }

    // Runs the evaluator with the region as both input and output: the views describe the passes
    // present at the start, while points and grids also receive the raster passes.
    void Rework(EvaZigZagRoughingPassesPlan& zigZag)
    {
        const FMsArray view(points);
        const std::vector<FGridC> views = MakeGridViews(grids);
        // One empty entry for each existing pass keeps pieces indexed like grids, so raster pass k
        // is found at the same index in both.
        pieces.assign(grids.size(), {});
        zigZag.ReworkPasses(view, views, points, grids, pairs, pieces);
    }

    SZLevelToolpath record;
    TMsArray points;
    std::vector<TGridC> grids;
    std::vector<LevelLink> pairs;
    LevelPieces pieces;
};
}  // namespace

TEST(EvaZigZagRoughingPassesPlan, LinesSpreadTheLeftoverWidthEvenlyWithoutStagger)
{
    struct Case
    {
        const char* name;
        float y0, y1;
        std::vector<double> offsets;
    };
    // With a stepover of 3, a width of 10 holds three whole steps, 9, and the leftover 1 is split
    // into 0.5 at each side. A width of 9 leaves nothing over, so lines fall on both edges. A
    // width of 1 holds no whole step, and its single line lands in the middle.
    const Case cases[] = {
        {"10 wide from 0", 0, 10, {0.5, 3.5, 6.5, 9.5}},
        {"10 wide from 2", 2, 12, {2.5, 5.5, 8.5, 11.5}},
        {"9 wide: lines on both sides", 0, 9, {0, 3, 6, 9}},
        {"narrower than a stepover: one line", 0, 1, {0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SZigZag zz(3);
        ExpectOffsets(zz.Offsets(0, c.y0, 20, c.y1), c.offsets);
    }
}

TEST(EvaZigZagRoughingPassesPlan, StaggeredLevelsAlternateBetweenTheTwoHalfStepoverGrids)
{
    struct Case
    {
        const char* name;
        float y0, y1;
        std::vector<double> firstLevel, secondLevel;
    };
    // Staggered lines sit on multiples of 3, or on those shifted by 1.5, wherever the box starts;
    // the leftover width is not centred. The box from 1 thus gets 1.5 on the first level and 0,
    // just below its edge, on the second.
    const Case cases[] = {
        {"from 1", 1, 11, {1.5, 4.5, 7.5, 10.5}, {0, 3, 6, 9}},
        {"from below the origin", -7, 3, {-4.5, -1.5, 1.5}, {-6, -3, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SZigZag zz(3, 0, true);
        // The engine inverts the phase before every level.
        zz.zigZag->BeginLevelToolpaths();
        ExpectOffsets(zz.Offsets(0, c.y0, 20, c.y1), c.firstLevel);
        zz.zigZag->BeginLevelToolpaths();
        ExpectOffsets(zz.Offsets(0, c.y0, 20, c.y1), c.secondLevel);
    }
}

TEST(EvaZigZagRoughingPassesPlan, AngleZeroRunsLinesAlongMinusXStackedInY)
{
    SZigZag zz(3);
    const SZLevelToolpath box = Outline(2, 0, 12, 10);
    const std::vector<FGridC> views = MakeGridViews(box.passGrids);
    ToolBoxSetRaw set(FMsArray(box.passPoints), views.data(), 1, -1, false, false, false);
    TMsArray points;
    std::vector<TGridC> lines;
    std::vector<SScanLine> records;
    zz.zigZag->MakeScanLines(points, lines, records, set);
    ASSERT_EQ(lines.size(), 4u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Cxyz<float> a = points.Point(2 * i);
        const Cxyz<float> b = points.Point(2 * i + 1);
        // Beyond the box by the margin 1.01 at both ends.
        EXPECT_NEAR(a.x, 12 + 1.01, 1e-5);
        EXPECT_NEAR(b.x, 2 - 1.01, 1e-5);
        EXPECT_NEAR(a.y, records[i].offset, 1e-5);
        EXPECT_NEAR(b.y, records[i].offset, 1e-5);
        // The record's c and s are the cosine and sine of the scan angle, which is 90 degrees
        // here.
        EXPECT_NEAR(records[i].c, 0, 1e-12);
        EXPECT_NEAR(records[i].s, 1, 1e-12);
    }
}

TEST(EvaZigZagRoughingPassesPlan, EachLineIsOnePassChainedAfterThePassBefore)
{
    SZigZag zz(3);
    SRegion region(true);
    region.Rework(*zz.zigZag);
    // Outline and island, then one pass per line at 0.5, 3.5, 6.5, 9.5.
    ASSERT_EQ(region.grids.size(), 6u);
    // The first raster pass is linked to pass 1, the island, which was the last pass before the
    // rework; each later one is linked to its predecessor.
    EXPECT_EQ(region.pairs, (std::vector<LevelLink>{{1, 2}, {2, 3}, {3, 4}, {4, 5}}));
    ASSERT_EQ(region.pieces.size(), 6u);
    // Only the line at 3.5 meets the island, which spans 3 to 4 in y, so it alone is split in two.
    const std::size_t pieceCounts[] = {1, 2, 1, 1};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const double y = 0.5 + 3.0 * static_cast<double>(k);
        FGridC pass(region.grids[2 + k]);
        // A straight move from the first piece's start to the last piece's end.
        ASSERT_EQ(pass.count, 2u);
        // The pass's own positions 0 and 1 must be mapped through PointIndex, because the points
        // array also holds the outline and island points ahead of it.
        const Cxyz<float> from = region.points.Point(GetGridPoint(pass, 0).PointIndex());
        const Cxyz<float> to = region.points.Point(GetGridPoint(pass, 1).PointIndex());
        EXPECT_NEAR(from.x, 10, 1e-4);
        EXPECT_NEAR(to.x, 0, 1e-4);
        EXPECT_NEAR(from.y, y, 1e-4);
        EXPECT_EQ(from.z, 5);
        const auto& pieces = region.pieces[2 + k];
        ASSERT_EQ(pieces.size(), pieceCounts[k]);
        for (const FragPositionPair& piece : pieces) {
            EXPECT_EQ(piece.first.index, 1u);
            EXPECT_EQ(piece.first.code, 1);
            EXPECT_EQ(piece.second.code, 1);
            EXPECT_EQ(piece.first.point.z, 5);
        }
    }
    // The line across the island: its two pieces leave the island out.
    const auto& crossing = region.pieces[3];
    EXPECT_NEAR(crossing[0].first.point.x, 10, 1e-4);
    EXPECT_NEAR(crossing[0].second.point.x, 6, 1e-4);
    EXPECT_NEAR(crossing[1].first.point.x, 4, 1e-4);
    EXPECT_NEAR(crossing[1].second.point.x, 0, 1e-4);
}

TEST(EvaZigZagRoughingPassesPlan, BoundaryOffsetKeepsPiecesAwayFromTheProfiles)
{
    struct Case
    {
        const char* name;
        double offset;
        std::size_t rasterPasses;
        double ends[4];  // the crossing line's two pieces
    };
    // An offset of 1 pulls the ends in from the outline, 10 to 9 and 0 to 1, and widens the
    // island's gap from 6..4 to 7..3.
    const Case cases[] = {
        {"no offset", 0, 4, {10, 6, 4, 0}},
        {"a negative offset acts as 0", -2, 4, {10, 6, 4, 0}},
        // The lines at 0.5 and 9.5 run within 1 of the outline: no pieces.
        {"offset 1", 1, 2, {9, 7, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SZigZag zz(3, 0, false, c.offset);
        SRegion region(true);
        region.Rework(*zz.zigZag);
        // The 2 stands for the outline and the island. A line left without pieces adds no pass, so
        // offset 1 yields 4 entries instead of 6.
        ASSERT_EQ(region.pieces.size(), 2 + c.rasterPasses);
        // The line at 3.5 crosses the island.
        const auto crossing =
            std::find_if(region.pieces.begin() + 2, region.pieces.end(), [](const auto& pieces) {
                return !pieces.empty() && std::abs(pieces[0].first.point.y - 3.5) < 1e-4;
            });
        ASSERT_NE(crossing, region.pieces.end());
        ASSERT_EQ(crossing->size(), 2u);
        const auto& pieces = *crossing;
        EXPECT_NEAR(pieces[0].first.point.x, c.ends[0], 1e-3);
        EXPECT_NEAR(pieces[0].second.point.x, c.ends[1], 1e-3);
        EXPECT_NEAR(pieces[1].first.point.x, c.ends[2], 1e-3);
        EXPECT_NEAR(pieces[1].second.point.x, c.ends[3], 1e-3);
    }
}

// With no passes there is no box to lay lines over, and the call must return without adding to any
// output.
TEST(EvaZigZagRoughingPassesPlan, ARegionWithoutPassesGetsNothing)
{
    SZigZag zz(3);
    TMsArray points(true, 0, 0, 5);
    std::vector<TGridC> grids;
    std::vector<LevelLink> pairs;
    LevelPieces pieces;
    zz.zigZag->ReworkPasses(FMsArray(points), {}, points, grids, pairs, pieces);
    EXPECT_TRUE(grids.empty());
    EXPECT_TRUE(pairs.empty());
    EXPECT_TRUE(pieces.empty());
}

TEST(EvaZigZagRoughingPassesPlan, StepoverThatCannotCrossTheRegionIsRefused)
{
    // Zero and negative steps never advance across the region, and 1e-9 would need about ten
    // billion lines for a width of 10. NaN compares false with everything, so a plain test for a
    // step of zero or less would let it through.
    for (const double stepover : {0.0, -1.0, 1e-9, std::nan("")}) {
        SCOPED_TRACE(stepover);
        SZigZag zz(stepover);
        SRegion region(false);
        EXPECT_EQ(
            MaskedLine(FailureText([&] { region.Rework(*zz.zigZag); }),
                       "plans\\ZLevel\\ZigZagRasterPasses"),
            "Bad input data. [exception thrown from plans\\ZLevel\\ZigZagRasterPasses, line N.]");
        // Only the outline remains: the failure comes before any raster pass has been added.
        EXPECT_EQ(region.grids.size(), 1u);
    }
}

TEST(EvaZigZagRoughingPassesPlan, ReworkedToolpathIsWrittenBackWithTheRasterPasses)
{
    SZigZag zz(3);
    SZLevelToolpath record = Outline(0, 0, 10, 10, 5);
    record.toolpathType = kTypeTessToolpathAreaClear;
    // The toolpath must be written first, since the rework acts on the stored entity and the
    // record's toolpathKey is used below to open it.
    ASSERT_NE(record.WriteToolpath(zz.z.database, zz.zigZag->ToolpathCounter, false, true),
              kNoEntity);
    std::vector<LevelLink> pairs;
    LevelPieces pieces;
    zz.zigZag->ReworkWrittenToolpath(record, pairs, pieces);
    // The outline plus four lines, at 0.5, 3.5, 6.5 and 9.5.
    EXPECT_EQ(pieces.size(), 5u);
    // Opened after the rework, so the checks read what was stored rather than the record in
    // memory. With no island the chain starts at pass 0, the outline.
    CEntityHolderR<CTessToolpathHorizontalArea> toolpath(&zz.z.database, record.toolpathKey);
    EXPECT_EQ(toolpath->passes.size(), 5u);
    EXPECT_EQ(toolpath->passPairs, (std::vector<LevelLink>{{0, 1}, {1, 2}, {2, 3}, {3, 4}}));
}
