#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "Core/ValueList.h"
#include "Database/AtomicStore.h"
#include "Database/EntityBase.h"
#include "Core/EntityKey.h"
#include "Database/EntityStoreAttributes.h"
#include "Database/LazyPaging.h"

class CEvent;
class EntityPageFile;

extern template class CAtomicStore<CEntityKey, CEntityBase, CEntityStoreAttributes>;

// Owns every entity of one database. Besides the records it keeps the highest
// key given out, the keys of each type and the queue of keys that the lazy archiver writes to the
// paging file; it reads paged-out entities back on their next acquire. Any
// thread may call it. Lock order: the store lock before the observer lock and
// before the paging file's lock; nobody waits for a release holding the store
// lock.
class CEntityStore final : public CAtomicStore<CEntityKey, CEntityBase, CEntityStoreAttributes>
{
public:
    using CNotifier = CAtomicStore::CNotifier;

    // Neither the paging file nor the stop event is owned; both may be null.
    // With a paging file the lazy archiver and pager start, unless the
    // environment says otherwise.
    CEntityStore(EntityPageFile* pageFile, CEvent* stopEvent,
                 const SPagingEnvironment& environment = {});
    ~CEntityStore() override;  // joins the lazy threads

    // These take the store lock themselves.

    // With wait, waits while the key exists but cannot be had in that mode;
    // raises rather than wait for a hold of the calling thread itself.
    static CEntityBase* AcquireEntity(CEntityStore& store, CEntityKey key, int mode, bool wait);
    // A reserved record for a key that has none; false when the key has one.
    bool ReserveKey(CEntityKey key);
    CEntityKey NewKey();
    std::int32_t GetEntityType(CEntityKey key);  // kTypeUnknownEntity without a record
    bool IsCommitted(CEntityKey key);
    CEntityKey GetAttributesKey(CEntityKey key);  // kNoEntity without a record
    void SetAttributesKey(CEntityKey key, CEntityKey attributesKey);
    // Tells the observers and queues the key for the archiver, once per key.
    void CommitEntity(CEntityKey key);
    // Erases in order and stops at the first key that cannot go; answers the
    // result of the last erase tried (true for no keys). A key the archiver
    // is writing goes once the write is done.
    bool EraseEntities(std::span<const CEntityKey> keys);
    // The paging side: the archiver marks a record written, the pager drops the
    // entity of a written record that nobody holds. False when not possible.
    bool MarkWritten(CEntityKey key);
    bool DropEntity(CEntityKey key);
    // Copies for those who watch the store.
    std::optional<CEntityStoreAttributes> FindAttributes(CEntityKey key);
    EntityList GetKeysOfType(std::int32_t typeNumber);  // ascending
    std::vector<CEntityKey> GetArchiveQueue();

    // These expect the store lock held.

    bool Insert(const CEntityKey& key, std::unique_ptr<CEntityBase>& entity) override;
    CEntityBase* Acquire(const CEntityKey& key, int mode) override;
    bool Release(const CEntityKey& key) override;
    bool Erase(const CEntityKey& key) override;
    // Reads a paged-out entity back; false when the record is missing.
    bool PageIn(CEntityKey key);

    CEvent* GetStopEvent() const { return m_stopEvent; }

    // The lazy threads' rounds; they take the store lock themselves.
    enum class EArchiveStep
    {
        kWritten,
        kNothingToWrite,
        kFileFailed
    };
    // Writes the first queued key whose entity can be read now. A key whose
    // entity refuses to be saved is reported and leaves the queue; a file
    // error is reported and answered, and nothing is written after it.
    EArchiveStep ArchiveNext();
    // Drops written, unheld entities idle since before now - age; answers
    // how many went.
    std::size_t PageOutIdle(std::int64_t now, const SPagerSettings& settings);
    CLazyPaging* GetLazyPaging() { return m_lazyPaging.get(); }
    void StopLazyThreads();

private:
    // PageIn for a record already found.
    bool PageIn(CEntityKey key, SRecord& record);
    // Takes erased keys out of the type's key set, and the type's entry when
    // none is left.
    void RemoveFromTypeIndex(std::int32_t typeNumber, const MSet<CEntityKey>& keys);

    static constexpr std::uint8_t kPagedOutState = CEntityStoreAttributes::kCommitted |
                                                   CEntityStoreAttributes::kWrittenToPageFile |
                                                   CEntityStoreAttributes::kPagedOut;

    EntityPageFile* m_pageFile;
    CEntityKey m_highestKey = kNoEntity;                   // highest inserted or handed out
    std::map<std::int32_t, MSet<CEntityKey>> m_typeIndex;  // keys of inserted entities; sorted
    CEvent* m_stopEvent;
    std::deque<CEntityKey> m_archiveQueue;      // first in first out; repeats allowed
    CEntityKey m_archivingKey = kNoEntity;      // read-held by the archiver while written
    bool m_archiveFailed = false;               // the paging file could not be written
    std::unique_ptr<CLazyPaging> m_lazyPaging;  // last: its threads use the rest
};
