// The drop over a box set against the same contacts made with every
// triangle of the mesh in reach, on the shared real meshes and the generated
// shapes that once gouged: a walk, a list order, a stamp or a skip run that
// misses one facet shows here as a tip below the brute-force one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/ValueList.h"
#include "Machining/BoxSet/BoxSetFixtures.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Support/GeneratedParts.h"
#include "Support/LogCapture.h"
#include "Support/PartGougeCheck.h"
#include "Support/TestMeshes.h"
#include "Tessellation/MeshImport.h"

namespace {
namespace fs = std::filesystem;
using Facet = std::array<Cxyz<float>, 3>;

// Both drops make the same contacts with the same floats; only the order of
// a facet's or an edge's corners may differ, which moves the last bits.
constexpr double kSameTip = 1e-9;  // mm
constexpr int kPoints = 10000;

// The triangles whose plan box comes within the cutter's reach of a point,
// by a uniform bucket grid of its own: every triangle that can touch the
// cutter at a point is among those of the point's bucket.
class CReachBuckets
{
public:
    CReachBuckets(const std::vector<Facet>& facets, const FloatBox& box, double reach)
        : m_facets(facets), m_reach(reach)
    {
        m_x0 = box.xmin - reach;
        m_y0 = box.ymin - reach;
        m_size = std::max({2 * reach, (box.xmax - box.xmin) / 64.0, (box.ymax - box.ymin) / 64.0});
        m_nx = static_cast<int>((box.xmax - box.xmin + 2 * reach) / m_size) + 1;
        m_ny = static_cast<int>((box.ymax - box.ymin + 2 * reach) / m_size) + 1;
        m_buckets.resize(static_cast<std::size_t>(m_nx * m_ny));
        for (std::size_t k = 0; k < facets.size(); ++k) {
            const Facet& f = facets[k];
            const double xl = std::min({f[0].x, f[1].x, f[2].x}) - reach;
            const double xh = std::max({f[0].x, f[1].x, f[2].x}) + reach;
            const double yl = std::min({f[0].y, f[1].y, f[2].y}) - reach;
            const double yh = std::max({f[0].y, f[1].y, f[2].y}) + reach;
            for (int j = Row(yl); j <= Row(yh); ++j)
                for (int i = Column(xl); i <= Column(xh); ++i)
                    m_buckets[static_cast<std::size_t>(i + j * m_nx)].push_back(k);
        }
    }

    // The highest tip of the vertex, edge and plane contacts of every
    // triangle in reach, from the start height.
    double Tip(const CCutter& cutter, double x, double y, double start) const
    {
        CToolDropPos d = StartDrop(cutter, x, y, start);
        for (const std::size_t k : m_buckets[static_cast<std::size_t>(Column(x) + Row(y) * m_nx)]) {
            const Facet& f = m_facets[k];
            // Beyond the reach in x or y: none of its contacts can be made.
            if (std::min({f[0].x, f[1].x, f[2].x}) > x + m_reach ||
                std::max({f[0].x, f[1].x, f[2].x}) < x - m_reach ||
                std::min({f[0].y, f[1].y, f[2].y}) > y + m_reach ||
                std::max({f[0].y, f[1].y, f[2].y}) < y - m_reach)
                continue;
            d.DropOnFacetPlane(f[0], f[1], f[2], 0);
            for (int e = 0; e < 3; ++e) {
                d.DropOnEdge(f[e], f[(e + 1) % 3], 0);
                d.DropOnVertex(f[e], 0, 0);
            }
        }
        return d.TipZ;
    }

private:
    int Column(double x) const
    {
        return std::clamp(static_cast<int>((x - m_x0) / m_size), 0, m_nx - 1);
    }
    int Row(double y) const
    {
        return std::clamp(static_cast<int>((y - m_y0) / m_size), 0, m_ny - 1);
    }

    const std::vector<Facet>& m_facets;
    double m_reach;
    double m_x0 = 0, m_y0 = 0, m_size = 1;
    int m_nx = 1, m_ny = 1;
    std::vector<std::vector<std::size_t>> m_buckets;
};

std::vector<Facet> AsFloats(const std::vector<SPartTriangle>& triangles)
{
    std::vector<Facet> out;
    const auto f = [](const SCheckPoint& p) {
        return Cxyz<float>{static_cast<float>(p.x), static_cast<float>(p.y),
                           static_cast<float>(p.z)};
    };
    for (const SPartTriangle& t : triangles)
        out.push_back({f(t.a), f(t.b), f(t.c)});
    return out;
}

// The sheet over the floor wound the other way: every facet faces down,
// as a surface model's facets may, and the drop still rests on them.
std::vector<SPartTriangle> SheetOverFloorFacingDown()
{
    std::vector<SPartTriangle> triangles = SheetOverFloor();
    for (SPartTriangle& t : triangles)
        std::swap(t.b, t.c);
    return triangles;
}

struct SMeshCase
{
    const char* name;
    std::vector<SPartTriangle> (*make)();
    const char* file;  // a real test mesh by name, when make is null
};

class DropAgainstEveryTriangle : public ::testing::TestWithParam<SMeshCase>
{
protected:
    // The case's facets, their box and its diagonal, and the surface
    // collection of them; a skip or a failure when its mesh is missing.
    void LoadCase()
    {
        const SMeshCase& c = GetParam();
        if (c.make) {
            m_facets = AsFloats(c.make());
        } else {
            fs::path path;
            ASSERT_TEST_MESH(path, c.file);
            m_facets = AsFloats(ReadPartTriangles(path));
        }
        ASSERT_FALSE(m_facets.empty());
        for (const Facet& f : m_facets)
            for (const Cxyz<float>& p : f)
                m_box.Extend(p);
        m_diagonal =
            std::hypot(m_box.xmax - m_box.xmin, m_box.ymax - m_box.ymin, m_box.zmax - m_box.zmin);
        m_collection = MakeSurfaceCollection(m_database, {MakeFacets(m_database, m_facets)});
    }
    // The set of the case's collection for the cutter of that radius, as a
    // plan files its model: over the box grown by twice the radius, in
    // cells of half of it, from start.
    void BuildFor(EvaBoxSet& set, const CCutter& cutter, double radius, double start) const
    {
        const auto grow = static_cast<float>(2 * radius);
        set.BuildForCutter(static_cast<float>(start), cutter.radius, cutter.cornerRadius,
                           {6, m_box.xmin - grow, m_box.xmax + grow, m_box.ymin - grow,
                            m_box.ymax + grow, m_box.zmin - 1, m_box.zmax + 1},
                           static_cast<float>(radius / 2));
    }

    std::vector<Facet> m_facets;
    FloatBox m_box{};
    double m_diagonal = 0;
    CEntityDatabase m_database;
    CEntityKey m_collection;
};

// Cutters of a fortieth of the mesh's diagonal, cells of a quarter of it,
// over the mesh grown by twice the cutter's radius, as a plan files its
// model: the cells answer every drop. The points cover the mesh grown by the
// cutter's radius, from below the mesh, in both modes of the walk. A set
// that keeps copies of its facets' corners and edges' ends reads those
// instead of the records, and passes facets by their boxes: its drops must
// end on the very contact of the set without them, to the bit.
TEST_P(DropAgainstEveryTriangle, EveryDropRestsOnTheHighestContact)
{
    LoadCase();
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::vector<Facet>& facets = m_facets;
    const FloatBox& box = m_box;
    const CEntityKey& collection = m_collection;
    CEntityDatabase& database = m_database;
    const double radius = m_diagonal / 80;
    const CCutter cutters[] = {CutterFromRadii(radius, radius), CutterFromRadii(radius, 0),
                               CutterFromRadii(radius, radius / 3)};
    const double start = box.zmin - radius - 1;
    const CReachBuckets buckets(facets, box, radius);
    for (const CCutter& cutter : cutters) {
        SCOPED_TRACE(testing::Message() << "cutter kind " << cutter.kind);
        EvaBoxSet set(database, collection, IdentityOrientation(), 0);
        EvaBoxSet copies(database, collection, IdentityOrientation(), 0);
        copies.KeepRawFacetCopies();
        const auto grow = static_cast<float>(2 * radius);
        for (EvaBoxSet* built : {&set, &copies}) {
            built->BuildForCutter(static_cast<float>(start), cutter.radius, cutter.cornerRadius,
                                  {6, box.xmin - grow, box.xmax + grow, box.ymin - grow,
                                   box.ymax + grow, box.zmin - 1, box.zmax + 1},
                                  static_cast<float>(radius / 2));
            ASSERT_TRUE(built->built);
        }
        ASSERT_FALSE(copies.edgeEnds.empty());
        std::mt19937 random(12345u + static_cast<unsigned>(cutter.kind));
        std::uniform_real_distribution<double> ax(box.xmin - radius, box.xmax + radius);
        std::uniform_real_distribution<double> ay(box.ymin - radius, box.ymax + radius);
        int misses = 0;
        for (int k = 0; k < kPoints && misses < 5; ++k) {
            const double x = ax(random), y = ay(random);
            const double expected = buckets.Tip(cutter, x, y, start);
            for (const std::uint8_t full : {std::uint8_t{0}, std::uint8_t{1}}) {
                CToolDropPos d = StartDrop(cutter, x, y, start);
                d.FullSearch = full;
                d.Drop(set);
                if (std::abs(d.TipZ - expected) > kSameTip) {
                    ++misses;
                    ADD_FAILURE() << "at " << x << ", " << y << " full search " << int{full}
                                  << ": tip " << d.TipZ << ", every triangle " << expected;
                }
                CToolDropPos c = StartDrop(cutter, x, y, start);
                c.FullSearch = full;
                c.Drop(copies);
                const bool same = c.TipZ == d.TipZ && c.ContactPoint.x == d.ContactPoint.x &&
                                  c.ContactPoint.y == d.ContactPoint.y &&
                                  c.ContactPoint.z == d.ContactPoint.z &&
                                  c.ContactNormal.x == d.ContactNormal.x &&
                                  c.ContactNormal.y == d.ContactNormal.y &&
                                  c.ContactNormal.z == d.ContactNormal.z &&
                                  c.Segment == d.Segment && c.ContactByNormal == d.ContactByNormal;
                if (!same) {
                    ++misses;
                    ADD_FAILURE() << "at " << x << ", " << y << " full search " << int{full}
                                  << ": with copies tip " << c.TipZ << " contact "
                                  << c.ContactPoint.x << ", " << c.ContactPoint.y << ", "
                                  << c.ContactPoint.z << "; without " << d.TipZ << " contact "
                                  << d.ContactPoint.x << ", " << d.ContactPoint.y << ", "
                                  << d.ContactPoint.z;
                }
            }
        }
    }
}

bool SameDrop(const CToolDropPos& a, const CToolDropPos& b)
{
    return a.TipZ == b.TipZ && a.ContactPoint.x == b.ContactPoint.x &&
           a.ContactPoint.y == b.ContactPoint.y && a.ContactPoint.z == b.ContactPoint.z &&
           a.ContactNormal.x == b.ContactNormal.x && a.ContactNormal.y == b.ContactNormal.y &&
           a.ContactNormal.z == b.ContactNormal.z && a.Segment == b.Segment &&
           a.ContactByNormal == b.ContactByNormal && a.searchFlags == b.searchFlags;
}

// A drop reads the element that ended the drop before it for a height its
// walk must reach, and passes over what cannot reach it: along a fine
// raster, where the lead is most often the drop's own contact, every drop
// must come out as it does with no lead, and as it does with a lead on any
// element of the set, near or far, high or low.
TEST_P(DropAgainstEveryTriangle, ALeadChangesNoDrop)
{
    LoadCase();
    if (IsSkipped() || HasFatalFailure())
        return;
    const SMeshCase& c = GetParam();
    const FloatBox& box = m_box;
    const double radius = m_diagonal / 40;
    const double start = box.zmin - radius - 1;
    // Rows across the whole box at a tenth of the radius, a few rows apart.
    constexpr int kRows = 6;
    const double step = radius / 10;
    const int columns = static_cast<int>((box.xmax - box.xmin) / step) + 1;
    using Lead = EvaBoxSet::SDropLead;
    int led = 0;
    for (const CCutter& cutter : {CutterFromRadii(radius, radius), CutterFromRadii(radius, 0),
                                  CutterFromRadii(radius, radius / 3)}) {
        SCOPED_TRACE(testing::Message() << "cutter kind " << cutter.kind);
        EvaBoxSet set(m_database, m_collection, IdentityOrientation(), 0);
        BuildFor(set, cutter, radius, start);
        ASSERT_TRUE(set.built);
        ASSERT_TRUE(set.everyEntryRecorded);
        std::mt19937 random(4242u + static_cast<unsigned>(cutter.kind));
        int misses = 0;
        for (int j = 0; j < kRows && misses < 5; ++j)
            for (int i = 0; i < columns && misses < 5; ++i) {
                const double x = box.xmin + step * i;
                const double y = box.ymin + (box.ymax - box.ymin) * (j + 0.5) / kRows;
                if (set.dropLead.kind != Lead::kNone)
                    ++led;
                const CToolDropPos raster = set.DropCutterPos(x, y, start, cutter);
                const Lead kept = set.dropLead;
                set.dropLead = {};
                const CToolDropPos alone = set.DropCutterPos(x, y, start, cutter);
                const bool edge = random() % 2 == 0 && !set.edgeStore.empty();
                const std::size_t count = edge ? set.edgeStore.size() : set.vertexStore.size();
                set.dropLead = {edge ? Lead::kEdge : Lead::kVertex,
                                static_cast<std::uint32_t>(random() % count)};
                const CToolDropPos any = set.DropCutterPos(x, y, start, cutter);
                set.dropLead = kept;
                if (!SameDrop(raster, alone) || !SameDrop(any, alone)) {
                    ++misses;
                    ADD_FAILURE() << "at " << x << ", " << y << ": tip " << raster.TipZ
                                  << " after the raster's lead, " << any.TipZ << " after another, "
                                  << alone.TipZ << " without";
                }
            }
    }
    // On a real mesh the rasters must have led drops, or this tests
    // nothing; a generated shape may meet its cutters on facets alone.
    if (c.file) {
        EXPECT_GT(led, 0);
    }
}

// Drops along a row read the list their region gathered ahead of them in
// place of the rings: every one must come out as the walk makes it, tip
// and contact to the bit, and on a real mesh the rows must have read
// regions, or this tests nothing. The same rows at 45 degrees, whose
// regions are boxes across the step.
TEST_P(DropAgainstEveryTriangle, ARegionChangesNoDrop)
{
    LoadCase();
    if (IsSkipped() || HasFatalFailure())
        return;
    const SMeshCase& c = GetParam();
    const FloatBox& box = m_box;
    const double radius = m_diagonal / 40;
    const double start = box.zmin - radius - 1;
    constexpr int kRows = 6;
    const double step = radius / 20;
    const int columns = static_cast<int>((box.xmax - box.xmin) / step) + 1;
    int regionDrops = 0;
    for (const CCutter& cutter : {CutterFromRadii(radius, radius), CutterFromRadii(radius, 0),
                                  CutterFromRadii(radius, radius / 3)}) {
        SCOPED_TRACE(testing::Message() << "cutter kind " << cutter.kind);
        EvaBoxSet set(m_database, m_collection, IdentityOrientation(), 0);
        BuildFor(set, cutter, radius, start);
        ASSERT_TRUE(set.built);
        int misses = 0;
        for (const bool diagonal : {false, true})
            for (int j = 0; j < kRows && misses < 5; ++j)
                for (int i = 0; i < columns && misses < 5; ++i) {
                    const double y0 = box.ymin + (box.ymax - box.ymin) * (j + 0.5) / kRows;
                    const double x = box.xmin + step * i;
                    const double y = diagonal ? y0 + step * i : y0;
                    const CToolDropPos along = set.DropCutterPos(x, y, start, cutter);
                    const EvaBoxSet::SDropRegion& region = set.dropRegion;
                    const bool read = region.live && x >= region.low[0] && x <= region.high[0] &&
                                      y >= region.low[1] && y <= region.high[1];
                    regionDrops += read ? 1 : 0;
                    // The region kept aside, the drop walks the rings.
                    EvaBoxSet::SDropRegion kept = set.dropRegion;
                    set.dropRegion.live = false;
                    set.dropRegion.hasLast = false;
                    const CToolDropPos walked = set.DropCutterPos(x, y, start, cutter);
                    set.dropRegion = kept;
                    if (!SameDrop(along, walked)) {
                        ++misses;
                        ADD_FAILURE() << "at " << x << ", " << y << ": tip " << along.TipZ
                                      << (read ? " from the region, " : " along the row, ")
                                      << walked.TipZ << " from the walk";
                    }
                }
    }
    if (c.file) {
        EXPECT_GT(regionDrops, 0);
    }
}

// Drops over the set at random points of the box grown by radius, from
// start, each on the highest contact of every triangle in reach; the first
// five misses are told.
void ExpectDropsOnTheHighestContact(EvaBoxSet& set, const CReachBuckets& buckets,
                                    const CCutter& cutter, const FloatBox& box, double radius,
                                    double start, unsigned seed, int points)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> ax(box.xmin - radius, box.xmax + radius);
    std::uniform_real_distribution<double> ay(box.ymin - radius, box.ymax + radius);
    int misses = 0;
    for (int k = 0; k < points && misses < 5; ++k) {
        const double x = ax(random), y = ay(random);
        const double expected = buckets.Tip(cutter, x, y, start);
        CToolDropPos d = StartDrop(cutter, x, y, start);
        d.Drop(set);
        if (std::abs(d.TipZ - expected) > kSameTip) {
            ++misses;
            ADD_FAILURE() << "at " << x << ", " << y << ": tip " << d.TipZ << ", every triangle "
                          << expected;
        }
    }
}

// Long edges over cells far smaller than the cutter: an edge is filed in
// many cells and turned away in those whose piece cannot lift the tip, so
// its contact must still be made from the cell that holds it. A ridge and a
// valley of long slivers, both cutter kinds the pieces serve, the points
// along and across the ridge.
TEST(DropAgainstEveryTriangle, LongEdgesOverSmallCellsRestOnTheHighestContact)
{
    std::vector<Facet> facets;
    for (int k = 0; k < 8; ++k) {
        const float y = 0.9f * static_cast<float>(k);
        const float z = 0.35f * static_cast<float>(k % 3);
        facets.push_back({{{0, y, 0}, {20, y + 0.3f, 3 + z}, {10, y + 0.9f, 6 - z}}});
        facets.push_back({{{0, y, 0}, {10, y + 0.9f, 6 - z}, {-3, y + 0.4f, 5}}});
    }
    FloatBox box{};
    for (const Facet& f : facets)
        for (const Cxyz<float>& p : f)
            box.Extend(p);
    CEntityDatabase database;
    const CEntityKey collection = MakeSurfaceCollection(database, {MakeFacets(database, facets)});
    const double radius = 2;
    const double start = box.zmin - radius - 1;
    const CReachBuckets buckets(facets, box, radius);
    for (const CCutter& cutter : {CutterFromRadii(radius, radius), CutterFromRadii(radius, 0),
                                  CutterFromRadii(radius, 0.5)}) {
        SCOPED_TRACE(testing::Message() << "cutter kind " << cutter.kind);
        EvaBoxSet set(database, collection, IdentityOrientation(), 0);
        set.BuildForCutter(
            static_cast<float>(start), cutter.radius, cutter.cornerRadius,
            {6, box.xmin - 5, box.xmax + 5, box.ymin - 5, box.ymax + 5, box.zmin - 1, box.zmax + 1},
            0.23f);
        ASSERT_TRUE(set.built);
        ExpectDropsOnTheHighestContact(set, buckets, cutter, box, radius, start, 777u, 4000);
    }
}

// A plate whose diagonal is an edge of four facets, two fins standing on it
// up and down, and one facet given twice: the loader pairs two facets of the
// diagonal and sets the other two apart with corners of their own.
std::vector<Facet> PlateWithFinsOnItsDiagonal()
{
    const Cxyz<float> a{0, 0, 0}, b{10, 0, 0}, c{10, 10, 0}, d{0, 10, 0};
    return {{a, b, c},          {a, c, d},          {a, c, {2, 8, 3}},
            {c, a, {8, 2, -2}}, {b, c, {12, 5, 1}}, {b, c, {12, 5, 1}}};
}

// A mesh as a loader files it, its soup repaired: duplicate facets dropped,
// the facets of an edge that more than two share set apart with corners of
// their own. The drop over it must rest where one over every facet of the
// soup does: a facet set apart is still met in full. The load must set
// apart as many facets as told, or the case shows nothing.
void ExpectImportedDropsRestOnTheHighestContact(const std::vector<Facet>& facets,
                                                const std::string& setApart)
{
    std::vector<MeshCorner> corners;
    FloatBox box{};
    for (const Facet& f : facets)
        for (const Cxyz<float>& p : f) {
            corners.push_back({p.x, p.y, p.z, 0});
            box.Extend(p);
        }
    SCapturedLogDatabase logged;
    CEntityDatabase& database = logged.database;
    EntityList keys(false);
    CreateMeshEntities(database, keys, kTypeTessStereoLithographySurface, corners, "Mesh", false,
                       0);
    const std::vector<std::string> texts = logged.window.Texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [&](const std::string& text) {
                                return text.find("Exceptional triangles: " + setApart + " ") !=
                                       std::string::npos;
                            }))
        << "the load sets apart no " << setApart << " facets";
    std::vector<CEntityKey> members;
    for (std::uint64_t i = 0; i < keys.Size(); ++i)
        members.push_back(keys.Elements()[i]);
    const CEntityKey collection = MakeSurfaceCollection(database, members);
    const double radius =
        std::hypot(box.xmax - box.xmin, box.ymax - box.ymin, box.zmax - box.zmin) / 40;
    const double start = box.zmin - radius - 1;
    const CReachBuckets buckets(facets, box, radius);
    for (const CCutter& cutter : {CutterFromRadii(radius, radius), CutterFromRadii(radius, 0),
                                  CutterFromRadii(radius, radius / 3)}) {
        SCOPED_TRACE(testing::Message() << "cutter kind " << cutter.kind);
        EvaBoxSet set(database, collection, IdentityOrientation(), 0);
        const auto grow = static_cast<float>(2 * radius);
        set.BuildForCutter(static_cast<float>(start), cutter.radius, cutter.cornerRadius,
                           {6, box.xmin - grow, box.xmax + grow, box.ymin - grow, box.ymax + grow,
                            box.zmin - 1, box.zmax + 1},
                           static_cast<float>(radius / 2));
        ASSERT_TRUE(set.built);
        ExpectDropsOnTheHighestContact(set, buckets, cutter, box, radius, start,
                                       4242u + static_cast<unsigned>(cutter.kind), 3000);
    }
}

TEST(DropAgainstEveryTriangle, ALoadedMeshWithEdgesOfMoreThanTwoFacetsRestsOnTheHighestContact)
{
    ExpectImportedDropsRestOnTheHighestContact(PlateWithFinsOnItsDiagonal(), "2");
}

// The real mesh whose load sets 934 facets apart, 671 edges of it shared by
// more than two.
TEST(DropAgainstEveryTriangle, LoadedMountRushRestsOnTheHighestContact)
{
    fs::path path;
    ASSERT_TEST_MESH(path, "bench/mount_rush.stl");
    ExpectImportedDropsRestOnTheHighestContact(AsFloats(ReadPartTriangles(path)), "934");
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, DropAgainstEveryTriangle,
    ::testing::Values(SMeshCase{"sphere", nullptr, "models/sphere.stl"},
                      SMeshCase{"sphere30", nullptr, "models/30sphere.stl"},
                      SMeshCase{"sphere2", nullptr, "models/sphere2.stl"},
                      SMeshCase{"carpet2", nullptr, "models/carpet2.stl"},
                      SMeshCase{"mountrush", nullptr, "bench/mount_rush.stl"},
                      SMeshCase{"gearwheel", nullptr, "objects/gearwheel.bin.stl"},
                      SMeshCase{"RoundedBoss", RoundedBoss, nullptr},
                      SMeshCase{"WheelRim", WheelRim, nullptr},
                      SMeshCase{"KnifeEdge", KnifeEdge, nullptr},
                      SMeshCase{"NarrowSlot", NarrowSlot, nullptr},
                      SMeshCase{"SphereOnPlate", SphereOnPlate, nullptr},
                      SMeshCase{"TwoPostsOnPlate", TwoPostsOnPlate, nullptr},
                      SMeshCase{"PlateOnPost", PlateOnPost, nullptr},
                      SMeshCase{"SheetOverFloor", SheetOverFloor, nullptr},
                      SMeshCase{"SheetOverFloorFacingDown", SheetOverFloorFacingDown, nullptr},
                      SMeshCase{"EnclosedRim", EnclosedRim, nullptr},
                      SMeshCase{"NarrowCavity", NarrowCavity, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace
