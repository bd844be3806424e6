#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "Core/Messages.h"
#include "Machining/BoxSet/BoxSetFixtures.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/BoxSet/ShaftProfiler.h"
#include "Machining/Fibre/FibreInterval.h"
#include "Machining/Fibre/SideProfileContacts.h"
#include "Machining/Fibre/SideProfileSegment.h"
#include "Machining/StockModel/StockFixtures.h"
#include "Support/FailureText.h"
#include "Support/TestTriangulatedSurfaces.h"

namespace {
using Facet = std::array<Cxyz<float>, 3>;
using FacetKey = std::array<float, 9>;

// The facet by its corners in x, y, z order, whatever their order in it.
FacetKey KeyOf(Facet f)
{
    std::sort(f.begin(), f.end(), [](const Cxyz<float>& a, const Cxyz<float>& b) {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    });
    FacetKey key;
    for (std::size_t i = 0; i < 3; ++i) {
        key[3 * i] = f[i].x;
        key[3 * i + 1] = f[i].y;
        key[3 * i + 2] = f[i].z;
    }
    return key;
}

// The facets handed to the side profile, turned back out of the chord's
// frame (along x, across y, heights from the slice), by their corners.
class CRecordingContacts : public ISideProfileContacts
{
public:
    bool TriangleContact(const Cxyz<double> (&corners)[3], const CCutter&, const SSideProfileFrame&,
                         SContactInterval&) override
    {
        Facet f;
        for (int i = 0; i < 3; ++i)
            f[static_cast<std::size_t>(i)] = {static_cast<float>(corners[i].x),
                                              static_cast<float>(corners[i].y),
                                              static_cast<float>(corners[i].z + slice)};
        ++facets[KeyOf(f)];
        return false;
    }
    bool EdgeContact(const Cxyz<double>&, const Cxyz<double>&, const CCutter&,
                     const SSideProfileFrame&, SContactInterval&) override
    {
        ++edges;
        return false;
    }

    double slice = 0;
    std::map<FacetKey, int> facets;
    int edges = 0;
};

// A segment along x through (x, y) at the slice height, of a flat cutter of
// the radius grown by grow.
SSideProfileSegment Segment(double x, double y, double slice, double radius, double grow)
{
    SSideProfileSegment s;
    s.direction = {1, 0};
    s.normal = {0, 1};
    s.chordMid = {x, y};
    s.sliceHeight = slice;
    s.cutter.InitFromRadii(radius, 0.5 * radius);
    s.reachCutter.InitOffset(s.cutter, 0, 0, grow);
    return s;
}

FloatBox Box(float x0, float x1, float y0, float y1, float z0, float z1)
{
    return {6, x0, x1, y0, y1, z0, z1};
}

// A small random part: a jittered height field over [0, 8] x [0, 8] and
// loose triangles, some vertical or near it, some reaching past the field.
struct SRandomPart
{
    std::vector<Cxyz<float>> field;
    std::vector<Cxyz<float>> loose;
    std::vector<Facet> facets;
};

SRandomPart RandomPart(unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f), height(0, 3), spot(-1, 9);
    SRandomPart part;
    part.field = NodeField(9, 9, 0, 0, [&](int, int) { return height(random); });
    for (Cxyz<float>& p : part.field) {
        p.x += jitter(random);
        p.y += jitter(random);
    }
    for (int t = 0; t < 6; ++t) {
        const Cxyz<float> a{spot(random), spot(random), height(random) + 1};
        Cxyz<float> b{a.x + 2 * jitter(random) * 4, a.y + jitter(random) * 8, height(random) + 1};
        Cxyz<float> c{a.x + jitter(random), a.y + jitter(random), a.z + 2};
        if (t == 0)
            c = {a.x, a.y, a.z + 2};  // vertical
        if (t == 1)
            b = {a.x + 1e-3f, a.y, a.z + 3};  // near-vertical
        part.loose.insert(part.loose.end(), {a, b, c});
    }
    for (std::int32_t j = 0; j + 1 < 9; ++j)
        for (std::int32_t i = 0; i + 1 < 9; ++i) {
            const auto at = [&](int di, int dj) {
                return part.field[static_cast<std::size_t>((i + di) + (j + dj) * 9)];
            };
            part.facets.push_back({at(1, 0), at(0, 0), at(1, 1)});
            part.facets.push_back({at(1, 1), at(0, 0), at(0, 1)});
        }
    for (std::size_t i = 0; i < part.loose.size(); i += 3)
        part.facets.push_back({part.loose[i], part.loose[i + 1], part.loose[i + 2]});
    return part;
}

std::vector<CEntityKey> Store(CEntityDatabase& database, const SRandomPart& part)
{
    std::vector<std::uint32_t> words{FacetRunStart(kRunTriangleList, 0)};
    for (std::uint32_t i = 1; i < part.loose.size(); ++i)
        words.push_back(i);
    return {MakeGridSurface(database, part.field, {InsideGrid(9, 9)}),
            MakeTriangulatedSurface(database, part.loose, {words})};
}

class ProfileKernels : public ::testing::Test
{
protected:
    // The library's load installs the exact kernels; they come back after.
    void SetUp() override
    {
        installed = &SideProfileContacts();
        InstallSideProfileContacts(&contacts);
    }
    void TearDown() override { InstallSideProfileContacts(installed); }

    ISideProfileContacts* installed = nullptr;
    CRecordingContacts contacts;
    CEntityDatabase database;
};
}  // namespace

namespace {
constexpr float kCellWidth = 0.7f;

std::vector<double> Bands(const CShaftProfiler& p)
{
    std::vector<double> radii;
    for (std::int32_t k = 0; k < p.BandCount(); ++k)
        radii.push_back(p.BandRadius(k));
    return radii;
}
// Above the reach threshold by more than the float rounding of a stored
// corner: such a point must be handed over (mm).
constexpr double kClearlyAbove = 1e-3;

// Whether some point of the facet (a dense barycentric sampling with its
// corners) lies within the segment's reach above its threshold.
bool MustReach(const SSideProfileSegment& s, const Facet& f)
{
    constexpr int n = 12;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; i + j <= n; ++j) {
            const double u = i / double(n), v = j / double(n);
            const double x = f[0].x + u * (f[1].x - f[0].x) + v * (f[2].x - f[0].x);
            const double y = f[0].y + u * (f[1].y - f[0].y) + v * (f[2].y - f[0].y);
            const double z = f[0].z + u * (f[1].z - f[0].z) + v * (f[2].z - f[0].z);
            const double d2 =
                (x - s.chordMid.x) * (x - s.chordMid.x) + (y - s.chordMid.y) * (y - s.chordMid.y);
            const double h = s.ProfileHeight(d2);
            if (h != -1 && z > h + s.sliceHeight + kClearlyAbove)
                return true;
        }
    return false;
}
}  // namespace

TEST_F(ProfileKernels, SideProfileHandsEveryFacetInReachAndEachOnce)
{
    for (const unsigned seed : {4611u, 4612u, 4613u}) {
        const SRandomPart part = RandomPart(seed);
        EvaBoxSet set(database, MakeSurfaceCollection(database, Store(database, part)),
                      IdentityOrientation(), 0);
        set.BuildForCutter(-1, 1, 0.5, Box(0, 8, 0, 8, -1, 8), kCellWidth);
        ASSERT_TRUE(set.built);
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> at(-2, 10), grow(0, 2.5);
        std::uniform_int_distribution<int> quarter(-4, 16);
        int fellBack = 0;
        for (int q = 0; q < 60; ++q) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " query " << q);
            SSideProfileSegment s = Segment(at(random), at(random), quarter(random) * 0.25,
                                            0.5 + (q % 3) * 0.5, grow(random));
            contacts.facets.clear();
            contacts.slice = s.sliceHeight;
            const bool fell = s.Profile(set);
            EXPECT_EQ(fell, s.searchFlags != 0 || set.grid.CellX(s.chordMid.x) < 0 ||
                                set.grid.CellX(s.chordMid.x) >= set.grid.nx ||
                                set.grid.CellY(s.chordMid.y) < 0 ||
                                set.grid.CellY(s.chordMid.y) >= set.grid.ny);
            fellBack += fell;
            for (const Facet& f : part.facets)
                if (MustReach(s, f)) {
                    EXPECT_GE(contacts.facets[KeyOf(f)], 1) << f[0].x << " " << f[0].y;
                }
            // The walk over whole areas may hand again what the cells did.
            if (!fell)
                for (const auto& [facet, count] : contacts.facets) {
                    EXPECT_EQ(count, 1) << facet[0] << " " << facet[1];
                }
        }
        EXPECT_GT(fellBack, 0);
        EXPECT_LT(fellBack, 60);
    }
}

TEST_F(ProfileKernels, SideProfileOverTheTopOrAcrossTheGridsEdge)
{
    // One facet over the whole grid, listed in every cell, and a low one.
    const std::vector<Cxyz<float>> points = {{0, 0, 2}, {10, 0, 2}, {0, 10, 3},
                                             {4, 4, 0}, {5, 4, 0},  {4, 5, 0.5f}};
    EvaBoxSet set(database,
                  MakeSurfaceCollection(
                      database, {MakeTriangulatedSurface(
                                    database, points,
                                    {{FacetRunStart(kRunTriangleList, 0), 1, 2, 3, 4, 5}})}),
                  IdentityOrientation(), 0);
    set.BuildForCutter(-1, 1, 0.5, Box(0, 10, 0, 10, -1, 4), 1);
    const struct
    {
        double x, y, slice, grow;
        int facets;  // -1: not counted, the walk over whole areas hands again
        std::uint32_t flags;
        bool fellBack;
    } cases[] = {
        {3, 3, 5, 0.5, 0, 0, false},  // slice above the set's top
        {4.5, 4.5, 1, 0.5, 1, 0, false},
        {4.5, 4.5, -1, 0.5, 2, 0, false},
        // Reaching past +x from the last column: the side's flag.
        {9.5, 4.5, 1, 1.5, -1, 0x10, true},
        // From the grid's middle row to its corner: a cell off the grid.
        {9.5, 9.5, 1, 1.5, -1, 0x1000 | 0x10, true},
        // Off the grid: the walk over whole areas answers.
        {-3, 4.5, 1, 0.5, 0, 0, true},
        {-0.5, 4.5, 1, 1, 2, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.slice);
        SSideProfileSegment s = Segment(c.x, c.y, c.slice, 1, c.grow);
        contacts.facets.clear();
        contacts.slice = c.slice;
        EXPECT_EQ(s.Profile(set), c.fellBack);
        EXPECT_EQ(s.searchFlags & 0xFFFF, c.flags);
        int handed = 0;
        for (const auto& entry : contacts.facets)
            handed += entry.second;
        if (c.facets >= 0)
            EXPECT_EQ(handed, c.facets);
        else
            EXPECT_GE(handed, 1);
    }
    // A set prepared for a plain cylinder keeps no raw-facet lists: the
    // walk over whole areas answers.
    set.grid.rawFacets = 0;
    SSideProfileSegment plain = Segment(4.5, 4.5, -1, 1, 0.5);
    contacts.facets.clear();
    contacts.slice = -1;
    EXPECT_TRUE(plain.Profile(set));
    EXPECT_EQ(contacts.facets.size(), 2u);
    SSideProfileSegment bad = Segment(std::nan(""), 1, 0, 1, 0);
    EXPECT_EQ(FailureText([&] { bad.Profile(set); }).rfind("Bad input data.", 0), 0u);
}

TEST_F(ProfileKernels, ShaftProfileEqualsTheWalkOverWholeAreas)
{
    for (const unsigned seed : {4621u, 4622u, 4623u}) {
        SCOPED_TRACE(seed);
        const SRandomPart part = RandomPart(seed);
        const CEntityKey collection = MakeSurfaceCollection(database, Store(database, part));
        EvaBoxSet set(database, collection, IdentityOrientation(), 0);
        set.BuildForCutter(-1, 1, 0.5, Box(0, 8, 0, 8, -1, 8), kCellWidth);
        EvaBoxSet unbuilt(database, collection, IdentityOrientation(), 0);
        unbuilt.PrepareVertices();
        ASSERT_TRUE(set.built);
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> at(-2, 10), base(-1, 3);
        for (const double maxRadius : {-1.0, 2.5}) {
            CShaftProfiler cells(0.3, 0.4, maxRadius, seed % 2 ? 0.2 : 0);
            CShaftProfiler whole = cells;
            cells.BoxSet = &set;
            whole.BoxSet = &unbuilt;
            bool fellBack = false, answered = false;
            for (int q = 0; q < 25; ++q) {
                SCOPED_TRACE(q);
                cells.X = whole.X = at(random);
                cells.Y = whole.Y = at(random);
                cells.BaseZ = whole.BaseZ = base(random);
                (cells.Profile(set) ? fellBack : answered) = true;
                EXPECT_TRUE(whole.Profile(unbuilt));
                // Geometry beyond the largest radius records bands at that
                // radius, which limit nothing: the whole walk meets more of
                // it than the cells do.
                std::vector<double> a = Bands(cells), b = Bands(whole);
                if (maxRadius != -1) {
                    a.resize(std::max(a.size(), b.size()), maxRadius);
                    b.resize(a.size(), maxRadius);
                }
                ASSERT_EQ(a.size(), b.size());
                for (std::size_t k = 0; k < a.size(); ++k)
                    EXPECT_NEAR(a[k], b[k], 1e-12) << k;
            }
            EXPECT_TRUE(fellBack);
            // Without a radius limit the reach meets the grid's edge nearly
            // always; within 2.5 the cells answer on their own.
            if (maxRadius != -1) {
                EXPECT_TRUE(answered);
            }
        }
    }
}

TEST_F(ProfileKernels, ShaftProfileLeavingTheGridVisitsOnlyTheAreasAtThatEdge)
{
    // One facet within the grid, one reaching past its +x edge.
    const CEntityKey inner = MakeTriangulatedSurface(database, {{1, 1, 1}, {3, 1, 1}, {1, 3, 2}},
                                                     {{FacetRunStart(kRunTriangleList, 0), 1, 2}});
    const CEntityKey outer =
        MakeTriangulatedSurface(database, {{8, 4, 1}, {13, 4, 2}, {13, 6, 2.5f}},
                                {{FacetRunStart(kRunTriangleList, 0), 1, 2}});
    const CEntityKey collection = MakeSurfaceCollection(database, {inner, outer});
    EvaBoxSet set(database, collection, IdentityOrientation(), 0);
    set.BuildForCutter(-1, 1, 0.5, Box(0, 10, 0, 10, -1, 4), 1);
    EvaBoxSet unbuilt(database, collection, IdentityOrientation(), 0);
    unbuilt.PrepareVertices();
    CShaftProfiler p(0.5, 0.5, -1, 0);
    p.BoxSet = &set;
    p.X = 9.5;
    p.Y = 5;
    CShaftProfiler whole = p;
    whole.BoxSet = &unbuilt;
    EXPECT_TRUE(p.Profile(set));
    EXPECT_TRUE(p.SearchFlags & 0x10);
    whole.Profile(unbuilt);
    EXPECT_EQ(Bands(p), Bands(whole));
    EXPECT_GT(p.BandCount(), 1);
    const auto boxOf = [&](std::uint64_t i) {
        return dynamic_cast<EvaTessArea*>(set.GetMember(i))->GetAreaBox();
    };
    EXPECT_FALSE(p.AreaInReach(boxOf(0), p.SearchFlags));
    EXPECT_TRUE(p.AreaInReach(boxOf(1), p.SearchFlags));
    // An axis off the grid left no side: every area in reach is visited.
    CShaftProfiler off(0.5, 0.5, -1, 0);
    off.BoxSet = &set;
    off.X = -1;
    off.Y = 2;
    EXPECT_TRUE(off.Profile(set));
    EXPECT_GT(off.BandCount(), 1);
    off.X = std::nan("");
    EXPECT_EQ(FailureText([&] { off.Profile(set); }).rfind("Bad input data.", 0), 0u);
}

TEST_F(ProfileKernels, StockModelsAreProfiledThroughTheirOwnGrids)
{
    StockFixtures::SPageFileSource pageFile;
    // 5 x 5 cells of side 1 at height 0, kept out of the set's cells.
    const CEntityKey stock = StockFixtures::Store(database, *StockFixtures::Grid(6, 6));
    EvaBoxSet set(database, MakeSurfaceCollection(database, {stock}), IdentityOrientation(), 0);
    set.BuildForCutter(-1, 1, 0.5, Box(0, 5, 0, 5, -1, 2), 1);
    ASSERT_EQ(set.stockModels.size(), 1u);

    // A reach of 1.2 from the middle of cell (2, 2): that cell and its eight
    // neighbours, two facets each.
    SSideProfileSegment s = Segment(2.5, 2.5, -1, 1, 0.2);
    contacts.slice = -1;
    EXPECT_FALSE(s.Profile(set));
    EXPECT_EQ(contacts.facets.size(), 18u);
    EXPECT_GT(contacts.edges, 0);

    // The cell's diagonal passes under the axis: band 1 narrows to the
    // minimum radius. Off the stock's grid the walk over whole areas meets
    // its edge at x = 0.
    for (const double x : {2.5, -1.0}) {
        SCOPED_TRACE(x);
        CShaftProfiler p(0.1, 0.5, 1.5, 0);
        p.BoxSet = &set;
        p.X = x;
        p.Y = 2.5;
        p.BaseZ = -0.75;
        EXPECT_EQ(p.Profile(set), x < 0);
        EXPECT_EQ(Bands(p), (std::vector<double>{0.1, x < 0 ? 1.0 : 0.1}));
    }
}
