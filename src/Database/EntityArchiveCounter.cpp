/*
 * Runs each entity's own Save against a stream that adds up sizes instead of storing bytes. Save
 * reports references through WriteKey, which queues them, so WriteEntity works through a queue
 * rather than recursing. Total and visited set last across calls: what two walks share is counted
 * once.
 */
#include "Database/EntityArchiveCounter.h"

#include <cassert>

#include "Core/TrivialOperations.h"
#include "Database/EntityBase.h"
#include "Database/EntityDatabase.h"
#include "Platform/Utf16.h"

namespace {
// What a key and a string's count take in the archive file.
constexpr std::uint64_t kKeyBytes = 4;
constexpr std::uint64_t kLengthBytes = 4;
constexpr std::uint64_t kCodeUnitBytes = 2;
}  // namespace

EntityArchiveCounter::EntityArchiveCounter(CEntityDatabase* database)
    : EntityArchive(database, true)
{
}

bool EntityArchiveCounter::WriteEntity(CEntityKey key, bool followReferences)
{
    assert(GetDatabase());
    CEntityDatabase& database = *GetDatabase();
    // A walk that does not follow references leaves keys behind; they must not enter the next one.
    m_queue.clear();
    m_queue.push_back(key);
    do {
        const CEntityKey next = m_queue.front();
        if (!m_visited.contains(next)) {
            CDtbObjectPtrR<CEntityBase> entity = database.AcquireForRead(next, true);
            // A key that gives no entity adds nothing and is not marked visited.
            if (entity) {
                // Save does not report the attributes key, so it is taken from the store.
                if (entity->GetTypeNumber() != kTypeEntityAttributes)
                    m_queue.push_back(database.GetEntityStore().GetAttributesKey(next));
                entity->Save(*this);
                m_visited.insert(next);
            }
        }
        m_queue.pop_front();
    } while (followReferences && !m_queue.empty());
    return true;
}

EntityArchive& EntityArchiveCounter::WriteString(const CString& text)
{
    m_total += kLengthBytes + kCodeUnitBytes * Utf16Length(text);
    return *this;
}

EntityArchive& EntityArchiveCounter::WriteKey(CEntityKey key)
{
    m_queue.push_back(key);
    m_total += kKeyBytes;
    return *this;
}

EntityArchive& EntityArchiveCounter::ReadString(CString& text)
{
    return ReturnThis(*this, text);
}

EntityArchive& EntityArchiveCounter::ReadKey(CEntityKey& key)
{
    return ReturnThis(*this, key);
}

bool EntityArchiveCounter::UsesLongCounts()
{
    return true;
}

EntityArchive& EntityArchiveCounter::Write(const void*, std::size_t byteCount)
{
    m_total += byteCount;
    return *this;
}

EntityArchive& EntityArchiveCounter::Read(void* data, std::size_t byteCount)
{
    return ReturnThis(*this, data, byteCount);
}
