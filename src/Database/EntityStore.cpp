/*
 * Holds the entities of one database and moves them between memory and the paging file. A commit
 * puts a key on the archive queue, the archiver writes the entity under a read hold, and a
 * written, unheld, idle entity can then be dropped until the next acquire reads it back. The state
 * bits drive this: 0 uncommitted, 1 committed, 3 also written, 7 paged out; a write release turns
 * 3 back into 1 and queues the key again. One store lock guards the records, the type index and
 * the queue; some methods take it themselves, others expect the caller to hold it. Waits and
 * paging file writes run without it, so records are looked up afresh afterwards.
 */
#include "Database/EntityStore.h"

#include "Database/TypeChangeCount.h"
#include <algorithm>
#include <ctime>
#include <thread>

#include "Core/Exceptions.h"
#include "Database/DatabaseMessages.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityPageFile.h"
#include "Platform/Event.h"
#include "Platform/FileException.h"

namespace {
// Whether the acquire that just failed waits for a hold of this very thread,
// which would never end.
bool WaitsForItself(const CEntityStoreAttributes& lock, int mode)
{
    // A reserved record has writeHeld set but a default writer id, which equals no running thread.
    // A thread that asks for a key it reserved itself is therefore not taken for its own blocker
    // and waits for the insert like the others.
    const std::thread::id self = std::this_thread::get_id();
    // A writer needs the record to itself, so the thread's own read count blocks it as much as its
    // own write hold. A read hold cannot be raised to a write hold by asking again with wait.
    if (mode == kAcquireWrite)
        return lock.HeldBy(self);
    // Readers share, so a second read by the same thread is no conflict; its own write hold is the
    // one thing of its own that can block a read.
    if (mode == kAcquireRead)
        return lock.WrittenBy(self);
    // For other modes no self-wait is reported, and the caller goes on to wait.
    return false;
}
}  // namespace

// The paging object is made even when there is no paging file or no threads are wanted, because
// Release and CommitEntity use it for the clock and the wake-up without a null test.
CEntityStore::CEntityStore(EntityPageFile* pageFile, CEvent* stopEvent,
                           const SPagingEnvironment& environment)
    : m_pageFile(pageFile), m_stopEvent(stopEvent),
      m_lazyPaging(std::make_unique<CLazyPaging>(*this, environment))
{
    // The threads start in the body, when the members they work on are already initialised; they
    // may enter ArchiveNext or PageOutIdle at once.
    if (m_pageFile && environment.startThreads)
        m_lazyPaging->Start();
}

// The order counts: the lazy threads must be gone before the queue, the index and the records they
// read are torn down.
CEntityStore::~CEntityStore()
{
    // Also covers a store whose threads were stopped earlier through the public method, so
    // stopping has to bear a second call.
    StopLazyThreads();
    // Keys still queued are not written: the paging file goes with the database.
    m_archiveQueue.clear();
    m_typeIndex.clear();
}

// Tries, and if refused sleeps until something is released, then starts again from the key. The
// record is looked up in each round because the key may be erased or paged out while this thread
// sleeps. Without wait, null can mean a missing key as well as a busy one. An error from paging
// the entity in passes through to the caller, and the guard frees the store lock on the way.
CEntityBase* CEntityStore::AcquireEntity(CEntityStore& store, CEntityKey key, int mode, bool wait)
{
    for (;;) {
        std::uint64_t seenPulses;
        {
            CSpinLockGuard storeLock(store.m_storeLock);
            // Called through the store, so a paged-out entity is read back here before the hold is
            // taken.
            CEntityBase* entity = store.Acquire(key, mode);
            if (entity || !wait)
                return entity;
            const SRecord* record = store.FindRecord(key);
            // No record means that no release can ever produce the entity, so waiting ends. A
            // reserved key does have a record, and its acquirers wait until the entity is
            // inserted.
            if (!record)
                return nullptr;
            // Example: a thread that read key 7 and now asks to write it would sleep until its own
            // read is released, which it cannot do while asleep. The check comes after the failed
            // try, so an acquire that succeeds is not burdened with it.
            if (WaitsForItself(record->attributes, mode))
                ThrowSourceLocationException(kMsgEntityHeldByCaller);
            // The count is taken under the same lock as the failed try. A release that slips in
            // after the lock is dropped then raises the count past this number, and the wait below
            // returns instead of missing it.
            seenPulses = store.m_releaseEvent.PulseCount();
        }
        // Waits with the store lock free, since the holder needs that lock to release. The time
        // limit bounds one sleep and not the whole acquire: when it runs out the loop simply tries
        // again. A pulse may also belong to another key, which costs one more round.
        store.m_releaseEvent.WaitForPulseAfter(seenPulses, store.m_waitMilliseconds);
    }
}

// Relies on try_emplace leaving an existing record untouched. A new record gets the default
// attributes, with holders at -1 and writeHeld set, so it counts as taken until an entity is
// inserted.
bool CEntityStore::ReserveKey(CEntityKey key)
{
    CSpinLockGuard storeLock(m_storeLock);
    return m_records.try_emplace(key).second;
}

// Counts up from the highest key inserted or handed out, under the lock so that two threads cannot
// get the same one. Example: with the highest at 41, inserting key 57 raises it to 57 and the next
// new key is 58. Erasing does not lower it, so a key that has gone is not handed out again.
CEntityKey CEntityStore::NewKey()
{
    CSpinLockGuard storeLock(m_storeLock);
    return ++m_highestKey;
}

// Reads the type from the attributes and not from the entity, so a paged-out entity answers
// without being read back. A key that is merely reserved answers the default type number of its
// attributes.
std::int32_t CEntityStore::GetEntityType(CEntityKey key)
{
    CSpinLockGuard storeLock(m_storeLock);
    const SRecord* record = FindRecord(key);
    return record ? record->attributes.typeNumber : kTypeUnknownEntity;
}

// Tests the one bit, so the written state 3 and the paged-out state 7 count as committed too.
bool CEntityStore::IsCommitted(CEntityKey key)
{
    CSpinLockGuard storeLock(m_storeLock);
    const SRecord* record = FindRecord(key);
    return record && (record->attributes.state & CEntityStoreAttributes::kCommitted);
}

// kNoEntity also comes back for a record that has no attributes key of its own, so it does not
// tell whether the key exists.
CEntityKey CEntityStore::GetAttributesKey(CEntityKey key)
{
    CSpinLockGuard storeLock(m_storeLock);
    const SRecord* record = FindRecord(key);
    return record ? record->attributes.attributesKey : kNoEntity;
}

// Without a record this does nothing, and the caller is not told.
void CEntityStore::SetAttributesKey(CEntityKey key, CEntityKey attributesKey)
{
    CSpinLockGuard storeLock(m_storeLock);
    if (SRecord* record = FindRecord(key))
        record->attributes.attributesKey = attributesKey;
}

// Moves an entity from state 0 to 1 and makes it known to the observers and the archiver. It
// expects no hold and does not look at who has the entity; while a writer still holds it, the
// archiver passes over the queued key.
void CEntityStore::CommitEntity(CEntityKey key)
{
    CSpinLockGuard storeLock(m_storeLock);
    SRecord* record = FindRecord(key);
    // A second commit must stop here: it would set a written entity back from 3 to 1, tell the
    // observers twice and queue the key once more.
    if (!record || (record->attributes.state & CEntityStoreAttributes::kCommitted))
        return;
    record->attributes.state = CEntityStoreAttributes::kCommitted;
    NoteTypeChange(record->attributes.typeNumber);
    // The observers are called with the store lock held, which fits the lock order of store before
    // observers.
    NotifyObservers(key);
    m_archiveQueue.push_back(key);
    m_lazyPaging->WakeArchiver();
}

// Works key by key and takes the lock anew for each, so other threads get in between. Example: for
// keys 5, 6, 7 with 6 held by a reader, 5 goes, 6 stays, 7 is not tried and the answer is false;
// the index and the queue are still cleaned for 5. Until that last step GetKeysOfType can still
// list a key whose record has gone.
bool CEntityStore::EraseEntities(std::span<const CEntityKey> keys)
{
    bool erased = true;
    std::map<std::int32_t, EntityList> erasedByType;
    std::vector<CEntityKey> erasedKeys;
    for (const CEntityKey key : keys) {
        // The archiver's read hold lasts one record write and is no reason
        // to keep an entity its owner has let go; any other hold is.
        for (;;) {
            std::uint64_t seenPulses;
            {
                CSpinLockGuard storeLock(m_storeLock);
                const SRecord* record = FindRecord(key);
                // Read before the erase, because the attributes go with the record.
                const std::int32_t typeNumber =
                    record ? record->attributes.typeNumber : kTypeUnknownEntity;
                // Calls the base class directly: the override would also clean the type index and
                // scan the whole archive queue for each key, which is done once for all of them
                // below.
                erased = CAtomicStore::Erase(key);
                if (erased) {
                    NoteTypeChange(typeNumber);
                    erasedByType[typeNumber].Add(key);
                    erasedKeys.push_back(key);
                    break;
                }
                // A missing record or another holder ends the attempt. The comparison is sound
                // because the archiver sets and clears m_archivingKey under the store lock in the
                // same step as its read hold.
                if (key != m_archivingKey)
                    break;
                // Read under the lock of the failed erase, as in AcquireEntity, so that the
                // archiver's release cannot fall unseen between the two. After the wait the same
                // key is tried again; if another thread holds it by then, the loop ends with
                // false.
                seenPulses = m_releaseEvent.PulseCount();
            }
            m_releaseEvent.WaitForPulseAfter(seenPulses, m_waitMilliseconds);
        }
        if (!erased)
            break;
    }
    // Runs after a failed key as well, so that the keys erased before it do not linger in the
    // index or the queue.
    CSpinLockGuard storeLock(m_storeLock);
    for (const auto& [typeNumber, typeKeys] : erasedByType)
        RemoveFromTypeIndex(typeNumber, typeKeys);
    // One pass over the archive queue for every erased key: the archiver
    // skips a queued key whose record is gone in the meantime.
    if (!erasedKeys.empty()) {
        // Sorting lets each queued key be looked up by halving. With 1000 erased keys that is
        // about ten comparisons per queued key, where a scan of the queue for each erased key
        // would pass over it 1000 times.
        std::sort(erasedKeys.begin(), erasedKeys.end());
        // Removes repeats too: a key stands in the queue once for its commit and once more for
        // each later write release not yet archived.
        std::erase_if(m_archiveQueue, [&](CEntityKey queued) {
            return std::binary_search(erasedKeys.begin(), erasedKeys.end(), queued);
        });
    }
    return erased;
}

// The archiver calls this while its read hold still stands. No writer can have changed the entity
// since the record was written, so memory and file agree when the bit is set.
bool CEntityStore::MarkWritten(CEntityKey key)
{
    CSpinLockGuard storeLock(m_storeLock);
    SRecord* record = FindRecord(key);
    // An uncommitted entity is refused, which keeps state 2, written but not committed, from
    // arising.
    if (!record || !(record->attributes.state & CEntityStoreAttributes::kCommitted))
        return false;
    record->attributes.state =
        CEntityStoreAttributes::kCommitted | CEntityStoreAttributes::kWrittenToPageFile;
    return true;
}

// Nothing is saved here; the entity can go because the paging file has its newest state. The
// record stays, so the key, its type and its attributes remain known and the next acquire reads
// the entity back.
bool CEntityStore::DropEntity(CEntityKey key)
{
    constexpr std::uint8_t kWritten =
        CEntityStoreAttributes::kCommitted | CEntityStoreAttributes::kWrittenToPageFile;
    CSpinLockGuard storeLock(m_storeLock);
    SRecord* record = FindRecord(key);
    // The whole state must be 3. State 1 means that the newest version is only in memory, and 7
    // that the entity is out already.
    if (!record || record->attributes.state != kWritten || IsHeld(*record))
        return false;
    record->entity.Reset();
    // State 7 is what makes PageIn go to the file; the entity and the state change under one lock,
    // so no acquirer sees an empty record that claims to be loaded.
    record->attributes.state = kPagedOutState;
    return true;
}

// The copy includes the lock marks and may be out of date as soon as the lock is free, so it suits
// watching and not deciding who may touch the entity.
std::optional<CEntityStoreAttributes> CEntityStore::FindAttributes(CEntityKey key)
{
    CSpinLockGuard storeLock(m_storeLock);
    const SRecord* record = FindRecord(key);
    if (!record)
        return std::nullopt;
    return record->attributes;
}

// Lists paged-out entities too, since dropping one leaves the index alone, but not reserved keys,
// which enter the index on insert. The set is copied so that the caller can walk it without the
// lock; an unknown type gives an empty list.
EntityList CEntityStore::GetKeysOfType(std::int32_t typeNumber)
{
    CSpinLockGuard storeLock(m_storeLock);
    EntityList keys(true);
    const auto found = m_typeIndex.find(typeNumber);
    if (found != m_typeIndex.end())
        keys.Unite(found->second);
    return keys;
}

// The front is the oldest entry, and a key may occur more than once.
std::vector<CEntityKey> CEntityStore::GetArchiveQueue()
{
    CSpinLockGuard storeLock(m_storeLock);
    return {m_archiveQueue.begin(), m_archiveQueue.end()};
}

// Adds the bookkeeping of a new entity to the base class's insert. An entity read back from the
// paging file does not come this way, because the store knows its type and key already.
bool CEntityStore::Insert(const CEntityKey& key, std::unique_ptr<CEntityBase>& entity)
{
    // Read first: the pointer is passed on by reference and may have been emptied when the base
    // class returns.
    const std::int32_t typeNumber = entity->GetTypeNumber();
    // Nothing is noted on failure, so the index lists no key whose insert was refused.
    if (!CAtomicStore::Insert(key, entity))
        return false;
    // The record is there for certain, as the insert has just succeeded under the same lock.
    FindRecord(key)->attributes.typeNumber = typeNumber;
    NoteTypeChange(typeNumber);
    // The arguments build a sorted key set for the first key of a type; for a later one
    // try_emplace ignores them and gives the existing set.
    m_typeIndex.try_emplace(typeNumber, kEntityType, true).first->second.Add(key);
    // Callers may bring their own keys, in any order, so the mark moves up but not down: after 57,
    // inserting 12 leaves it at 57.
    m_highestKey = std::max(m_highestKey, key);
    return true;
}

// Runs with the store lock held. Null can mean no record, an entity that could not be put back, or
// a hold that stands in the way; AcquireEntity tells these apart afterwards. It raises an error
// when a paged-out entity cannot be read.
CEntityBase* CEntityStore::Acquire(const CEntityKey& key, int mode)
{
    // Every read and write of an entity comes here: the key is looked up once.
    SRecord* record = FindRecord(key);
    // The entity must be back in memory before the hold is given, as the caller gets a plain
    // pointer to it.
    if (!record || !PageIn(key, *record))
        return nullptr;
    return AcquireRecord(*record, mode);
}

// Besides giving the hold back, this is where a changed entity becomes due for writing again. A
// read release sets the time of last use and queues nothing.
bool CEntityStore::Release(const CEntityKey& key)
{
    SRecord* record = FindRecord(key);
    // A release without a hold is refused before the state, the queue or the time of use is
    // touched.
    if (!record || !IsHeld(*record))
        return false;
    // The flag is read while the hold still stands, since giving a write hold back clears it.
    if (record->attributes.writeHeld)
        NoteTypeChange(record->attributes.typeNumber);
    // Every write release of a committed entity is written again, and until
    // then its newest state is only in memory: the pager must not drop it.
    if (record->attributes.writeHeld &&
        (record->attributes.state & CEntityStoreAttributes::kCommitted)) {
        // Drops the written bit: 3 becomes 1, so the pager leaves the entity in memory until the
        // archiver has been round. An uncommitted entity is not queued here; its commit does that.
        record->attributes.state = CEntityStoreAttributes::kCommitted;
        // Queued without looking for an earlier entry, so two write releases before the archiver's
        // turn leave the key in the queue twice.
        m_archiveQueue.push_back(key);
        // Waking it before the hold is given back does no harm: the archiver needs the store lock,
        // which the caller keeps until the release is complete.
        m_lazyPaging->WakeArchiver();
    }
    // Set on release, so the idle time runs from the end of the last use and not from its start.
    // The archiver's own release comes here too and makes a freshly written entity count as just
    // used.
    record->attributes.lastUse = m_lazyPaging->Now();
    return ReleaseRecord(key, *record);
}

// The single erase for callers that hold the store lock already. It cannot wait, so a key the
// archiver is reading is refused like one held by another thread; EraseEntities waits for that
// case.
bool CEntityStore::Erase(const CEntityKey& key)
{
    const SRecord* record = FindRecord(key);
    const std::int32_t typeNumber = record ? record->attributes.typeNumber : kTypeUnknownEntity;
    if (!CAtomicStore::Erase(key))
        return false;
    NoteTypeChange(typeNumber);
    EntityList erased;
    erased.Add(key);
    RemoveFromTypeIndex(typeNumber, erased);
    // Removes every entry of the key, as it may be queued more than once.
    std::erase(m_archiveQueue, key);
    return true;
}

// Expects the store lock held, like the two erase paths that call it. A type without an entry is
// no error, because a key that was reserved but not inserted is not in the index.
void CEntityStore::RemoveFromTypeIndex(std::int32_t typeNumber, const MSet<CEntityKey>& keys)
{
    const auto found = m_typeIndex.find(typeNumber);
    if (found == m_typeIndex.end())
        return;
    found->second.Subtract(keys);
    // Empty sets are taken out, so the index keeps entries for types that still have keys. The
    // iterator is of no use after the erase.
    if (found->second.IsEmpty())
        m_typeIndex.erase(found);
}

// True also means that there was nothing to do, as for an entity that is in memory or a key that
// is merely reserved.
bool CEntityStore::PageIn(CEntityKey key)
{
    SRecord* record = FindRecord(key);
    return record && PageIn(key, *record);
}

// Reads the record with the store lock held, so other users of the store stand still meanwhile and
// no second thread can page the same key in. Either the entity is back and the state says so, or
// the state stays paged out.
bool CEntityStore::PageIn(CEntityKey key, SRecord& record)
{
    // All three bits must be set: states 0, 1 and 3 leave here without touching the file.
    if ((record.attributes.state & kPagedOutState) != kPagedOutState)
        return true;
    // Without its record, or with one of another type, the entity can never
    // come back: every waiting acquirer would wait for ever.
    std::unique_ptr<CEntityBase> entity = m_pageFile ? m_pageFile->ReadEntityRecord(key) : nullptr;
    // The type is compared with the one noted at insert, because holders and the type index rely
    // on a key keeping its type. An error is raised instead of answering false, so that a waiting
    // acquirer gets out of its loop.
    if (!entity || entity->GetTypeNumber() != record.attributes.typeNumber)
        ThrowSourceLocationException(kMsgPagedEntityMissing);
    // The base class is called directly, since the type index and the highest key already cover
    // this entity and nothing about its type has changed.
    if (!CAtomicStore::Insert(key, entity))
        return false;
    // Back to 3 and not 1: memory and file are the same, so the entity may be dropped again
    // without another write.
    record.attributes.state =
        CEntityStoreAttributes::kCommitted | CEntityStoreAttributes::kWrittenToPageFile;
    return true;
}

// One round of the archiver in three steps: pick a key and take a read hold under the store lock,
// write the record without that lock, then take the lock again to drop the queue entry. Other
// threads can use the store during the slow write, and the hold keeps the entity unchanged and in
// memory.
CEntityStore::EArchiveStep CEntityStore::ArchiveNext()
{
    CEntityKey key = kNoEntity;
    CEntityBase* entity = nullptr;
    {
        CSpinLockGuard storeLock(m_storeLock);
        // A failed file stays failed: nothing in this class clears the flag. Entities not yet
        // written keep state 1 and so stay in memory, while those written before can still be read
        // back.
        if (m_archiveFailed || !m_pageFile)
            return EArchiveStep::kFileFailed;
        // A key held by a writer waits its turn; the keys behind it go first,
        // and with none left the archiver sleeps until a release wakes it.
        for (const CEntityKey queued : m_archiveQueue) {
            // Acquire may have to page the entity in: a key queued twice can be written for its
            // first entry and dropped before its second is reached. The error is caught per key so
            // that one bad record does not keep the keys behind it from being written.
            try {
                entity = Acquire(queued, kAcquireRead);
            } catch (const CException&) {
                // A paged-out entity that cannot be read back has nothing
                // newer to write; its acquirer gets the error.
                entity = nullptr;
            }
            if (entity) {
                key = queued;
                // Set under the same lock as the hold, so EraseEntities cannot find the key held
                // without also seeing that the archiver is the holder.
                m_archivingKey = key;
                break;
            }
        }
    }
    // Either the queue is empty or its keys are all write-held or unreadable. Their entries stay
    // for a later round.
    if (!entity)
        return EArchiveStep::kNothingToWrite;
    // The read count keeps writers out while the record is written; it goes
    // back under the store lock with the queue entry.
    struct SReadHold
    {
        // A reference to the store, as a local struct has no access to the object whose method it
        // stands in.
        CEntityStore& store;
        CEntityKey key;
        // Gives the hold back on every way out of the function, exceptions that are not caught
        // here included; a hold left behind would shut writers out for good.
        ~SReadHold()
        {
            // The guards further down are declared after this object and so end before it; the
            // lock is free again when it is taken here.
            CSpinLockGuard storeLock(store.m_storeLock);
            // Cleared together with the release, so an eraser woken by it sees the key neither
            // held nor marked.
            store.m_archivingKey = kNoEntity;
            store.Release(key);
        }
    } hold{*this, key};
    // Also the answer for an entity that refused to be saved, since its queue entry is gone and
    // the round did move on.
    const EArchiveStep step = EArchiveStep::kWritten;
    try {
        // No store lock is held here, just the read count. The order with the next line matters:
        // marking first would let a failed write pass for a good copy, and the pager could drop
        // the only one.
        m_pageFile->WriteEntityRecord(*entity, false);
        MarkWritten(key);
    } catch (const CFileException& error) {
        // This handler stands first because handlers are tried in order and the next one takes any
        // CException. A file error stops the archiver, while an error of one entity costs only
        // that entity.
        CLogFilePtr(kLogError, entity->GetDatabase())
            .AppendString(MessageText(kMsgPageFileWriteFailed, ExceptionText(error).c_str()));
        CSpinLockGuard storeLock(m_storeLock);
        // The key stays in the queue, but later rounds leave at the top of this method.
        m_archiveFailed = true;
        return EArchiveStep::kFileFailed;
    } catch (const CException& error) {
        // The entity was not marked written, so it keeps state 1 and the pager leaves it in
        // memory. The code below still removes its entry, or each round would try it and fail
        // again; the next write release queues it anew.
        CLogFilePtr(kLogError, entity->GetDatabase())
            .AppendString(MessageText(kMsgPageFileEntitySkipped,
                                      static_cast<unsigned long long>(key),
                                      ExceptionText(error).c_str()));
    }
    CSpinLockGuard storeLock(m_storeLock);
    // Looked up again, because other threads may have added or removed entries while the lock was
    // free, and that makes a deque's iterators invalid. The first match is removed and a repeat
    // further back stays, which leads to one more write of the same entity.
    const auto processed = std::ranges::find(m_archiveQueue, key);
    if (processed != m_archiveQueue.end())
        m_archiveQueue.erase(processed);
    return step;
}

// Collects candidates in one pass under the lock, then drops them one at a time with the lock
// taken anew for each, so that acquirers are not shut out for the whole round. It writes nothing:
// the candidates are entities whose copy in the paging file is up to date.
std::size_t CEntityStore::PageOutIdle(std::int64_t now, const SPagerSettings& settings)
{
    constexpr std::uint8_t kWritten =
        CEntityStoreAttributes::kCommitted | CEntityStoreAttributes::kWrittenToPageFile;
    // Example: at time 1000 with an age of 300 the limit is 700; an entity last released at 699
    // may go, one released at 700 stays.
    const std::int64_t idleBefore = now - settings.age;
    // One test for both passes, so the second cannot apply a looser rule than the first. The state
    // must be 3, there must be an entity to drop, and nobody may hold it.
    const auto idle = [&](const SRecord& record) {
        return record.attributes.state == kWritten && record.entity &&
               record.attributes.holders < 1 && record.attributes.lastUse < idleBefore;
    };
    std::vector<CEntityKey> candidates;
    {
        CSpinLockGuard storeLock(m_storeLock);
        for (const auto& [key, record] : m_records) {
            if (!idle(record))
                continue;
            candidates.push_back(key);
            if (candidates.size() > settings.batchLimit)
                break;
        }
    }
    std::size_t dropped = 0;
    for (const CEntityKey key : candidates) {
        // Looked at before each key, so a shutdown does not wait for the rest of the batch. The
        // answer still counts those already dropped.
        if (m_stopEvent && m_stopEvent->IsSignalled())
            break;
        CSpinLockGuard storeLock(m_storeLock);
        SRecord* record = FindRecord(key);
        // The lock was free since the first pass: the key may have been erased, acquired, or
        // changed and queued again in between, and then it must stay.
        if (!record || !idle(*record))
            continue;
        record->entity.Reset();
        record->attributes.state = kPagedOutState;
        ++dropped;
    }
    return dropped;
}

// Must not be called with the store lock held: the threads' rounds take that lock, and a stop that
// waits for them would not end.
void CEntityStore::StopLazyThreads()
{
    m_lazyPaging->Stop();
}
