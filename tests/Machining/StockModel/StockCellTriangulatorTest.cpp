/*
 * Checks that a cell's ring of vertices, turned into 16-bit codes by CStockCellTriangulator, gives
 * the right triangles when ReplayStockCodes runs those codes on a ring with the same vertices.
 * Where tool classes meet, the triangulator also supplies inserted vertices, which the replay
 * needs next to the codes. Replaying unlinks vertices from the ring, so a second replay starts
 * from a newly built one. Most tests place the triangles in XY and compare their total area with
 * that of the cell.
 */
#include "Machining/StockModel/StockCellTriangulator.h"

#include <gtest/gtest.h>

#include <random>

#include "Machining/StockModel/StockFixtures.h"
#include "Machining/StockModel/StockTriangleCode.h"

using namespace StockFixtures;
using StockTriangleCode::STriangle;

namespace {
// A triangle by its coordinates rather than its indices, so results from two different rings can
// be compared directly.
struct SPlaced
{
    Cxyz<float> a, b, c;
    std::uint8_t toolClass;
    bool band, gap;
    bool operator==(const SPlaced&) const = default;
};

// The argument first is where this cell's vertices begin in inserted, which may hold those of
// other cells ahead of them. Corners and class are copied inside the callback, because the replay
// goes on changing the ring afterwards.
std::vector<SPlaced> Replayed(StockRing& ring, std::span<const std::uint16_t> codes,
                              std::span<const SStockRingVertex> inserted, std::int32_t first)
{
    std::vector<SPlaced> out;
    ReplayStockCodes(ring, codes, inserted, first, [&](const STriangle& t) {
        const auto at = [&](std::int32_t v) {
            return Cxyz<float>{ring[v].X, ring[v].Y, ring[v].Z};
        };
        out.push_back({at(t.a), at(t.b), at(t.c), ring[t.classSource].ToolClass(), t.band, t.gap});
    });
    return out;
}

// Twice the area in XY, positive for the clockwise turn the rings take.
double ClockwiseArea(const SPlaced& t)
{
    // For (0, 0), (0, 1), (1, 1) the cross product is 0 * 1 - 1 * 1 = -1, so the result is 0.5.
    // Going round the other way gives -0.5. Widening to double first keeps the differences from
    // being rounded to float.
    return -((double(t.b.x) - t.a.x) * (double(t.c.y) - t.a.y) -
             (double(t.b.y) - t.a.y) * (double(t.c.x) - t.a.x)) *
           0.5;
}

// A ring of the vertices at the given XY points, class and Z from the
// lists, linked in order.
void FillRing(StockRing& ring, const std::vector<Cxyz<float>>& points,
              const std::vector<std::uint8_t>& classes)
{
    ring.Vertices().clear();
    for (std::size_t k = 0; k < points.size(); ++k) {
        SStockRingVertex v;
        v.X = points[k].x;
        v.Y = points[k].y;
        v.Z = points[k].z;
        v.Attribute = Attribute(classes[k]);
        ring.Vertices().push_back(v);
    }
    // The links depend on the final number of vertices, so this comes after the last one is added.
    ring.Relink(points.size());
}
}  // namespace

TEST(StockTriangleCode, FourVertexRingEncodesAndReplaysItsTwoTriangles)
{
    CStockCellTriangulator triangulator(nullptr);
    FillRing(triangulator.Ring, {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}, {10, 11, 12, 13});
    // The fill of four: metric 0 for a flat quad picks the diagonal 1-3.
    triangulator.Triangulate();
    // 0x0003 cuts the ear 3, 0, 1 and takes class 13 from its first vertex. 0x2001 then covers 1,
    // 2, 3 and takes class 12 from the middle one.
    EXPECT_EQ(triangulator.Codes, (TArray<std::uint16_t>{0x0003, 0x2001}));
    EXPECT_FALSE(triangulator.IsWideFan());

    // A separate ring with the same vertices shows that the codes alone carry the result and
    // nothing is left over in the triangulator's ring.
    StockRing ring;
    FillRing(ring, {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}, {10, 11, 12, 13});
    std::vector<std::array<std::int32_t, 4>> triangles;
    ReplayStockCodes(ring, {triangulator.Codes.data(), triangulator.Codes.size()}, {}, 0,
                     [&](const STriangle& t) {
                         triangles.push_back({t.a, t.b, t.c, ring[t.classSource].ToolClass()});
                     });
    EXPECT_EQ(triangles, (std::vector<std::array<std::int32_t, 4>>{{3, 0, 1, 13}, {1, 2, 3, 12}}));
}

TEST(StockTriangleCode, ReplaySkipsReservedCodesAndSplitsBeforeEars)
{
    StockRing ring;
    FillRing(ring, {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}, {1, 1, 1, 1});
    const std::uint16_t reserved[] = {0x6001, 0x0003};
    const std::vector<SPlaced> one = Replayed(ring, reserved, {}, 0);
    ASSERT_EQ(one.size(), 1u);
    // The ear 3, 0, 1 takes out vertex 0, so 3 now leads to 1. The reserved code ahead of it must
    // leave the links as they were.
    EXPECT_EQ(ring[3].Next, 1) << "only the ear removed a vertex";

    StockRing split;
    FillRing(split, {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}, {1, 1, 2, 2});
    SStockRingVertex inserted[2];
    // Both vertices lie halfway between ring vertices 1 and 2, where class 1 meets class 2.
    inserted[0].X = inserted[1].X = 1;
    inserted[0].Y = inserted[1].Y = 0.5f;
    const std::uint16_t codes[] = {0xE001, 0x0002, 0x8000};
    const std::vector<SPlaced> replayed = Replayed(split, codes, inserted, 0);
    ASSERT_EQ(replayed.size(), 3u);
    EXPECT_TRUE(replayed[0].gap && replayed[1].gap);
    EXPECT_TRUE(replayed[2].band);
    // Two inserted vertices make the ring grow by four, from 4 to 8.
    EXPECT_EQ(split.Size(), 8u);

    // A pair code without its inserted vertices replays nothing.
    StockRing short_;
    FillRing(short_, {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}, {1, 1, 2, 2});
    // The codes after the pair yield nothing either, so a missing vertex ends the replay instead
    // of leaving part of a cell.
    EXPECT_TRUE(Replayed(short_, codes, {}, 0).empty());
}

TEST(CStockCellTriangulator, BandsJoinCrossingsOnNeighbouringEdges)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> out;  // CrossingOut per vertex of a flat hexagon ring
        std::size_t bands;
    };
    // Edges 0-1 and 1-2 share vertex 1, so one triangle joins them. Edges 0-1 and 2-3 leave a quad
    // between them, which takes two. A lone crossing has nothing to be joined to.
    const Case cases[] = {
        {"edges sharing a vertex", {1, 1, 0, 0, 0, 0}, 1},
        {"edges one apart", {1, 0, 1, 0, 0, 0}, 2},
        {"no crossing", {0, 0, 0, 0, 0, 0}, 0},
        {"a single crossing", {1, 0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStockCellTriangulator t(nullptr);
        FillRing(t.Ring, {{0, 2, 0}, {1, 2, 0}, {2, 2, 0}, {2, 0, 0}, {1, 0, 0}, {0, 0, 0}},
                 {1, 1, 1, 1, 1, 1});
        // One hex digit per side, from the lowest: top, right, bottom, left. A corner lies on two
        // sides, so the top left vertex has 0x1001, while the vertices in the middle of a side
        // have one digit set.
        const std::uint16_t sides[6] = {0x1001, 0x0001, 0x0011, 0x0110, 0x0100, 0x1100};
        for (std::size_t k = 0; k < 6; ++k) {
            t.Ring[k].SideMask = sides[k];
            t.Ring[k].CrossingOut = c.out[k];
            // A crossing belongs to an edge, so both of its ends have to be marked. The modulo
            // lets the last edge close on vertex 0.
            t.Ring[(k + 1) % 6].CrossingIn = c.out[k];
        }
        t.Triangulate();
        std::size_t bands = 0;
        for (const std::uint16_t code : t.Codes)
            bands += (code & StockTriangleCode::kBand) != 0;
        EXPECT_EQ(bands, c.bands);
        EXPECT_EQ(t.Codes.size(), 4u) << "a hexagon is four triangles";
        // After triangulating, the links run round all six vertices again, which is what allows
        // the same ring to be replayed afterwards.
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_EQ(t.Ring[k].Next, static_cast<std::int32_t>((k + 1) % 6));
    }
}

TEST(CStockCellTriangulator, RandomCellsReplayTheSameAndCoverTheCell)
{
    // A fixed seed gives the same cells on every run, so the cell number in a failure message can
    // be found again.
    std::mt19937 random(20261216);
    std::size_t splits = 0, bands = 0;
    for (int n = 0; n < 4000; ++n) {
        const auto modelOwner = RandomComplexCell(random);
        const CStockModel& model = *modelOwner;
        SStockCell cell;
        FillStockCell(cell, 0, 1, 0, 1, model);
        if (cell.IsPlain())
            continue;
        StockRingVertices buffer;
        CStockCellTriangulator t(cell, model, nullptr, &buffer);
        ASSERT_FALSE(t.IsWideFan()) << "cell " << n;
        ASSERT_EQ(t.Ring.Size(), static_cast<std::size_t>(t.RingCount));
        // Inserted vertices come in twos, one pair for each split.
        splits += t.Insets.size() / 2;
        // Pair codes can have the band bit set as well, so only codes below kPairCode count as
        // bands.
        for (const std::uint16_t code : t.Codes)
            bands += (code & StockTriangleCode::kBand) != 0 && code < StockTriangleCode::kPairCode;
        const std::vector<SStockRingVertex> inserted(t.Insets.begin(), t.Insets.end());
        const std::vector<std::uint16_t> codes(t.Codes.begin(), t.Codes.end());
        const std::vector<SPlaced> own = Replayed(t.Ring, codes, inserted, 0);

        StockRing rebuilt;
        BuildCellRing(rebuilt, cell, model, nullptr);
        // The three blank vertices move this cell's own to index 3, matching the first argument of
        // 3 below.
        std::vector<SStockRingVertex> stored(3,
                                             SStockRingVertex{});  // as if other cells came first
        stored.insert(stored.end(), inserted.begin(), inserted.end());
        const std::vector<SPlaced> again = Replayed(rebuilt, codes, stored, 3);
        // Compares floats exactly: a ring rebuilt from the cell must give the very same
        // coordinates, not merely close ones.
        ASSERT_EQ(own, again) << "cell " << n;

        double area = 0;
        for (const SPlaced& p : own) {
            const double a = ClockwiseArea(p);
            // No triangle may be turned over, apart from rounding. Together with the total of 100
            // for the 10 x 10 cell, this rules out both overlaps and holes.
            ASSERT_GE(a, -1e-4) << "cell " << n;
            area += a;
        }
        ASSERT_NEAR(area, 100.0, 1e-3) << "cell " << n;
    }
    EXPECT_GT(splits, 0u) << "the cells must exercise class splits";
    EXPECT_GT(bands, 0u);
}

TEST(CStockCellTriangulator, RingsPastWhatCodesCarryBecomeAWideFan)
{
    // The largest ring that codes can carry, the first one past it, and one well beyond.
    for (const std::size_t n : {std::size_t{4094}, std::size_t{4095}, std::size_t{5000}}) {
        SCOPED_TRACE(n);
        CStockCellTriangulator t(nullptr);
        std::vector<Cxyz<float>> points;
        std::vector<std::uint8_t> classes(n, 1);
        // A rectangle: corners at 0 and 2, the rest along the top side.
        points.push_back({0, 10, 0});
        // Adds n - 4 vertices. With the top left corner before and three corners after, the ring
        // has n, and the top right corner lands at index n - 3.
        for (std::size_t k = 1; k + 3 < n; ++k)
            points.push_back({10.0f * k / (n - 3), 10, 0});
        points.push_back({10, 10, 0});
        points.push_back({10, 0, 0});
        points.push_back({0, 0, 0});
        FillRing(t.Ring, points, classes);
        // Gives each vertex of the top side the top bit alone and the two bottom corners their
        // pairs. The top corners need a second side, which the two lines below add.
        for (std::size_t k = 0; k < n; ++k)
            t.Ring[k].SideMask = k + 2 < n ? 0x0001 : k + 2 == n ? 0x0110 : 0x1100;
        t.Ring[0].SideMask = 0x1001;
        t.Ring[n - 3].SideMask = 0x0011;
        t.Triangulate();
        EXPECT_EQ(t.IsWideFan(), n > 4094);
        StockRing ring;
        FillRing(ring, points, classes);
        const std::vector<SPlaced> triangles =
            Replayed(ring, {t.Codes.data(), t.Codes.size()}, {}, 0);
        // A wide fan replays to n - 2 triangles too, so a caller can treat both forms alike.
        EXPECT_EQ(triangles.size(), n - 2);
        double area = 0;
        for (const SPlaced& p : triangles)
            area += ClockwiseArea(p);
        EXPECT_NEAR(area, 100.0, 1e-2);
    }
}

TEST(CStockCellTriangulator, ClassSplitsPastWhatCodesCarryBecomeAWideFan)
{
    // A class border crossing the cell from the top left corner to the
    // right side, with a third class at the bottom right: joining the two
    // crossings leaves a chord between classes that gets a split point.
    for (const std::size_t k : {std::size_t{3}, std::size_t{4090}}) {
        SCOPED_TRACE(k);
        std::vector<Cxyz<float>> points{{0, 10, 0}};
        std::vector<std::uint8_t> classes{1};
        for (std::size_t s = 1; s <= k; ++s) {
            points.push_back({10.0f * s / k, 10, 0});
            classes.push_back(2);
        }
        points.push_back({10, 0, 0});
        classes.push_back(3);
        points.push_back({0, 0, 0});
        classes.push_back(1);
        CStockCellTriangulator t(nullptr);
        FillRing(t.Ring, points, classes);
        const std::size_t n = points.size();
        for (std::size_t v = 0; v < n; ++v)
            t.Ring[v].SideMask = 0x0001;
        t.Ring[0].SideMask = 0x1001;
        t.Ring[k].SideMask = 0x0011;
        t.Ring[k + 1].SideMask = 0x0110;
        t.Ring[k + 2].SideMask = 0x1100;
        // The two crossings are the edges where class 1 meets 2, at the top left, and where class
        // 2 meets 3, down the right side.
        t.Ring[0].CrossingOut = t.Ring[1].CrossingIn = 1;
        t.Ring[k].CrossingOut = t.Ring[k + 1].CrossingIn = 1;
        t.Triangulate();
        EXPECT_EQ(t.IsWideFan(), k == 4090) << "4093 vertices and four more for the split";
        EXPECT_EQ(t.Insets.size(), k == 4090 ? 0u : 2u);
        StockRing ring;
        FillRing(ring, points, classes);
        double area = 0;
        for (const SPlaced& p : Replayed(ring, {t.Codes.data(), t.Codes.size()},
                                         {t.Insets.data(), t.Insets.size()}, 0))
            area += ClockwiseArea(p);
        // The area must be complete in both rounds, so giving up the split does not leave part of
        // the cell uncovered.
        EXPECT_NEAR(area, 100.0, 1e-2);
    }
}
