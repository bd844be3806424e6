/*
 * Checks arcs in space, which turn about an axis and may climb along it as a helix, together with
 * their flattening into chords. The constructor takes start, centre, end, radius, axis and a flag
 * for a planar span, and the sweep follows from the two ends. SegmentCount and Tessellate choose
 * their chord counts by different rules: the first takes the count the chord rule gives, while the
 * second doubles until the tolerance is met. Random arcs are measured with a separate sagitta
 * helper rather than with the class's own count.
 */
#include "Geometry/ArcSpan3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Core/HeapContainers.h"
#include "Core/MathConstants.h"
#include "Support/FailureText.h"
#include "Support/PointExpectations.h"

namespace {
constexpr double kTol = 1e-12;
const double kRootHalf = std::sqrt(0.5);
const Cxyz<double> kOrigin{0, 0, 0};
const Cxyz<double> kZ{0, 0, 1};

// Largest distance of a chord's middle from the circle of radius r about the
// axis through centre, for chords in a plane square to the axis.
double LargestSagitta(const std::vector<Cxyz<double>>& points, const Cxyz<double>& centre,
                      const Cxyz<double>& axis, double r)
{
    double most = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        // With both chord ends on the circle, the middle is the chord's deepest point: a
        // quarter-turn chord on a unit circle gives 1 - 0.707 = 0.293.
        Cxyz<double> middle = (points[i - 1] + points[i]) * 0.5 - centre;
        // Removing the part along the axis measures a climbing chord in projection; this needs an
        // axis of unit length.
        middle = middle - axis * Dot(middle, axis);
        most = std::max(most, r - Length(middle));
    }
    return most;
}
}  // namespace

TEST(ArcSpan3D, QuarterArcAboutZ)
{
    const ArcSpan3D arc({1, 0, 0}, kOrigin, {0, 1, 0}, 1, kZ, false);
    EXPECT_NEAR(arc.Sweep(), HalfPi, kTol);
    EXPECT_FALSE(arc.Reversed());
    ExpectNearPoint(arc.PointAtParameter(0.5), kRootHalf, kRootHalf, 0, kTol);
    ExpectNearPoint(arc.PointAtParameter(1), 0, 1, 0, kTol);
}

TEST(ArcSpan3D, HelixWithSharedDirectionClimbsOnOneLine)
{
    // Start and end lie in the same direction from the axis, so the sweep is 0 and only the height
    // of 2 is left to interpolate.
    const ArcSpan3D helix({1, 0, 0}, kOrigin, {1, 0, 2}, 1, kZ, false);
    EXPECT_EQ(helix.Sweep(), 0);
    for (double t : {0.0, 0.25, 0.5, 1.0})
        ExpectNearPoint(helix.PointAtParameter(t), 1, 0, 2 * t, kTol);
    EXPECT_EQ(helix.SegmentCount(0.001), 1);
    std::vector<Cxyz<double>> points;
    helix.Tessellate(points, 0.01);
    ASSERT_EQ(points.size(), 2u);
    ExpectNearPoint(points[1], 1, 0, 2, kTol);
}

TEST(ArcSpan3D, LongWayRoundIsReversedAndFlattensShortArc)
{
    const ArcSpan3D arc({1, 0, 0}, kOrigin, {0, -1, 0}, 1, kZ, false);
    EXPECT_NEAR(arc.Sweep(), 3 * HalfPi, kTol);
    EXPECT_TRUE(arc.Reversed());
    std::vector<Cxyz<double>> points;
    arc.Tessellate(points, 0.1);
    // The points follow the quarter on the short side, not the sweep of 270 degrees. One chord
    // across it would miss by 0.293, two miss by 1 - cos(22.5 degrees) = 0.076, which is within
    // 0.1.
    ASSERT_EQ(points.size(), 3u);
    ExpectNearPoint(points[1], kRootHalf, -kRootHalf, 0, kTol);
}

TEST(ArcSpan3D, SegmentCountUsesChordRule)
{
    // An end exactly a full turn on would coincide with the start and give a sweep of 0.
    const double below = TwoPi - 1e-9;
    const ArcSpan3D almostFull({1, 0, 0}, kOrigin, {std::cos(below), std::sin(below), 0}, 1, kZ,
                               false);
    EXPECT_EQ(almostFull.SegmentCount(2), 4);
    // The tiny y keeps the end just short of a half turn. About 35.1 steps of 0.0894 radians fit,
    // hence 36 chords.
    const ArcSpan3D half({10, 0, 0}, kOrigin, {-10, 1e-12, 0}, 10, kZ, false);
    EXPECT_EQ(half.SegmentCount(0.01), 36);
    EXPECT_EQ(half.SegmentCount(-1), 1);
}

TEST(ArcSpan3D, ZeroToleranceStopsAt256Chords)
{
    const ArcSpan3D arc({5, 0, 0}, kOrigin, {0, 5, 0}, 5, kZ, false);
    TArray<Cxyz<double>> points;
    points.push_back({9, 9, 9});
    arc.Tessellate(points, 0);
    // The 256 chords have 257 points, and the one already in the array makes 258.
    EXPECT_EQ(points.size(), 258u);  // appended after what was there
    EXPECT_EQ(points[1].x, 5);
}

TEST(ArcSpan3D, FlatteningIsTheLeastPowerOfTwoWithinTolerance)
{
    std::mt19937 random(21);
    // Staying below a half turn keeps each arc on its short side, where the flattening follows the
    // sweep itself.
    std::uniform_real_distribution<double> angle(0.05, Pi - 0.05);
    std::uniform_real_distribution<double> lift(-3, 3);
    for (int i = 0; i < 100; ++i) {
        const double sweep = angle(random);
        const double r = 2 + i * 0.05;
        const double tol = 0.001 * (1 + i % 7);
        const Cxyz<double> c{1, -2, 0.5};
        // Odd rounds climb like a helix and even ones stay level, so both kinds go through the
        // same checks.
        const double h = i % 2 ? lift(random) : 0;
        const ArcSpan3D arc(c + Cxyz<double>{r, 0, 0}, c,
                            c + Cxyz<double>{r * std::cos(sweep), r * std::sin(sweep), h}, r, kZ,
                            false);
        std::vector<Cxyz<double>> points;
        arc.Tessellate(points, tol);
        SCOPED_TRACE(i);
        const std::size_t chords = points.size() - 1;
        // A power of two has a single bit set: 8 & 7 is 0, while 6 & 5 is 4.
        ASSERT_EQ(chords & (chords - 1), 0u);  // a power of two
        EXPECT_LE(LargestSagitta(points, c, kZ, r), tol);
        // Half as many chords would not do.
        EXPECT_GT(r * (1 - std::cos(sweep / chords)), tol * 0.999);
        for (std::size_t j = 0; j < points.size(); ++j) {
            Cxyz<double> radial = points[j] - c;
            // Height grows evenly with the chord index, and once it is removed the rest must still
            // have length r.
            EXPECT_NEAR(radial.z, h * j / chords, 1e-9);
            radial.z = 0;
            EXPECT_NEAR(Length(radial), r, 1e-9);
            ExpectNearPoint(points[j], arc.PointAtParameter(double(j) / chords).x,
                            arc.PointAtParameter(double(j) / chords).y,
                            arc.PointAtParameter(double(j) / chords).z, 1e-9);
        }
    }
}

TEST(ArcSpan3D, PlanarSpanKeepsItsRadialVector)
{
    // The start lies above the centre's plane: a planar span has no heights,
    // so the start's offset belongs to its radial vector.
    const Cxyz<double> start{1, 0, 0.5};
    const ArcSpan3D arc(start, kOrigin, {-1, 0, 0.5}, 1, kZ, true);
    ExpectNearPoint(arc.PointAtParameter(0), 1, 0, 0.5, kTol);
    // The whole radial vector turns, its offset along the axis with it.
    ExpectNearPoint(arc.PointAtParameter(1), -1, 0, -0.5, 1e-9);
    std::vector<Cxyz<double>> points;
    arc.Tessellate(points, 0.1);
    ExpectNearPoint(points.front(), 1, 0, 0.5, kTol);
    // The last flattened point is the end as given, at height 0.5, although PointAtParameter(1)
    // above answers -0.5.
    ExpectNearPoint(points.back(), -1, 0, 0.5, kTol);
}

TEST(ArcSpan3D, NonPositiveRadiusIsBadInput)
{
    // The masked text has N for the line number, so the check may move within its source without
    // breaking this test.
    EXPECT_EQ(MaskedLine(FailureText([] {
                             ArcSpan3D({1, 0, 0}, kOrigin, {0, 1, 0}, 0, kZ, false);
                         }),
                         "Geometry\\ArcSpan3D"),
              "Bad input data. [exception thrown from Geometry\\ArcSpan3D, line N.]");
}
