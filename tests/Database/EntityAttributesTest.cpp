/*
 * Checks how entity attributes are saved and loaded, with attention to what is left out because it
 * equals a default. The fixture asks the database for the default colours of the test type, and
 * these decide both whether colours are stored and how many come back. Attributes therefore need
 * their database set before saving or loading, and an owner type before saving. Records of other
 * versions are written field by field to check which ones are accepted.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"

namespace {
// Attributes of the test type inside a database, so that the type's default
// colour list (one colour) decides what is stored.
class CEntityAttributesRecord : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestEntityTypes();
        CEntityKey key = kNoEntity;
        ASSERT_TRUE(database.CreateEntity(kTypeTestEntity, key));
        defaults = database.GetDefaultColorKeys(kTypeTestEntity).Elements();
        // The tests index defaults[0], so a different count has to stop here; a fatal failure in
        // SetUp keeps the test body from running.
        ASSERT_EQ(defaults.size(), 1u);
    }

    CEntityDatabase database;
    std::vector<CEntityKey> defaults;
};

void SetColours(CEntityAttributes& attributes, const std::vector<CEntityKey>& keys)
{
    // Clearing first makes the list exactly the given keys, in place of whatever the attributes
    // held before.
    attributes.colours.Clear();
    for (const CEntityKey key : keys)
        attributes.colours.Add(key);
}
}  // namespace

TEST_F(CEntityAttributesRecord, DefaultsTakeVersionOwnerTypeAndFlagsOnly)
{
    CEntityAttributes attributes;
    attributes.SetDatabase(&database);
    attributes.ownerType = kTypeTestEntity;
    SetColours(attributes, defaults);
    CMemoryArchive archive(&database);
    attributes.Save(archive);
    // Four bytes of version, four of owner type and one of flags. Index 8 below is therefore the
    // flag byte, and it is 0 because no field differs from its default.
    EXPECT_EQ(archive.Bytes().size(), 4 + 4 + 1u);
    EXPECT_EQ(archive.Bytes()[8], 0) << "no flag";
}

TEST_F(CEntityAttributesRecord, EveryFieldRoundTrips)
{
    CEntityAttributes saved;
    saved.SetDatabase(&database);
    saved.ownerType = kTypeTestEntity;
    saved.level = 12;
    saved.SetName("Roughing pass");
    saved.number = 7;
    saved.showNumber = true;
    saved.extraValue1 = -3;
    saved.extraValue2 = 99;
    // A key other than the default one, so that the colours really are written.
    SetColours(saved, {defaults[0] + 1000});
    CMemoryArchive archive(&database);
    saved.Save(archive);

    CEntityAttributes loaded;
    loaded.SetDatabase(&database);
    loaded.Load(archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    EXPECT_EQ(loaded.ownerType, kTypeTestEntity);
    EXPECT_EQ(loaded.level, 12);
    // One check covers three fields: the name, the number and the switch that appends the number
    // in brackets.
    EXPECT_EQ(loaded.GetDisplayName(), "Roughing pass (7)");
    EXPECT_EQ(loaded.extraValue1, -3);
    EXPECT_EQ(loaded.extraValue2, 99);
    EXPECT_EQ(loaded.colours.Elements(), saved.colours.Elements());
}

TEST_F(CEntityAttributesRecord, StoredColoursKeepTheDefaultLength)
{
    struct Case
    {
        const char* name;
        std::vector<CEntityKey> stored;
        std::vector<CEntityKey> loaded;
    };
    // The single default colour sets the length. An empty list is filled up from the defaults, and
    // 501, 502, 503 is cut to 501.
    const Case cases[] = {
        {"shorter than the defaults", {}, {defaults[0]}},
        {"longer than the defaults", {501, 502, 503}, {501}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntityAttributes saved;
        saved.SetDatabase(&database);
        saved.ownerType = kTypeTestEntity;
        SetColours(saved, c.stored);
        CMemoryArchive archive(&database);
        saved.Save(archive);
        CEntityAttributes loaded;
        loaded.SetDatabase(&database);
        loaded.Load(archive);
        EXPECT_EQ(loaded.colours.Elements(), c.loaded);
    }
}

TEST_F(CEntityAttributesRecord, OlderVersionsLoadAndUnknownOnesRaise)
{
    CMemoryArchive version2(&database);
    // Version 2 holds every field without a flag byte: the entity base's version, owner type,
    // level and name, then the number 5, a 0 that keeps the number hidden, and the two extra
    // values.
    version2.WriteUInt32(2).WriteUInt32(CEntityBase::kClassVersion);
    version2.WriteValue(kTypeTestEntity).WriteValue(std::int32_t{4}).WriteString("Old name");
    version2.WriteValue(std::int32_t{5})
        .WriteUInt32(0)
        .WriteValue(std::int32_t{1})
        .WriteValue(std::int32_t{2});
    // Colours are laid out as a key list: a sorted flag of 0, then the count and the keys.
    version2.WriteUInt32(0).WriteKeys({777});
    CEntityAttributes loaded;
    loaded.SetDatabase(&database);
    loaded.Load(version2);
    EXPECT_EQ(version2.BytesLeft(), 0u);
    EXPECT_EQ(loaded.level, 4);
    EXPECT_EQ(loaded.GetDisplayName(), "Old name") << "number 5 not shown";
    EXPECT_EQ(loaded.number, 5);
    EXPECT_EQ(loaded.extraValue1, 1);
    EXPECT_EQ(loaded.extraValue2, 2);
    EXPECT_EQ(loaded.colours.Elements(), std::vector<CEntityKey>{777});

    CMemoryArchive version1(&database);
    version1.WriteUInt32(1);
    EXPECT_THROW(loaded.Load(version1), CDeprecatedEntityException);

    CMemoryArchive version4(&database);
    version4.WriteUInt32(4);
    EXPECT_EQ(FailureText([&] { loaded.Load(version4); }), kArchiveNewerVersionText);
}
