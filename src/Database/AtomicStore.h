#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Core/CountedPtr.h"
#include "Database/ReleaseEvent.h"
#include "Platform/SpinLock.h"

// Acquire modes: a read count, the write hold, or a look that counts nothing.
inline constexpr int kAcquireRead = 0;
inline constexpr int kAcquireWrite = 1;
inline constexpr int kAcquirePeek = 2;

// Records by key, each an entity (or none while reserved or paged out) with
// its lock and bookkeeping attributes: any number of readers or one writer.
// Every thread that touches entities comes here. The virtual operations expect
// the caller to hold StoreLock(); observers are guarded by a lock of their own,
// always taken after the store lock. The observers are not owned.
template <class TKey, class TEntity, class TAttributes> class CAtomicStore
{
public:
    class CNotifier
    {
    public:
        virtual ~CNotifier() = default;
        virtual void Notify(const TKey& key) = 0;
    };

    // A waiting acquirer tries again at least this often without a pulse.
    static constexpr std::uint32_t kWaitMilliseconds = 2000;

    CAtomicStore() = default;
    virtual ~CAtomicStore();
    CAtomicStore(const CAtomicStore&) = delete;
    CAtomicStore& operator=(const CAtomicStore&) = delete;

    // Takes the entity when the key has no entity yet; otherwise false and the
    // entity stays with the caller.
    virtual bool Insert(const TKey& key, std::unique_ptr<TEntity>& entity);
    // Null when the record is missing or cannot be had in that mode now.
    virtual TEntity* Acquire(const TKey& key, int mode);
    virtual TEntity* Peek(const TKey& key);
    // Gives back one count; false, changing nothing, when the record is
    // missing or nobody holds it.
    virtual bool Release(const TKey& key);
    // False, changing nothing, while somebody holds the entity.
    virtual bool Erase(const TKey& key);
    void NotifyObservers(const TKey& key);

    // Take the observer lock themselves.
    void AddObserver(const TKey& key, CNotifier* notifier);
    void RemoveObserver(const TKey& key, CNotifier* notifier);

    SpinLockWord& StoreLock() { return m_storeLock; }
    CReleaseEvent& ReleaseEvent() { return m_releaseEvent; }
    std::uint32_t WaitMilliseconds() const { return m_waitMilliseconds; }

protected:
    struct SRecord
    {
        TAttributes attributes;
        CountedPtr<TEntity> entity;
    };

    SRecord* FindRecord(const TKey& key);
    // Acquire and Release for a record the caller has found: a derived store
    // that looks at the record first need not look the key up again.
    static TEntity* AcquireRecord(SRecord& record, int mode);
    bool ReleaseRecord(const TKey& key, SRecord& record);  // expects IsHeld(record)
    static bool IsHeld(const SRecord& record)
    {
        return record.entity && record.attributes.holders >= 1;
    }
    bool HasRecord(const TKey& key) const { return m_records.count(key) != 0; }

    using RecordMap = std::map<TKey, SRecord>;

    SpinLockWord m_storeLock{0};
    SpinLockWord m_observerLock{0};
    RecordMap m_records;
    // Records found lately, one slot per key modulo the size: a reference is
    // given back soon after it was taken, and nested ones are given back in
    // turn, so most releases find their record here without a walk down the
    // tree. And a pass over many entities mostly asks for keys in rising
    // order: the few records after the one found last are tried before the
    // tree. Map nodes stay put until erased; Erase empties what names the
    // key. Guarded by the store lock, as the records are.
    struct SFoundRecord
    {
        TKey key{};
        SRecord* record = nullptr;
        typename RecordMap::iterator at{};
    };
    static constexpr std::size_t kFoundSlots = 64;
    static constexpr std::size_t kStepsAfterLastFound = 4;
    std::array<SFoundRecord, kFoundSlots> m_found{};
    typename RecordMap::iterator m_lastFound = m_records.end();
    std::map<TKey, std::vector<CNotifier*>> m_observers;  // in registration order
    CReleaseEvent m_releaseEvent;
    std::uint32_t m_waitMilliseconds = kWaitMilliseconds;
};
