#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cmath>
#include <random>
#include <span>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <string_view>
#include <vector>

#include "Core/RotationAngles.h"
#include "Machining/BoxSet/BoxSetFixtures.h"
#include "Support/FailureText.h"
#include "Support/FloatingPointTraps.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Display/EvaTessArea.h"
#include "Display/TessEdge.h"
#include "Machining/StockModel/StockFixtures.h"
#include "Support/LogCapture.h"

namespace {
using Facet = std::array<Cxyz<float>, 3>;

// A tapered cutter given by its outline: a flat bottom of radius 1 and a
// cone out to radius 4 at height 3.
CCutter TaperedCutter()
{
    CutterOutline outline;
    outline.push_back({0, 0, 1, 0});
    outline.push_back({1, 0, 4, 3});
    outline.push_back({4, 3, 4, 10});
    CCutter c;
    c.InitFromOutline(outline, 3);
    return c;
}

// The highest tip over the points of a segment within the cutter's reach,
// sampled at n steps and refined around the best: the brute-force drop onto
// an edge and its ends.
double SampledEdgeTip(const CCutter& c, double x, double y, const Cxyz<double>& a,
                      const Cxyz<double>& b, int n = 4000)
{
    const double reach2 = c.profile.back().radius * c.profile.back().radius;
    // The parameters whose plan distance is within reach.
    const double ex = b.x - a.x, ey = b.y - a.y, fx = a.x - x, fy = a.y - y;
    const double qa = ex * ex + ey * ey, qb = fx * ex + fy * ey, qc = fx * fx + fy * fy - reach2;
    double lo = 0, hi = 1;
    if (qa == 0) {
        if (qc > 0)
            return -1e300;
    } else {
        const double disc = qb * qb - qa * qc;
        if (disc < 0)
            return -1e300;
        lo = std::max(0.0, (-qb - std::sqrt(disc)) / qa);
        hi = std::min(1.0, (-qb + std::sqrt(disc)) / qa);
        if (lo > hi)
            return -1e300;
    }
    const auto tipAt = [&](double t) {
        t = std::clamp(t, lo, hi);
        const Cxyz<double> p = a + (b - a) * t;
        const double d2 = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
        return p.z - c.HeightAtRadiusSquared(std::min(d2, reach2));
    };
    double best = std::max(tipAt(lo), tipAt(hi)), bestT = lo;
    for (int i = 0; i <= n; ++i) {
        const double t = lo + (hi - lo) * i / n;
        if (tipAt(t) > best)
            best = tipAt(t), bestT = t;
    }
    double l = std::max(lo, bestT - (hi - lo) / n), h = std::min(hi, bestT + (hi - lo) / n);
    for (int k = 0; k < 200; ++k) {
        const double m1 = l + (h - l) / 3, m2 = h - (h - l) / 3;
        if (tipAt(m1) < tipAt(m2))
            l = m1;
        else
            h = m2;
    }
    return std::max(best, tipAt((l + h) / 2));
}

// A jittered height field over [0, 8]^2 with a loose, a vertical and a
// nearly vertical triangle beside it, from a named seed.
std::vector<Facet> RandomMesh(unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f), height(-1.5f, 1.5f);
    const int n = 6;
    std::vector<Cxyz<float>> nodes;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            nodes.push_back({i * 8.0f / n + (i % n ? jitter(random) : 0),
                             j * 8.0f / n + (j % n ? jitter(random) : 0), height(random)});
    std::vector<Facet> facets;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const auto at = [&](int a, int b) {
                return nodes[static_cast<std::size_t>(a + b * (n + 1))];
            };
            facets.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            facets.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    facets.push_back({Cxyz<float>{2.1f, 3.3f, 2.5f}, {4.2f, 3.9f, 3.1f}, {3.0f, 5.2f, 1.9f}});
    facets.push_back({Cxyz<float>{5.5f, 1.5f, -1.0f}, {6.5f, 2.5f, -1.0f}, {5.5f, 1.5f, 3.0f}});
    facets.push_back({Cxyz<float>{1.0f, 6.0f, -1.0f}, {2.0f, 6.0f, -1.0f}, {1.0f, 6.001f, 2.5f}});
    return facets;
}

// The brute-force drop over a dense barycentric sampling of every facet:
// the highest tip at which the cutter's lower surface meets a sample.
double SampledTip(const CCutter& c, double x, double y, const std::vector<Facet>& facets,
                  double start, int n)
{
    const double reach2 = c.profile.back().radius * c.profile.back().radius;
    double best = start;
    for (const Facet& f : facets)
        for (int i = 0; i <= n; ++i)
            for (int j = 0; i + j <= n; ++j) {
                const double a = static_cast<double>(i) / n, b = static_cast<double>(j) / n;
                const double px = f[0].x + a * (f[1].x - f[0].x) + b * (f[2].x - f[0].x);
                const double py = f[0].y + a * (f[1].y - f[0].y) + b * (f[2].y - f[0].y);
                const double pz = f[0].z + a * (f[1].z - f[0].z) + b * (f[2].z - f[0].z);
                const double d2 = (px - x) * (px - x) + (py - y) * (py - y);
                if (d2 <= reach2)
                    best = std::max(best, pz - c.HeightAtRadiusSquared(d2));
            }
    return best;
}
}  // namespace

TEST(CToolDropPos, ContactsOfVerticesFacetsAndPlanes)
{
    const CCutter ball = CutterFromRadii(5, 5), flat = CutterFromRadii(5, 0);
    {
        CToolDropPos d = StartDrop(ball, 3, 0, -100);
        d.DropOnVertex({0, 0, 0}, 0, 0);
        EXPECT_NEAR(d.TipZ, -1, 1e-12);
        EXPECT_EQ(d.ContactByNormal, 1);
        EXPECT_EQ(d.Segment, 0);
    }
    {
        CToolDropPos d = StartDrop(ball, 1, 1, -100);
        d.DropOnFacetPlane({-5, -5, 2}, {9, -5, 2}, {0, 9, 2}, 0);
        EXPECT_EQ(d.TipZ, 2);
        EXPECT_EQ(d.Segment, 0);
        EXPECT_EQ(d.ContactByNormal, 0);
        EXPECT_EQ(d.ContactNormal.z, 1);
        EXPECT_EQ(d.ContactNormal.x, 0);
    }
    {
        const auto t = static_cast<float>(std::tan(M_PI / 6));
        CToolDropPos d = StartDrop(flat, 0, 0, -100);
        d.DropOnFacetPlane({-20, -20, -20 * t}, {20, -20, 20 * t}, {0, 20, 0}, 0);
        EXPECT_NEAR(d.TipZ, 2.88675, 1e-5);
        EXPECT_NEAR(d.ContactPoint.x, 5, 1e-6);
        EXPECT_NEAR(d.ContactPoint.y, 0, 1e-6);
        EXPECT_EQ(d.ContactByNormal, 1);
    }
    {
        // Equal heights: the first contact stays.
        CToolDropPos d = StartDrop(ball, 0, 0, -100);
        d.DropOnVertex({3, 0, 0}, 0, 0);
        d.DropOnVertex({0, 3, 0}, 0, 0);
        EXPECT_EQ(d.ContactPoint.x, 3);
        EXPECT_EQ(d.ContactPoint.y, 0);
    }
    {
        // Nothing in reach: the start comes back unchanged.
        CToolDropPos d = StartDrop(ball, 0, 0, 7);
        d.DropOnVertex({30, 0, 0}, 0, 0);
        d.DropOnFacetPlane({-5, -5, 2}, {9, -5, 2}, {0, 9, 2}, 0);
        EXPECT_EQ(d.TipZ, 7);
        EXPECT_EQ(d.ContactPoint.z, 7);
        EXPECT_EQ(d.ContactNormal.z, 1);
    }
}

TEST(CToolDropPos, EdgeContactsMatchASampledDrop)
{
    const CCutter cutters[] = {CutterFromRadii(3, 0), CutterFromRadii(3, 3), CutterFromRadii(3, 1),
                               TaperedCutter()};
    std::mt19937 random(46);
    std::uniform_real_distribution<double> u(-4, 4), z(-2, 2);
    for (const CCutter& c : cutters)
        for (int k = 0; k < 300; ++k) {
            SCOPED_TRACE(testing::Message() << "cutter " << c.kind << " case " << k);
            const Cxyz<float> a{static_cast<float>(u(random)), static_cast<float>(u(random)),
                                static_cast<float>(z(random))};
            const Cxyz<float> b{static_cast<float>(u(random)), static_cast<float>(u(random)),
                                k % 5 == 0 ? a.z : static_cast<float>(z(random))};
            CToolDropPos d = StartDrop(c, 0, 0, -100);
            d.DropOnEdge(a, b, 0);
            d.DropOnVertex(a, 0, 0);
            d.DropOnVertex(b, 0, 0);
            const double expected = SampledEdgeTip(c, 0, 0, {a.x, a.y, a.z}, {b.x, b.y, b.z});
            if (expected < -1e299) {
                EXPECT_EQ(d.TipZ, -100);
                continue;
            }
            EXPECT_NEAR(d.TipZ, expected, 1e-6);
            ASSERT_TRUE(std::isfinite(d.ContactNormal.x + d.ContactNormal.y + d.ContactNormal.z));
        }
}

// A bull-nose's corner is highest against an inclined line at one place;
// an edge that ends just before or just after it, at its upper or its lower
// end, must still rest the cutter as high as the edge and its ends allow,
// whether the contact is the edge's own or its end's.
TEST(CToolDropPos, BullNoseEdgesEndingNearTheirHighestContactMatchASampledDrop)
{
    const CCutter c = CutterFromRadii(3, 1);
    for (const double foot : {0.0, 1.5, 2.2})
        for (const double slope : {0.2, 1.0, 4.0}) {
            // The line through (foot, 0, 0) along y, rising with the slope.
            const auto lineAt = [&](double s) { return Cxyz<double>{foot, s, slope * s}; };
            const auto tipAt = [&](double s) {
                const Cxyz<double> p = lineAt(s);
                return p.z - c.HeightAtRadiusSquared(std::min(p.x * p.x + p.y * p.y, 9.0));
            };
            double peak = 0;
            for (double s = 0; s * s + foot * foot <= 9; s += 1e-4)
                if (tipAt(s) > tipAt(peak))
                    peak = s;
            for (const double off : {-0.05, -1e-3, 0.0, 1e-3, 0.05})
                for (const bool upperNear : {true, false}) {
                    SCOPED_TRACE(testing::Message() << "foot " << foot << " slope " << slope
                                                    << " off " << off << " upper " << upperNear);
                    const double from = upperNear ? peak - 2 : peak + off;
                    const double to = upperNear ? peak + off : peak + 2;
                    const auto point = [&](double s) {
                        const Cxyz<double> p = lineAt(s);
                        return Cxyz<float>{static_cast<float>(p.x), static_cast<float>(p.y),
                                           static_cast<float>(p.z)};
                    };
                    const Cxyz<float> a = point(from), b = point(to);
                    CToolDropPos d = StartDrop(c, 0, 0, -100);
                    d.DropOnEdge(a, b, 0);
                    d.DropOnVertex(a, 0, 0);
                    d.DropOnVertex(b, 0, 0);
                    const double expected =
                        SampledEdgeTip(c, 0, 0, {a.x, a.y, a.z}, {b.x, b.y, b.z});
                    // Steep lines peak at the rim: past it the edge is out of reach.
                    EXPECT_NEAR(d.TipZ, expected < -1e299 ? -100 : expected, 1e-6);
                }
        }
}

// An edge drop may pass over an edge that cannot lift the tip where it
// already stands: started a hair below the edge's own contact, it must still
// reach it, near the origin and far from it, whatever the cutter.
TEST(CToolDropPos, EdgeDropStartedJustBelowItsContactReachesIt)
{
    const CCutter cutters[] = {CutterFromRadii(3, 0), CutterFromRadii(3, 3), CutterFromRadii(3, 1),
                               TaperedCutter()};
    std::mt19937 random(47);
    std::uniform_real_distribution<double> u(-4, 4), z(-2, 2);
    for (const double offset : {0.0, 1e5})
        for (const CCutter& c : cutters)
            for (int k = 0; k < 300; ++k) {
                SCOPED_TRACE(testing::Message()
                             << "offset " << offset << " cutter " << c.kind << " case " << k);
                const auto at = [&](double v) { return static_cast<float>(offset + v); };
                const Cxyz<float> a{at(u(random)), at(u(random)), at(z(random))};
                const Cxyz<float> b{at(u(random)), at(u(random)), k % 5 == 0 ? a.z : at(z(random))};
                CToolDropPos from = StartDrop(c, offset, offset, -1e300);
                from.DropOnEdge(a, b, 0);
                if (from.TipZ == -1e300)
                    continue;
                for (const double below : {1e-9, 1e-6}) {
                    CToolDropPos d = StartDrop(c, offset, offset, from.TipZ - below);
                    d.DropOnEdge(a, b, 0);
                    EXPECT_EQ(d.TipZ, from.TipZ) << below;
                }
            }
}

TEST(CToolDropPos, HolderDropRestsOnVerticesAndEdges)
{
    const CCutter ball = CutterFromRadii(5, 5);
    const std::unique_ptr<ICutterDrop> drop = MakeCutterDrop(ball);
    // From height 0: a contact below it changes nothing.
    drop->DropOnVertex({3, 0, -2});
    EXPECT_EQ(drop->Height(), 0);
    drop->DropOnVertex({3, 0, 2});
    EXPECT_NEAR(drop->Height(), 1, 1e-12);
    drop->DropOnEdge({-5, 0, 3}, {5, 0, 3});
    EXPECT_NEAR(drop->Height(), 3, 1e-12);
}

TEST(CToolDropPos, BulgeContactAndReseat)
{
    CCutter bull = CutterFromRadii(5, 1);
    bull.SetSlopeConstants(0.2);
    ASSERT_NE(bull.bulgeDepth, 0);
    CToolDropPos d = StartDrop(bull, 0, 0, -100);
    d.DropOnVertex({1.5f, 0, 0}, 0, 0);
    EXPECT_EQ(d.BulgeContact, 1);
    // The bulge hangs below the tip: it holds the cutter above the vertex.
    EXPECT_GT(d.TipZ, 0);
    d.ReseatOnContact(false);
    EXPECT_EQ(d.BulgeContact, 0);
    // The real cutter at the new tip touches the contact point.
    const double dx = d.ContactPoint.x - d.X, dy = d.ContactPoint.y - d.Y;
    EXPECT_NEAR(d.TipZ + bull.HeightAtRadiusSquared(dx * dx + dy * dy), d.ContactPoint.z, 1e-12);
}

TEST(CToolDropPos, DegenerateElementsLeaveTheTipFinite)
{
    const CCutter cutters[] = {CutterFromRadii(3, 0), CutterFromRadii(3, 3), CutterFromRadii(3, 1)};
    for (const CCutter& c : cutters) {
        CToolDropPos d = StartDrop(c, 0.5, 0.25, -100);
        d.DropOnEdge({1, 1, 0}, {1, 1, 2}, 0);                   // vertical
        d.DropOnEdge({1, 1, 0}, {1, 1, 0}, 0);                   // zero length
        d.DropOnFacetPlane({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, 0);  // degenerate
        d.DropOnFacetPlane({0, 0, 0}, {1, 0, 0}, {1, 0, 3}, 0);  // vertical
        EXPECT_EQ(d.TipZ, -100);
        // An edge whose torus quartic has no real factor still gives a
        // finite contact or none.
        d.DropOnEdge({-2.9f, -2.9f, -1}, {2.9f, -2.9f, 1}, 0);
        EXPECT_TRUE(std::isfinite(d.TipZ));
    }
}

TEST(CToolDropPos, BadAxisIsBadInputData)
{
    CEntityDatabase database;
    EvaBoxSet set(database, MakeSurfaceCollection(database, {}), IdentityOrientation(), 0);
    const CCutter ball = CutterFromRadii(3, 3);
    for (const auto& [x, y, z] :
         {std::tuple{NAN, 0.0, 0.0}, {0.0, INFINITY, 0.0}, {0.0, 0.0, NAN}}) {
        CToolDropPos d = StartDrop(ball, x, y, z);
        // The drop's own file and line, whichever folder the tree was built
        // from.
        const std::string text = FailureText([&] { d.Drop(set); });
        EXPECT_EQ(
            text.rfind("Bad input data. [exception thrown from Machining\\BoxSet\\DropCutter, "
                       "line ",
                       0),
            0u)
            << text;
        EXPECT_TRUE(text.ends_with(".]")) << text;
    }
}

// The cell walk against the whole-area walk of the same mesh left unbuilt,
// and both against a brute-force sampled drop that no point may pierce.
TEST(CToolDropPos, CellWalkEqualsTheWholeAreaWalkAndNeverGouges)
{
    const CCutter cutters[] = {CutterFromRadii(1.5, 0), CutterFromRadii(1.5, 0.5),
                               CutterFromRadii(1.5, 1.5), TaperedCutter()};
    for (const unsigned seed : {11u, 12u, 13u}) {
        const std::vector<Facet> facets = RandomMesh(seed);
        // A grid tight round the mesh, whose edge the drops often reach, and
        // a wide one that answers most of them from its cells.
        for (const CCutter& c : cutters)
            for (const bool wide : {false, true}) {
                CEntityDatabase database;
                const CEntityKey collection =
                    MakeSurfaceCollection(database, {MakeFacets(database, facets)});
                EvaBoxSet built(database, collection, IdentityOrientation(), 0);
                const float margin = wide ? 4.0f : 0.0f;
                built.BuildForCutter(-5, c.radius, c.cornerRadius,
                                     {6, -margin, 8 + margin, -margin, 8 + margin, -2, 4}, 0.7f);
                ASSERT_TRUE(built.built);
                EvaBoxSet whole(database, collection, IdentityOrientation(), 0);
                std::mt19937 random(seed * 7 + static_cast<unsigned>(c.kind));
                std::uniform_real_distribution<double> at(-2, 10);
                int answeredByCells = 0;
                for (int k = 0; k < 60; ++k) {
                    const double x = at(random), y = at(random);
                    SCOPED_TRACE(testing::Message() << "seed " << seed << " cutter " << c.kind
                                                    << " at " << x << ", " << y);
                    for (const std::uint8_t full : {std::uint8_t{0}, std::uint8_t{1}}) {
                        CToolDropPos a = StartDrop(c, x, y, -10), b = StartDrop(c, x, y, -10);
                        a.FullSearch = b.FullSearch = full;
                        // A drop farther beside the grid than the cutter
                        // reaches needs no walk whatever the grid: only those
                        // in reach of it tell how often the cells answer.
                        const double reach = c.profile.back().radius;
                        const bool outOfReach = x < -margin - reach || x > 8 + margin + reach ||
                                                y < -margin - reach || y > 8 + margin + reach;
                        answeredByCells += a.Drop(built) || outOfReach ? 0 : 1;
                        EXPECT_TRUE(b.Drop(whole));
                        EXPECT_NEAR(a.TipZ, b.TipZ, 1e-9);
                        if (full)
                            continue;
                        const double sampled = SampledTip(c, x, y, facets, -10, 24);
                        EXPECT_GE(a.TipZ, sampled - 1e-6);
                        if (sampled == -10)
                            EXPECT_EQ(a.TipZ, -10);
                        else
                            EXPECT_LE(a.TipZ, sampled + 0.5);
                    }
                }
                if (wide)
                    EXPECT_GT(answeredByCells, 30);
                else
                    EXPECT_LT(answeredByCells, 60);
            }
    }
}

// The cells know how high things stand within the reach of the cutter they
// were filed for: a cutter that reaches farther must still meet what lies
// beyond that, as the whole-area walk does.
TEST(CToolDropPos, CutterReachingPastTheSetsCutterMeetsWhatLiesBeyond)
{
    const CCutter cutters[] = {CutterFromRadii(3, 3), CutterFromRadii(3, 0), CutterFromRadii(3, 1),
                               TaperedCutter()};
    const std::vector<Facet> facets = RandomMesh(31);
    CEntityDatabase database;
    const CEntityKey collection = MakeSurfaceCollection(database, {MakeFacets(database, facets)});
    EvaBoxSet built(database, collection, IdentityOrientation(), 0);
    built.BuildForCutter(-5, 0.5, 0.5, {6, -8, 16, -8, 16, -2, 4}, 0.5f);
    ASSERT_TRUE(built.built);
    EvaBoxSet whole(database, collection, IdentityOrientation(), 0);
    std::mt19937 random(31);
    std::uniform_real_distribution<double> at(-2, 10);
    for (const CCutter& c : cutters)
        for (int k = 0; k < 60; ++k) {
            const double x = at(random), y = at(random);
            SCOPED_TRACE(testing::Message() << "cutter " << c.kind << " at " << x << ", " << y);
            CToolDropPos a = StartDrop(c, x, y, -10), b = StartDrop(c, x, y, -10);
            a.Drop(built);
            b.Drop(whole);
            EXPECT_NEAR(a.TipZ, b.TipZ, 1e-9);
        }
}

// Each cell's reach top is the highest cell top in the window of columns
// and rows the set's cutter can reach from it, as a plain scan finds it.
TEST(EvaBoxSet, ReachTopsAreTheHighestTopsWithinTheCuttersReach)
{
    const std::vector<Facet> facets = RandomMesh(47);
    CEntityDatabase database;
    const CEntityKey collection = MakeSurfaceCollection(database, {MakeFacets(database, facets)});
    for (const float cell : {0.25f, 0.5f, 0.9f}) {
        SCOPED_TRACE(testing::Message() << "cell " << cell);
        EvaBoxSet set(database, collection, IdentityOrientation(), 0);
        set.BuildForCutter(-5, 0.5, 0.5, {6, -8, 16, -8, 16, -2, 4}, cell);
        ASSERT_TRUE(set.built);
        const CBoxGrid& grid = set.grid;
        ASSERT_EQ(set.reachTops.size(), set.cellTops.size());
        const auto window = [&](double extent, std::int32_t n) {
            return static_cast<std::int32_t>(std::ceil(set.reachTopRadius / (extent / n))) + 1;
        };
        const std::int32_t kx = window(grid.xmax - grid.xmin, grid.nx);
        const std::int32_t ky = window(grid.ymax - grid.ymin, grid.ny);
        for (std::int32_t j = 0; j < grid.ny; ++j)
            for (std::int32_t i = 0; i < grid.nx; ++i) {
                float top = std::numeric_limits<float>::max();
                if (i >= kx && i + kx < grid.nx && j >= ky && j + ky < grid.ny) {
                    top = -std::numeric_limits<float>::max();
                    for (std::int32_t v = j - ky; v <= j + ky; ++v)
                        for (std::int32_t u = i - kx; u <= i + kx; ++u)
                            top = std::max(top, set.cellTops[u + v * grid.nx]);
                }
                ASSERT_EQ(set.reachTops[i + j * grid.nx], top) << "cell " << i << ", " << j;
            }
    }
}

// A stock model kept out of the cells answers through its own grid as the
// walk over its whole cells does, also beside its grid, where a lead arc
// past the roughing's outline drops: there the stock's cells in reach answer
// by their rings, and the drop is not left to the whole areas.
TEST(CToolDropPos, StockModelCellsAnswerAsTheWholeStock)
{
    const CCutter cutters[] = {CutterFromRadii(4, 0), CutterFromRadii(4, 4),
                               CutterFromRadii(4, 1.5)};
    for (const unsigned seed : {3u, 4u}) {
        CEntityDatabase database;
        const CEntityKey stock =
            StockFixtures::Store(database, *StockFixtures::MixedModel(5, 5, seed));
        const CEntityKey collection = MakeSurfaceCollection(database, {stock});
        for (const CCutter& c : cutters) {
            EvaBoxSet built(database, collection, IdentityOrientation(), 0);
            built.BuildForCutter(-5, c.radius, c.cornerRadius, {6, -20, 60, -20, 60, -5, 10}, 2);
            ASSERT_TRUE(built.built);
            ASSERT_EQ(built.stockModels.size(), 1u);
            std::mt19937 random(seed);
            // The grid spans 0 to 40 each way; beside it, a band 6 wide off
            // a side or a corner, in the cutter's reach or just out of it.
            std::uniform_real_distribution<double> at(2, 38), along(-6, 46), out(0, 6);
            int answered = 0, touched = 0, touchedBeside = 0;
            for (int k = 0; k < 100; ++k) {
                const bool beside = k >= 40;
                double x = beside ? along(random) : at(random);
                double y = beside ? along(random) : at(random);
                if (beside) {
                    const double off = out(random);
                    switch (k % 4) {
                    case 0:
                        x = -off;
                        break;
                    case 1:
                        x = 40 + off;
                        break;
                    case 2:
                        y = -off;
                        break;
                    default:
                        y = 40 + off;
                        break;
                    }
                }
                SCOPED_TRACE(testing::Message() << "seed " << seed << " cutter " << c.kind << " at "
                                                << x << ", " << y);
                CToolDropPos a = StartDrop(c, x, y, -10), b = StartDrop(c, x, y, -10);
                const bool fellBack = a.Drop(built);
                answered += fellBack ? 0 : 1;
                if (beside) {
                    EXPECT_FALSE(fellBack);
                }
                b.VisitSurfaceCollection(built);
                EXPECT_NEAR(a.TipZ, b.TipZ, 1e-9);
                (beside ? touchedBeside : touched) += a.TipZ > -10 ? 1 : 0;
            }
            EXPECT_GT(answered, 80);
            EXPECT_GT(touched, 20);
            EXPECT_GT(touchedBeside, 20);
        }
    }
}

// The walk over the whole areas of a set never built reaches a stock model
// as the built set's stock cells do.
TEST(CToolDropPos, UnbuiltSetDropsOntoItsStockModel)
{
    const CCutter cutters[] = {CutterFromRadii(4, 0), CutterFromRadii(4, 4),
                               CutterFromRadii(4, 1.5)};
    for (const unsigned seed : {3u, 5u}) {
        CEntityDatabase database;
        const CEntityKey stock =
            StockFixtures::Store(database, *StockFixtures::MixedModel(5, 5, seed));
        const CEntityKey collection = MakeSurfaceCollection(database, {stock});
        for (const CCutter& c : cutters) {
            EvaBoxSet built(database, collection, IdentityOrientation(), 0);
            built.BuildForCutter(-5, c.radius, c.cornerRadius, {6, -20, 60, -20, 60, -5, 10}, 2);
            ASSERT_TRUE(built.built);
            EvaBoxSet unbuilt(database, collection, IdentityOrientation(), 0);
            std::mt19937 random(seed);
            std::uniform_real_distribution<double> at(2, 38);
            int touched = 0;
            for (int k = 0; k < 20; ++k) {
                const double x = at(random), y = at(random);
                SCOPED_TRACE(testing::Message() << "seed " << seed << " cutter " << c.kind << " at "
                                                << x << ", " << y);
                CToolDropPos a = StartDrop(c, x, y, -10), b = StartDrop(c, x, y, -10);
                a.Drop(built);
                EXPECT_TRUE(b.Drop(unbuilt));
                EXPECT_NEAR(a.TipZ, b.TipZ, 1e-9);
                touched += b.TipZ > -10 ? 1 : 0;
            }
            EXPECT_GT(touched, 10);
        }
    }
}

namespace {
// The set built over the plan's square and the heights, filed for the cutter
// as a set dropped with it alone, or with other cutters too, is.
void BuildFiledFor(EvaBoxSet& set, float floor, const CCutter& filed, bool otherCutters,
                   std::pair<float, float> plan, std::pair<float, float> heights, float cell)
{
    set.SetCutterFromProfile(floor, filed, otherCutters);
    set.PrepareVertices();
    LiveWorkUnit detached;
    set.BuildMemberEdgeTables(detached);
    set.BuildCells(plan, plan, 0, heights, cell, true, detached);
}

// Where the drops start: x, y and z drawn evenly from these ranges.
struct SDropStarts
{
    std::pair<double, double> x, y, z;
};

// Drops of each cutter from starts drawn with the seed: each one reports
// the whole areas walked, or not, as told, and ends where the walk over
// every facet, edge and vertex of the set's areas ends, within the
// tolerance. Enough of them rise, and enough stay, to show both.
void ExpectDropsAsTheWholeWalk(EvaBoxSet& set, std::span<const CCutter> cutters, unsigned seed,
                               const SDropStarts& starts, int drops, bool wholeAreas,
                               double tolerance, int rising, int staying)
{
    for (const CCutter& c : cutters) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> alongX(starts.x.first, starts.x.second),
            alongY(starts.y.first, starts.y.second), height(starts.z.first, starts.z.second);
        int touched = 0, untouched = 0;
        for (int k = 0; k < drops; ++k) {
            const double x = alongX(random), y = alongY(random), z = height(random);
            SCOPED_TRACE(testing::Message()
                         << "seed " << seed << " cutter " << c.radius << "/" << c.cornerRadius
                         << " at " << x << ", " << y << ", " << z);
            CToolDropPos a = StartDrop(c, x, y, z), b = StartDrop(c, x, y, z);
            EXPECT_EQ(a.Drop(set), wholeAreas);
            b.VisitSurfaceCollection(set);
            EXPECT_NEAR(a.TipZ, b.TipZ, tolerance);
            (a.TipZ > z ? touched : untouched) += 1;
        }
        EXPECT_GT(touched, rising);
        EXPECT_GT(untouched, staying);
    }
}
}  // namespace

// A cutter the set's lists were not filed for, such as a link's cutter grown
// by its clearance, leaves the drop to the whole areas of a set that keeps
// no raw facets; its stock model is still met by the rings alone, and most
// of the cells in reach are settled below the tip without their own test:
// the tip is the one the walk over the whole stock gives, to the bit.
TEST(CToolDropPos, DropsTheListsDoNotAnswerMeetTheStockAsItsWholeWalk)
{
    const CCutter filed = CutterFromRadii(4, 4);
    const CCutter others[] = {CutterFromRadii(5, 0), CutterFromRadii(5, 5), CutterFromRadii(5, 1.5),
                              CutterFromRadii(2.5, 2.5)};
    for (const unsigned seed : {3u, 6u}) {
        CEntityDatabase database;
        const CEntityKey stock =
            StockFixtures::Store(database, *StockFixtures::MixedModel(5, 5, seed));
        const CEntityKey collection = MakeSurfaceCollection(database, {stock});
        // Filed for its ball alone, as a set dropped with no other cutter
        // is: no raw facets.
        EvaBoxSet built(database, collection, IdentityOrientation(), 0);
        BuildFiledFor(built, -5, filed, false, {-20, 60}, {-5, 10}, 2);
        ASSERT_TRUE(built.built);
        ASSERT_EQ(built.grid.rawFacets, 0);
        ASSERT_EQ(built.stockModels.size(), 1u);
        // Inside the grid and beside it, from below the stock and from
        // heights within it, where part of the reach stands under the tip.
        ExpectDropsAsTheWholeWalk(built, others, seed, {{-4, 44}, {-4, 44}, {-10, 8}}, 120, true, 0,
                                  20, 10);
    }
}

// A set filed for a straight-sided cutter but dropped with others too, as
// a link's protected surfaces are dropped with the machining cutter and the
// rapids' grown one, keeps raw facets: the cells answer every cutter's
// drop, the one it was filed for and the others, and never leave it to the
// whole areas.
TEST(CToolDropPos, ASetDroppedWithOtherCuttersAnswersThemFromItsCells)
{
    const CCutter filedFor[] = {CutterFromRadii(1.5, 0), CutterFromRadii(1.5, 1.5)};
    const CCutter dropped[] = {CutterFromRadii(1.5, 0), CutterFromRadii(1.5, 1.5),
                               CutterFromRadii(1, 1),   CutterFromRadii(2, 0.5),
                               CutterFromRadii(2.5, 0), CutterFromRadii(2.2, 2.2)};
    for (const unsigned seed : {21u, 22u}) {
        CEntityDatabase database;
        const CEntityKey collection =
            MakeSurfaceCollection(database, {MakeFacets(database, RandomMesh(seed))});
        for (const CCutter& filed : filedFor) {
            SCOPED_TRACE(testing::Message() << "filed for " << filed.cornerRadius);
            EvaBoxSet built(database, collection, IdentityOrientation(), 0);
            BuildFiledFor(built, -5, filed, true, {-6, 14}, {-5, 5}, 0.5);
            ASSERT_TRUE(built.built);
            ASSERT_EQ(built.grid.rawFacets, 1);
            // Over the mesh and beside it, from below it and from heights
            // within it.
            ExpectDropsAsTheWholeWalk(built, dropped, seed, {{-2, 10}, {-2, 10}, {-4, 2}}, 100,
                                      false, 1e-9, 20, 5);
        }
    }
}

// A drop beside the grid, as a trim's pass point beside its protected faces
// is, farther from the grid than the cutter reaches, is answered without the
// walk over whole areas when the grid holds every area; nearer, or beside a
// grid smaller than its areas, it still walks them. Each ends where that
// walk ends.
TEST(CToolDropPos, ADropOutOfReachOfAGridHoldingEveryAreaNeedsNoWalk)
{
    const CCutter cutters[] = {CutterFromRadii(1.5, 0), CutterFromRadii(1.5, 1.5),
                               CutterFromRadii(2.5, 0), CutterFromRadii(2.2, 2.2)};
    const struct
    {
        const char* name;
        std::pair<float, float> plan;      // the grid's square; the mesh spans 0 to 8
        std::pair<double, double> beyond;  // how far beyond the grid's high x side
        bool holdsEveryArea, wholeAreas;
        int rising;
    } cases[] = {
        {"out of reach of a grid holding the mesh", {-6, 14}, {2.6, 20}, true, false, -1},
        {"within reach of a grid holding the mesh", {-6, 14}, {0.1, 1.4}, true, true, -1},
        {"out of reach of a grid smaller than the mesh", {2, 5}, {2.6, 3.4}, false, true, 5},
    };
    CEntityDatabase database;
    const CEntityKey collection =
        MakeSurfaceCollection(database, {MakeFacets(database, RandomMesh(23))});
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        EvaBoxSet built(database, collection, IdentityOrientation(), 0);
        BuildFiledFor(built, -5, CutterFromRadii(1.5, 0), true, t.plan, {-5, 5}, 0.5);
        ASSERT_TRUE(built.built);
        ASSERT_EQ(built.cellsHoldEveryArea, t.holdsEveryArea);
        const double x = built.grid.xmax;
        ExpectDropsAsTheWholeWalk(built, cutters, 23,
                                  {{x + t.beyond.first, x + t.beyond.second},
                                   {built.grid.ymin, built.grid.ymax},
                                   {-4, 2}},
                                  60, t.wholeAreas, 1e-9, t.rising, 5);
    }
}

// A stock model turned off its own frame, as a link's set holds the stock
// under a tilted tool, has no ring walk: its facets are filed into the
// set's cells, kept raw as they are in a set dropped with other cutters
// than its own, so that a drop of any other cutter is answered by the cells
// and never walks the whole model.
TEST(CToolDropPos, DropsOnATurnedStockModelMeetItAsItsWholeWalk)
{
    constexpr double kDegree = std::numbers::pi / 180;
    const CCutter filed = CutterFromRadii(4, 0);
    const CCutter others[] = {CutterFromRadii(5, 0), CutterFromRadii(5, 5), CutterFromRadii(5, 1.5),
                              CutterFromRadii(2.5, 2.5)};
    const struct
    {
        unsigned seed;
        SAngleTriple angles;  // radians about X, Y and Z
    } cases[] = {
        {3, {-20 * kDegree, 0, 0}},
        {6, {20 * kDegree, 0, 0}},
        {4, {-30 * kDegree, 15 * kDegree, 40 * kDegree}},
    };
    for (const auto& t : cases) {
        CEntityDatabase database;
        const CEntityKey stock =
            StockFixtures::Store(database, *StockFixtures::MixedModel(5, 5, t.seed));
        const CEntityKey collection = MakeSurfaceCollection(database, {stock});
        EvaBoxSet built(database, collection, QuaternionFromEulerAngles(t.angles), 0);
        BuildFiledFor(built, -15, filed, true, {-40, 80}, {-40, 60}, 2);
        ASSERT_TRUE(built.built);
        ASSERT_TRUE(built.stockModels.empty());
        ASSERT_EQ(built.grid.rawFacets, 1);
        const FloatBox box = dynamic_cast<EvaTessArea&>(*built.GetMember(0)).GetAreaBox();
        // Over the turned model and beside it, from below it and from
        // heights within it.
        ExpectDropsAsTheWholeWalk(built, others, t.seed,
                                  {{box.xmin - 4, box.xmax + 4},
                                   {box.ymin - 4, box.ymax + 4},
                                   {box.zmin - 5, box.zmax - 1}},
                                  120, false, 1e-9, 20, 10);
    }
}

// The drop into a point node: the set's drop with every contact searched,
// its tip in floats, its contact packed and no next node.
TEST(EvaBoxSet, DropCutterToNodeWritesTheDropIntoTheNode)
{
    const std::vector<Facet> facets = RandomMesh(21);
    const CCutter flat = CutterFromRadii(1.5, 0), bull = CutterFromRadii(1.5, 0.5),
                  ball = CutterFromRadii(1.5, 1.5);
    const CCutter tapered = TaperedCutter();
    struct Case
    {
        const CCutter* cutter;
        double x, y, startZ;
    } const cases[] = {
        {&flat, 4.1, 3.7, -10},    {&bull, 2.5, 6.2, -10}, {&ball, 7.9, 0.3, -10},
        {&tapered, 5.6, 2.0, -10}, {&ball, 4.0, 4.0, 50},  // above everything: stays
        {&bull, -30, -30, -10},                            // nothing in reach
    };
    CEntityDatabase database;
    const CEntityKey collection = MakeSurfaceCollection(database, {MakeFacets(database, facets)});
    for (const Case& t : cases) {
        const CCutter& c = *t.cutter;
        SCOPED_TRACE(testing::Message() << "cutter " << c.kind << " at " << t.x << ", " << t.y);
        EvaBoxSet set(database, collection, IdentityOrientation(), 0);
        set.BuildForCutter(-5, c.radius, c.cornerRadius, {6, -4, 12, -4, 12, -2, 4}, 0.7f);
        ASSERT_TRUE(set.built);
        SFloatPointNode other, node;
        node.next = &other;
        SFloatPointNode& written = set.DropCutterToNode(node, t.x, t.y, t.startZ, c, true);
        EXPECT_EQ(&written, &node);
        EXPECT_EQ(node.next, nullptr);
        CToolDropPos full = StartDrop(c, t.x, t.y, t.startZ);
        full.FullSearch = 1;
        full.Drop(set);
        const SDropContact drop = set.DropCutter(t.x, t.y, t.startZ, c);
        EXPECT_EQ(node.tip.x, static_cast<float>(t.x));
        EXPECT_EQ(node.tip.y, static_cast<float>(t.y));
        EXPECT_EQ(node.tip.z, static_cast<float>(full.TipZ));
        EXPECT_NEAR(node.tip.z, drop.tip.z, 1e-5);
        if (full.TipZ == t.startZ) {
            EXPECT_EQ(node.tip.z, static_cast<float>(t.startZ));
        }
        if (c.kind != kCutterFlat) {
            EXPECT_EQ(node.contact.code, drop.contact.code);
            EXPECT_NEAR(node.contact.direction, drop.contact.direction, 1e-5);
        }
    }
}

namespace {
// A faceted sphere cap of radius 50 out to 30 degrees whose tip positions
// are smoothed for a ball of radius 4: the patch is the sphere of radius 54
// about the cap's centre, 4 lower.
struct SSmoothedCap
{
    SCapturedLogDatabase logged;
    std::unique_ptr<EvaBoxSet> set;
    EvaTessArea* area = nullptr;
    bool smoothed = false;

    // Clockwise facets put the record's facet on the right of its edges.
    explicit SSmoothedCap(bool clockwise = false)
    {
        std::vector<Facet> facets;
        const auto onSphere = [](int ring, int k) {
            const double polar = ring * 3 * M_PI / 180, azimuth = k * 2 * M_PI / 60;
            return Cxyz<float>{static_cast<float>(50 * std::sin(polar) * std::cos(azimuth)),
                               static_cast<float>(50 * std::sin(polar) * std::sin(azimuth)),
                               static_cast<float>(50 * std::cos(polar))};
        };
        for (int ring = 0; ring < 10; ++ring)
            for (int k = 0; k < 60; ++k) {
                facets.push_back(
                    {onSphere(ring, k), onSphere(ring + 1, k), onSphere(ring + 1, k + 1)});
                if (ring > 0)
                    facets.push_back(
                        {onSphere(ring, k), onSphere(ring + 1, k + 1), onSphere(ring, k + 1)});
            }
        if (clockwise)
            for (Facet& f : facets)
                std::swap(f[1], f[2]);
        CEntityDatabase& database = logged.database;
        const CEntityKey collection =
            MakeSurfaceCollection(database, {MakeFacets(database, facets)});
        set = std::make_unique<EvaBoxSet>(database, collection, IdentityOrientation(), 0);
        set->PrepareVertices();
        area = dynamic_cast<EvaTessArea*>(set->GetMember(0));
        if (!area)
            return;
        area->BuildEdgeTable();
        SmoothingParameters parameters;
        parameters.SetDisplayDefaults();
        smoothed = area->SmoothPositions(parameters);
    }
    static double PatchTip(double x, double y)
    {
        return std::sqrt(54.0 * 54.0 - x * x - y * y) - 4;
    }
};

const double kCapPoints[][2] = {{0.7, 0.4}, {5.3, -3.1}, {-9.2, 6.6}, {12.4, 10.8}, {-3.3, -15.2}};
}  // namespace

// A patch that cannot place the axis is logged with the axis position, and
// the facet's plane contact is still made: never below the unsmoothed drop.
TEST(CToolDropPos, FailingSmoothPatchLogsAndKeepsThePlaneContact)
{
    SSmoothedCap cap;
    ASSERT_TRUE(cap.smoothed);
    const CCutter ball = CutterFromRadii(4, 4);
    // Any finite control offsets still place every point of the triangle
    // (its edges stay straight in plan), so only unusable control data makes
    // a patch fail.
    auto& controls = const_cast<TArray<std::array<float, 2>>&>(cap.area->GetEdgeMidpoints());
    for (std::array<float, 2>& c : controls)
        c[0] = std::numeric_limits<float>::quiet_NaN();
    for (const auto& [x, y] : kCapPoints) {
        SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
        const std::size_t before = cap.logged.window.Texts().size();
        CToolDropPos smooth = StartDrop(ball, x, y, -10), plain = StartDrop(ball, x, y, -10);
        smooth.Smoothing = 1;
        smooth.Drop(*cap.set);
        plain.Drop(*cap.set);
        EXPECT_GE(smooth.TipZ, plain.TipZ - 1e-9);
        // The line names the axis: "Bad shove quadric at " X ", " Y.
        const std::vector<std::string> texts = cap.logged.window.Texts();
        const std::string head = "Bad shove quadric at ";
        bool named = false;
        for (std::size_t i = before; i < texts.size(); ++i) {
            const std::size_t at = texts[i].find(head);
            if (at == std::string::npos)
                continue;
            char* end = nullptr;
            const double lx = std::strtod(texts[i].c_str() + at + head.size(), &end);
            const bool comma = std::string_view(end).starts_with(", ");
            const double ly = comma ? std::strtod(end + 2, nullptr) : 1e300;
            named = named || (std::abs(lx - x) < 1e-9 && std::abs(ly - y) < 1e-9);
        }
        // Near the pole the axis lies in no smoothed triangle: no patch is tried.
        if (x != 0.7) {
            EXPECT_TRUE(named);
        }
    }
}

// Round the unsmoothed pole each edge has one smoothed facet: on either
// side the edge and its end vertices are met in full, as the patch may only
// raise the cutter above the facets, never stand in for them.
TEST(CToolDropPos, HalfSmoothedEdgeKeepsFullContactsOnBothSides)
{
    const CCutter ball = CutterFromRadii(4, 4);
    for (const bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise ? "clockwise facets" : "counter-clockwise facets");
        SSmoothedCap cap(clockwise);
        ASSERT_TRUE(cap.smoothed);
        const auto& flags = cap.area->GetEdgeFlags();
        const auto& tips = cap.area->GetTipPositions();
        const auto tip = [&](const Cxyz<float>* v) { return tips[cap.area->VertexIndex(v)]; };
        int tested = 0;
        for (std::size_t i = 0; i < cap.area->GetEdges().size(); ++i) {
            const TessEdge& edge = cap.area->GetEdges()[i];
            const bool up = flags[i] & EdgeUpSmoothed, down = flags[i] & EdgeDownSmoothed;
            if (up == down || !edge.upNext || !edge.downNext)
                continue;
            const Cxyz<float>* upThird = OtherEnd(*edge.upNext, edge.upper);
            const Cxyz<float>* downThird = OtherEnd(*edge.downNext, edge.lower);
            const Cxyz<float> a = tip(edge.lower), b = tip(edge.upper);
            const double ux = a.x - b.x, uy = a.y - b.y, length = std::hypot(ux, uy);
            // Just past the smoothed edge's first end, to one side: the edge
            // itself is out of the ball's reach there, its end vertex is not.
            const auto towards = [&](const Cxyz<float>* third) {
                const Cxyz<float> t = tip(third);
                const double side = (t.x - a.x) * -uy + (t.y - a.y) * ux > 0 ? 1 : -1;
                return std::pair{a.x + (0.3 * ux - 0.2 * side * uy) / length,
                                 a.y + (0.3 * uy + 0.2 * side * ux) / length};
            };
            for (const bool smoothSide : {true, false}) {
                const auto [x, y] = towards(smoothSide == up ? upThird : downThird);
                SCOPED_TRACE(testing::Message()
                             << "edge " << i << (smoothSide ? " smoothed" : " plain") << " side at "
                             << x << ", " << y);
                CToolDropPos record = StartDrop(ball, x, y, -10),
                             expected = StartDrop(ball, x, y, -10);
                record.Smoothing = expected.Smoothing = 1;
                record.DropOnEdgeRecord(edge, flags[i]);
                expected.DropOnEdge(*edge.lower, *edge.upper, 0);
                expected.DropOnVertex(*edge.lower, 1, 0);
                expected.DropOnVertex(*edge.upper, 1, 0);
                EXPECT_EQ(record.TipZ, expected.TipZ);
                EXPECT_EQ(record.Segment, expected.Segment);
            }
            ++tested;
        }
        EXPECT_GT(tested, 0);
    }
}

// The pole vertex's normal is vertical, which smoothing leaves alone, so the
// facets round it keep their plane contact; elsewhere the patch is followed
// and no patch fails.
TEST(CToolDropPos, SmoothedCapDropFollowsThePatch)
{
    const CCutter ball = CutterFromRadii(4, 4);
    for (const bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise ? "clockwise facets" : "counter-clockwise facets");
        SSmoothedCap cap(clockwise);
        ASSERT_TRUE(cap.smoothed);
        for (const auto& [x, y] : kCapPoints) {
            SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
            const std::size_t before = cap.logged.window.Texts().size();
            CToolDropPos smooth = StartDrop(ball, x, y, -10), plain = StartDrop(ball, x, y, -10);
            smooth.Smoothing = 1;
            smooth.Drop(*cap.set);
            plain.Drop(*cap.set);
            const double exact = SSmoothedCap::PatchTip(x, y);
            if (x == 0.7) {
                EXPECT_EQ(smooth.TipZ, plain.TipZ);
            } else {
                EXPECT_LT(std::abs(smooth.TipZ - exact), std::abs(plain.TipZ - exact) / 4);
            }
            EXPECT_EQ(cap.logged.window.Texts().size(), before);
        }
    }
}

// A smoothed surface filed in cells for the ball: the inside of a faceted
// sphere of radius 50, a bowl out to 30 degrees, rippled by 0.02. Where the
// smoothed patch dips under a facet, the facet's own contact holds the
// cutter, and with the axis past the facet's tip positions, as its offset
// along its own normal may reach. The cells' drop never stands lower than
// the drop onto every facet, edge and vertex.
TEST(EvaBoxSet, SmoothedCellsDropNoLowerThanTheFacets)
{
    const auto onSphere = [](int ring, int k) {
        const double polar = ring * 3 * M_PI / 180, azimuth = k * 2 * M_PI / 60;
        const double wave = ring > 0 ? 0.02 * std::sin(7.0 * k + 3.0 * ring) : 0;
        return Cxyz<float>{static_cast<float>(50 * std::sin(polar) * std::cos(azimuth)),
                           static_cast<float>(50 * std::sin(polar) * std::sin(azimuth)),
                           static_cast<float>(50 - 50 * std::cos(polar) + wave)};
    };
    std::vector<Facet> facets;
    for (int ring = 0; ring < 10; ++ring)
        for (int k = 0; k < 60; ++k) {
            facets.push_back({onSphere(ring, k), onSphere(ring + 1, k), onSphere(ring + 1, k + 1)});
            if (ring > 0)
                facets.push_back(
                    {onSphere(ring, k), onSphere(ring + 1, k + 1), onSphere(ring, k + 1)});
        }
    CEntityDatabase database;
    const CEntityKey collection = MakeSurfaceCollection(database, {MakeFacets(database, facets)});
    EvaBoxSet set(database, collection, IdentityOrientation(), 0);
    set.SetCutterSmoothed(-1, 4, 4, true);
    set.PrepareVertices();
    LiveWorkUnit unit;
    set.BuildMemberEdgeTables(unit);
    SmoothingParameters parameters;
    parameters.SetDisplayDefaults();
    set.SmoothMemberPositions(parameters, unit);
    set.BuildCells({-30, 30}, {-30, 30}, 0, {-1, 8}, 0.3f, true, unit);
    ASSERT_TRUE(set.built);
    const CCutter ball = CutterFromRadii(4, 4);
    int tested = 0;
    for (double x = -20; x <= 20; x += 0.237)
        for (double y = -20; y <= 20; y += 0.241) {
            const double cells = set.DropCutterPos(x, y, -1, ball).TipZ;
            CToolDropPos facetsOnly = StartDrop(ball, x, y, -1);
            facetsOnly.FullSearch = 1;
            facetsOnly.Drop(set);
            ASSERT_GE(cells, facetsOnly.TipZ - 1e-6) << "at " << x << ", " << y;
            ++tested;
        }
    EXPECT_GT(tested, 1000);
}

// The contact question ends its drop at the first contact that lifts the
// tip: its answer must be the whole drop's at every height, for cutters the
// cells were filed for and others, a bulging one, tight and wide grids.
TEST(EvaBoxSet, CutterRisesAboveAnswersAsTheWholeDrop)
{
    // Plans drop with the traps on: a stopped drop's walk must stay clear
    // of them as well.
    const CFloatingPointTraps traps;
    const CCutter cutters[] = {CutterFromRadii(1.5, 0), CutterFromRadii(1.5, 0.5),
                               CutterFromRadii(1.5, 1.5), CutterFromRadii(2, 2), TaperedCutter()};
    for (const unsigned seed : {21u, 22u}) {
        const std::vector<Facet> facets = RandomMesh(seed);
        for (const bool wide : {false, true}) {
            CEntityDatabase database;
            const CEntityKey collection =
                MakeSurfaceCollection(database, {MakeFacets(database, facets)});
            EvaBoxSet set(database, collection, IdentityOrientation(), 0);
            const float margin = wide ? 4.0f : 0.0f;
            set.BuildForCutter(-5, 1.5, 1.5, {6, -margin, 8 + margin, -margin, 8 + margin, -2, 4},
                               0.7f);
            ASSERT_TRUE(set.built);
            std::mt19937 random(seed);
            std::uniform_real_distribution<double> at(-2, 10);
            int risen = 0, clear = 0;
            for (const CCutter& c : cutters)
                for (int k = 0; k < 40; ++k) {
                    const double x = at(random), y = at(random);
                    const double rest = set.DropCutter(x, y, -10, c).tip.z;
                    for (const double dz : {-0.7, -0.01, 0.0, 0.01, 0.7}) {
                        const double tip = rest + dz;
                        SCOPED_TRACE(testing::Message() << "cutter " << c.kind << " at " << x
                                                        << ", " << y << ", " << tip);
                        const bool whole = set.DropCutter(x, y, tip, c).tip.z > tip;
                        EXPECT_EQ(set.CutterRisesAbove(x, y, tip, c), whole);
                        (whole ? risen : clear) += 1;
                    }
                }
            EXPECT_GT(risen, 100);
            EXPECT_GT(clear, 100);
        }
    }
}

// A symmetric groove along y under x = 4, in two rows of facets: a cutter
// over its line touches both walls at one height.
std::vector<Facet> GrooveMesh()
{
    std::vector<Facet> facets;
    for (int j = 0; j < 4; ++j) {
        const float y0 = -1 + 3.0f * j, y1 = y0 + 3;
        for (const float side : {-1.0f, 1.0f}) {
            const Cxyz<float> a{4, y0, -1}, b{4, y1, -1}, c{4 + 5 * side, y0, 4},
                d{4 + 5 * side, y1, 4};
            facets.push_back({a, c, d});
            facets.push_back({a, d, b});
        }
    }
    return facets;
}

// A drop started just below its answer, as a pass starts the next drop
// from the contacts just found, rests where the drop from the floor rests
// and names the same contact: the first at the top wins a tie.
TEST(EvaBoxSet, DropStartedBelowItsAnswerNamesTheSameContact)
{
    const CCutter cutters[] = {CutterFromRadii(1.5, 0), CutterFromRadii(1.5, 0.5),
                               CutterFromRadii(1.5, 1.5)};
    for (const std::vector<Facet>& facets : {RandomMesh(31), GrooveMesh()}) {
        CEntityDatabase database;
        const CEntityKey collection =
            MakeSurfaceCollection(database, {MakeFacets(database, facets)});
        EvaBoxSet set(database, collection, IdentityOrientation(), 0);
        set.BuildForCutter(-5, 1.5, 1.5, {6, -4, 12, -4, 12, -2, 4}, 0.7f);
        ASSERT_TRUE(set.built);
        constexpr int kSide = 13;
        for (const CCutter& c : cutters)
            for (int k = 0; k < kSide * kSide; ++k) {
                const double x = -1 + 10.0 * (k % kSide) / (kSide - 1);
                const double y = -1 + 10.0 * (k / kSide) / (kSide - 1);
                SCOPED_TRACE(testing::Message() << "cutter " << c.kind << " at " << x << ", " << y);
                const CToolDropPos floor = set.DropCutterPos(x, y, -10, c);
                if (!(floor.TipZ > -10))
                    continue;
                const CToolDropPos lifted =
                    set.DropCutterPos(x, y, floor.TipZ - 1e-6 * (1 + std::fabs(floor.TipZ)), c);
                EXPECT_EQ(lifted.TipZ, floor.TipZ);
                EXPECT_EQ(lifted.ContactPoint.x, floor.ContactPoint.x);
                EXPECT_EQ(lifted.ContactPoint.y, floor.ContactPoint.y);
                EXPECT_EQ(lifted.ContactPoint.z, floor.ContactPoint.z);
                EXPECT_EQ(lifted.Segment, floor.Segment);
            }
    }
}
