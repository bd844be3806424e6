#pragma once
#include <cstdint>
#include <deque>

#include "Core/HeapContainers.h"
#include "Database/EntityArchive.h"

// Stores nothing: adds up how many bytes an entity and everything it reaches
// through its keys would take, each entity once, 4 bytes a key. Used to
// estimate memory. Takes each entity through a read reference, so it waits for
// writers like any reader and never holds two entities at once. Its visited
// set lives on the private heap of the thread that makes it, so it belongs to
// that thread and must go before the thread's heap does.
class EntityArchiveCounter : public EntityArchive
{
public:
    explicit EntityArchiveCounter(CEntityDatabase* database);

    // Walks from key; with followReferences clear only key itself is counted.
    bool WriteEntity(CEntityKey key, bool followReferences) override;
    EntityArchive& WriteString(const CString& text) override;
    EntityArchive& WriteKey(CEntityKey key) override;
    EntityArchive& ReadString(CString& text) override;
    EntityArchive& ReadKey(CEntityKey& key) override;
    bool UsesLongCounts() override;
    EntityArchive& Write(const void* data, std::size_t byteCount) override;
    EntityArchive& Read(void* data, std::size_t byteCount) override;

    // 64 bits wide: a large database passes 4 GiB.
    std::uint64_t GetTotal() const { return m_total; }
    // Whether a walk so far reached the key.
    bool WasVisited(CEntityKey key) const { return m_visited.contains(key); }

private:
    std::uint64_t m_total = 0;
    HashTable<CEntityKey> m_visited;
    std::deque<CEntityKey> m_queue;  // still to walk, first in first out
};
