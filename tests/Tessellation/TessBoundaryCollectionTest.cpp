/*
 * Checks the records of tool geometry and boundary collections: round trips, older layouts,
 * refused versions and the copying of settings. The helpers write old records field by field into
 * a memory archive, which the classes then load, either directly or through an entity database
 * when members must be looked up. Loading a first-version boundary collection replaces its
 * boundaries by frags, while the editable collection keeps the boundaries themselves. Tool,
 * rotation, shaft profile and mode are tied together, since SetRotation also resets the tool and
 * the mode.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <typeinfo>
#include <vector>

#include "Core/ValueList.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Machining/Tools/ToolGeometry.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessSurfaceCollection.h"

namespace {
constexpr const char* kNewerVersion =
    "This archive was created with a newer version of the software or is corrupt. Some or all of "
    "the archive has not been read.";

// Values are added while the list is unsorted and the flag is set last, so a caller asking for a
// sorted list passes the values in ascending order.
RealList Reals(std::initializer_list<double> values, bool sorted = false)
{
    RealList list(false);
    for (const double value : values)
        list.Add(value);
    list.SetSorted(sorted);
    return list;
}

// The two lists differ in their sorted flag, body unsorted and holder sorted, so a round trip
// shows whether the flag is kept for each of them.
CToolGeometry Tool()
{
    CToolGeometry tool;
    tool.Init(1, 10, 0.1, 5, 25, Reals({10, 0, 10, 40}), Reals({30, 40, 50, 60}, true), 0.2, 0.3,
              0);
    return tool;
}

// An older tool record of version 2 with the kind, angles and shaft list.
void WriteLegacyRecord(EntityArchive& archive, std::int32_t kind, const double (&angles)[3],
                       const RealList& second)
{
    // The reader takes these fields by position, so the order and width of the writes are the
    // format. Changing one shifts all that follow it.
    archive.WriteValue(std::int32_t{2});
    for (const double v : {1.0, 10.0, 0.0, 5.0, 20.0, 6.0})
        archive.WriteValue(v);  // corner radius, diameter, taper, radius, flutes, shank
    archive.WriteValue(std::int32_t{0});
    archive.WriteValue(50.0);  // overall length
    for (const double a : angles)
        archive.WriteValue(a);
    // The first list is the same for all callers and ends up as the tool holder. The second one
    // becomes the shaft profile of a collection that loads this record.
    WriteRealList(archive, Reals({30, 50}));
    WriteRealList(archive, second);
    archive.WriteValue(0.25).WriteValue(0.0).WriteValue(kind);  // thickness, extra, kind
}

// An older collection record: the version, the members, the tool record.
void WriteOlderCollection(CMemoryArchive& archive, std::int32_t version, const EntityList& members,
                          std::int32_t kind, const double (&angles)[3], const RealList& second)
{
    archive.WriteValue(version);
    // The members go through the current Save of CTessCollection, so only the version in front and
    // the tool record behind are laid out by hand.
    CTessCollection base;
    base.AddKeys(members);
    base.Save(archive);
    WriteLegacyRecord(archive, kind, angles, second);
}

CEntityKey LoadCollection(CEntityDatabase& database, CMemoryArchive& archive)
{
    // The holder fills in the key of the new entity, and the inner scope releases it before the
    // commit. When Load throws, the commit is skipped and the exception reaches the caller, which
    // the failure tests rely on.
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessBoundaryCollection> collection(&database, kTypeTessBoundaryCollection,
                                                           key);
        collection->Load(archive);
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// A boundary of one closed pass through three points.
CEntityKey Triangle(CEntityDatabase& database)
{
    TMsArray points;
    std::vector<CGridVal> codes;
    for (const Cxyz<float>& p :
         {Cxyz<float>{0, 0, 0}, Cxyz<float>{4, 0, 0}, Cxyz<float>{4, 3, 0}}) {
        // The code is taken before its point is appended, so it equals the index the point is
        // about to get: 0, 1, 2.
        codes.emplace_back(points.PointCount());
        points.AppendPoint(p);
    }
    return CreateBoundaryFromLoop(database, FMsArray(points),
                                  FGridC(TGridC(codes.data(), codes.size())));
}

EntityList Members(std::initializer_list<CEntityKey> keys)
{
    EntityList list(false);
    for (const CEntityKey key : keys)
        list.Add(key);
    return list;
}
}  // namespace

TEST(CToolGeometry, RecordRoundTripsAndComparesTools)
{
    const CToolGeometry written = Tool();
    CMemoryArchive archive;
    written.Save(archive);
    CToolGeometry read;
    read.Load(archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    EXPECT_TRUE(read.IsSameTool(written));
    EXPECT_EQ(read.ToolHolderDefinition.Elements(), written.ToolHolderDefinition.Elements());
    EXPECT_TRUE(read.ToolHolderDefinition.IsSorted());
    EXPECT_FALSE(read.ToolBodyDefinition.IsSorted());
    EXPECT_EQ(read.ToolThicknessZ, 0.3);

    // One list is changed per copy. A different holder still counts as the same tool, while a body
    // that differs only in its last value, 41 against 40, does not.
    CToolGeometry otherHolder = written;
    otherHolder.ToolHolderDefinition = Reals({1, 2});
    EXPECT_TRUE(otherHolder.IsSameTool(written));
    CToolGeometry otherBody = written;
    otherBody.ToolBodyDefinition = Reals({10, 0, 10, 41});
    EXPECT_FALSE(otherBody.IsSameTool(written));

    CMemoryArchive newer;
    newer.WriteValue(std::int32_t{2});
    EXPECT_EQ(FailureText([&] { read.Load(newer); }), kNewerVersion);
}

TEST(CToolGeometry, OlderToolRecordBecomesBodyFromTheShank)
{
    CMemoryArchive archive;
    WriteLegacyRecord(archive, 2, {0.1, 0.2, 0.3}, Reals({}));
    CLegacyToolRecord legacy;
    legacy.Load(archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    EXPECT_EQ(legacy.thicknessZ, 0.25);
    CToolGeometry tool;
    tool.FromLegacyRecord(legacy);
    // The shank of 6 appears in both pairs of the body, and the first list of the record is taken
    // over as the holder unchanged.
    EXPECT_EQ(tool.ToolBodyDefinition.Elements(), (std::vector<double>{6, 0, 6, 30}));
    EXPECT_EQ(tool.ToolHolderDefinition.Elements(), (std::vector<double>{30, 50}));
    EXPECT_EQ(tool.CutterRadius, 5.0);
}

TEST(CTessBoundaryCollection, RecordRoundTripsToolRotationProfileModeAndMembers)
{
    CTessBoundaryCollection written;
    EntityList members(false);
    // The keys are added in descending order, so a load that sorted them would be noticed.
    members.Add(31);
    members.Add(12);
    written.AddKeys(members);
    written.toolGeometry = Tool();
    written.aRotation = 0.5;
    written.bRotation = -1.25;
    written.cRotation = 3;
    written.shaftProfile = Reals({8, 30, 12, 45});
    written.toolMode = CTessBoundaryCollection::kModeToolRecorded;
    CMemoryArchive archive;
    written.Save(archive);
    CTessBoundaryCollection read;
    read.Load(archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    EXPECT_EQ(read.GetMembers().Elements(), (std::vector<CEntityKey>{31, 12}));
    EXPECT_TRUE(read.toolGeometry.IsSameTool(written.toolGeometry));
    EXPECT_EQ(read.GetARotation(), 0.5);
    EXPECT_EQ(read.GetBRotation(), -1.25);
    EXPECT_EQ(read.GetCRotation(), 3.0);
    EXPECT_EQ(read.shaftProfile.Elements(), written.shaftProfile.Elements());
    // The flag was never set on the written collection. Loading turns it on by itself, even for
    // the empty profile below, so it doesn't survive a round trip as false.
    EXPECT_TRUE(read.shaftProfileSet);
    EXPECT_EQ(read.toolMode, CTessBoundaryCollection::kModeToolRecorded);

    // A new collection reads back with nothing set but the profile flag.
    CTessBoundaryCollection fresh;
    CMemoryArchive empty;
    fresh.Save(empty);
    CTessBoundaryCollection readFresh;
    readFresh.Load(empty);
    EXPECT_FALSE(fresh.shaftProfileSet);
    EXPECT_TRUE(readFresh.shaftProfileSet);
    EXPECT_EQ(readFresh.toolMode, CTessBoundaryCollection::kModeNone);
    EXPECT_TRUE(readFresh.shaftProfile.IsEmpty());
    EXPECT_FALSE(readFresh.shaftProfile.IsSorted());
}

TEST(CTessBoundaryCollection, SetRotationKeepsTheShaftProfile)
{
    CTessBoundaryCollection collection;
    collection.toolGeometry = Tool();
    collection.toolMode = CTessBoundaryCollection::kModeToolRecorded;
    collection.shaftProfile = Reals({8, 30});
    // SetRotation puts the tool back to a default one and lowers the mode to rotation only, but
    // leaves the shaft profile alone.
    collection.SetRotation(0.1, 0.2, 0.3);
    EXPECT_EQ(collection.toolMode, CTessBoundaryCollection::kModeRotationOnly);
    EXPECT_TRUE(collection.toolGeometry.IsSameTool(CToolGeometry()));
    EXPECT_EQ(collection.shaftProfile.Elements(), (std::vector<double>{8, 30}));
    EXPECT_EQ(collection.GetBRotation(), 0.2);
}

TEST(CTessBoundaryCollection, OlderRecordsTakeModeFromTheToolKind)
{
    struct Case
    {
        const char* name;
        std::int32_t kind;
        std::int32_t mode;
        double a;
    };
    // The kind decides what is kept of the same record. Kind 0 drops both angles and tool, so A
    // reads 0 and not 0.4; kind 4 keeps the angles but leaves the diameter 0; kind 2 keeps the
    // angles and the diameter of 10. The shaft list {7, 20} arrives in all three.
    const Case cases[] = {
        {"no tool", 0, CTessBoundaryCollection::kModeNone, 0},
        {"rotation only", 4, CTessBoundaryCollection::kModeRotationOnly, 0.4},
        {"a tool", 2, CTessBoundaryCollection::kModeToolRecorded, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryArchive archive;
        WriteOlderCollection(archive, 2, EntityList(false), c.kind, {0.4, 0.5, 0.6},
                             Reals({7, 20}));
        CTessBoundaryCollection read;
        read.Load(archive);
        EXPECT_EQ(archive.BytesLeft(), 0u);
        EXPECT_EQ(read.toolMode, c.mode);
        EXPECT_EQ(read.GetARotation(), c.a);
        EXPECT_EQ(read.shaftProfile.Elements(), (std::vector<double>{7, 20}));
        EXPECT_EQ(read.toolGeometry.ToolCutterDiameter,
                  c.mode == CTessBoundaryCollection::kModeToolRecorded ? 10 : 0);
    }

    CMemoryArchive newer;
    newer.WriteValue(std::int32_t{4});
    CTessBoundaryCollection read;
    EXPECT_EQ(FailureText([&] { read.Load(newer); }), kNewerVersion);
}

TEST(CTessBoundaryCollection, FirstRecordCutsItsBoundariesIntoFrags)
{
    CEntityDatabase database;
    const CEntityKey boundary = Triangle(database);
    EntityList members(false);
    members.Add(boundary);
    CMemoryArchive archive;
    WriteOlderCollection(archive, 1, members, 4, {0, 0, 0}, Reals({}));
    const CEntityKey key = LoadCollection(database, archive);
    CEntityHolderR<CTessBoundaryCollection> read(&database, key);
    ASSERT_EQ(read->GetMembers().Size(), 1u);
    // The member is now a frag that was made during loading, and the boundary is reached through
    // its toolpathKey.
    CEntityHolderR<CToolpathFrag> frag(&database, read->GetMembers().Elements()[0]);
    EXPECT_EQ(frag->toolpathKey, boundary);
    // The extent was never extended in the written record, so the 4 has to come from the triangle,
    // whose largest X is 4.
    EXPECT_EQ(read->extent.xmax, 4.0f);
}

TEST(CTessBoundaryCollection, FirstRecordFailsOnMembersThatAreNoBoundaries)
{
    CEntityDatabase database;
    CEntityKey plain = kNoEntity;
    {
        // Opening the write holder is enough to create the entity. It is a valid record of the
        // wrong type, in contrast to the other case, whose key this test never created.
        CEntityHolderW<CTessCollection> collection(&database, kTypeTessCollection, plain);
    }
    database.GetEntityStore().CommitEntity(plain);
    struct Case
    {
        const char* name;
        CEntityKey member;
        const char* text;
    };
    const Case cases[] = {
        {"no entity", 987654321, "Record is not of expected type."},
        {"not a boundary", plain, "Record is not of the expected type."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryArchive archive;
        WriteOlderCollection(archive, 1, Members({c.member}), 4, {0, 0, 0}, Reals({}));
        // A result of 0 from rfind with position 0 means the message starts with the text, so
        // whatever follows it is left open. The two texts differ only in the word "the", which
        // tells the two failures apart.
        EXPECT_EQ(FailureText([&] { LoadCollection(database, archive); }).rfind(c.text, 0), 0u);
    }
}

TEST(CEditableBoundaryCollection, FirstRecordKeepsItsMembers)
{
    CEntityDatabase database;
    const CEntityKey boundary = Triangle(database);
    CMemoryArchive archive;
    // The editable collection puts a version of its own in front, so two version numbers of 1
    // follow each other here.
    archive.WriteValue(std::int32_t{1});
    WriteOlderCollection(archive, 1, Members({boundary}), 4, {0.1, 0.2, 0.3}, Reals({}));
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessBoundaryCollection> collection(&database,
                                                           kTypeEditableBoundaryCollection, key);
        // The holder is typed by the base class, so the cast confirms that the type constant made
        // the editable class and that Load runs its version.
        ASSERT_NE(dynamic_cast<CEditableBoundaryCollection*>(collection.Get()), nullptr);
        collection->Load(archive);
    }
    database.GetEntityStore().CommitEntity(key);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    CEntityHolderR<CTessBoundaryCollection> read(&database, key);
    // The boundary key itself is still the member. The same inner record loaded as a plain
    // boundary collection would hold a frag here.
    EXPECT_EQ(read->GetMembers().Elements(), (std::vector<CEntityKey>{boundary}));
    EXPECT_EQ(read->toolMode, CTessBoundaryCollection::kModeRotationOnly);
    EXPECT_EQ(read->GetCRotation(), 0.3);
}

TEST(CEditableBoundaryCollection, RecordWrapsTheBoundaryRecord)
{
    CEditableBoundaryCollection written;
    written.AddKeys(Members({5, 3}));
    written.SetRotation(0.5, 0, 0);
    // Tool and mode must be set after SetRotation, which would reset both.
    written.toolGeometry = Tool();
    written.toolMode = CTessBoundaryCollection::kModeToolRecorded;
    CMemoryArchive archive;
    written.Save(archive);
    CMemoryArchive boundary;
    // The expected bytes are the wrapper's version followed by the boundary record, with nothing
    // between or after them.
    boundary.WriteValue(std::int32_t{1});
    written.SaveBoundaryCollectionRecord(boundary);
    EXPECT_EQ(archive.Bytes(), boundary.Bytes());

    CEditableBoundaryCollection read;
    read.Load(archive);
    EXPECT_EQ(read.GetMembers().Elements(), (std::vector<CEntityKey>{5, 3}));
    EXPECT_TRUE(read.toolGeometry.IsSameTool(written.toolGeometry));
    EXPECT_EQ(read.GetARotation(), 0.5);

    CMemoryArchive newer;
    newer.WriteValue(std::int32_t{2});
    // A complete boundary record follows the version, so the refusal is due to the 2 and not to an
    // archive that ends early.
    written.SaveBoundaryCollectionRecord(newer);
    EXPECT_EQ(FailureText([&] { read.Load(newer); }), kNewerVersion);
}

TEST(CTessBoundaryCollection, CopySettingsTakesAllBoundarySettingsAndNoMembers)
{
    CTessBoundaryCollection source;
    source.AddKeys(Members({1, 2}));
    source.extent.Extend({1, 1, 1});
    source.toolGeometry = Tool();
    source.aRotation = 0.25;
    source.bRotation = 0.5;
    source.cRotation = 0.75;
    source.shaftProfile = Reals({4, 20}, true);
    source.shaftProfileSet = true;
    source.toolMode = CTessBoundaryCollection::kModeToolRecorded;

    CEditableBoundaryCollection target;
    target.AddKeys(Members({9}));
    // The call goes through the base reference, as for code that doesn't know the concrete
    // collection type.
    CEntityCollection& asCollection = target;
    asCollection.CopySettings(source);
    EXPECT_TRUE(target.toolGeometry.IsSameTool(source.toolGeometry));
    EXPECT_EQ(target.GetARotation(), 0.25);
    EXPECT_EQ(target.GetCRotation(), 0.75);
    EXPECT_EQ(target.shaftProfile.Elements(), (std::vector<double>{4, 20}));
    EXPECT_TRUE(target.shaftProfile.IsSorted());
    EXPECT_TRUE(target.shaftProfileSet);
    EXPECT_EQ(target.toolMode, CTessBoundaryCollection::kModeToolRecorded);
    EXPECT_EQ(target.GetMembers().Elements(), (std::vector<CEntityKey>{9}));
    // The extent of the source has been extended once, so a count of 0 shows that it wasn't copied
    // along with the settings.
    EXPECT_EQ(target.extent.count, 0);

    // From a collection that records nothing of the kind: a bad cast, and
    // the target as it was.
    CTessSurfaceCollection surfaces;
    surfaces.SetRotation(1, 1, 1);
    EXPECT_THROW(asCollection.CopySettings(surfaces), std::bad_cast);
    EXPECT_EQ(target.GetARotation(), 0.25);
    EXPECT_EQ(target.toolMode, CTessBoundaryCollection::kModeToolRecorded);

    // The collections without settings take none.
    CEntityCollection& plain = surfaces;
    // The source has an A rotation of 0.25, so the 1 that remains shows the call changed nothing,
    // and it doesn't throw either.
    plain.CopySettings(source);
    EXPECT_EQ(surfaces.GetARotation(), 1.0);
}
