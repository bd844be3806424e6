/*
 * Checks that arcs in a pass of vertices come out as chords within a tolerance. A test lists its
 * vertices, an arc being a start, a centre that carries the arc kind, and an end. SPass turns the
 * list into a point array and a grid of codes, Flatten runs the call into fresh outputs, and
 * PointsOf reads the result back position by position through the output codes. The last test
 * flattens two passes at once into one shared point array.
 */
#include "Geometry/FlattenArcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Core/MathConstants.h"
#include "Support/FailureText.h"

namespace {
constexpr std::int32_t kClockwise = CGridVal::kKindClockwiseArc;
constexpr std::int32_t kCounterclockwise = CGridVal::kKindCounterclockwiseArc;
constexpr std::int32_t kUpper = CGridVal::kKindUpperVerticalArc;
// Points are stored as floats: a coordinate of 10 mm is good to about 1e-6.
constexpr double kFloatTol = 1e-5;  // mm

// For an arc centre the point is the centre itself, not a place on the path. Kind and flags left
// out stay zero, which makes a plain vertex.
struct SVertex
{
    Cxyz<float> point;
    std::int32_t kind = 0;
    std::int32_t flags = 0;
};

// A pass over its own array, one point a vertex, in run form.
struct SPass
{
    explicit SPass(const std::vector<SVertex>& vertices)
    {
        for (const SVertex& v : vertices) {
            // The index has to be taken before the point is appended. The other way round the run
            // would start at 1 and each position would read the point after its own.
            grid.Append(CGridVal(points.PointCount(), v.kind, v.flags));
            points.AppendPoint(v.point);
        }
    }

    TMsArray points;
    TGridC grid;
};

struct SFlat
{
    TMsArray points;
    TGridC grid;
};

SFlat Flatten(const SPass& pass, double planarTolerance, double verticalTolerance = 0.01)
{
    SFlat flat;
    // Reading moves the view's cursor, so the const pass gets a local view of its own.
    FGridC view(pass.grid);
    view.FlattenArcs(FMsArray(pass.points), planarTolerance, verticalTolerance, flat.grid,
                     flat.points);
    return flat;
}

// Reads by position rather than in array order, so a closed grid shows its first point again at
// the end although the array stores it once.
std::vector<Cxyz<float>> PointsOf(const SFlat& flat)
{
    FGridC view(flat.grid);
    std::vector<Cxyz<float>> points;
    for (std::uint64_t p = 0; p < view.count; ++p) {
        const CGridVal code = GetGridPoint(view, p);
        EXPECT_EQ(code.UpperBits(), 0u) << "output codes are plain";
        points.push_back(GetArrayPoint(flat.points, code.PointIndex()));
    }
    return points;
}

double DistanceXY(const Cxyz<float>& a, double x, double y)
{
    return std::hypot(a.x - x, a.y - y);
}
}  // namespace

TEST(FlattenArcs, PlainVerticesAreCopiedAsPlainCodes)
{
    // The middle vertex carries a class flag, so together with the check in PointsOf this shows
    // that flags are dropped on the way.
    const SPass pass({{{0, 0, 1}}, {{1, 0, 2}, 0, CGridVal::kFlagsClassMinus}, {{1, 1, 3}}});
    const SFlat flat = Flatten(pass, 0.01);
    EXPECT_EQ(PointsOf(flat), (std::vector<Cxyz<float>>{{0, 0, 1}, {1, 0, 2}, {1, 1, 3}}));
    EXPECT_FALSE(flat.grid.closed);
    EXPECT_TRUE(flat.grid.run);
}

TEST(FlattenArcs, ClockwiseQuarterOfRadiusTenGivesSeventeenInteriorPoints)
{
    const SPass pass({{{0, 10, 0}}, {{0, 0, 0}, kClockwise}, {{10, 0, 0}}});
    const SFlat flat = Flatten(pass, 0.01);
    const std::vector<Cxyz<float>> points = PointsOf(flat);
    // A chord over angle a strays from the circle by radius * (1 - cos(a / 2)). With radius 10 and
    // tolerance 0.01 that allows about 0.0894 rad a chord; a quarter turn holds 17.6 of those, so
    // 18 chords with 17 points between the ends. The centre is not among the output points.
    ASSERT_EQ(points.size(), 1u + 17 + 1);
    EXPECT_EQ(points.back(), (Cxyz<float>{10, 0, 0}));
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(DistanceXY(points[i], 0, 0), 10, kFloatTol);
        // Clockwise from +Y to +X stays in the first quadrant, x growing.
        EXPECT_GT(points[i].x, points[i - 1].x);
    }
}

TEST(FlattenArcs, ChordCountsOfTheTolerances)
{
    const SPass halfCircle({{{1, 0, 0}}, {{0, 0, 0}, kCounterclockwise}, {{-1, 0, 0}}});
    struct Case
    {
        const char* name;
        double tolerance;
        std::size_t positions;
    };
    // Positions are the start plus one for each chord, so the half turn of radius 1 is expected as
    // 3 chords at tolerance 5 and as a single chord at -1.
    const Case cases[] = {
        {"tolerance above the radius: a chord a quarter turn", 5, 1 + 3},
        {"unset tolerance: one chord", -1, 1 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Flatten(halfCircle, c.tolerance).grid.count, c.positions);
    }
}

TEST(FlattenArcs, ChordsStayWithinToleranceAndHeightsRiseAlongAHelix)
{
    // Property: every chord's middle lies within the tolerance of the circle.
    for (const double tolerance : {0.001, 0.01, 0.3}) {
        for (const bool clockwise : {false, true}) {
            SCOPED_TRACE(testing::Message() << tolerance << " " << clockwise);
            // The ends are the same for both directions, so counterclockwise is a quarter turn and
            // clockwise three quarters. Only the end lies at height 4, so the rise has to be
            // spread over the points between.
            const SPass pass({{{5, 0, 0}},
                              {{0, 0, 0}, clockwise ? kClockwise : kCounterclockwise},
                              {{0, 5, 4}}});
            const std::vector<Cxyz<float>> points = PointsOf(Flatten(pass, tolerance));
            for (std::size_t i = 1; i < points.size(); ++i) {
                const double mx = 0.5 * (points[i - 1].x + points[i].x);
                const double my = 0.5 * (points[i - 1].y + points[i].y);
                // With both ends on the circle, the middle of a chord is its point nearest the
                // centre, so checking it bounds the whole chord.
                EXPECT_GE(std::hypot(mx, my), 5 - tolerance - kFloatTol);
                EXPECT_GT(points[i].z, points[i - 1].z);
            }
            // The middle index is only near half way when the number of chords is odd. With 3 even
            // chords there are 4 points, index 2 lies at 4 * 2 / 3 = 2.67, and the allowance is 4
            // / 4 = 1.
            EXPECT_NEAR(points[points.size() / 2].z, 2, 4.0 / points.size() + kFloatTol);
        }
    }
}

TEST(FlattenArcs, VerticalArcFollowsItsHalfCircle)
{
    const SPass pass({{{-2, 0, 0}}, {{0, 0, 0}, kUpper}, {{2, 0, 0}}});
    const std::vector<Cxyz<float>> points = PointsOf(Flatten(pass, 0.01, 0.01));
    ASSERT_EQ(points.size(), 1u + 15 + 1);  // half turn of radius 2: 16 chords
    float top = 0;
    for (const Cxyz<float>& p : points) {
        EXPECT_NEAR(std::hypot(p.x, p.z), 2, kFloatTol);
        EXPECT_EQ(p.y, 0);
        EXPECT_GE(p.z, 0);
        top = std::max(top, p.z);
    }
    // Both ends lie at height 0, so this shows that the path really climbs over the centre to
    // about one radius.
    EXPECT_NEAR(top, 2, 0.01);
}

TEST(FlattenArcs, ClosedSourceGivesClosedOutputWithoutADoubledPoint)
{
    // A full circle of two half arcs, closed on its start.
    const SPass pass({{{2, 0, 0}},
                      {{0, 0, 0}, kCounterclockwise},
                      {{-2, 0, 0}},
                      {{0, 0, 0}, kCounterclockwise},
                      {{2, 0, 0}}});
    const SFlat flat = Flatten(pass, 0.5);
    EXPECT_TRUE(flat.grid.closed);
    // The count includes the closing position, but its point is stored only once.
    EXPECT_EQ(flat.points.PointCount(), flat.grid.count - 1);
    const std::vector<Cxyz<float>> points = PointsOf(flat);
    EXPECT_EQ(points.front(), points.back());
    for (std::size_t i = 1; i + 1 < points.size(); ++i)
        EXPECT_NE(points[i], points[0]);
}

TEST(FlattenArcs, EmptyAndSinglePositionSources)
{
    const SFlat empty = Flatten(SPass(std::vector<SVertex>{}), 0.01);
    EXPECT_EQ(empty.grid.count, 0u);
    EXPECT_EQ(empty.points.PointCount(), 0u);

    // A lone position repeats itself, but closing would drop its only point.
    const SFlat single = Flatten(SPass(std::vector<SVertex>{{{3, 4, 5}}}), 0.01);
    EXPECT_FALSE(single.grid.closed);
    EXPECT_EQ(PointsOf(single), (std::vector<Cxyz<float>>{{3, 4, 5}}));
}

TEST(FlattenArcs, ArcCentreAtEitherEndIsRefused)
{
    const char* kText = "Bad input data. [exception thrown from Geometry\\FlattenArcs, line N.]";
    // An arc needs a vertex before and after its centre. The first pass has no start and the
    // second no end; one uses a planar kind and the other a vertical one.
    EXPECT_EQ(MaskedLine(FailureText([] {
                             Flatten(SPass({{{0, 0, 0}, kClockwise}, {{1, 0, 0}}}), 0.01);
                         }),
                         "Geometry\\FlattenArcs"),
              kText);
    EXPECT_EQ(MaskedLine(FailureText([] {
                             Flatten(SPass({{{1, 0, 0}}, {{0, 0, 0}, kUpper}}), 0.01);
                         }),
                         "Geometry\\FlattenArcs"),
              kText);
}

TEST(FlattenArcPasses, PassesShareOneOutputArray)
{
    const SPass first({{{0, 0, 0}}, {{1, 0, 0}}});
    const SPass second({{{1, 0, 0}}, {{0, 0, 0}, kCounterclockwise}, {{-1, 0, 0}}});
    // Both passes over one persistent array, as entities keep them.
    MsArray points;
    std::vector<GridC> passes(2);
    for (int k = 0; k < 2; ++k) {
        const SPass& pass = k == 0 ? first : second;
        // Different pass kinds let each output be matched to its source.
        passes[k].passKind = 25 + k;
        FGridC view(pass.grid);
        for (std::uint64_t p = 0; p < view.count; ++p) {
            const CGridVal code = GetGridPoint(view, p);
            // Kind() gives the small number, 5 for a counterclockwise arc, while the constructor
            // takes the kind in place, 5 << 24 = 0x5000000.
            passes[k].values.push_back(CGridVal(points.PointCount(), code.Kind() << 24));
            points.AppendPoint(GetArrayPoint(pass.points, code.PointIndex()));
        }
        // In plain form each code names its own point. Start and count are set by hand because the
        // codes were pushed straight into the values.
        passes[k].run = false;
        passes[k].start = passes[k].values[0].PointIndex();
        passes[k].count = passes[k].values.size();
    }

    TArray<TGridC> output;
    TMsArray outputPoints;
    FlattenArcPasses(FArray<const GridC>(passes.data(), passes.size()), FMsArray(points), 5, 0.01,
                     output, outputPoints);
    ASSERT_EQ(output.size(), 2u);
    EXPECT_EQ(output[0].passKind, 25);
    EXPECT_EQ(output[1].passKind, 26);
    EXPECT_EQ(output[0].count, 2u);
    // The first pass writes points 0 and 1, so the second starts at 2, and its 4 positions bring
    // the array to 6 points.
    EXPECT_EQ(output[1].start, 2u);
    EXPECT_EQ(output[1].count, 1u + 3);
    EXPECT_EQ(outputPoints.PointCount(), 6u);
}
