/*
 * Each fixture case describes records as SKVItem values, turns them into file bytes, loads those
 * through the shared fixture and opens the resulting entities by key to check how stored values
 * were converted. load.keys follows record order, so the cases index it by an item's place in the
 * list. The KVEntityArchive cases use no file: they drive Save and Load on a CMemoryEntityArchive
 * and compare bytes, so they pin the archive layout itself, including its leading version and its
 * count widths.
 */
#include "Kavrel/KVEntities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "Database/MemoryArchive.h"
#include "KVLoadSupport.h"
#include "Support/FailureText.h"
#include "Templates/EntityHolder.h"

namespace {
class KVEntitiesTest : public ::testing::Test, public CKVLoadFixture
{
protected:
    // Loads the items and answers the first entity's key, read.
    CEntityKey LoadOne(const std::vector<SKVItem>& items)
    {
        // The checks are EXPECT because gtest's ASSERT macros only work in functions returning
        // void. A failed load therefore runs on to the return, and a load without keys answers
        // kNoEntity instead of calling front() on an empty list.
        const SKVLoad load = Load(KVFileBytes(items));
        EXPECT_TRUE(load.loaded);
        EXPECT_TRUE(load.failedRecords.empty());
        return load.keys.Elements().empty() ? kNoEntity : load.keys.Elements().front();
    }
};

// Compared as a whole string below, so changing the wording of the refusal breaks the test for all
// the archived classes.
const std::string kArchiveRefused =
    "This archive was created with a newer version of the software or is corrupt. Some or all "
    "of the archive has not been read.";
}  // namespace

TEST_F(KVEntitiesTest, EmptyBoundaryAndPCurveReadNoTrailer)
{
    // With no members, points or trailer values, these records give the reader nothing to take
    // after the body. A read that still expected a trailer would fail the record and leave
    // load.read short of 2.
    SKVItem boundary = KVBoundaryItem("loop", {});
    boundary.trailer.clear();
    SKVItem pcurve = KVPCurveItem("edge", {}, "", 0);
    pcurve.trailer.clear();
    const SKVLoad load = Load(KVFileBytes({boundary, pcurve}));
    ASSERT_EQ(load.read.Size(), 2u);
    CEntityHolderR<KVBoundary> b(&Database(), load.keys.Elements()[0]);
    EXPECT_TRUE(b->members.empty());
    CEntityHolderR<KVPCurve> p(&Database(), load.keys.Elements()[1]);
    EXPECT_TRUE(p->points.empty());
    EXPECT_EQ(p->surfaceKey, kNoEntity);
}

TEST_F(KVEntitiesTest, BiarcAnglesFoldIntoOneTurn)
{
    // The sign is dropped and whole turns are taken off: -7 becomes 7 - 6.28319 = 0.71681 after
    // one turn, 13 becomes 13 - 12.5664 = 0.4336 after two. In these rows kind equals the number
    // of turns removed. Exactly one turn is the edge case and stays unfolded. The turns are floats
    // widened to double, so a plain 6.28319 in the expected values would miss by the rounding of
    // the float.
    const struct
    {
        float stored;
        double angle;
        std::int32_t kind;
    } cases[] = {
        {-7.0f, 7.0 - double(6.28319f), 1},
        {13.0f, 13.0 - double(12.5664f), 2},
        {6.28319f, double(6.28319f), 0},
        {1.5f, 1.5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The angle is the fourth value of the first node. The second node is there because a
        // biarc needs an upper index above 0 to get nodes at all.
        const CEntityKey key =
            LoadOne({KVBiarcItem("b", {{0, 0, 1, c.stored}, {1, 0, 1, 0}}, 0, 1)});
        CEntityHolderR<KVBiarc> biarc(&Database(), key);
        ASSERT_EQ(biarc->nodes.size(), 2u);
        EXPECT_DOUBLE_EQ(biarc->nodes[0].angle, c.angle);
        EXPECT_EQ(biarc->nodes[0].kind, c.kind);
    }
}

TEST_F(KVEntitiesTest, BiarcWithNoUpperIndexHasNoNodes)
{
    SKVItem item = KVBiarcItem("b", {{1, 2, 3, 0}}, 0, 1);
    // M is the highest node index, not a count, so a single node gives 0. The entity then has no
    // nodes, even though the item was built with one.
    ASSERT_EQ(item.M, 0);
    const CEntityKey key = LoadOne({item});
    CEntityHolderR<KVBiarc> biarc(&Database(), key);
    EXPECT_TRUE(biarc->nodes.empty());
}

TEST_F(KVEntitiesTest, NetworkTangentsAndFactorsAreCorrected)
{
    // Upper indices 1 and 0 give a single row of two nodes, 10 apart in x.
    std::vector<SKVNode> nodes = KVFlatNodes(1, 0, 10, 0);
    nodes[0].uTangent = {999.5f, 500.0f, 0};
    const CEntityKey key = LoadOne({KVPolysurfItem("s", 1, 0, nodes, -2.0f)});
    CEntityHolderR<KVPolysurf> surface(&Database(), key);
    // Tangent components near 1000 stand for small negative ones: 999.5 is read as 999.5 - 1000 =
    // -0.5. The y value shows the limit, as exactly 500 is kept.
    EXPECT_EQ(surface->uTangents[0].x, -0.5);
    EXPECT_EQ(surface->uTangents[0].y, 500.0);
    // Stored factors taken absolute; those on the grid's edges are 1.
    EXPECT_EQ(surface->uEndFactors[0], 2.0);
    // The row has one inner span, from node 0 to node 1. The end factor of node 0 and the start
    // factor of node 1 face it and hold |-2| = 2; the outer two are 1.
    EXPECT_EQ(surface->uStartFactors[0], 1.0);
    EXPECT_EQ(surface->uStartFactors[1], 2.0);
    EXPECT_EQ(surface->uEndFactors[1], 1.0);
    // The v direction has upper index 0, so node 0 lies on its edge there too and the stored -2 is
    // not used.
    EXPECT_EQ(surface->vStartFactors[0], 1.0);
    EXPECT_EQ(surface->positions[1].x, 10.0);
    EXPECT_EQ(surface->rangeEnd1, 1.0);
}

TEST_F(KVEntitiesTest, PCurveSurfaceNameGroupsStandLastFirst)
{
    // The 12 characters are three groups of four, joined from last to first with the blanks
    // dropped: blank, EF01, ABCD gives ABCD + EF01. An all-blank name gives an empty one.
    EXPECT_EQ(PCurveSurfaceName("    EF01ABCD"), "ABCDEF01");
    EXPECT_EQ(PCurveSurfaceName("        ABCD"), "ABCD");
    EXPECT_EQ(PCurveSurfaceName("            "), "");
    // The same rule through a whole load: the p-curve finds the plane only if its name comes out
    // again as ABCDEF01.
    const SKVLoad load = Load(KVFileBytes({KVPlaneItem("ABCDEF01", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}),
                                           KVPCurveItem("P", {{0, 0}, {1, 1}}, "ABCDEF01", 0)}));
    CEntityHolderR<KVPCurve> pcurve(&Database(), load.keys.Elements()[1]);
    EXPECT_EQ(pcurve->surfaceKey, load.keys.Elements()[0]);
}

TEST_F(KVEntitiesTest, NurbSurfaceWithoutWeightsIsPolynomial)
{
    const CEntityKey key = LoadOne({KVBilinearNurbItem("nurb")});
    CEntityHolderR<KVNurbSurface> surface(&Database(), key);
    // The weights are still filled in, one 1.0 for each of the 2 x 2 points, so code that reads
    // them needs no special case for polynomial surfaces.
    EXPECT_EQ(surface->polynomial, 1);
    EXPECT_EQ(surface->weights, std::vector<double>(4, 1.0));
    EXPECT_EQ(surface->uKnots.start, -1);
    // (i, j) at i (nv + 1) + j: point (1, 0) is index 2.
    EXPECT_EQ(surface->x[2], 1.0);
    EXPECT_EQ(surface->y[2], 0.0);
    EXPECT_EQ(surface->rangeEnd2, 1.0);
}

TEST_F(KVEntitiesTest, CountsBeyondTheRecordRaiseBeforeSizing)
{
    // A tabcyl's record is sized for one row; a huge second count must fail
    // the record, not size arrays by it.
    SKVItem tabcyl = KVPolysurfItem("tab", 2, 0, KVFlatNodes(2, 0, 1, 0));
    // The polysurf builder supplies the nodes of one row, and changing the type to 11 makes the
    // reader take them as a tabcyl. N does not enter that record's length, so the file's spans
    // still fit and the count has to be caught while the record is read.
    tabcyl.recordType = 11;
    tabcyl.N = 100000000;
    const SKVLoad load = Load(KVFileBytes({tabcyl}));
    ASSERT_TRUE(load.loaded);
    EXPECT_EQ(load.failedRecords, std::vector<int>{0});
}

TEST(KVEntityArchive, ShortCountsOfOlderArchivesRead)
{
    KVPCurve saved;
    saved.points = {{0.25, 0.75}};
    CMemoryEntityArchive archive;
    saved.Save(archive);
    std::vector<std::uint8_t> bytes = archive.Bytes();
    // The 8-byte count before the last point becomes a 4-byte one.
    const std::size_t countAt = bytes.size() - 16 - 8;
    // Dropping the upper half keeps the value, since the count is stored low byte first and 1 fits
    // in the lower four bytes.
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(countAt + 4),
                bytes.begin() + static_cast<std::ptrdiff_t>(countAt + 8));
    CMemoryEntityArchive older(nullptr, false);
    older.Write(bytes.data(), bytes.size());
    KVPCurve loaded;
    loaded.Load(older);
    // Reading the count as 8 bytes would swallow the first half of 0.25, so both the empty archive
    // and the equal points depend on the short width being used.
    EXPECT_EQ(older.BytesLeft(), 0u);
    EXPECT_EQ(loaded.points, saved.points);
}

TEST(KVEntityArchive, EveryClassLoadsWhatItSaved)
{
    // Each function makes a new, filled entity on every call, so the loop can build the saved
    // entity, the load target and the refused one independently.
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<KVBase>()>>> classes = {
        {"biarc",
         [] {
             auto e = std::make_unique<KVBiarc>();
             e->nodes = {{1, 2, -3, 0.5, 1}, {4, 5, 6, 0.25, 2}, {7, 8, 0, 0, 0}};
             e->leading[1] = 9;
             return e;
         }},
        {"plane",
         [] {
             auto e = std::make_unique<KVPlane>();
             e->A = {1, 2, 3};
             e->D = {4, 5, 6};
             e->E = 7;
             return e;
         }},
        {"point",
         [] {
             auto e = std::make_unique<KVPoint>();
             e->point = {1, 2, 3};
             return e;
         }},
        {"pcurve",
         [] {
             auto e = std::make_unique<KVPCurve>();
             e->surfaceKey = 42;
             e->points = {{0, 1}, {2, 3}};
             return e;
         }},
        {"boundary",
         [] {
             auto e = std::make_unique<KVBoundary>();
             e->members = {3, 4, 5};
             return e;
         }},
        {"nurb curve",
         [] {
             auto e = std::make_unique<KVNurbCurve>();
             e->upperIndex = 1;
             e->degree = 1;
             e->knots.start = -1;
             e->knots.knots = {0, 0, 1, 1};
             e->x = {0, 1};
             e->weights = {1, 2};
             return e;
         }},
        {"nurb surface",
         [] {
             auto e = std::make_unique<KVNurbSurface>();
             e->uKnots.knots = {0, 1};
             e->vKnots.start = -2;
             e->z = {5};
             return e;
         }},
        {"polysurf",
         [] {
             auto e = std::make_unique<KVPolysurf>();
             e->M = 1;
             e->positions = {{1, 2, 3}, {4, 5, 6}};
             e->uEndFactors = {1, 2};
             e->vStartFactors = {3, 4};
             return e;
         }},
        {"tabcyl", [] { return std::make_unique<KVTabcyl>(); }},
        {"rulsurf", [] { return std::make_unique<KVRulsurf>(); }},
        {"revsurf",
         [] {
             auto e = std::make_unique<KVRevsurf>();
             e->axisDirection = {0, 0, 1};
             e->axisPoint = {1, 2, 3};
             return e;
         }},
        {"trimmed",
         [] {
             auto e = std::make_unique<KVTrimmedSurface>();
             e->surfaceKey = 8;
             e->boundaryKey = 9;
             return e;
         }},
    };
    for (const auto& [name, make] : classes) {
        SCOPED_TRACE(name);
        std::unique_ptr<KVBase> saved = make();
        // Set on the saved entity alone, not in make(), so a Load that lost one of these values
        // while Save writes it would show as different bytes after the second Save.
        saved->rangeEnd1 = 2.5;
        saved->topLevel = true;
        saved->SetSourceKey(11);
        CMemoryEntityArchive archive;
        saved->Save(archive);
        // Copied before Load reads the archive; both the comparison and the altered version below
        // start from these bytes.
        const std::vector<std::uint8_t> bytes = archive.Bytes();
        CMemoryEntityArchive again;
        std::unique_ptr<KVBase> loaded = make();
        // The target already holds the values from make(), so Load must replace its lists.
        // Appending would turn the biarc's three nodes into six and change the second Save.
        loaded->Load(archive);
        EXPECT_EQ(archive.BytesLeft(), 0u);
        loaded->Save(again);
        EXPECT_EQ(again.Bytes(), bytes);
        // Another class version is refused.
        std::vector<std::uint8_t> wrong = bytes;
        const std::uint32_t version = 2;
        // The class version is the first four bytes of the archive, so overwriting them leaves the
        // rest of the data valid and the version as the one reason for refusal.
        std::memcpy(wrong.data(), &version, sizeof version);
        CMemoryEntityArchive refused;
        refused.Write(wrong.data(), wrong.size());
        EXPECT_EQ(FailureText([&] { make()->Load(refused); }), kArchiveRefused);
    }
}

// A revolved surface's archive holds its axis direction before its point,
// whatever order the record gives them in.
TEST(KVEntityArchive, ARevolvedSurfaceKeepsItsAxisDirectionBeforeItsPoint)
{
    KVRevsurf saved;
    saved.axisDirection = {0, 0, 1};
    saved.axisPoint = {4, 5, 6};
    CMemoryEntityArchive archive;
    saved.Save(archive);
    const std::vector<std::uint8_t> bytes = archive.Bytes();
    // Finds the three doubles as 24 consecutive raw bytes and answers their offset, or -1 when
    // they are absent. The two vectors differ, so one cannot be found in place of the other.
    const auto offsetOf = [&](const Cxyz<double>& p) {
        const double values[3] = {p.x, p.y, p.z};
        const auto* first = reinterpret_cast<const std::uint8_t*>(values);
        const auto found = std::search(bytes.begin(), bytes.end(), first, first + sizeof values);
        return found == bytes.end() ? -1 : found - bytes.begin();
    };
    const auto direction = offsetOf(saved.axisDirection);
    const auto point = offsetOf(saved.axisPoint);
    ASSERT_GE(direction, 0);
    ASSERT_GE(point, 0);
    // A distance of exactly 24 bytes proves both the order and that nothing is stored between
    // them.
    EXPECT_EQ(point - direction, 3 * static_cast<std::ptrdiff_t>(sizeof(double)));
}
