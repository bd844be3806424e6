#include "Machining/BoxSet/ShaftProfiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {
std::vector<double> Bands(const CShaftProfiler& p)
{
    std::vector<double> radii;
    for (std::int32_t k = 0; k < p.BandCount(); ++k)
        radii.push_back(p.BandRadius(k));
    return radii;
}

// Band 0 starts at the minimum radius and nothing records a narrower one,
// so a test that must see band 0 narrow widens it first.
void WidenBandZero(CShaftProfiler& p, double radius)
{
    for (std::size_t i = 0; i < 2; ++i) {
        p.Staircase.profile[i].radius = radius;
        p.Staircase.profileRadiusSquared[i] = radius * radius;
    }
}

// What a staircase must hold after the points: for every band k from 1 up
// to the highest point's, the nearest distance (less the allowance, within
// the limits) of the points in band k or above.
std::vector<double> BruteStaircase(const std::vector<Cxyz<double>>& points, double x, double y,
                                   double base, double slice, double minRadius, double thickness)
{
    std::vector<double> nearest;
    for (const Cxyz<double>& p : points) {
        const auto k = static_cast<std::int32_t>(std::floor((p.z - base) / slice));
        if (k < 0)
            continue;
        if (static_cast<std::size_t>(k) >= nearest.size())
            nearest.resize(static_cast<std::size_t>(k) + 1,
                           std::numeric_limits<double>::infinity());
        nearest[static_cast<std::size_t>(k)] =
            std::min(nearest[static_cast<std::size_t>(k)], std::hypot(p.x - x, p.y - y));
    }
    for (std::size_t k = nearest.size(); k-- > 1;)
        nearest[k - 1] = std::min(nearest[k - 1], nearest[k]);
    if (nearest.empty())
        nearest.push_back(std::numeric_limits<double>::infinity());
    for (double& r : nearest)
        r = std::max(r - thickness, minRadius);
    // Band 0 holds the cutter itself: it starts at the minimum radius.
    nearest[0] = minRadius;
    return nearest;
}

Cxyz<double> Wide(const Cxyz<float>& p)
{
    return {p.x, p.y, p.z};
}
}  // namespace

TEST(CShaftProfiler, RecordDistanceKeepsTheStaircaseWithinItsLimitsAndRising)
{
    struct Step
    {
        std::int32_t band;
        double distance;
        bool propagate;
        std::vector<double> after;
    };
    // Minimum radius 1, maximum 8, allowance 0.5.
    const Step steps[] = {
        // A band far above the top makes every missing band with its value.
        {3, 6.5, true, {1, 6, 6, 6}},
        // Beyond the maximum, the maximum; no wider than the band already is.
        {4, 20, true, {1, 6, 6, 6, 8}},
        // Closer than allowance plus minimum radius: the minimum radius.
        {2, 1.2, false, {1, 6, 1, 6, 8}},
        // Narrowing band 4 narrows the bands below it down to the first one
        // already no wider.
        {4, 4.5, true, {1, 6, 1, 4, 4}},
        // A wider distance changes nothing.
        {3, 7, true, {1, 6, 1, 4, 4}},
    };
    CShaftProfiler p(1, 2, 8, 0.5);
    EXPECT_EQ(Bands(p), std::vector<double>{1});
    EXPECT_EQ(p.Staircase.profile[1].height, 2);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.band);
        p.RecordDistance(s.band, s.distance, s.propagate);
        EXPECT_EQ(Bands(p), s.after);
    }
    // The table stays a cutter profile: band k from k to k + 1 slices.
    for (std::int32_t k = 0; k < p.BandCount(); ++k) {
        EXPECT_EQ(p.Staircase.profile[2 * k].height, 2 * k);
        EXPECT_EQ(p.Staircase.profile[2 * k + 1].height, 2 * k + 2);
        EXPECT_EQ(p.Staircase.profileRadiusSquared[2 * k], p.BandRadius(k) * p.BandRadius(k));
    }
}

TEST(CShaftProfiler, NarrowingABandNarrowsTheBandsBelowToTheFirstNarrowerOne)
{
    CShaftProfiler p(1, 1, -1, 0);
    p.RecordDistance(1, 3, true);
    p.RecordDistance(5, 9, true);
    ASSERT_EQ(Bands(p), (std::vector<double>{1, 3, 9, 9, 9, 9}));
    p.RecordDistance(5, 5, true);
    EXPECT_EQ(Bands(p), (std::vector<double>{1, 3, 5, 5, 5, 5}));
    // New bands narrower than the old top narrow it as well, or the holder
    // would be allowed wider below than it may be above.
    p.RecordDistance(8, 2, false);
    EXPECT_EQ(Bands(p), (std::vector<double>{1, 2, 2, 2, 2, 2, 2, 2, 2}));
}

TEST(CShaftProfiler, VerticesCountFromTheBandOfTheirHeight)
{
    CShaftProfiler p(1, 1, -1, 0);
    p.BaseZ = 10;
    WidenBandZero(p, 5);
    p.AddVertexDistance({3, 0, 9.999f});
    EXPECT_EQ(Bands(p), std::vector<double>{5});
    p.AddVertexDistance({3, 0, 10});
    EXPECT_EQ(Bands(p), std::vector<double>{3});
    // A point on a band boundary belongs to the band that begins there.
    p.AddVertexDistance({0, 4, 12});
    EXPECT_EQ(Bands(p), (std::vector<double>{3, 4, 4}));
    // Through a rotation that is not the identity the turned point counts:
    // a half turn about z puts (-2, 0) at (2, 0).
    const Quaternion halfTurn{0, 0, 1, 0};
    p.AddVertex({-2, 0, 12.5f}, &halfTurn);
    EXPECT_EQ(Bands(p), (std::vector<double>{2, 2, 2}));
}

TEST(CShaftProfiler, EdgesAndFacetsGiveTheNearestDistancePerBand)
{
    // Fixed seed; the failure names the case.
    std::mt19937 random(4601);
    std::uniform_real_distribution<float> coordinate(-6, 6), height(-2, 9);
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        const bool facet = trial % 2 == 1;
        Cxyz<float> v[3];
        for (Cxyz<float>& p : v)
            p = {coordinate(random), coordinate(random), height(random)};
        if (trial % 10 == 4)
            v[1].z = v[0].z;  // level edge
        if (trial % 10 == 6)
            v[1].x = v[0].x, v[1].y = v[0].y;  // vertical edge
        CShaftProfiler p(0.25, 1.5, -1, trial % 3 == 0 ? 0.4 : 0);
        p.X = 0.5;
        p.Y = -0.25;
        p.BaseZ = 0.5;
        std::vector<Cxyz<double>> samples;
        const int n = 400;
        if (!facet) {
            p.AddEdgeDistances(v[0], v[1]);
            for (int i = 0; i <= 20 * n; ++i)
                samples.push_back(Wide(v[0]) + (Wide(v[1]) - Wide(v[0])) * (i / (20.0 * n)));
        } else {
            // The facet's rule leaves its boundary to the edge rule, as the
            // walks hand both; an axis under the facet would be the cutter
            // itself in the part.
            const Cxyz<double> a = Wide(v[0]), b = Wide(v[1]), c = Wide(v[2]);
            const auto side = [&](const Cxyz<double>& s, const Cxyz<double>& t) {
                return (t.x - s.x) * (p.Y - s.y) - (t.y - s.y) * (p.X - s.x);
            };
            const double s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
            if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0))
                continue;
            p.AddFacetDistances(v[0], v[1], v[2]);
            for (int e = 0; e < 3; ++e)
                p.AddEdgeDistances(v[e], v[(e + 1) % 3]);
            for (int i = 0; i <= n; ++i)
                for (int j = 0; i + j <= n; ++j)
                    samples.push_back(a + (b - a) * (i / double(n)) + (c - a) * (j / double(n)));
        }
        const std::vector<double> expected =
            BruteStaircase(samples, p.X, p.Y, p.BaseZ, p.SliceHeight, 0.25, p.ThicknessXY);
        const std::vector<double> got = Bands(p);
        if (expected.size() == 1 && std::isinf(expected[0] + p.ThicknessXY)) {
            EXPECT_EQ(got, std::vector<double>{0.25});
            continue;
        }
        // Never wider than a sample allows; narrower only by what the
        // samples' spacing can hide (mm).
        const double sampling = facet ? 0.05 : 2e-3;
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_LE(got[k], expected[k] + 1e-9) << "band " << k;
            EXPECT_GE(got[k], expected[k] - sampling) << "band " << k;
        }
    }
}

TEST(CShaftProfiler, AreasAreInReachByTheBandAboveTheirTop)
{
    CShaftProfiler p(1, 1, 6, 0.5);
    p.X = 0;
    p.Y = 0;
    p.BaseZ = 0;
    p.RecordDistance(1, 3.5, true);  // bands 1, 3
    const struct
    {
        FloatBox box;
        bool inReach;
    } cases[] = {
        {{0, 100, -100, 100, -100, -100}, true},  // unset
        {{6, 2, 3, -1, 1, -3, -0.1f}, false},     // below the base
        // Top in band 0: band 1's radius 3 plus the allowance.
        {{6, 3.4f, 5, -1, 1, 0, 0.5f}, true},
        {{6, 3.6f, 5, -1, 1, 0, 0.5f}, false},
        // Top in band 1: no band above, the maximum radius.
        {{6, 6.4f, 7, -1, 1, 0, 1.5f}, true},
        {{6, -1, 1, -7, -6.6f, 0, 1.5f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box.xmin);
        EXPECT_EQ(p.AreaInReach(c.box, 0x10000), c.inReach);
    }
    CShaftProfiler unlimited(1, 1, -1, 0);
    EXPECT_TRUE(unlimited.AreaInReach({6, 100, 101, 100, 101, 0, 5}, 0x10000));
}
