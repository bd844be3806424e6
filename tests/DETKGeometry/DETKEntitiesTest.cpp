/*
 * Checks the DETK entity classes through their field visitor, their saved bytes and their key
 * queries. Describe hands an entity's fields to a visitor: CLayout turns them into a text of kinds
 * and defaults, CFiller writes values into them and CValues reads them back for comparison. A
 * table of type numbers and expected layouts drives the broad tests, first in memory and then
 * through an archive file and a second database. The remaining tests examine single classes, often
 * by reading or patching bytes at known distances from a record's end, where the most derived
 * fields stand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Database/DatabaseFactory.h"
#include "Database/EntityArchiveFile.h"
#include "Database/EntityDatabase.h"
#include "DETKGeometry/DETKEntities.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/ScratchFolder.h"
#include "Support/TestEntities.h"
#include "Templates/EntityHolder.h"

namespace {

// %g keeps six significant digits, so doubles that differ further down give the same text; an
// exact check has to compare saved bytes.
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The record's shape as text: v a level, g the geometry base, then i, f, r,
// k for single values and I, R, K, RR, KR, s with their sizes. Values
// appear for numbers and flags, so that defaults can be read off.
class CLayout final : public CDETKFieldVisitor
{
public:
    // The tokens seen so far, separated by single spaces. For an item with its defaults this is v
    // v g i0 i0 i-1: two levels, the geometry base, then the numbers.
    std::string text;

    void Level() override { Put("v"); }
    void GeometryBase(CGeometryBase&) override { Put("g"); }
    void Int(std::int32_t& value) override { Put("i" + std::to_string(value)); }
    void Flag(bool& value) override { Put(value ? "f1" : "f0"); }
    void Real(double& value) override { Put("r" + Number(value)); }
    void Key(CEntityKey& key) override { Put("k" + std::to_string(key)); }
    void Reals(std::vector<double>& values) override { Put("R" + std::to_string(values.size())); }
    void Ints(std::vector<std::int32_t>& values) override
    {
        Put("I" + std::to_string(values.size()));
    }
    void Keys(std::vector<CEntityKey>& keys) override { Put("K" + std::to_string(keys.size())); }
    void RealRows(std::vector<std::vector<double>>& rows) override
    {
        Put("RR" + std::to_string(rows.size()));
    }
    void KeyRows(std::vector<std::vector<CEntityKey>>& rows) override
    {
        Put("KR" + std::to_string(rows.size()));
    }
    void Text(CString& value) override { Put("s" + std::to_string(value.size())); }

private:
    void Put(const std::string& token) { text += (text.empty() ? "" : " ") + token; }
};

// Gives every field a value of its own, none a default: numbers count up,
// lists hold two entries and rows are ragged. Keys go to keys as well.
class CFiller final : public CDETKFieldVisitor
{
public:
    // The keys handed out by NextKey, source and transform key included, to be compared with the
    // keys that the entity reports.
    std::set<CEntityKey> keys;

    void Level() override {}
    void GeometryBase(CGeometryBase& entity) override
    {
        entity.SetSourceKey(NextKey());
        entity.SetTransformKey(NextKey());
    }
    void Int(std::int32_t& value) override { value = 100 + m_next++; }
    // Flips the flag instead of setting it, because a default may already be true, as the f1 in
    // the record of type 2002 shows.
    void Flag(bool& value) override { value = !value; }
    void Real(double& value) override { value = 0.25 + m_next++; }
    void Key(CEntityKey& key) override { key = NextKey(); }
    void Reals(std::vector<double>& values) override { values = {0.5 + m_next++, -1.5}; }
    void Ints(std::vector<std::int32_t>& values) override { values = {m_next++, 3}; }
    void Keys(std::vector<CEntityKey>& values) override { values = {NextKey(), NextKey()}; }
    void RealRows(std::vector<std::vector<double>>& rows) override
    {
        // Rows of one, no and three values, so that code which assumes equal row lengths or skips
        // an empty row is caught.
        rows = {{1.0 * m_next++}, {}, {2, 3, 4}};
    }
    void KeyRows(std::vector<std::vector<CEntityKey>>& rows) override
    {
        rows.assign(2, {});
        rows[0] = {NextKey()};
        rows[1] = {NextKey(), NextKey(), NextKey()};
    }
    void Text(CString& value) override { value = "text " + std::to_string(m_next++); }

private:
    // Shares the counter with the numbers, so no key is handed out twice and a key that lands in
    // the wrong field shows up in a comparison.
    CEntityKey NextKey()
    {
        const CEntityKey key = 1000 + static_cast<CEntityKey>(m_next++);
        keys.insert(key);
        return key;
    }
    int m_next = 1;
};

// Every value of the record, lists element by element.
class CValues final : public CDETKFieldVisitor
{
public:
    std::vector<std::string> values;

    void Level() override {}
    void GeometryBase(CGeometryBase& entity) override
    {
        values.push_back(std::to_string(entity.GetSourceKey()));
        values.push_back(std::to_string(entity.GetTransformKey()));
    }
    void Int(std::int32_t& value) override { values.push_back(std::to_string(value)); }
    void Flag(bool& value) override { values.push_back(value ? "true" : "false"); }
    void Real(double& value) override { values.push_back(Number(value)); }
    void Key(CEntityKey& key) override { values.push_back("#" + std::to_string(key)); }
    void Reals(std::vector<double>& list) override { Row(list); }
    void Ints(std::vector<std::int32_t>& list) override { Row(list); }
    void Keys(std::vector<CEntityKey>& list) override { Row(list); }
    void RealRows(std::vector<std::vector<double>>& rows) override
    {
        for (auto& row : rows)
            Row(row);
    }
    void KeyRows(std::vector<std::vector<CEntityKey>>& rows) override
    {
        for (auto& row : rows)
            Row(row);
    }
    void Text(CString& value) override { values.push_back(value); }

private:
    // Writes a list as one entry, {2, 3, 4} as [2,3,4,] and an empty one as []. An empty row
    // therefore still counts, and a value cannot slip from one row into the next unnoticed.
    template <class T> void Row(const std::vector<T>& list)
    {
        std::string row = "[";
        for (const T& v : list)
            row += Number(static_cast<double>(v)) + ",";
        values.push_back(row + "]");
    }
};

// Creates an entity by type number and hands it over as a CDETKBase. The result is null when the
// factory gives nothing or an object of another kind, which made then frees.
std::unique_ptr<CDETKBase> Make(std::int32_t type)
{
    std::unique_ptr<CEntityBase> made = CDatabaseFactory::Instance().Create(type);
    auto* entity = dynamic_cast<CDETKBase*>(made.get());
    if (!entity)
        return nullptr;
    // Ownership leaves made only after the cast has succeeded. Both pointers name the same object,
    // so without the release it would be deleted twice.
    made.release();
    return std::unique_ptr<CDETKBase>(entity);
}

std::string LayoutOf(CDETKBase& entity)
{
    CLayout layout;
    entity.Describe(layout);
    return layout.text;
}

std::vector<std::string> ValuesOf(CDETKBase& entity)
{
    CValues values;
    entity.Describe(values);
    return values.values;
}

std::vector<std::uint8_t> Saved(CDETKBase& entity)
{
    CMemoryArchive archive;
    entity.Save(archive);
    return archive.Bytes();
}

// Loads an entity from raw bytes; longCounts chooses between 8-byte and 4-byte list counts. The
// check on the bytes left catches a Load that stops short of the record's end, which a comparison
// of fields might not show.
void LoadBytes(CDETKBase& entity, const std::vector<std::uint8_t>& bytes, bool longCounts = true)
{
    CMemoryArchive archive(nullptr, longCounts);
    archive.Write(bytes.data(), bytes.size());
    entity.Load(archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
}

// Reads a T that starts fromEnd bytes before the end, so fromEnd must be at least sizeof(T) and at
// most the record's size. Counting from the end spares a test the length of the base records in
// front. The copy through memcpy works at positions that are not aligned for T.
template <class T> T Tail(const std::vector<std::uint8_t>& bytes, std::size_t fromEnd)
{
    T value{};
    std::memcpy(&value, bytes.data() + bytes.size() - fromEnd, sizeof value);
    return value;
}

// The records as the entity classes give them, read from the class tables:
// each level adds a version in front of its base's record.
const std::string kBase = "v g i0 i0";
// These strings are built from one another in the order of their definitions, so a definition has
// to stand below the ones it uses; above them it would read a string not yet constructed.
const std::string kItem = "v " + kBase + " i-1";
const std::string kTopology = "v " + kBase;
const std::string kCurve = "v " + kItem;
const std::string kConic = "v " + kCurve + " k0";
const std::string kBounded = "v " + kConic;
const std::string kBSplineCurve = "v " + kBounded + " i0 i0 R0 R0 R0 i5 i-1 i-1";
// Fields alone, with a leading space and no version: types 2037 and 2098 append them to a record
// that already has its own v.
const std::string kCurveKnots = " i0 I0 R0 i1";
const std::string kSurface = "v " + kItem;
const std::string kElementary = "v " + kSurface + " k0";
const std::string kBoundedSurface = "v " + kSurface;
const std::string kBSplineSurface =
    "v " + kBoundedSurface + " i0 i0 i0 i0 RR0 RR0 RR0 i12 i-1 i-1 i-1";
const std::string kSurfaceKnots = " I0 I0 R0 R0 i1 i0 i0";
const std::string kPlacement = "v " + kItem + " r0 r0 r0";
const std::string kOperator = "v " + kItem + " r0 r0 r0 r0 r0 r0 r0 r0 r0 r0";
const std::string kSet = "v " + kItem + " i0 K0 i-1 i-1";
const std::string kComposite = "v " + kCurve + " K0 i-1 i0 f0";
const std::string kOnSurface = "v " + kComposite + " k0";
const std::string kSurfaceCurve = "v " + kCurve + " k0 k0 i0 K0 i0";
const std::string kEdge = "v " + kTopology + " k0 k0";
const std::string kFace = "v " + kTopology + " K0";
const std::string kFaceBound = "v " + kTopology + " k0 f0";
const std::string kShell = "v " + kTopology + " K0";
const std::string kSwept = "v " + kSurface + " k0";

struct SLayout
{
    std::int32_t type;
    std::string record;
};

// Pairs type numbers with expected records. A row that only puts a v in front, such as 2004, is a
// level without fields of its own. Two of them, as in 2005, are two levels above the named base
// record, which here add three reals between them.
const std::vector<SLayout>& Layouts()
{
    // Built on the first call, when the strings above are ready, and shared by later calls.
    static const std::vector<SLayout> layouts = {
        {2001, "v " + kBoundedSurface + " k0 i0 K0 i-1"},
        {2002, "v " + kSurface + " f1 i0 i0 r0 r0 r0 r0 i0 i0 KR0"},
        {2003, "v " + kBase + " RR0 RR0 RR0 i0 i0 i0 i0 r0 r0 r0 r0"},
        {2004, "v " + kBSplineSurface},
        {2005, "v v " + kItem + " r0 r0 r0"},
        {2006, "v " + kOnSurface},
        {2007, "v " + kBase + " i0 i-1 k0"},
        {2008, "v v " + kOnSurface},
        {2009, kSurfaceCurve},
        {2010, "v " + kCurve + " k0 k0"},
        {2011, "v " + kBase + " i0 K0"},
        {2012, "v " + kBase + " s0 s0 i0"},
        {2013, "v " + kBSplineCurve},
        {2014, "v " + kCurve + " r0 r0 r0 r0 r0 r0 r0 r0 r0 r0"},
        {2015, "v " + kSurfaceCurve},
        {2016, "v " + kSurfaceCurve},
        {2017, "v " + kItem + " r0 r0 r0 r0"},
        {2018, "v " + kBounded + " k0 f0 r0 r0 r0 r0 f0 r0 r0 r0 r0 f0 i2"},
        {2019, "v " + kElementary},
        {2020, kComposite},
        {2022, "v " + kBase + " f0 r0 r0 r0 r0"},
        {2023, "v " + kConic + " r0"},
        {2024, "v " + kPlacement + " r0 r0 r0"},
        {2025, "v " + kPlacement + " r0 r0 r0 r0 r0 r0"},
        {2026, "v " + kItem + " r0 r0 r0"},
        {2027, "v " + kConic + " r0 r0"},
        {2028, "v " + kConic + " r0 r0"},
        {2029, kSet},
        {2030, "v " + kSet + " k0 k0 i-1"},
        {2031, "v " + kSet},
        {2032, "v " + kConic + " r0"},
        {2033, kOperator},
        {2035, "v " + kOperator},
        {2036, "v " + kOperator + " r0 r0 r0"},
        {2037, "v " + kBSplineCurve + kCurveKnots},
        {2041, kConic},
        {2045, kOnSurface},
        {2046, kBSplineCurve},
        {2049, kBSplineSurface},
        {2050, "v " + kCurve + " k0 k0"},
        {2052, "v " + kCurve + " k0 r0 i-1"},
        {2054, "v " + kBounded + " i0 R0 R0 R0"},
        {2057, "v " + kBSplineCurve},
        {2058, "v " + kBSplineCurve},
        {2059, "v " + kBSplineCurve + " R0"},
        {2060, kSwept},
        {2061, "v " + kSurface + " k0 r0 i-1 k0"},
        {2062, "v " + kSurface + " k0 k0"},
        {2065, "v " + kElementary + " r0"},
        {2066, "v " + kElementary + " r0 r0"},
        {2067, "v " + kElementary + " r0"},
        {2068, "v " + kElementary + " r0 r0"},
        {2070, "v " + kSwept + " k0"},
        {2071, "v " + kSwept + " k0"},
        {2074, "v " + kBoundedSurface + " k0 r0 r0 r0 r0 i-1 i-1"},
        {2075, "v " + kBoundedSurface + " KR0 i0 i0"},
        {2076, "v " + kBSplineSurface + kSurfaceKnots},
        {2077, "v " + kBSplineSurface},
        {2078, "v " + kBSplineSurface},
        {2079, "v " + kBSplineSurface + " RR0"},
        {2080, "v " + kBoundedSurface + " k0 i0 i0 i-1 i-1"},
        {2081, "v " + kPlacement + " r0 r0 r0"},
        {2084, "v " + kShell},
        {2085, "v " + kShell},
        {2089, "v v " + kTopology + " K0"},
        {2092, "v " + kFace + " k0 f0"},
        {2093, "v " + kFace + " k0 f0"},
        {2094, kFaceBound},
        {2095, "v " + kEdge + " k0 f0"},
        {2097, kFace},
        {2098, "v " + kBSplineCurve + kCurveKnots + " R0"},
        {2099, "v " + kBSplineSurface + " RR0" + kSurfaceKnots},
        {2100, "v " + kFaceBound},
        {2101, "v " + kEdge + " k0 f0"},
        {2102, "v " + kSurface + " k0 k0 f0 f0 r0 r0 r0 r0 r0 r0"},
        {2103, "v " + kTopology + " k0 K0 f0"},
    };
    return layouts;
}

TEST(DETKEntities, EveryTypeHasItsRecordAndDefaults)
{
    // Guards the table itself: a lost row would otherwise shrink the loops over it without a
    // failure.
    ASSERT_EQ(Layouts().size(), 76u);
    for (const SLayout& row : Layouts()) {
        SCOPED_TRACE(row.type);
        const auto entity = Make(row.type);
        ASSERT_NE(entity, nullptr) << "a CATIA class of its own";
        EXPECT_EQ(entity->GetTypeNumber(), row.type);
        EXPECT_EQ(LayoutOf(*entity), row.record);
    }
}

TEST(DETKEntities, EveryTypeComesBackWholeAndReportsEveryKey)
{
    for (const SLayout& row : Layouts()) {
        SCOPED_TRACE(row.type);
        const auto saved = Make(row.type);
        CFiller filler;
        saved->blankedStatus = 7;
        saved->Describe(filler);
        const std::vector<std::uint8_t> bytes = Saved(*saved);
        const auto loaded = Make(row.type);
        // A fresh entity must differ from the filled one, or the equality after loading would
        // prove nothing.
        EXPECT_NE(ValuesOf(*loaded), ValuesOf(*saved)) << "every field is filled";
        LoadBytes(*loaded, bytes);
        EXPECT_EQ(ValuesOf(*loaded), ValuesOf(*saved));
        // Saving the loaded entity again must give the same bytes, which also reveals differences
        // beyond the six digits of Number.
        EXPECT_EQ(Saved(*loaded), bytes);

        EntityList referenced(true);
        saved->GetReferencedKeys(referenced);
        std::set<CEntityKey> held = filler.keys;
        // GetReferencedKeys must leave out the source and transform keys, so they are taken from
        // the filler's set before the comparison.
        held.erase(saved->GetSourceKey());
        held.erase(saved->GetTransformKey());
        EXPECT_EQ(std::set<CEntityKey>(referenced.Elements().begin(), referenced.Elements().end()),
                  held);
    }
}

TEST(DETKEntities, EveryTypeSurvivesAnArchiveFileInAFreshSession)
{
    CScratchFolder folder;
    const std::string path = folder / "catia.hba";
    std::map<std::int32_t, std::vector<std::string>> expected;
    {
        // This database lives in the inner block only, so it is gone before the fresh one loads
        // and cannot supply any of the values.
        CEntityDatabase database;
        std::vector<CEntityKey> keys;
        for (const SLayout& row : Layouts()) {
            CEntityKey key = kNoEntity;
            {
                // The holder creates an entity of the row's type and puts its key into key, which
                // starts as kNoEntity. It goes out of scope before that key is committed below.
                CEntityHolderW<CDETKBase> entity(&database, row.type, key);
                // Numbers and flags only: references to entities that the
                // archive does not hold would be cut.
                CFiller filler;
                entity->Describe(filler);
                // Runs after the filler and undoes just its keys, so numbers, flags, texts and
                // lists of numbers stay filled.
                struct CNoKeys final : CDETKFieldVisitor
                {
                    void Level() override {}
                    void GeometryBase(CGeometryBase& e) override
                    {
                        e.SetSourceKey(kNoEntity);
                        e.SetTransformKey(kNoEntity);
                    }
                    void Int(std::int32_t&) override {}
                    void Flag(bool&) override {}
                    void Real(double&) override {}
                    void Key(CEntityKey& k) override { k = kNoEntity; }
                    void Reals(std::vector<double>&) override {}
                    void Ints(std::vector<std::int32_t>&) override {}
                    void Keys(std::vector<CEntityKey>& k) override { k.clear(); }
                    void RealRows(std::vector<std::vector<double>>&) override {}
                    void KeyRows(std::vector<std::vector<CEntityKey>>& k) override { k.clear(); }
                    void Text(CString&) override {}
                } noKeys;
                entity->Describe(noKeys);
                // Taken after the keys are cleared, since this is the state that goes into the
                // file.
                expected[row.type] = ValuesOf(*entity);
            }
            database.GetEntityStore().CommitEntity(key);
            keys.push_back(key);
        }
        SaveEntityArchive(database, path, keys);
    }
    CEntityDatabase fresh;
    const std::vector<CEntityKey> loaded = LoadEntityArchive(fresh, path);
    std::size_t found = 0;
    for (const CEntityKey key : loaded) {
        const std::int32_t type = fresh.GetEntityStore().GetEntityType(key);
        if (!expected.contains(type))
            continue;
        SCOPED_TRACE(type);
        CEntityHolderR<CDETKBase> entity(&fresh, key);
        EXPECT_EQ(ValuesOf(*entity.Get()), expected[type]);
        ++found;
    }
    // The loop checks only entities that came back; the count catches one that did not.
    EXPECT_EQ(found, Layouts().size());
}

TEST(DETKEntities, NamedRecordsWriteTheirFieldsInRecordOrder)
{
    // The minor radius is stored before the major one, against the order of the assignments here:
    // the last 16 bytes are 2.0, then 10.0.
    CDETKToroidalSurface torus;
    torus.majorRadius = 10;
    torus.minorRadius = 2;
    std::vector<std::uint8_t> bytes = Saved(torus);
    EXPECT_EQ(Tail<double>(bytes, 16), 2.0) << "minor first";
    EXPECT_EQ(Tail<double>(bytes, 8), 10.0);
    CDETKToroidalSurface torusBack;
    LoadBytes(torusBack, bytes);
    EXPECT_EQ(torusBack.majorRadius, 10);
    EXPECT_EQ(torusBack.minorRadius, 2);

    // Keys take 8 bytes, numbers 4 and an empty list 8 for its count, so curve3d starts 24 bytes
    // from the end and spareKey 32.
    CDETKSurfaceCurve curve;
    curve.spareKey = 5;
    curve.curve3d = 6;
    bytes = Saved(curve);
    // spare key, curve, count, empty key list, master representation
    EXPECT_EQ(Tail<CEntityKey>(bytes, 8 + 8 + 4 + 8 + 4), 5u);
    EXPECT_EQ(Tail<CEntityKey>(bytes, 8 + 4 + 8 + 4), 6u);

    CDETKGeometricSetReplica replica;
    bytes = Saved(replica);
    // spareValue1 is stored twice, once among the set's fields 28 bytes from the end and once in
    // the last 4 bytes. Different values in the two places show which one Load keeps.
    std::int32_t first = 11, second = 22;
    // The set's spare values, then two keys and the spare value again.
    std::memcpy(bytes.data() + bytes.size() - (4 + 4 + 8 + 8 + 4), &first, 4);
    std::memcpy(bytes.data() + bytes.size() - 4, &second, 4);
    CDETKGeometricSetReplica replicaBack;
    LoadBytes(replicaBack, bytes);
    EXPECT_EQ(replicaBack.spareValue1, 22) << "the second wins";

    CDETKTrimmingSelect select;
    select.parameter = 0.25;
    select.point = {-1, -1, -1};
    bytes = Saved(select);
    // The last 36 bytes are a 4-byte flag, three coordinates and the parameter: 4 + 3 * 8 + 8.
    // Setting the parameter leaves the flag at 0.
    EXPECT_EQ(Tail<std::int32_t>(bytes, 36), 0);
    for (const std::size_t at : {32u, 24u, 16u})
        EXPECT_EQ(Tail<double>(bytes, at), -1.0);
    EXPECT_EQ(Tail<double>(bytes, 8), 0.25);

    CDETKBSplineCurve bspline;
    bytes = Saved(bspline);
    EXPECT_EQ(Tail<std::int32_t>(bytes, 12), 5);
    EXPECT_EQ(Tail<std::int32_t>(bytes, 8), -1);
    EXPECT_EQ(Tail<std::int32_t>(bytes, 4), -1);
    CDETKBSplineSurface surface;
    bytes = Saved(surface);
    EXPECT_EQ(Tail<std::int32_t>(bytes, 16), 12);
    for (const std::size_t at : {12u, 8u, 4u})
        EXPECT_EQ(Tail<std::int32_t>(bytes, at), -1);

    CDETKBSplineCurveWithKnots knots;
    knots.knots = {0, 1, 2};
    knots.knotMultiplicities = {4, 1, 4};
    CDETKBSplineCurveWithKnots knotsBack;
    LoadBytes(knotsBack, Saved(knots));
    EXPECT_EQ(knotsBack.knots, knots.knots) << "knot records in record order";
    EXPECT_EQ(knotsBack.knotMultiplicities, knots.knotMultiplicities);

    CDETKAdvancedFace face;
    face.sameSense = true;
    EXPECT_EQ(Tail<std::int32_t>(Saved(face), 4), 1);
}

TEST(DETKEntities, FlagsAndShortCountsRead)
{
    CDETKAdvancedFace face;
    std::vector<std::uint8_t> bytes = Saved(face);
    const std::int32_t seven = 7;
    // Load has to take a nonzero number as true rather than compare it with 1, the value that Save
    // writes.
    std::memcpy(bytes.data() + bytes.size() - 4, &seven, 4);
    CDETKAdvancedFace back;
    LoadBytes(back, bytes);
    EXPECT_TRUE(back.sameSense) << "7 in a flag's place";

    // A record of a stream with 32-bit counts: a polyline of two points.
    CDETKPolyline line;
    line.pointCount = 2;
    line.pointsX = {1, 2};
    line.pointsY = {3, 4};
    line.pointsZ = {5, 6};
    bytes = Saved(line);
    std::vector<std::uint8_t> shortCounts;
    // Each 8-byte count of the three lists becomes 4 bytes.
    const std::size_t tail = 3 * (8 + 16);
    shortCounts.assign(bytes.begin(), bytes.end() - tail);
    for (const auto* list : {&line.pointsX, &line.pointsY, &line.pointsZ}) {
        const std::uint32_t count = 2;
        const auto* c = reinterpret_cast<const std::uint8_t*>(&count);
        shortCounts.insert(shortCounts.end(), c, c + 4);
        const auto* v = reinterpret_cast<const std::uint8_t*>(list->data());
        shortCounts.insert(shortCounts.end(), v, v + 16);
    }
    CDETKPolyline lineBack;
    // The false announces 4-byte counts. pointsZ is the last list, so it comes out right only if
    // the two before it were read at their proper lengths.
    LoadBytes(lineBack, shortCounts, false);
    EXPECT_EQ(lineBack.pointsZ, line.pointsZ);
}

TEST(DETKEntities, AnyLevelOfAnotherVersionFails)
{
    CDETKCircle circle;
    circle.radius = 3;
    const std::vector<std::uint8_t> bytes = Saved(circle);
    // Circle, conic, curve, item and base: five levels in front.
    for (std::size_t level = 0; level < 5; ++level)
        for (const std::uint32_t version : {0u, 2u}) {
            SCOPED_TRACE(level);
            std::vector<std::uint8_t> changed = bytes;
            // The versions stand at offsets 0, 4, 8, 12 and 16, the most derived class first. A
            // changed number must be refused with the same text at whichever level it stands,
            // whether it is 0 or 2.
            std::memcpy(changed.data() + 4 * level, &version, 4);
            CDETKCircle back;
            CMemoryArchive archive;
            archive.Write(changed.data(), changed.size());
            EXPECT_EQ(FailureText([&] { back.Load(archive); }), kArchiveNewerVersionText);
        }
}

TEST(DETKEntities, CountsBeyondTheRecordFailInsteadOfSizing)
{
    CDETKCompositeCurve composite;
    std::vector<std::uint8_t> bytes = Saved(composite);
    // The segment count sits in front of self_intersect, n_segments, closed.
    const std::uint64_t huge = 1ull << 40;
    std::memcpy(bytes.data() + bytes.size() - (8 + 4 + 4 + 4), &huge, 8);
    CDETKCompositeCurve back;
    CMemoryArchive archive;
    archive.Write(bytes.data(), bytes.size());
    EXPECT_NE(FailureText([&] { back.Load(archive); }), "<no exception>");
}

TEST(DETKEntities, NamedReferencedKeys)
{
    // Collects into a sorted list, so the expected keys are ascending whatever order the fields
    // come in: bounds {4, 5} and geometry 3 give {3, 4, 5}.
    const auto keysOf = [](CDETKBase& entity) {
        EntityList keys(true);
        entity.GetReferencedKeys(keys);
        return keys.Elements();
    };
    CDETKAdvancedFace face;
    face.bounds = {4, 5};
    face.faceGeometry = 3;
    EXPECT_EQ(keysOf(face), (std::vector<CEntityKey>{3, 4, 5}));
    CDETKSurfaceOfRevolution revolution;
    revolution.sweptCurve = 8;
    revolution.axisPosition = 9;
    EXPECT_EQ(keysOf(revolution), (std::vector<CEntityKey>{8, 9}));
    CDETKBoundaryCurve boundary;
    boundary.segments = {2};
    boundary.basisSurface = 6;
    EXPECT_EQ(keysOf(boundary), (std::vector<CEntityKey>{2, 6}));
    CDETKTrimmedCurve trimmed;
    EXPECT_TRUE(keysOf(trimmed).empty()) << "empty keys name nothing";

    CDETKCurveBoundedSurface bounded;
    bounded.basisSurface = 12;
    bounded.boundaries = {13, 14};
    // GetKeyAddress points at the surface key of either class, basisSurface here and faceGeometry
    // in the generic face.
    EXPECT_EQ(*bounded.GetKeyAddress(), 12u);
    CDETKGenericFace generic;
    generic.faceGeometry = 15;
    generic.bounds = {16};
    generic.reversed = true;
    EXPECT_EQ(*generic.GetKeyAddress(), 15u);
    EXPECT_TRUE(generic.IsReversed());
    // An unsorted list shows the order of collection: the second call keeps 13 and 14 and adds 16
    // after them. The surface keys 12 and 15 are not boundaries and must not appear.
    EntityList boundaries(false);
    bounded.CollectBoundaryKeys(boundaries);
    generic.CollectBoundaryKeys(boundaries);
    EXPECT_EQ(boundaries.Elements(), (std::vector<CEntityKey>{13, 14, 16}));
}

TEST(DETKAxisPlacement3D, FrameIsUnitAndDefinedForEveryReference)
{
    // The expected x is the reference without its part along the axis, scaled to length 1, and y
    // is the unit axis cross x. Axis {0, 0, 2} with reference {0, 3, 0} gives x = {0, 1, 0} and y
    // = {-1, 0, 0}, so neither input needs unit length.
    struct Case
    {
        Cxyz<double> axis, reference, x, y;
    };
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 2}, {0, 3, 0}, {0, 1, 0}, {-1, 0, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        CDETKAxisPlacement3D placement;
        placement.location = {1, 2, 3};
        placement.axis = c.axis;
        placement.refDirection = c.reference;
        Cxyz<double> origin, x, y;
        placement.GetFrame(&origin, &x, &y);
        EXPECT_EQ(origin, (Cxyz<double>{1, 2, 3}));
        EXPECT_NEAR(Length(x - c.x), 0, 1e-12);
        EXPECT_NEAR(Length(y - c.y), 0, 1e-12);
    }
    // References the axis leaves nothing of, and no axis at all.
    for (const auto& [axis, reference] :
         {std::pair<Cxyz<double>, Cxyz<double>>{{0, 0, 1}, {0, 0, 5}},
          {{0, 0, 1}, {0, 0, 0}},
          {{1, 1, 0}, {-2, -2, 0}},
          {{0, 0, 0}, {0, 0, 0}}}) {
        CDETKAxisPlacement3D placement;
        placement.axis = axis;
        placement.refDirection = reference;
        const SDETKFrame frame = placement.GetFrame();
        EXPECT_NEAR(Length(frame.x), 1, 1e-12);
        EXPECT_NEAR(Length(frame.y), 1, 1e-12);
        // x must stay perpendicular to the axis even where the reference gives no direction. With
        // a zero axis this product is 0 anyway, so that case really tests the lengths and the
        // right angle between x and y.
        EXPECT_NEAR(Dot(frame.x, axis), 0, 1e-12);
        EXPECT_NEAR(Dot(frame.x, frame.y), 0, 1e-12);
    }
}

}  // namespace
