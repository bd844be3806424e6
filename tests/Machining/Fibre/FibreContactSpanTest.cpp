/*
 * Checks the range of tip positions along a fibre on the X axis at which a cutter cuts into a
 * facet, edge or vertex. PlateSpans takes the whole path: a span per facet, an interval cut to a
 * range, and a fibre that joins the intervals. The other tests call the span directly, with
 * degenerate input, a vertex on a row boundary, and random shapes whose range CPenetrationOracle
 * finds by numeric search.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "Machining/Fibre/FibreContactSpan.h"
#include "Machining/Fibre/PenetrationOracle.h"
#include "Machining/Tools/Cutter.h"
#include "Support/FloatingPointTraps.h"
#include "Support/TestCutters.h"

namespace {
using Point = Cxyz<double>;

// A corner of 0 gives a flat end and a corner equal to the radius gives a ball; (5, 1.5) is a
// bull-nose with a flat part of radius 3.5.
CCutter FromRadii(double radius, double corner)
{
    CCutter cutter;
    cutter.InitFromRadii(radius, corner);
    return cutter;
}

// Flat bottom of radius 1, a taper to radius 3 at height 10, then the shank.
CCutter Tapered()
{
    CCutter cutter;
    cutter.InitFromOutline(MakeOutline({{0, 0, 1, 0}, {1, 0, 3, 10}, {3, 10, 3, 30}}), 3);
    return cutter;
}

// The plate z = height over x in [0, 10], y in [-10, 10], as two facets, each
// added to the fibre on its own.
FibreIntervalList PlateSpans(const CCutter& cutter, double height, std::pair<float, float> range)
{
    const Point corners[4] = {
        {0, -10, height}, {10, -10, height}, {10, 10, height}, {0, 10, height}};
    // The facets share a diagonal that crosses the fibre at x = 5. For the flat cutter of radius 5
    // the first gives about [-0.59, 15] and the second [-5, 10.59]; these overlap, so the fibre
    // ends up with one interval, [-5, 15].
    const int facets[2][3] = {{0, 1, 2}, {0, 2, 3}};
    FibreIntervalList fibre;
    for (const auto& f : facets) {
        SFibreContactSpan span(cutter);
        if (span.AddFacet(corners[f[0]], corners[f[1]], corners[f[2]])) {
            const SFibreInterval interval = MakeFibreInterval(span, range, {0, 1}, {1, 0});
            // A span outside the range is left empty or reversed by the cut, and must not reach
            // the fibre.
            if (interval.low < interval.high)
                fibre.Add(interval);
        }
    }
    return fibre;
}

// The flat cutter widens the plate's x range [0, 10] by its full radius of 5. The ball has radius
// sqrt(25 - 9) = 4 at height 2, hence -4 to 14. A plate level with the flat tip merely touches it,
// which gives no interval.
TEST(SFibreContactSpan, HandSpansOfAPlate)
{
    const CFloatingPointTraps traps;
    struct SCase
    {
        const char* name;
        CCutter cutter;
        double height;
        std::size_t count;
        float low, high;
    };
    const SCase cases[] = {
        {"flat R 5 over the plate", FromRadii(5, 0), 2, 1, -5, 15},
        {"ball r 5 over the plate", FromRadii(5, 5), 2, 1, -4, 14},
        {"flat, plate at the tip", FromRadii(5, 0), 0, 0, 0, 0},
        {"ball, plate below the tip", FromRadii(5, 5), -1, 0, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FibreIntervalList fibre = PlateSpans(c.cutter, c.height, {-100, 100});
        ASSERT_EQ(fibre.size(), c.count);
        if (c.count == 0)
            continue;
        EXPECT_NEAR(fibre[0].low, c.low, 1e-5);
        EXPECT_NEAR(fibre[0].high, c.high, 1e-5);
        EXPECT_FALSE(IsNoContact(fibre[0].lowContact));
        EXPECT_FALSE(IsNoContact(fibre[0].highContact));
        EXPECT_EQ(fibre[0].lowCross, 0);
        EXPECT_EQ(fibre[0].highLoop, -1);
    }
}

// Uncut, the span is [-5, 15]. The range [0, 12] cuts both ends, which take the range's values
// exactly and the code 0x80000000 instead of a contact. The range [-10, 12] leaves the low end its
// real contact at -5.
TEST(MakeFibreInterval, CutsAtTheRangeWithNoContact)
{
    const FibreIntervalList cut = PlateSpans(FromRadii(5, 0), 2, {0, 12});
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].low, 0);
    EXPECT_EQ(cut[0].high, 12);
    EXPECT_EQ(cut[0].lowContact.code, 0x80000000u);
    EXPECT_EQ(cut[0].highContact.code, 0x80000000u);

    const FibreIntervalList inside = PlateSpans(FromRadii(5, 0), 2, {-10, 12});
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_NEAR(inside[0].low, -5, 1e-5);
    EXPECT_FALSE(IsNoContact(inside[0].lowContact));
    EXPECT_EQ(inside[0].highContact.code, 0x80000000u);
}

TEST(SFibreContactSpan, NonFiniteOrDegenerateFacetAddsNothing)
{
    const CFloatingPointTraps traps;
    const CCutter ball = FromRadii(3, 3);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    SFibreContactSpan a(ball);
    EXPECT_FALSE(a.AddFacet({0, 0, nan}, {1, 0, 1}, {0, 1, 1}));
    SFibreContactSpan b(ball);
    EXPECT_FALSE(b.AddEdge({inf, 0, 1}, {1, 0, 1}));
    // A facet of no area has no face of its own; its points still touch.
    SFibreContactSpan c(ball);
    // Both triples are collinear, the first level and the second rising by 3 per unit of x, so
    // neither defines a normal.
    c.FacetSphere({0, 0, 1}, {1, 0, 1}, {2, 0, 1});
    c.FacetCircle({0, 0, 1}, {1, 0, 4}, {2, 0, 7}, 0);
    EXPECT_FALSE(c.loFound || c.hiFound);
}

// The radius at height 10 is 3 and the vertex lies 1 to the side of the fibre, so half the chord
// is sqrt(9 - 1) = 2.83 on either side of x = 4, whichever band is asked.
TEST(SFibreContactSpan, VertexAtARowHeightTouchesBothBandsAlike)
{
    // Rows (1, 0), (3, 10), (3, 30): a vertex at height 10 lies on the
    // taper's top circle and the shank's foot.
    const CCutter cutter = Tapered();
    for (std::int32_t band : {2, 3}) {
        SCOPED_TRACE(band);
        SFibreContactSpan span(cutter);
        span.VertexBand({4, 1, 10}, band);
        ASSERT_TRUE(span.loFound && span.hiFound);
        EXPECT_NEAR(span.lo, 4 - std::sqrt(8.0), 1e-12);
        EXPECT_NEAR(span.hi, 4 + std::sqrt(8.0), 1e-12);
    }
}

struct SOracleCase
{
    const char* name;
    CCutter cutter;
    double zLow, zHigh;  // range of vertex heights
    bool horizontalEdges;
    bool squareEdges = false;  // edges in a plane along the fibre
};

// Random facets and edges near the fibre against the oracle: the spans
// agree within 1e-6, lo normals point back along the fibre and hi normals
// forward.
TEST(SFibreContactSpan, AgreesWithAnIndependentPenetrationTest)
{
    const CFloatingPointTraps traps;
    const SOracleCase cases[] = {
        {"flat R 4", FromRadii(4, 0), -2, 8, false},
        {"ball r 3", FromRadii(3, 3), -2, 8, false},
        {"tapered outline", Tapered(), -2, 14, false},
        // Only above the corner zone, or horizontal edges in it.
        {"bull-nose above its corner", FromRadii(5, 1.5), 1.5001, 8, false},
        {"bull-nose horizontal edges", FromRadii(5, 1.5), -0.5, 1.5, true},
        {"tapered outline, edges along the fibre", Tapered(), -2, 14, false, true},
    };
    constexpr int kFacets = 250;
    constexpr int kEdges = 750;
    constexpr double kTolerance = 1e-6;
    for (const SOracleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CPenetrationOracle oracle(c.cutter);
        // The fixed seed restarts for each cutter, so a traced index names the same shape when the
        // test is run again.
        std::mt19937 random(12345);
        std::uniform_real_distribution<double> plan(-7, 7);
        std::uniform_real_distribution<double> height(c.zLow, c.zHigh);
        int compared = 0;
        for (int i = 0; i < kFacets + kEdges; ++i) {
            const bool edge = c.horizontalEdges || i >= kFacets;
            std::vector<Point> p;
            const double level = height(random);
            for (int j = 0; j < (edge ? 2 : 3); ++j)
                p.push_back(
                    {plan(random), plan(random) * 0.8, c.horizontalEdges ? level : height(random)});
            if (c.squareEdges && edge)
                p[1].y = p[0].y;
            SFibreContactSpan span(c.cutter);
            const bool found = edge ? span.AddEdge(p[0], p[1]) : span.AddFacet(p[0], p[1], p[2]);
            const auto expected = oracle.FibreSpan(p);
            SCOPED_TRACE(i);
            // No value means that even the deepest tip position stays clear by more than 1e-4, so
            // the span must find nothing.
            if (!expected) {
                EXPECT_FALSE(found);
                continue;
            }
            // A reversed pair marks a shape within 1e-4 of touching, where either answer is
            // acceptable; it is skipped and not counted.
            if (expected->first > expected->second)
                continue;
            ASSERT_TRUE(found);
            ++compared;
            EXPECT_NEAR(span.lo, expected->first, kTolerance);
            EXPECT_NEAR(span.hi, expected->second, kTolerance);
            // A low normal may stand square to the fibre, with x = 0, but a high normal needs a
            // forward part.
            EXPECT_LE(span.loNormal.x, 0);
            EXPECT_GT(span.hiNormal.x, 0);
            EXPECT_NEAR(Length(span.loNormal), 1, 1e-9);
            EXPECT_NEAR(Length(span.hiNormal), 1, 1e-9);
        }
        // Most cases collide: the table tests something.
        EXPECT_GT(compared, (kFacets + kEdges) / 3);
    }
}
}  // namespace
