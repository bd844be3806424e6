/*
 * Hands out entities by key under a read count or a single write hold. Insert, Acquire, Peek and
 * Release reach their record through FindRecord, which tries two shortcuts before the tree; Erase
 * searches the tree itself and then empties those shortcuts. An acquire that cannot be met returns
 * null at once, so waiting on the release event is the caller's part. None of the methods here
 * takes the store lock.
 */
#include "Database/AtomicStore.h"

#include <algorithm>
#include <functional>
#include <thread>

#include "Database/EntityBase.h"
#include "Database/EntityStoreAttributes.h"

template <class TKey, class TEntity, class TAttributes>
CAtomicStore<TKey, TEntity, TAttributes>::~CAtomicStore()
{
    // Nobody can acquire any more while the records go.
    for (auto& [key, record] : m_records) {
        // With both raised AcquireRecord refuses either mode: a read fails on writeHeld, a write
        // on a count of 1 or more. A peek still gets through.
        ++record.attributes.holders;
        record.attributes.writeHeld = true;
    }
    m_observers.clear();
    // These point into the map's nodes, so they are emptied before clear destroys the nodes.
    m_found = {};
    m_lastFound = m_records.end();
    m_records.clear();
}

template <class TKey, class TEntity, class TAttributes>
typename CAtomicStore<TKey, TEntity, TAttributes>::SRecord*
CAtomicStore<TKey, TEntity, TAttributes>::FindRecord(const TKey& key)
{
    // Hashes 2 and 66 share slot 2, and the key found last keeps it, hence the key comparison. The
    // record pointer is tested too because an empty slot holds a default key, which could equal
    // the one asked for.
    SFoundRecord& slot = m_found[std::hash<TKey>{}(key) % kFoundSlots];
    if (slot.record && slot.key == key) {
        m_lastFound = slot.at;
        return slot.record;
    }
    // A key past the last record is a new one: stores grow at their end.
    if (m_records.empty() || m_records.rbegin()->first < key)
        return nullptr;
    auto found = m_records.end();
    // With the last find at 10 and records 10, 12, 15 and 20, key 15 is met on the second step.
    // Key 13 ends the walk at 15, and the tree search below confirms the miss.
    if (m_lastFound != m_records.end() && m_lastFound->first < key) {
        auto next = m_lastFound;
        for (std::size_t step = 0; step < kStepsAfterLastFound; ++step) {
            if (++next == m_records.end() || key < next->first)
                break;
            if (next->first == key) {
                found = next;
                break;
            }
        }
    }
    if (found == m_records.end())
        found = m_records.find(key);
    if (found == m_records.end())
        return nullptr;
    slot = {key, &found->second, found};
    m_lastFound = found;
    return slot.record;
}

template <class TKey, class TEntity, class TAttributes>
bool CAtomicStore<TKey, TEntity, TAttributes>::Insert(const TKey& key,
                                                      std::unique_ptr<TEntity>& entity)
{
    SRecord* record = FindRecord(key);
    if (record && record->entity)
        return false;
    const bool waitedFor = record != nullptr;
    if (!record) {
        const auto at = m_records.empty() || m_records.rbegin()->first < key
                            ? m_records.end()
                            : m_records.lower_bound(key);
        const auto made = m_records.try_emplace(at, key);
        record = &made->second;
        // Its maker goes on to fill it in.
        m_found[std::hash<TKey>{}(key) % kFoundSlots] = {key, record, made};
        m_lastFound = made;
    }
    record->entity = CountedPtr<TEntity>(entity.release());
    // Counts left on a record that had no entity are dropped, so a refilled one starts free for
    // either mode.
    record->attributes.holders = 0;
    record->attributes.writeHeld = false;
    // Acquirers may be waiting for a reserved or paged-out key: let them in
    // now rather than at their next timeout.
    if (waitedFor)
        m_releaseEvent.Pulse();
    return true;
}

template <class TKey, class TEntity, class TAttributes>
TEntity* CAtomicStore<TKey, TEntity, TAttributes>::Acquire(const TKey& key, int mode)
{
    SRecord* record = FindRecord(key);
    return record ? AcquireRecord(*record, mode) : nullptr;
}

template <class TKey, class TEntity, class TAttributes>
TEntity* CAtomicStore<TKey, TEntity, TAttributes>::AcquireRecord(SRecord& record, int mode)
{
    TAttributes& lock = record.attributes;
    TEntity* entity = record.entity.get();
    switch (mode) {
    case kAcquireRead:
        if (!entity || lock.writeHeld)
            return nullptr;
        lock.TakeRead(std::this_thread::get_id());
        return entity;
    case kAcquireWrite:
        // Any holder refuses a write, the calling thread's own read included, so a read cannot be
        // turned into a write in place.
        if (!entity || lock.holders >= 1)
            return nullptr;
        lock.TakeWrite(std::this_thread::get_id());
        return entity;
    default:
        // Ignores a write hold and counts nothing, so no Release may follow it.
        return entity;
    }
}

template <class TKey, class TEntity, class TAttributes>
TEntity* CAtomicStore<TKey, TEntity, TAttributes>::Peek(const TKey& key)
{
    SRecord* record = FindRecord(key);
    return record ? record->entity.get() : nullptr;
}

template <class TKey, class TEntity, class TAttributes>
bool CAtomicStore<TKey, TEntity, TAttributes>::Release(const TKey& key)
{
    SRecord* record = FindRecord(key);
    // A release without a holder would drive the count below zero and turn a
    // reserved or paged-out record into one that looks free.
    if (!record || !IsHeld(*record))
        return false;
    return ReleaseRecord(key, *record);
}

template <class TKey, class TEntity, class TAttributes>
bool CAtomicStore<TKey, TEntity, TAttributes>::ReleaseRecord(const TKey& key, SRecord& record)
{
    // Read before GiveBack changes the attributes, since only the end of a write is told to
    // observers.
    const bool wasWriter = record.attributes.writeHeld;
    record.attributes.GiveBack(std::this_thread::get_id());
    m_releaseEvent.Pulse();
    if (wasWriter)
        NotifyObservers(key);
    return true;
}

template <class TKey, class TEntity, class TAttributes>
bool CAtomicStore<TKey, TEntity, TAttributes>::Erase(const TKey& key)
{
    const auto found = m_records.find(key);
    if (found == m_records.end())
        return false;
    // A record without an entity does not count as held, so a reserved key can be erased whatever
    // its holder count.
    if (IsHeld(found->second))
        return false;
    SFoundRecord& slot = m_found[std::hash<TKey>{}(key) % kFoundSlots];
    if (slot.key == key)
        slot = {};
    if (m_lastFound == found)
        m_lastFound = m_records.end();
    {
        CSpinLockGuard observerLock(m_observerLock);
        m_observers.erase(key);
        // The record goes last: key may refer to the key inside this very node, and is not read
        // afterwards.
        m_records.erase(found);
    }
    // Acquirers waiting for a reserved key learn at once that it has gone.
    m_releaseEvent.Pulse();
    return true;
}

template <class TKey, class TEntity, class TAttributes>
void CAtomicStore<TKey, TEntity, TAttributes>::NotifyObservers(const TKey& key)
{
    CSpinLockGuard observerLock(m_observerLock);
    const auto found = m_observers.find(key);
    if (found == m_observers.end())
        return;
    for (CNotifier* notifier : found->second)
        notifier->Notify(key);
}

template <class TKey, class TEntity, class TAttributes>
void CAtomicStore<TKey, TEntity, TAttributes>::AddObserver(const TKey& key, CNotifier* notifier)
{
    CSpinLockGuard observerLock(m_observerLock);
    m_observers[key].push_back(notifier);
}

template <class TKey, class TEntity, class TAttributes>
void CAtomicStore<TKey, TEntity, TAttributes>::RemoveObserver(const TKey& key, CNotifier* notifier)
{
    CSpinLockGuard observerLock(m_observerLock);
    // Takes out every entry of the notifier, so one that was added twice for the key is gone after
    // one call.
    std::erase(m_observers[key], notifier);
}

// The member definitions are visible only in this file, so another combination of key, entity and
// attributes needs its own instantiation here to link.
template class CAtomicStore<CEntityKey, CEntityBase, CEntityStoreAttributes>;
