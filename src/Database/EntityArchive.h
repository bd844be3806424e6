#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "Core/ProductVersion.h"
#include "Core/EntityKey.h"
#include "Platform/CString.h"
#include "Platform/OleDateTime.h"

class CEntityBase;
class CEntityDatabase;
class CGeometryBase;
class EntityList;

// The versioned byte stream through which every entity saves and loads
// itself. Numbers are stored little-endian without gaps; keys never go in raw
// but through WriteKey and ReadKey, which each stream represents its own way.
// A stream is used by one thread at a time. Readers raise on bad data; no
// partial entity is repaired.
class EntityArchive
{
public:
    // Version of the software that writes streams of this build.
    static constexpr int kVersionMajor = kProductVersionMajor;
    static constexpr int kVersionMinor = kProductVersionMinor;
    static constexpr int kVersionBuild = kProductVersionBuild;

    EntityArchive(CEntityDatabase* database, bool writing);
    virtual ~EntityArchive();
    EntityArchive(const EntityArchive&) = delete;
    EntityArchive& operator=(const EntityArchive&) = delete;

    // Version of the software that wrote the stream.
    virtual bool GetVersion(int& major, int& minor, int& build);
    virtual bool WriteEntity(CEntityKey key, bool followReferences) = 0;
    virtual EntityArchive& WriteString(const CString& text) = 0;
    virtual EntityArchive& WriteKey(CEntityKey key) = 0;
    virtual EntityArchive& ReadString(CString& text) = 0;
    virtual EntityArchive& ReadKey(CEntityKey& key) = 0;
    // Whether element counts are read from 8 bytes rather than 4.
    virtual bool UsesLongCounts() = 0;
    virtual EntityArchive& Write(const void* data, std::size_t byteCount) = 0;
    virtual EntityArchive& Read(void* data, std::size_t byteCount) = 0;
    // The unread bytes of the record being read, with the widths the stream
    // stores keys and counts in, for readers that must tell two layouts of one
    // version apart; false where the stream cannot show them without reading.
    struct SUnreadRecord
    {
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
        std::size_t keyBytes = 0;
        std::size_t countBytes = 0;
        // What the stream itself stores after the entity's own bytes.
        std::size_t trailerBytes = 0;
    };
    virtual bool ViewUnreadRecord(SUnreadRecord& record);
    // What a reader can still take. Every count read from a stream is checked
    // against it before anything is sized, so a corrupt count raises instead
    // of exhausting memory. The base knows no end.
    virtual std::uint64_t BytesLeft();

    template <class T> EntityArchive& WriteValue(const T& value);
    template <class T> EntityArchive& ReadValue(T& value);
    EntityArchive& WriteUInt32(std::uint32_t value) { return WriteValue(value); }
    EntityArchive& ReadUInt32(std::uint32_t& value) { return ReadValue(value); }
    EntityArchive& ReadInt64(std::int64_t& value) { return ReadValue(value); }

    // Counts are written in 8 bytes and read from 8 or 4 (UsesLongCounts).
    EntityArchive& WriteCount(std::uint64_t count) { return WriteValue(count); }
    EntityArchive& ReadCount(std::uint64_t& count);
    // An 8-byte count that must fit 32 bits, else archive error 5712.
    EntityArchive& ReadCount32(std::uint32_t& count);
    // A count of elements that take at least elementBytes each in this
    // stream; raises 5709 when so many cannot be left in it.
    std::size_t ReadBoundedCount(std::size_t elementBytes);

    EntityArchive& WriteDateTime(const COleDateTime& date);  // the status is not stored
    EntityArchive& ReadDateTime(COleDateTime& date);         // and reads back valid
    EntityArchive& WriteKeys(const std::vector<CEntityKey>& keys);
    EntityArchive& ReadKeys(std::vector<CEntityKey>& keys);
    // A 32-bit sorted flag, then the keys. A list stored as sorted reads back
    // ascending and without repeats whatever the stored order.
    EntityArchive& WriteKeyList(const EntityList& list);
    EntityArchive& ReadKeyList(EntityList& list);
    // A count, then one 32-bit 0 or 1 per bit; any stored value but 0 reads
    // as set.
    EntityArchive& WriteBits(const std::vector<bool>& bits);
    EntityArchive& ReadBits(std::vector<bool>& bits);
    // A count of lists, then each list as WriteBits or WriteKeys stores it.
    EntityArchive& WriteBitLists(const std::vector<std::vector<bool>>& lists);
    EntityArchive& ReadBitLists(std::vector<std::vector<bool>>& lists);
    EntityArchive& WriteKeyLists(const std::vector<std::vector<CEntityKey>>& lists);
    EntityArchive& ReadKeyLists(std::vector<std::vector<CEntityKey>>& lists);

    EntityArchive& ReadEntityBase(CEntityBase& entity);
    EntityArchive& WriteGeometryBase(CGeometryBase& geometry);
    EntityArchive& ReadGeometryBase(CGeometryBase& geometry);
    // The older layout: two words, the attributes key and the transformation.
    EntityArchive& ReadGeometryBaseV2Part(CGeometryBase& geometry);

    CEntityDatabase* GetDatabase() const { return m_database; }
    bool IsWriting() const { return m_writing; }
    void SetWriting(bool writing) { m_writing = writing; }
    bool SkipsUnrecognizedTypes() const { return m_skipUnrecognizedTypes; }
    void SetSkipUnrecognizedTypes(bool skip) { m_skipUnrecognizedTypes = skip; }

protected:
    // The string form of the file streams: a 32-bit count of UTF-16 code
    // units, then the units, without terminator.
    EntityArchive& WriteStringUnits(const CString& text);
    EntityArchive& ReadStringUnits(CString& text);

private:
    // Records an attributes key read from an older layout in the entity's
    // store record.
    void RecordAttributesKey(const CEntityBase& entity, CEntityKey attributesKey);

    CEntityDatabase* m_database;
    bool m_writing;
    bool m_skipUnrecognizedTypes = false;
};

static_assert(std::endian::native == std::endian::little,
              "stored formats are little-endian and written in machine order");

template <class T> EntityArchive& EntityArchive::WriteValue(const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return Write(&value, sizeof value);
}

template <class T> EntityArchive& EntityArchive::ReadValue(T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return Read(&value, sizeof value);
}
