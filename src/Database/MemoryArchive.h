#pragma once
#include <cstdint>
#include <vector>

#include "Database/EntityArchive.h"

// An entity stream held in memory: what is written is read back in order.
// Keys go in as their 64-bit values. Copies of entities are made through it,
// and tests read records laid out by hand.
class CMemoryEntityArchive : public EntityArchive
{
public:
    // longCounts false reads counts as archives of the older format store them.
    explicit CMemoryEntityArchive(CEntityDatabase* database = nullptr, bool longCounts = true)
        : EntityArchive(database, true), m_longCounts(longCounts)
    {
    }

    bool WriteEntity(CEntityKey, bool) override { return false; }
    EntityArchive& WriteString(const CString& text) override { return WriteStringUnits(text); }
    EntityArchive& WriteKey(CEntityKey key) override { return WriteValue(key); }
    EntityArchive& ReadString(CString& text) override { return ReadStringUnits(text); }
    EntityArchive& ReadKey(CEntityKey& key) override { return ReadValue(key); }
    bool UsesLongCounts() override { return m_longCounts; }
    EntityArchive& Write(const void* data, std::size_t byteCount) override;
    // Raises 5709 for more than is left.
    EntityArchive& Read(void* data, std::size_t byteCount) override;
    std::uint64_t BytesLeft() override { return m_bytes.size() - m_readPosition; }

    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_readPosition = 0;
    bool m_longCounts;
};
