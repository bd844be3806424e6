/*
 * Checks which spans of a fibre count as covered when the source is a closed boundary held in a
 * raw tool box set. SSquareSet supplies a 10 by 10 square, either unbuilt or built into cells, and
 * two of the tests demand the same result from both forms. The first tests compare spans on one
 * fibre through the middle of the square; the last goes through the weave to an extracted pass, so
 * it also depends on which side of the boundary is filled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Geometry/GridC.h"
#include "Geometry/GridVal.h"
#include "Geometry/MsArray.h"
#include "Machining/Fibre/Weave.h"
#include "Machining/ToolBoxSet/RadialMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Machining/Toolpath/PipeThinToolpath.h"

namespace {
// The closed square boundary [0, 10] x [0, 10] at z 0 as a raw set, unbuilt
// (cell size 0) or built.
struct SSquareSet
{
    explicit SSquareSet(float cellSize)
    {
        const float corners[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        std::vector<CGridVal> codes;
        for (const auto& c : corners) {
            points.AppendPoint({c[0], c[1], 0});
            // A code is the index of the point just appended. Repeating the first one below gives
            // 0, 1, 2, 3, 0 and so closes the ring.
            codes.emplace_back(static_cast<std::uint64_t>(points.PointCount() - 1));
        }
        codes.push_back(codes.front());
        grid = TGridC(codes.data(), codes.size());
        grid.closed = true;
        row = FGridC(grid);
        set = std::make_unique<ToolBoxSetRaw>(FMsArray(points), &row, 1, -1, true, true, true);
        if (cellSize > 0)
            set->BuildToolBoxSetRoundEverything(false, cellSize, 0);
    }
    TMsArray points;
    TGridC grid;
    FGridC row;
    // Declared last and so destroyed first, before the points, grid and row it was made from.
    std::unique_ptr<ToolBoxSetRaw> set;
};

std::vector<std::pair<float, float>> Intervals(const FibreIntervalList& fibre)
{
    std::vector<std::pair<float, float>> out;
    for (const SFibreInterval& iv : fibre)
        out.emplace_back(iv.low, iv.high);
    return out;
}

// How far p lies outside the square [0, 10]^2 (0 inside).
double DistanceOutside(double x, double y)
{
    // Inside the range on an axis the term is 0, so beside a side just one axis counts. Past a
    // corner the distance is diagonal: (11.2, 11.6) gives hypot(1.2, 1.6) = 2.
    const double dx = std::max({0.0 - x, 0.0, x - 10}), dy = std::max({0.0 - y, 0.0, y - 10});
    return std::hypot(dx, dy);
}
}  // namespace

// The callers' sign of the offset picks the region: grown by it (1), the
// boundary's inside (0), the inside shrunk by it (-1).
TEST(CFibreSet, ComputeFromToolBoxSetModesFollowTheOffsetSign)
{
    const struct
    {
        std::int32_t mode;
        bool complement;
        // Complement spans run to the fibre's own ends: of -2.5..12.5, the region -1..11 leaves
        // -2.5..-1 and 11..12.5.
        std::vector<std::pair<float, float>> expected;  // along the fibre at x = 5
    } cases[] = {
        {1, false, {{-1, 11}}},
        {0, false, {{0, 10}}},
        {-1, false, {{1, 9}}},
        {1, true, {{-2.5f, -1}, {11, 12.5f}}},
        {-1, true, {{-2.5f, 1}, {9, 12.5f}}},
    };
    for (const float cellSize : {0.0f, 4.0f}) {
        SSquareSet square(cellSize);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " complement " << c.complement
                                            << " cells " << cellSize);
            CFibreSet set;
            set.Layout({0, 10}, 5, {-2.5f, 12.5f}, false);
            // The offset is passed as a positive 1 in each case and mode carries the sign, so 1
            // gives -1..11 and -1 gives 1..9, while 0 leaves the offset out.
            set.ComputeFromToolBoxSet(*square.set, 1, c.mode, c.complement);
            // Two spacings of 5 give 5 fibres at a step of 2.5, which puts fibre 2 in the middle
            // of the square, away from the rounded corners.
            ASSERT_FLOAT_EQ(set.Position(2), 5);
            const auto got = Intervals(set.Fibre(2));
            ASSERT_EQ(got.size(), c.expected.size());
            for (std::size_t k = 0; k < got.size(); ++k) {
                EXPECT_NEAR(got[k].first, c.expected[k].first, 1e-5);
                EXPECT_NEAR(got[k].second, c.expected[k].second, 1e-5);
            }
        }
    }
}

TEST(CFibreSet, ComputeFromToolBoxSetRadiiTakesTheBandsAtTheSegmentsHeight)
{
    SSquareSet square(0);
    const struct
    {
        // A band is a height and a radius. The square lies at z 0, so a band at height 5 adds
        // nothing, even with radius 3 beside the 1 at height 0. Radius 0 still covers the inside,
        // 0..10.
        std::vector<SRadialLevel> bands;
        std::vector<std::pair<float, float>> expected;
    } cases[] = {
        {{{0, 1}}, {{-1, 11}}},
        {{{5, 1}}, {}},
        {{{5, 3}, {0, 1}}, {{-1, 11}}},
        {{{0, 0}}, {{0, 10}}},
    };
    for (const auto& c : cases) {
        CFibreSet set;
        set.Layout({0, 10}, 5, {-2.5f, 12.5f}, false);
        set.ComputeFromToolBoxSetRadii(*square.set, c.bands);
        const auto got = Intervals(set.Fibre(2));
        ASSERT_EQ(got.size(), c.expected.size()) << c.bands.size();
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k].first, c.expected[k].first, 1e-5);
            EXPECT_NEAR(got[k].second, c.expected[k].second, 1e-5);
        }
    }
}

TEST(CWeave, FillFromToolBoxSetComplementWritesTheGrownBoundary)
{
    for (const float cellSize : {0.0f, 4.0f}) {
        SCOPED_TRACE(cellSize);
        SSquareSet square(cellSize);
        CWeave weave(*square.set, 2, 0.5f);
        // With complement the covered side lies outside the boundary grown by 2, which makes the
        // grown square a gap. ExtractLoops writes loops that face a gap, so the outline comes out
        // as a pass.
        weave.FillFromToolBoxSet(*square.set, 2, 1, true);
        CPipeThinToolpath toolpath;
        weave.ExtractLoops(toolpath);
        ASSERT_EQ(toolpath.passes.size(), 1u);
        std::vector<PipePoint> points;
        for (const CThinSeg& seg : toolpath.passes[0].segs)
            if (seg.kind == CCurveSegBase::kStraight) {
                if (points.empty())
                    points.push_back(seg.Start());
                points.push_back(seg.End());
            }
        ASSERT_GT(points.size(), 8u);
        EXPECT_EQ(points.front(), points.back());
        // The corners are arcs of radius 2 about the square's corners, so one distance test serves
        // the sides and the arcs.
        for (const PipePoint& p : points)
            EXPECT_NEAR(DistanceOutside(p.x, p.y), 2, 1e-5) << p.x << " " << p.y;
    }
}
