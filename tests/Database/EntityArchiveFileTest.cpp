/*
 * Saves entity graphs to archive files, loads them back and checks both the entities and the
 * bytes. CLinkedEntity supplies entities that refer to one another; SaveEntityArchive turns such a
 * graph into a file, and LoadEntityArchive or an opened EntityArchiveFile brings it into a
 * database under new keys. SLayout and ResealDirectory let a test alter chosen bytes of a written
 * file, while CArchiveBuilder assembles files of various versions from scratch. A bad header or
 * directory has to stop the load with an exception, whereas an unreadable record is left out and
 * reported in the error log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/Paths.h"
#include "Database/ArchiveCrc.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityArchiveFile.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/ScratchFolder.h"
#include "Support/UnbuiltKind.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"

namespace {
constexpr std::int32_t kTypeLinked = 9914;  // apart from the plan kinds of the other tests here
constexpr std::uint32_t kLinkedVersion = 1;

constexpr const char* kModifiedText =
    "The archive file has been modified since it was created. Some or all of the archive has not "
    "been read.";
constexpr const char* kNotAnArchiveText = "The file is not an entity archive file.";

// An entity that refers to others and carries a number and a label, so that
// what comes back from an archive can be recognised.
class CLinkedEntity : public CEntityBase
{
public:
    CLinkedEntity() : CEntityBase(kTypeLinked) {}

    void Save(EntityArchive& archive) override
    {
        // CArchiveBuilder::LinkedRecord() writes the same fields by hand, so a change of this
        // order has to be made there and in Load() as well.
        archive.WriteUInt32(kLinkedVersion)
            .WriteValue(counter)
            .WriteKeys(references)
            .WriteString(label);
    }
    void Load(EntityArchive& archive) override
    {
        std::uint32_t version = 0;
        archive.ReadUInt32(version);
        // The version is checked before the other fields are read, because they can only be
        // interpreted once their layout is known.
        if (version != kLinkedVersion)
            ThrowEntityArchiveException(kMsgArchiveNewerVersion);
        archive.ReadValue(counter).ReadKeys(references).ReadString(label);
    }

    std::int32_t counter = 0;
    std::vector<CEntityKey> references;
    CString label;
};

void RegisterLinkedEntity()
{
    // SetUp() calls this before every test of the fixture; the function-local static runs the
    // registration once per process, however many tests follow.
    static const bool registered = CDatabaseFactory::Instance().Register(
        kTypeLinked,
        {[]() -> std::unique_ptr<CEntityBase> { return std::make_unique<CLinkedEntity>(); }, 0, 0,
         12});
    (void)registered;
}

std::uint32_t U32At(const std::string& bytes, std::size_t offset)
{
    // memcpy, because the offsets need not be aligned for a 32-bit read. The caller has to keep
    // offset + 4 within the string, and the value is taken in the byte order of the machine.
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

void PutU32(std::string& bytes, std::size_t offset, std::uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

void PutU64(std::string& bytes, std::size_t offset, std::uint64_t value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

std::uint32_t Crc(const std::string& bytes, std::size_t offset, std::size_t length)
{
    return UpdateArchiveCrc(0, bytes.data() + offset, length);
}

// Where the parts of an archive of this program lie.
struct SLayout
{
    // The places hold for the 16-byte magic of this program: the version stands at 16, followed by
    // directory offset, directory length, header length and header CRC at 20, 24, 28 and 32, and
    // the header begins at 36. The 29-byte magic shifts all of these, so SLayout does not fit
    // files that start with it.
    explicit SLayout(const std::string& bytes)
        : directoryOffset(U32At(bytes, 20)), directoryLength(U32At(bytes, 24)),
          headerLength(U32At(bytes, 28))
    {
    }
    // The directory opens with its CRC (4 bytes), a version (4) and a count (8, as in version 5),
    // so entry 0 starts 16 bytes in and entry 1 at 44. The 28 bytes of an entry are index (4),
    // offset (8), length (8), type (4) and CRC (4), hence the + 4, + 12 and + 24 with which the
    // tests reach its fields.
    std::size_t EntryOffset(std::size_t i) const { return directoryOffset + 4 + 4 + 8 + 28 * i; }

    std::size_t directoryOffset;
    std::size_t directoryLength;
    std::size_t headerLength;
};

// A directory changed by a test gets the CRC that makes it pass.
void ResealDirectory(std::string& bytes)
{
    const SLayout layout(bytes);
    // The CRC lies in front of the bytes it covers, and directoryLength does not count it. Without
    // a new CRC an altered directory would be turned away as modified, and the checks on the entry
    // itself would not be reached.
    PutU32(bytes, layout.directoryOffset,
           Crc(bytes, layout.directoryOffset + 4, layout.directoryLength));
}

// Builds archives byte by byte, as older writers and the other product made
// them: any magic and version, 4- or 8-byte counts, records as given.
class CArchiveBuilder
{
public:
    CArchiveBuilder(std::string magic, std::uint32_t version)
        : m_magic(std::move(magic)), m_version(version)
    {
    }

    // Strings of 8-bit characters, as the oldest archives hold them.
    void SetEightBitStrings() { m_unicode = false; }
    // Entries without their index, which then count 1, 2, 3, ...
    void SetDirectoryWithoutIndices() { m_indexedDirectory = false; }
    // An entry that says its entity is not in the file.
    void AddAbsentEntry(std::uint32_t index) { m_absent.push_back(index); }

    // Counts take eight bytes from version 5 on and four before. The setters above must be called
    // before LinkedRecord(), which encodes its string at once, while the header is encoded only in
    // Build(); a later call would leave the two in different forms.
    bool LongCounts() const { return m_version >= 5; }
    void AppendCount(std::string& out, std::uint64_t count) const
    {
        if (LongCounts())
            Append(out, count);
        else
            Append(out, static_cast<std::uint32_t>(count));
    }
    template <class T> static void Append(std::string& out, T value)
    {
        out.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void AppendString(std::string& out, const std::u16string& text) const
    {
        // The length counts characters, not bytes: "WS" takes 4 + 4 bytes in the 16-bit form and 4
        // + 2 in the 8-bit form.
        Append(out, static_cast<std::uint32_t>(text.size()));
        if (m_unicode) {
            out.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
            return;
        }
        for (const char16_t unit : text)
            out += static_cast<char>(unit);
    }

    // A linked entity's record content: index, type, own part, attributes key.
    std::string LinkedRecord(std::uint32_t index, std::int32_t counter,
                             std::vector<std::uint32_t> references) const
    {
        std::string content;
        Append(content, index);
        Append(content, static_cast<std::uint32_t>(kTypeLinked));
        Append(content, kLinkedVersion);
        Append(content, counter);
        AppendCount(content, references.size());
        for (const std::uint32_t reference : references)
            Append(content, reference);
        AppendString(content, u"built");
        // The attributes key is part of a record from version 4 on; a version 3 record ends right
        // after the label.
        if (m_version >= 4)
            Append(content, std::uint32_t{0});
        return content;
    }
    void AddRecord(std::uint32_t index, std::uint32_t type, const std::string& content)
    {
        // compressBound gives room for the worst case. The string is then cut to the size that
        // compress reports, since the length and the CRC in the directory must cover the stream
        // alone.
        uLongf size = compressBound(content.size());
        std::string compressed(size, '\0');
        compress(reinterpret_cast<Bytef*>(compressed.data()), &size,
                 reinterpret_cast<const Bytef*>(content.data()), content.size());
        compressed.resize(size);
        m_records.push_back({index, type, compressed});
    }

    std::string Build(const std::string& versionText = "1,0,0,0") const
    {
        std::string header;
        Append(header, std::uint32_t{6});
        Append(header, std::uint32_t{m_unicode ? 1u : 0u});
        Append(header, 44000.5);
        AppendString(header, u"WS");
        std::u16string version(versionText.begin(), versionText.end());
        AppendString(header, version);
        Append(header, std::uint32_t{0});
        // The settings record, class version 3, with empty fields.
        Append(header, std::uint32_t{3});
        for (int i = 0; i < 5; ++i)
            AppendString(header, u"");
        Append(header, std::uint32_t{0});
        Append(header, 0.0);
        for (int i = 0; i < 3; ++i)
            AppendString(header, u"");
        AppendCount(header, 0);
        AppendCount(header, 0);
        Append(header, 150000.0);
        AppendString(header, u"");

        std::string file = m_magic;
        Append(file, m_version);
        // The four fields after the version are written as zeros and filled in at the end, because
        // offsets and lengths are known only once the records and the directory are in place.
        // Their position is remembered rather than fixed, as the two magics differ in length.
        const std::size_t fields = file.size();
        for (int i = 0; i < 4; ++i)
            Append(file, std::uint32_t{0});
        const std::size_t headerStart = file.size();
        file += header;
        std::string directory;
        Append(directory, std::uint32_t{m_indexedDirectory ? 2u : 1u});
        AppendCount(directory, m_records.size() + m_absent.size());
        // An absent entry has offset and length 0. These entries come before those of the records,
        // and they carry their index in either directory form, so they belong with an indexed
        // directory.
        for (const std::uint32_t index : m_absent) {
            Append(directory, static_cast<std::int32_t>(index));
            Append(directory, std::uint64_t{0});
            Append(directory, std::uint64_t{0});
            Append(directory, static_cast<std::uint32_t>(kTypeLinked));
            Append(directory, std::uint32_t{0});
        }
        for (const SRecord& record : m_records) {
            if (m_indexedDirectory)
                Append(directory, static_cast<std::int32_t>(record.index));
            // file.size() is the record's offset only until the record is appended, so the entry
            // has to be written first.
            Append(directory, static_cast<std::uint64_t>(file.size()));
            Append(directory, static_cast<std::uint64_t>(record.bytes.size()));
            Append(directory, record.type);
            Append(directory, UpdateArchiveCrc(0, record.bytes.data(), record.bytes.size()));
            file += record.bytes;
        }
        // The directory offset points at the CRC, while the directory length leaves out those four
        // bytes; SLayout relies on both.
        const std::size_t directoryOffset = file.size();
        Append(file, UpdateArchiveCrc(0, directory.data(), directory.size()));
        file += directory;
        PutU32(file, fields, static_cast<std::uint32_t>(directoryOffset));
        PutU32(file, fields + 4, static_cast<std::uint32_t>(directory.size()));
        PutU32(file, fields + 8, static_cast<std::uint32_t>(header.size()));
        PutU32(file, fields + 12, Crc(file, headerStart, header.size()));
        return file;
    }

private:
    struct SRecord
    {
        std::uint32_t index;
        std::uint32_t type;
        std::string bytes;
    };
    std::string m_magic;
    std::uint32_t m_version;
    bool m_unicode = true;
    bool m_indexedDirectory = true;
    std::vector<std::uint32_t> m_absent;
    std::vector<SRecord> m_records;
};

// The length is given because the closing zero byte is part of the magic; without it the
// constructor would stop before that byte and give 15 bytes instead of 16.
const std::string kOwnMagic("HARBECK Archive\0", 16);
const std::string kOtherMagic("Trellanor Pathwright Archive\0", 29);

class EntityArchiveFileTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterLinkedEntity(); }

    CEntityKey MakeLinked(CEntityDatabase& database, std::int32_t counter)
    {
        CEntityKey key = kNoEntity;
        {
            // The holder creates the entity and fills in key. Its scope ends before
            // CommitEntity(), so that the entity is no longer open for writing when it is
            // committed.
            CEntityHolderW<CLinkedEntity> entity(&database, kTypeLinked, key);
            entity->counter = counter;
            entity->label = "entity " + std::to_string(counter);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }
    void Link(CEntityDatabase& database, CEntityKey from, std::vector<CEntityKey> to)
    {
        CEntityHolderW<CLinkedEntity> entity;
        entity.Attach(&database, from);
        // Replaces the whole list, so a second call for the same entity drops the earlier
        // references.
        entity->references = std::move(to);
    }
    // The loaded linked entities by their counters.
    std::map<std::int32_t, CEntityKey> ByCounter(CEntityDatabase& database,
                                                 const std::vector<CEntityKey>& keys)
    {
        std::map<std::int32_t, CEntityKey> found;
        for (const CEntityKey key : keys) {
            if (database.GetEntityStore().GetEntityType(key) != kTypeLinked)
                continue;
            CEntityHolderR<CLinkedEntity> entity(&database, key);
            // Counters have to be unique within a test: of two entities with one counter, only the
            // later key would be kept.
            found[entity->counter] = key;
        }
        return found;
    }
    std::vector<CEntityKey> ReferencesOf(CEntityDatabase& database, CEntityKey key)
    {
        CEntityHolderR<CLinkedEntity> entity(&database, key);
        return entity->references;
    }
    // A small archive of three linked entities, 1 -> 2 -> 3.
    std::string SaveChainOfThree(const std::string& path)
    {
        CEntityDatabase database;
        const CEntityKey a = MakeLinked(database, 1);
        const CEntityKey b = MakeLinked(database, 2);
        const CEntityKey c = MakeLinked(database, 3);
        Link(database, a, {b});
        Link(database, b, {c});
        // Only the first entity is handed over; the other two get into the archive through the
        // references. An entity is written after those it refers to, so the records lie in the
        // order 3, 2, 1.
        SaveEntityArchive(database, path, {a});
        return ReadWholeFile(path);
    }

    CScratchFolder folder;
};
}  // namespace

TEST(UpdateArchiveCrc, CheckValueOfTheNineDigits)
{
    EXPECT_EQ(UpdateArchiveCrc(0, "123456789", 9), 0x89A1897Fu);
    // A run starts from 0, and the result for one part is the start value for the next, so "1234"
    // followed by "56789" gives the CRC of the whole text.
    EXPECT_EQ(UpdateArchiveCrc(UpdateArchiveCrc(0, "1234", 4), "56789", 5), 0x89A1897Fu);
}

// Whole words at a time give what byte after byte gives, whatever the length
// and wherever a run is split.
TEST(UpdateArchiveCrc, LongRunsMatchByteAfterByte)
{
    std::vector<std::uint8_t> bytes(203);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 151 + 7);
    std::uint32_t byteByByte = 0;
    for (const std::uint8_t byte : bytes)
        byteByByte = UpdateArchiveCrc(byteByByte, &byte, 1);
    EXPECT_EQ(UpdateArchiveCrc(0, bytes.data(), bytes.size()), byteByByte);
    // 7, 8 and 9 lie around the edge of an eight-byte word, and 202 leaves a single byte for the
    // second call. The full 203 bytes end in a rest of three (25 * 8 + 3).
    for (const std::size_t split : {1u, 7u, 8u, 9u, 100u, 202u}) {
        const std::uint32_t head = UpdateArchiveCrc(0, bytes.data(), split);
        EXPECT_EQ(UpdateArchiveCrc(head, bytes.data() + split, bytes.size() - split), byteByByte)
            << split;
    }
}

TEST_F(EntityArchiveFileTest, EmptyArchiveHasTheFixedLayout)
{
    CEntityDatabase database;
    const std::string path = folder / "empty.hba";
    SaveEntityArchive(database, path, {});
    const std::string bytes = ReadWholeFile(path);
    ASSERT_GE(bytes.size(), 36u);
    EXPECT_EQ(bytes.substr(0, 16), kOwnMagic);
    EXPECT_EQ(U32At(bytes, 16), 5u);
    const SLayout layout(bytes);
    EXPECT_EQ(layout.directoryOffset, 36 + layout.headerLength);
    // With no entries the directory is just its version (4 bytes) and its count (8). The file ends
    // with it: four bytes of CRC, then these twelve.
    EXPECT_EQ(layout.directoryLength, 12u);
    EXPECT_EQ(bytes.size(), layout.directoryOffset + 4 + 12);
    EXPECT_EQ(U32At(bytes, 32), Crc(bytes, 36, layout.headerLength));
    EXPECT_EQ(U32At(bytes, 36), 6u) << "header version";
    EXPECT_EQ(U32At(bytes, layout.directoryOffset + 4), 2u) << "directory version";
    EXPECT_EQ(bytes.substr(layout.directoryOffset + 8, 8), std::string(8, '\0')) << "no entry";

    EntityArchiveFile reader(nullptr, path);
    ASSERT_TRUE(reader.Open());
    EXPECT_TRUE(reader.GetProperties()->directory.empty());
    EXPECT_EQ(reader.GetProperties()->header.versionText, "1,0,0,0");
    EXPECT_TRUE(reader.GetProperties()->header.unicodeStrings);
    int major = 0, minor = 0, build = 0;
    EXPECT_FALSE(reader.GetVersion(major, minor, build));
}

TEST_F(EntityArchiveFileTest, GraphWithCycleAndNamesLoadsIntoAFilledDatabase)
{
    const std::string path = folder / "graph.hba";
    {
        CEntityDatabase database;
        const CEntityKey a = MakeLinked(database, 1);
        const CEntityKey b = MakeLinked(database, 2);
        const CEntityKey named = MakeLinked(database, 3);
        const CEntityKey group = MakeLinked(database, 4);
        Link(database, a, {b});
        Link(database, b, {a});
        // Entity a is listed twice here and is also saved as a root of its own. The archive must
        // hold it once, yet the double reference has to survive in the list.
        Link(database, group, {a, b, named, a});
        {
            CEntityHolderR<CLinkedEntity> entity(&database, named);
            CEntityAttributesHolderW attributes(*entity.Get());
            attributes->SetName("Named part");
            attributes->level = 3;
        }
        CEntityKey collection = kNoEntity;
        {
            CEntityHolderW<CPlanCollection> plans(&database, kTypePlanCollection, collection);
            EntityList members;
            for (const CEntityKey member : {b, named, a, b})
                members.Add(member);
            plans->AddKeys(members);
        }
        database.GetEntityStore().CommitEntity(collection);
        CProjectSettings settings = database.GetProjectSettings();
        settings.comments = "carried along";
        database.SetProjectSettings(settings);
        SaveEntityArchive(database, path, {group, a, collection});
    }
    CEntityDatabase target;
    // The target already holds a linked entity and, further down, a plan collection, so the load
    // has to add new entities beside the existing ones instead of merging with them or replacing
    // them.
    const CEntityKey before = MakeLinked(target, 99);
    CEntityKey otherCollection = kNoEntity;
    {
        CEntityHolderW<CPlanCollection> plans(&target, kTypePlanCollection, otherCollection);
    }
    const std::vector<CEntityKey> keys = LoadEntityArchive(target, path);
    // Four linked entities and the collection make five keys. The directory checked further down
    // has six entries, because the private attributes of the named entity have a record too.
    EXPECT_EQ(keys.size(), 5u) << "the private attributes are not among them";
    std::map<std::int32_t, CEntityKey> loaded = ByCounter(target, keys);
    ASSERT_EQ(loaded.size(), 4u);
    for (const auto& [counter, key] : loaded)
        EXPECT_NE(key, before);
    EXPECT_EQ(ReferencesOf(target, loaded[1]), std::vector<CEntityKey>{loaded[2]});
    EXPECT_EQ(ReferencesOf(target, loaded[2]), std::vector<CEntityKey>{loaded[1]});
    EXPECT_EQ(ReferencesOf(target, loaded[4]),
              (std::vector<CEntityKey>{loaded[1], loaded[2], loaded[3], loaded[1]}));
    const auto collection = std::find_if(keys.begin(), keys.end(), [&](CEntityKey key) {
        return target.GetEntityStore().GetEntityType(key) == kTypePlanCollection;
    });
    ASSERT_NE(collection, keys.end());
    EXPECT_NE(*collection, otherCollection);
    {
        CEntityHolderR<CPlanCollection> plans(&target, *collection);
        EXPECT_FALSE(plans->GetMembers().IsSorted());
        // Member order and the repeated b must come back as stored, translated to the new keys;
        // sorting or removing duplicates would lose the sequence b, named, a, b.
        EXPECT_EQ(plans->GetMembers().Elements(),
                  (std::vector<CEntityKey>{loaded[2], loaded[3], loaded[1], loaded[2]}));
    }
    {
        CEntityHolderR<CLinkedEntity> named(&target, loaded[3]);
        EXPECT_EQ(named->label, "entity 3");
        CEntityAttributesHolderR attributes;
        attributes.OpenForEntity(*named.Get());
        EXPECT_EQ(attributes->name, "Named part");
        EXPECT_EQ(attributes->level, 3);
        EXPECT_TRUE(target.GetEntityStore().IsCommitted(loaded[3]));
    }
    EXPECT_EQ(target.GetEntityStore().GetAttributesKey(loaded[1]),
              target.GetTypeAttributes(kTypeLinked))
        << "shared attributes stay shared";
    const auto properties = target.GetInputFileProperties();
    ASSERT_EQ(properties.size(), 1u);
    const auto* archive = dynamic_cast<const EntityArchiveFileProperties*>(properties[0].get());
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->directory.size(), 6u) << "each entity once, and one attributes entity";
    EXPECT_EQ(archive->header.projectSettings.comments, "carried along");
    EXPECT_TRUE(target.GetErrorLog().TakeLines().empty());
}

// Records far larger than what the writer gathers before compressing, and
// an archive far larger than what it holds before writing, between small
// records: every record comes back whole, each on its own stream.
TEST_F(EntityArchiveFileTest, LargeAndSmallRecordsComeBackWhole)
{
    const std::string path = folder / "large.hba";
    std::mt19937 random(7);
    const auto noise = [&](std::size_t length) {
        std::string text(length, ' ');
        // Random letters keep about 4.7 bits each (log2 of 26) even after compression, so the file
        // stays large enough for the size check below.
        for (char& c : text)
            c = static_cast<char>('a' + random() % 26);
        return text;
    };
    std::map<std::int32_t, std::string> labels;
    {
        CEntityDatabase database;
        std::vector<CEntityKey> keys;
        for (std::int32_t n = 1; n <= 40; ++n) {
            const CEntityKey key = MakeLinked(database, n);
            // The largest record is larger than what a reader takes of the
            // file at a time.
            const std::size_t length = n == 40       ? 2500000
                                       : n % 10 == 0 ? 70000 * (n / 10)
                                                     : 100 + 37 * n;
            labels[n] = noise(length);
            {
                CEntityHolderW<CLinkedEntity> entity;
                entity.Attach(&database, key);
                entity->label = labels[n];
            }
            keys.push_back(key);
        }
        // Positions 9, 0 and 38 hold entities 10, 1 and 39: the one with the 70000-character label
        // refers to a small one ahead of it and to one that comes late in the list.
        Link(database, keys[9], {keys[0], keys[38]});
        SaveEntityArchive(database, path, keys);
    }
    ASSERT_GT(ReadWholeFile(path).size(), 2000000u);
    CEntityDatabase target;
    std::map<std::int32_t, CEntityKey> loaded = ByCounter(target, LoadEntityArchive(target, path));
    ASSERT_EQ(loaded.size(), labels.size());
    for (const auto& [counter, label] : labels) {
        CEntityHolderR<CLinkedEntity> entity(&target, loaded[counter]);
        EXPECT_EQ(entity->label, label) << counter;
    }
    EXPECT_EQ(ReferencesOf(target, loaded[10]), (std::vector<CEntityKey>{loaded[1], loaded[39]}));
    EXPECT_TRUE(target.GetErrorLog().TakeLines().empty());

    // A file cut short while it is read: what it no longer holds is an error.
    CEntityDatabase cut;
    EntityArchiveFile reader(&cut, path);
    ASSERT_TRUE(reader.Open());
    const auto& directory = reader.GetProperties()->directory;
    const auto largest =
        std::max_element(directory.begin(), directory.end(), [](const auto& a, const auto& b) {
            return a.second.length < b.second.length;
        });
    // The reader has the directory in memory by now, so the entry still looks sound; reading the
    // record is what shows that the file ends after 1000 bytes.
    ASSERT_EQ(::truncate(path.c_str(), 1000), 0);
    EXPECT_EQ(FailureText([&] { reader.LoadEntity(largest->first); }), kArchiveTooShortText);
}

TEST_F(EntityArchiveFileTest, SharedEntityIsWrittenOnceBeforeItsFirstUser)
{
    CEntityDatabase database;
    const CEntityKey shared = MakeLinked(database, 10);
    std::vector<CEntityKey> users;
    for (int i = 1; i <= 3; ++i) {
        users.push_back(MakeLinked(database, i));
        Link(database, users.back(), {shared});
    }
    const std::string path = folder / "shared.hba";
    SaveEntityArchive(database, path, users);
    EntityArchiveFile reader(nullptr, path);
    ASSERT_TRUE(reader.Open());
    const auto& directory = reader.GetProperties()->directory;
    ASSERT_EQ(directory.size(), 4u);
    const EntityArchiveDirectoryEntry* first = nullptr;
    // The record written first is the one with the lowest offset, looked up without assuming
    // anything about the order of the indices. first points into the directory of reader, so
    // reader has to outlive its use.
    for (const auto& [index, entry] : directory)
        if (!first || entry.offset < first->offset)
            first = &entry;
    CEntityDatabase target;
    EntityArchiveFile loader(&target, path);
    ASSERT_TRUE(loader.Open());
    CEntityHolderR<CLinkedEntity> written(&target, loader.LoadEntity(first->index));
    EXPECT_EQ(written->counter, 10);
}

TEST_F(EntityArchiveFileTest, DamagedFilesFailWithTheirReason)
{
    const std::string path = folder / "chain.hba";
    const std::string good = SaveChainOfThree(path);
    const SLayout layout(good);

    struct Case
    {
        const char* name;
        std::string bytes;
        const char* text;
    };
    std::string headerFlipped = good;
    // Byte 40 lies in the header, which begins at 36, and byte 10 of the directory part lies in
    // the count, which begins at 8. In both cases the CRC must give the reason, not a value
    // misread from the damaged field.
    headerFlipped[40] ^= 0x10;
    std::string directoryFlipped = good;
    directoryFlipped[layout.directoryOffset + 10] ^= 0x01;
    std::string badVersion = good;
    // Version 6 is one above what the writer produces. The field stands outside the bytes that the
    // header CRC covers, so no checksum has to be renewed and the version check must refuse the
    // file.
    PutU32(badVersion, 16, 6);
    const Case cases[] = {
        {"header byte", headerFlipped, kModifiedText},
        {"directory byte", directoryFlipped, kModifiedText},
        {"cut before the directory", good.substr(0, layout.directoryOffset), kArchiveTooShortText},
        {"cut inside the magic", good.substr(0, 10), kNotAnArchiveText},
        {"not an archive", "just some text that is long enough to hold a magic", kNotAnArchiveText},
        {"newer version", badVersion, kArchiveNewerVersionText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWholeFile(path, c.bytes);
        CEntityDatabase database;
        EXPECT_EQ(FailureText([&] { LoadEntityArchive(database, path); }), c.text);
    }
    CEntityDatabase database;
    // Here it is enough that some exception comes; its wording is left open.
    EXPECT_NE(FailureText([&] { LoadEntityArchive(database, folder / "missing.hba"); }),
              "<no exception>");
}

TEST_F(EntityArchiveFileTest, DamagedRecordIsLeftOutAndReported)
{
    const std::string path = folder / "chain.hba";
    std::string bytes = SaveChainOfThree(path);
    const SLayout layout(bytes);
    // Entries in index order; the entity with counter 3 has the first record.
    std::size_t firstRecord = bytes.size();
    for (std::size_t i = 0; i < 3; ++i) {
        std::uint64_t offset = 0;
        std::memcpy(&offset, bytes.data() + layout.EntryOffset(i) + 4, 8);
        firstRecord = std::min<std::size_t>(firstRecord, offset);
    }
    // The directory is left alone, so its CRC still passes and the file opens; the damage shows
    // against the CRC in the record's own entry.
    bytes[firstRecord + 3] ^= 0x40;
    WriteWholeFile(path, bytes);

    CEntityDatabase database;
    const std::vector<CEntityKey> keys = LoadEntityArchive(database, path);
    const std::map<std::int32_t, CEntityKey> loaded = ByCounter(database, keys);
    EXPECT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded.count(3), 0u);
    // Entity 2 survives with a null in place of entity 3, and entity 1 loads as well, so the
    // damage costs one entity out of three.
    EXPECT_EQ(ReferencesOf(database, loaded.at(2)), std::vector<CEntityKey>{kNoEntity})
        << "the reference to the lost entity reads as null";
    const std::vector<CString> lines = database.GetErrorLog().TakeLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(kModifiedText), CString::npos);
    EXPECT_NE(lines[1].find("1 entities of the archive file could not be read"), CString::npos);
}

TEST_F(EntityArchiveFileTest, DirectoryEntriesOutsideTheFileOrMissingRaise)
{
    const std::string path = folder / "chain.hba";
    std::string bytes = SaveChainOfThree(path);
    const SLayout layout(bytes);
    // The offset now lies two bytes before the end of the file, so the record would run past it.
    // Entry 0 is entity 3, the end of the chain.
    PutU64(bytes, layout.EntryOffset(0) + 4, bytes.size() - 2);
    ResealDirectory(bytes);
    WriteWholeFile(path, bytes);

    CEntityDatabase database;
    EntityArchiveFile reader(&database, path);
    ASSERT_TRUE(reader.Open());
    const std::int32_t pastEnd = reader.GetProperties()->directory.begin()->first;
    EXPECT_EQ(FailureText([&] { reader.LoadEntity(pastEnd); }), kArchiveTooShortText);
    EXPECT_EQ(FailureText([&] { reader.LoadEntity(77); }), kArchiveCorruptText);

    // Through the loader the rest still loads: the entity whose reference
    // cannot be read goes with it, the one above it keeps a null reference.
    const std::vector<CEntityKey> keys = LoadEntityArchive(database, path);
    // An entry that points past the file raises, unlike a record with a wrong CRC, and so costs
    // more: 3 cannot be read, 2 is lost along with it, and 1 remains with null in place of 2.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(ReferencesOf(database, keys[0]), std::vector<CEntityKey>{kNoEntity});
}

TEST_F(EntityArchiveFileTest, RecordWithACutStreamIsAnErrorNotStaleBytes)
{
    const std::string path = folder / "chain.hba";
    std::string bytes = SaveChainOfThree(path);
    const SLayout layout(bytes);
    // Halve the first entry's record and give the directory its new CRC: the
    // check passes, the stream ends early.
    std::uint64_t offset = 0, length = 0;
    std::memcpy(&offset, bytes.data() + layout.EntryOffset(0) + 4, 8);
    std::memcpy(&length, bytes.data() + layout.EntryOffset(0) + 12, 8);
    PutU64(bytes, layout.EntryOffset(0) + 12, length / 2);
    // The CRC in the entry has to fit the halved bytes as well, or the record would be refused as
    // modified before decompression could notice the missing end.
    PutU32(bytes, layout.EntryOffset(0) + 24, Crc(bytes, offset, length / 2));
    ResealDirectory(bytes);
    WriteWholeFile(path, bytes);

    CEntityDatabase database;
    EntityArchiveFile reader(&database, path);
    ASSERT_TRUE(reader.Open());
    // An unreadable record gives a null key, a count and a log line; no exception leaves
    // LoadEntity() for it.
    EXPECT_EQ(reader.LoadEntity(reader.GetProperties()->directory.begin()->first), kNoEntity);
    EXPECT_EQ(reader.SkippedRecords(), 1u);
    const std::vector<CString> lines = database.GetErrorLog().TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(kArchiveTooShortText), CString::npos);
}

TEST_F(EntityArchiveFileTest, RandomlyDamagedArchivesNeverCrash)
{
    const std::string path = folder / "chain.hba";
    const std::string good = SaveChainOfThree(path);
    std::mt19937 random(20261215);
    std::uniform_int_distribution<std::size_t> position(0, good.size() - 1);
    std::uniform_int_distribution<int> bit(0, 7);
    // One database takes all 300 rounds, so whatever a load leaves behind is there for the
    // following ones. Only CException is caught below: an exception of another kind fails the
    // test.
    CEntityDatabase database;
    int opened = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good;
        for (int flips = 1 + round % 3; flips > 0; --flips)
            bytes[position(random)] ^= static_cast<char>(1 << bit(random));
        WriteWholeFile(path, bytes);
        try {
            LoadEntityArchive(database, path);
            ++opened;
        } catch (const CException&) {
        }
    }
    EXPECT_GT(opened, 0) << "flips inside records leave the archive readable";
}

TEST_F(EntityArchiveFileTest, OlderAndOtherProductArchivesAreRead)
{
    struct Case
    {
        const char* name;
        std::string magic;
        std::uint32_t version;
    };
    const Case cases[] = {
        {"own, version 4 with 4-byte counts", kOwnMagic, 4},
        {"own, version 5", kOwnMagic, 5},
        {"other product, version 3", kOtherMagic, 3},
        {"other product, version 5", kOtherMagic, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArchiveBuilder builder(c.magic, c.version);
        // The records refer to each other, so whichever is loaded first meets a reference to one
        // that is not finished yet. The cycle must resolve with either count width, and with or
        // without the attributes key.
        builder.AddRecord(1, kTypeLinked, builder.LinkedRecord(1, 21, {2}));
        builder.AddRecord(2, kTypeLinked, builder.LinkedRecord(2, 22, {1}));
        const std::string path = folder / "built.hba";
        WriteWholeFile(path, builder.Build());
        CEntityDatabase database;
        const std::vector<CEntityKey> keys = LoadEntityArchive(database, path);
        std::map<std::int32_t, CEntityKey> loaded = ByCounter(database, keys);
        ASSERT_EQ(loaded.size(), 2u);
        EXPECT_EQ(ReferencesOf(database, loaded[21]), std::vector<CEntityKey>{loaded[22]});
        EXPECT_EQ(ReferencesOf(database, loaded[22]), std::vector<CEntityKey>{loaded[21]});
    }
}

TEST_F(EntityArchiveFileTest, OtherProductVersionsOutsideTheReadRangeFail)
{
    struct Case
    {
        const char* name;
        std::uint32_t version;
        const char* text;
    };
    const Case cases[] = {
        {"too old", 2, "The archive file was written by a version too old to be read."},
        {"newer", 6, kArchiveNewerVersionText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "other.tpa";
        WriteWholeFile(path, CArchiveBuilder(kOtherMagic, c.version).Build());
        EntityArchiveFile reader(nullptr, path);
        // Open(true) reports a refused version by its result, while LoadEntityArchive raises the
        // text; both ways are checked. Versions 3 and 5 of this magic are read in the test above,
        // so 2 and 6 lie just outside.
        EXPECT_FALSE(reader.Open(true));
        CEntityDatabase database;
        EXPECT_EQ(FailureText([&] { LoadEntityArchive(database, path); }), c.text);
    }
}

TEST_F(EntityArchiveFileTest, NewerOtherProductArchiveSkipsUnreadableTypes)
{
    CArchiveBuilder builder(kOtherMagic, 5);
    builder.AddRecord(1, kTypeLinked, builder.LinkedRecord(1, 31, {2}));
    std::string unreadable;
    CArchiveBuilder::Append(unreadable, std::uint32_t{2});
    CArchiveBuilder::Append(unreadable, std::uint32_t{5117});
    // The record holds its index and type and nothing more. Entity 31 refers to it and must still
    // load, with null in its place.
    builder.AddRecord(2, 5117, unreadable);
    const std::string path = folder / "newer.tpa";
    WriteWholeFile(path, builder.Build("5.1.200"));

    CEntityDatabase database;
    const std::vector<CEntityKey> keys = LoadEntityArchive(database, path);
    std::map<std::int32_t, CEntityKey> loaded = ByCounter(database, keys);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(ReferencesOf(database, loaded[31]), std::vector<CEntityKey>{kNoEntity});
}

TEST_F(EntityArchiveFileTest, FailedSaveLeavesTheOldFileAndNoTemporary)
{
    const std::string path = folder / "project.hba";
    WriteWholeFile(path, "the project as it was");
    CEntityDatabase database;
    const CEntityKey fine = MakeLinked(database, 1);
    CEntityKey unbuilt = kNoEntity;
    ASSERT_TRUE(database.CreateEntity(UnbuiltPlanKind(), unbuilt));
    // The entity handed over could be saved by itself; the failure comes from the one it refers
    // to, when the save is already under way.
    Link(database, fine, {unbuilt});

    EXPECT_EQ(MaskedLine(FailureText([&] { SaveEntityArchive(database, path, {fine}); }),
                         "Database\\PendingEntity"),
              "This kind of entity cannot be saved: its class is missing from this build. "
              "[exception thrown from Database\\PendingEntity, line N.]");
    // The graph still contains the unbuilt entity, so the different text shows that the
    // compression level is refused before that entity is reached.
    EXPECT_EQ(FailureText([&] { SaveEntityArchive(database, path, {fine}, 42); }),
              "An internal archive check failed. Some or all of the archive has not been read.")
        << "a compression level zlib refuses";
    EXPECT_EQ(ReadWholeFile(path), "the project as it was");
    // The single file is the project itself: a failed save must clear away whatever it had begun
    // to write beside it.
    EXPECT_EQ(FilesIn(folder.Path()), 1u);

    SaveEntityArchive(database, path, {MakeLinked(database, 2)});
    EXPECT_EQ(ReadWholeFile(path).substr(0, 16), kOwnMagic) << "replaced once complete";
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
}

TEST_F(EntityArchiveFileTest, WriterRefusesToPassItsSizeLimit)
{
    CEntityDatabase database;
    const CEntityKey big = MakeLinked(database, 1);
    {
        CEntityHolderW<CLinkedEntity> entity;
        entity.Attach(&database, big);
        std::mt19937 random(7);
        // 4000 random letters need about 2350 bytes even when compressed (4000 * 4.7 / 8), which
        // is above the limit of 2048 set below.
        for (int i = 0; i < 4000; ++i)
            entity->label += static_cast<char>('a' + random() % 26);  // does not compress away
    }
    const std::string path = folder / "big.hba";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    {
        EntityArchiveFile writer(&database, fd, path, 6);
        // The lowered limit leads to the same refusal as the real one, so the message still speaks
        // of 2 GB although the file stays tiny.
        writer.SetSizeLimit(2048);
        ASSERT_TRUE(writer.Open());
        EXPECT_EQ(
            FailureText([&] { writer.WriteEntity(big, true); }),
            "The archive file would reach 2 GB, more than its format can address. Nothing was "
            "saved.");
    }
    ::close(fd);
}

TEST_F(EntityArchiveFileTest, OverlongReferenceChainEndsInAnError)
{
    CEntityDatabase database;
    std::vector<CEntityKey> chain;
    // Ten entities more than the allowed depth, each referring to the next, with only the head
    // handed over. Writing has to follow the chain downwards and must stop with an error at the
    // limit instead of going ever deeper.
    for (std::size_t i = 0; i < EntityArchiveFile::kMaxReferenceDepth + 10; ++i)
        chain.push_back(MakeLinked(database, static_cast<std::int32_t>(i)));
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        Link(database, chain[i], {chain[i + 1]});
    const std::string path = folder / "chain.hba";
    EXPECT_EQ(FailureText([&] { SaveEntityArchive(database, path, {chain.front()}); }),
              "An internal archive check failed. Some or all of the archive has not been read.");
    EXPECT_FALSE(FileExists(path));
}

TEST_F(EntityArchiveFileTest, EightBitStringsUnindexedDirectoryAndAbsentEntries)
{
    CArchiveBuilder builder(kOwnMagic, 4);
    builder.SetEightBitStrings();
    builder.SetDirectoryWithoutIndices();
    // Without stored indices an entry's index is its place in the directory, so records 1 and 2
    // must be added in exactly this order.
    builder.AddRecord(1, kTypeLinked, builder.LinkedRecord(1, 41, {2}));
    builder.AddRecord(2, kTypeLinked, builder.LinkedRecord(2, 42, {}));
    const std::string path = folder / "old.hba";
    WriteWholeFile(path, builder.Build());
    CEntityDatabase database;
    const std::vector<CEntityKey> keys = LoadEntityArchive(database, path);
    std::map<std::int32_t, CEntityKey> loaded = ByCounter(database, keys);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(ReferencesOf(database, loaded[41]), std::vector<CEntityKey>{loaded[42]});
    CEntityHolderR<CLinkedEntity> entity(&database, loaded[42]);
    EXPECT_EQ(entity->label, "built");
    const auto* properties = dynamic_cast<const EntityArchiveFileProperties*>(
        database.GetInputFileProperties()[0].get());
    ASSERT_NE(properties, nullptr);
    EXPECT_FALSE(properties->header.unicodeStrings);
    EXPECT_EQ(properties->header.workstationName, "WS");

    CArchiveBuilder absent(kOwnMagic, 5);
    absent.AddAbsentEntry(3);
    absent.AddRecord(3, kTypeLinked, absent.LinkedRecord(3, 43, {}));  // a later entry of index 3
    WriteWholeFile(path, absent.Build());
    EntityArchiveFile reader(&database, path);
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.LoadEntity(3), kNoEntity) << "the first entry of an index counts";
    // An entity declared absent is no damage, so it is not counted as skipped, unlike a record
    // that fails to be read.
    EXPECT_EQ(reader.SkippedRecords(), 0u);
}

TEST_F(EntityArchiveFileTest, IndicesFarApartOrBelowZeroResolveTheirReferences)
{
    // The records' indices and what each references; a record's counter is
    // its place in the list.
    struct SCase
    {
        std::vector<std::uint32_t> indices;
        std::vector<std::vector<std::uint32_t>> references;
    };
    // As an unsigned value -5 is 4294967291, while the directory holds it as a signed index. Entry
    // and reference have to meet in spite of that.
    const std::uint32_t belowZero = static_cast<std::uint32_t>(-5);
    // The indices of the second case are almost two billion apart, which rules out a table with a
    // slot for each index in between.
    const SCase cases[] = {
        {{7, 9, belowZero}, {{9, belowZero}, {7}, {}}},
        {{7, 2000000000u}, {{2000000000u}, {7}}},
    };
    const std::string path = folder / "indices.hba";
    for (const SCase& c : cases) {
        CArchiveBuilder builder(kOwnMagic, 5);
        for (std::size_t i = 0; i < c.indices.size(); ++i)
            builder.AddRecord(
                c.indices[i], kTypeLinked,
                builder.LinkedRecord(c.indices[i], static_cast<std::int32_t>(i), c.references[i]));
        WriteWholeFile(path, builder.Build());
        CEntityDatabase database;
        std::map<std::int32_t, CEntityKey> loaded =
            ByCounter(database, LoadEntityArchive(database, path));
        ASSERT_EQ(loaded.size(), c.indices.size()) << c.indices[1];
        for (std::size_t i = 0; i < c.indices.size(); ++i) {
            std::vector<CEntityKey> expected;
            for (const std::uint32_t reference : c.references[i]) {
                // The place of an index in the list is the counter of the entity meant. In the
                // first case 7 refers to 9 and -5, so loaded[0] must refer to loaded[1] and
                // loaded[2].
                const auto at = std::find(c.indices.begin(), c.indices.end(), reference);
                expected.push_back(loaded[static_cast<std::int32_t>(at - c.indices.begin())]);
            }
            EXPECT_EQ(ReferencesOf(database, loaded[static_cast<std::int32_t>(i)]), expected)
                << c.indices[i];
        }
        EXPECT_TRUE(database.GetErrorLog().TakeLines().empty());
    }
}

TEST_F(EntityArchiveFileTest, CountInsideASealedRecordIsBoundedByItsBytes)
{
    CArchiveBuilder builder(kOwnMagic, 5);
    std::string lying;
    CArchiveBuilder::Append(lying, std::uint32_t{1});
    CArchiveBuilder::Append(lying, static_cast<std::uint32_t>(kTypeLinked));
    CArchiveBuilder::Append(lying, kLinkedVersion);
    CArchiveBuilder::Append(lying, std::int32_t{5});
    // 2^40 keys of four bytes would take four tebibytes, while the whole record is 24 bytes. The
    // count has to be held against what is left of the record before memory is set aside for it.
    CArchiveBuilder::Append(lying, std::uint64_t{1} << 40);  // a trillion keys in a few bytes
    builder.AddRecord(1, kTypeLinked, lying);
    builder.AddRecord(2, kTypeLinked, builder.LinkedRecord(2, 6, {}));
    const std::string path = folder / "lying.hba";
    WriteWholeFile(path, builder.Build());

    CEntityDatabase database;
    const std::vector<CEntityKey> keys = LoadEntityArchive(database, path);
    EXPECT_EQ(ByCounter(database, keys).size(), 1u);
    const std::vector<CString> lines = database.GetErrorLog().TakeLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(kArchiveTooShortText), CString::npos);
    // The entity exists before its fields are read, so a failure in Load() has to take it out of
    // the store again.
    EXPECT_EQ(database.GetEntityStore().GetKeysOfType(kTypeLinked).Size(), 1u)
        << "the half-made entity is erased";
}
