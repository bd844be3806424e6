/*
 * Builds the composite stream forms (counts, dates, key lists, bit lists, strings and the shared
 * base parts of entities) from a few primitives that each derived stream supplies: Write, Read,
 * WriteKey, ReadKey, UsesLongCounts and BytesLeft. Each Read method mirrors its Write partner
 * field by field, so the two must change together. Counts that size a container pass through
 * ReadBoundedCount before memory is taken. The base-part readers also accept older layouts, chosen
 * by a leading version word, and put an attributes key found there into the entity store.
 */
#include "Database/EntityArchive.h"

#include <limits>
#include <string>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/ValueList.h"
#include "Database/EntityBase.h"
#include "Database/EntityDatabase.h"
#include "Database/GeometryBase.h"
#include "Platform/Utf16.h"

namespace {
// The smallest form of a key in any stream: the archive file's 32-bit record
// index. Bounds a count of keys before the vector is sized.
constexpr std::size_t kMinKeyBytes = 4;
// WriteBits spends a whole 32-bit word on each bit.
constexpr std::size_t kBitBytes = 4;
// The smallest stored count: the 4-byte form of older archives.
constexpr std::size_t kShortCountBytes = 4;
constexpr std::size_t kCodeUnitBytes = sizeof(char16_t);

constexpr std::uint32_t kEntityBaseVersionDeprecated = 1;
constexpr std::uint32_t kEntityBaseVersionWithAttributes = 2;

constexpr std::uint32_t kGeometryBaseVersionPlain = 1;
constexpr std::uint32_t kGeometryBaseVersionWithAttributes = 2;
}  // namespace

EntityArchive::EntityArchive(CEntityDatabase* database, bool writing)
    : m_database(database), m_writing(writing)
{
}

EntityArchive::~EntityArchive() = default;

// The base answers with the version of this build; a stream that knows who wrote it overrides
// this.
bool EntityArchive::GetVersion(int& major, int& minor, int& build)
{
    major = kVersionMajor;
    minor = kVersionMinor;
    build = kVersionBuild;
    return true;
}

bool EntityArchive::ViewUnreadRecord(SUnreadRecord&)
{
    return false;
}

// With the largest value as the answer, the count checks pass in a stream that does not know its
// end.
std::uint64_t EntityArchive::BytesLeft()
{
    return std::numeric_limits<std::uint64_t>::max();
}

EntityArchive& EntityArchive::ReadCount(std::uint64_t& count)
{
    if (UsesLongCounts())
        return ReadValue(count);
    std::uint32_t shortCount = 0;
    ReadValue(shortCount);
    count = shortCount;
    return *this;
}

// Takes 8 bytes whatever UsesLongCounts says. 0xFFFFFFFF is accepted, 0x100000000 raises.
EntityArchive& EntityArchive::ReadCount32(std::uint32_t& count)
{
    std::uint64_t wide = 0;
    ReadValue(wide);
    if (wide > std::numeric_limits<std::uint32_t>::max())
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    count = static_cast<std::uint32_t>(wide);
    return *this;
}

std::size_t EntityArchive::ReadBoundedCount(std::size_t elementBytes)
{
    std::uint64_t count = 0;
    ReadCount(count);
    // Dividing avoids the overflow that count * elementBytes could run into. With 10 bytes left
    // and 4-byte elements, 10 / 4 = 2, so a count of 3 raises.
    if (elementBytes != 0 && count > BytesLeft() / elementBytes)
        ThrowEntityArchiveException(kMsgArchiveTooShort);
    // Matters where size_t is narrower than 64 bits: the cast below must not cut the count.
    if (count > std::numeric_limits<std::size_t>::max())
        ThrowEntityArchiveException(kMsgArchiveTooShort);
    return static_cast<std::size_t>(count);
}

EntityArchive& EntityArchive::WriteDateTime(const COleDateTime& date)
{
    return WriteValue(date.m_dt);
}

EntityArchive& EntityArchive::ReadDateTime(COleDateTime& date)
{
    ReadValue(date.m_dt);
    date.m_status = COleDateTime::valid;
    return *this;
}

// Each key goes through WriteKey because a stream may translate it or follow it to the entity
// behind it.
EntityArchive& EntityArchive::WriteKeys(const std::vector<CEntityKey>& keys)
{
    WriteCount(keys.size());
    for (const CEntityKey key : keys)
        WriteKey(key);
    return *this;
}

EntityArchive& EntityArchive::ReadKeys(std::vector<CEntityKey>& keys)
{
    keys.resize(ReadBoundedCount(kMinKeyBytes));
    for (CEntityKey& key : keys)
        ReadKey(key);
    return *this;
}

EntityArchive& EntityArchive::WriteKeyList(const EntityList& list)
{
    WriteUInt32(list.IsSorted() ? 1 : 0);
    return WriteKeys(list.Elements());
}

EntityArchive& EntityArchive::ReadKeyList(EntityList& list)
{
    std::uint32_t sorted = 0;
    ReadUInt32(sorted);
    std::vector<CEntityKey> keys;
    // All keys are read before the list is touched, so a read that raises leaves the list as it
    // was.
    ReadKeys(keys);
    list.Clear();
    // Sorting is off while the keys are added and is set to the stored flag afterwards, once for
    // the whole list.
    list.SetSorted(false);
    for (const CEntityKey key : keys)
        list.Add(key);
    list.SetSorted(sorted != 0);
    return *this;
}

EntityArchive& EntityArchive::WriteBits(const std::vector<bool>& bits)
{
    WriteCount(bits.size());
    for (const bool bit : bits)
        WriteUInt32(bit ? 1 : 0);
    return *this;
}

EntityArchive& EntityArchive::ReadBits(std::vector<bool>& bits)
{
    bits.resize(ReadBoundedCount(kBitBytes));
    for (std::size_t i = 0; i < bits.size(); ++i) {
        // A vector<bool> has no addressable elements, so each word is read into a local first.
        std::uint32_t value = 0;
        ReadUInt32(value);
        bits[i] = value != 0;
    }
    return *this;
}

EntityArchive& EntityArchive::WriteBitLists(const std::vector<std::vector<bool>>& lists)
{
    WriteCount(lists.size());
    for (const std::vector<bool>& bits : lists)
        WriteBits(bits);
    return *this;
}

EntityArchive& EntityArchive::ReadBitLists(std::vector<std::vector<bool>>& lists)
{
    // Every list takes at least its own count.
    lists.resize(ReadBoundedCount(kShortCountBytes));
    // Each inner count is checked again, against what is left by then.
    for (std::vector<bool>& bits : lists)
        ReadBits(bits);
    return *this;
}

EntityArchive& EntityArchive::WriteKeyLists(const std::vector<std::vector<CEntityKey>>& lists)
{
    WriteCount(lists.size());
    for (const std::vector<CEntityKey>& keys : lists)
        WriteKeys(keys);
    return *this;
}

EntityArchive& EntityArchive::ReadKeyLists(std::vector<std::vector<CEntityKey>>& lists)
{
    // Even an empty list stores its count. The 4-byte form is used as the bound in long-count
    // streams too, where it is looser but turns away no valid list.
    lists.resize(ReadBoundedCount(kShortCountBytes));
    for (std::vector<CEntityKey>& keys : lists)
        ReadKeys(keys);
    return *this;
}

EntityArchive& EntityArchive::ReadEntityBase(CEntityBase& entity)
{
    std::uint32_t version = 0;
    ReadUInt32(version);
    switch (version) {
    case kEntityBaseVersionDeprecated:
        ThrowDeprecatedEntityException();
    case kEntityBaseVersionWithAttributes: {
        std::uint32_t ignored = 0;
        CEntityKey attributesKey = kNoEntity;
        CEntityKey ignoredKey = kNoEntity;
        // The word and the second key are not used, but must be read to leave the stream at the
        // next field.
        ReadUInt32(ignored).ReadKey(attributesKey).ReadKey(ignoredKey);
        RecordAttributesKey(entity, attributesKey);
        return *this;
    }
    case CEntityBase::kClassVersion:
        return *this;
    default:
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    }
}

EntityArchive& EntityArchive::WriteGeometryBase(CGeometryBase& geometry)
{
    WriteUInt32(CGeometryBase::kClassVersion);
    // The qualified call runs the base class's Save alone, not an override of the derived
    // geometry. The order of base part, source key and transformation key is the one
    // ReadGeometryBase expects for the current version.
    geometry.CEntityBase::Save(*this);
    return WriteKey(geometry.GetSourceKey()).WriteKey(geometry.GetTransformKey());
}

// Three layouts: version 1 has the entity base and no keys, version 2 an older part followed by
// the source key, the current one the entity base and both keys. For version 1 the geometry's
// source and transformation keys are not set here.
EntityArchive& EntityArchive::ReadGeometryBase(CGeometryBase& geometry)
{
    std::uint32_t version = 0;
    ReadUInt32(version);
    CEntityKey sourceKey = kNoEntity;
    CEntityKey transformKey = kNoEntity;
    switch (version) {
    case kGeometryBaseVersionPlain:
        return ReadEntityBase(geometry);
    case kGeometryBaseVersionWithAttributes:
        // In version 2 the transformation key comes before the source key, the reverse of the
        // current order.
        ReadGeometryBaseV2Part(geometry).ReadKey(sourceKey);
        geometry.SetSourceKey(sourceKey);
        return *this;
    case CGeometryBase::kClassVersion:
        ReadEntityBase(geometry).ReadKey(sourceKey).ReadKey(transformKey);
        geometry.SetSourceKey(sourceKey);
        geometry.SetTransformKey(transformKey);
        return *this;
    default:
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    }
}

EntityArchive& EntityArchive::ReadGeometryBaseV2Part(CGeometryBase& geometry)
{
    std::uint32_t unchecked = 0;
    std::uint32_t ignored = 0;
    CEntityKey attributesKey = kNoEntity;
    CEntityKey transformKey = kNoEntity;
    ReadUInt32(unchecked).ReadUInt32(ignored).ReadKey(attributesKey).ReadKey(transformKey);
    RecordAttributesKey(geometry, attributesKey);
    geometry.SetTransformKey(transformKey);
    return *this;
}

EntityArchive& EntityArchive::WriteStringUnits(const CString& text)
{
    // The stored length counts UTF-16 units, not characters: a character outside the basic plane
    // counts as 2.
    const std::u16string units = ToUtf16(text);
    WriteUInt32(static_cast<std::uint32_t>(units.size()));
    return Write(units.data(), units.size() * kCodeUnitBytes);
}

EntityArchive& EntityArchive::ReadStringUnits(CString& text)
{
    std::uint32_t length = 0;
    ReadUInt32(length);
    // With 7 bytes left, 7 / 2 = 3, so a length of 4 raises before the string is sized.
    if (length > BytesLeft() / kCodeUnitBytes)
        ThrowEntityArchiveException(kMsgArchiveTooShort);
    std::u16string units(length, u'\0');
    Read(units.data(), units.size() * kCodeUnitBytes);
    text = FromUtf16(units);
    return *this;
}

void EntityArchive::RecordAttributesKey(const CEntityBase& entity, CEntityKey attributesKey)
{
    // A null key leaves the store record alone, and a stream without a database has no store to
    // write to.
    if (attributesKey == kNoEntity || !m_database)
        return;
    m_database->GetEntityStore().SetAttributesKey(entity.GetKey(), attributesKey);
}
