/*
 * Drives the entity store step by step through its record states: reserved, free, read, held for
 * writing, paged out and erased. The fixture starts no background threads, so archiving and paging
 * happen only where a test calls for them, and a fake paging file decides what a read from disk
 * gives back. Helpers take the store lock around the calls that need it, while acquiring goes
 * through the static entry point with or without waiting. Tests that involve a second thread use
 * flags and joins to fix the order that matters. The last two tests cover the release event and
 * the spin lock on their own.
 */
#include "Database/EntityStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "Database/DatabaseMessages.h"
#include "Database/EntityPageFile.h"
#include "Database/ReleaseEvent.h"
#include "Platform/SpinLock.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"

namespace {

// Counts the notifications of each key.
class CCountingNotifier : public CEntityStore::CNotifier
{
public:
    void Notify(const CEntityKey& key) override { ++m_counts[key]; }
    int Count(CEntityKey key) const
    {
        const auto found = m_counts.find(key);
        // A key never notified counts as 0 and is not added to the map, which keeps this method
        // const.
        return found == m_counts.end() ? 0 : found->second;
    }

private:
    std::map<CEntityKey, int> m_counts;
};

// A paging file that hands out what the test put in it.
class CFakePageFile : public EntityPageFile
{
public:
    // Answers from the table alone, whatever was paged out before. A key without an entry gives
    // null, and the key is set here because the maker functions build entities without one.
    std::unique_ptr<CEntityBase> ReadEntityRecord(CEntityKey key) override
    {
        const auto found = records.find(key);
        if (found == records.end())
            return nullptr;
        auto entity = found->second();
        entity->SetKey(key);
        return entity;
    }

    // Maker functions rather than entities, so that each read can hand over a new object that the
    // caller owns.
    std::map<CEntityKey, std::unique_ptr<CEntityBase> (*)()> records;
};

class CEntityStoreTest : public ::testing::Test
{
protected:
    CEntityStoreTest()
        : store(&pageFile, nullptr,
                SPagingEnvironment{.now = {}, .memoryLoad = {}, .startThreads = false})
    {
    }

    // Keeps a raw pointer before ownership passes to the store, so tests can compare it with what
    // an acquire answers. It stays valid only until the entity is dropped or erased.
    CTestEntity* Insert(CEntityKey key)
    {
        auto made = std::make_unique<CTestEntity>();
        CTestEntity* raw = made.get();
        std::unique_ptr<CEntityBase> entity = std::move(made);
        raw->SetKey(key);
        CSpinLockGuard lock(store.StoreLock());
        EXPECT_TRUE(store.Insert(key, entity));
        return raw;
    }
    // Asks without waiting, so a hold that cannot be had at once gives null instead of blocking
    // the test.
    CEntityBase* Acquire(CEntityKey key, int mode)
    {
        return CEntityStore::AcquireEntity(store, key, mode, false);
    }
    bool Release(CEntityKey key)
    {
        CSpinLockGuard lock(store.StoreLock());
        return store.Release(key);
    }
    bool Erase(CEntityKey key)
    {
        CSpinLockGuard lock(store.StoreLock());
        return store.Erase(key);
    }
    // Needs a key that has a record; the attributes are used without a null check, here and in
    // WriteHeld.
    std::int32_t Holders(CEntityKey key) { return store.FindAttributes(key)->holders; }
    bool WriteHeld(CEntityKey key) { return store.FindAttributes(key)->writeHeld; }
    // Brings a key to the paged-out state as the archiver and the pager do.
    void PageOut(CEntityKey key)
    {
        // The order matters: the commit brings the key to state 1, the written mark to 3, and the
        // drop to 7. An ASSERT that fails here leaves only this helper, not the calling test.
        store.CommitEntity(key);
        ASSERT_TRUE(store.MarkWritten(key));
        ASSERT_TRUE(store.DropEntity(key));
    }

    // Declared before the store, which gets its address: it is built first and destroyed last.
    CFakePageFile pageFile;
    CEntityStore store;
};

TEST_F(CEntityStoreTest, ReadersShareAndWriterExcludes)
{
    CTestEntity* entity = Insert(1);
    EXPECT_EQ(Acquire(1, kAcquireRead), entity);
    EXPECT_EQ(Acquire(1, kAcquireRead), entity);
    EXPECT_EQ(Holders(1), 2);
    EXPECT_EQ(Acquire(1, kAcquireWrite), nullptr);
    Release(1);
    // One of the two readers is still inside, so the writer is refused until the count reaches 0.
    EXPECT_EQ(Acquire(1, kAcquireWrite), nullptr);
    Release(1);

    EXPECT_EQ(Acquire(1, kAcquireWrite), entity);
    EXPECT_EQ(Holders(1), 1);
    EXPECT_TRUE(WriteHeld(1));
    EXPECT_EQ(Acquire(1, kAcquireRead), nullptr);
    // A peek is answered even while a writer holds the entity, and it leaves the holder count as
    // it was.
    EXPECT_EQ(Acquire(1, kAcquirePeek), entity);
    EXPECT_EQ(Holders(1), 1);
}

TEST_F(CEntityStoreTest, WriteReleaseNotifiesAndQueuesCommittedKey)
{
    Insert(4);
    CCountingNotifier observer;
    store.AddObserver(4, &observer);

    Acquire(4, kAcquireWrite);
    Release(4);
    EXPECT_EQ(observer.Count(4), 1);
    EXPECT_TRUE(store.GetArchiveQueue().empty()) << "not committed yet";

    store.CommitEntity(4);
    // The second commit of a key does nothing: one more notification in total and a single queue
    // entry.
    store.CommitEntity(4);
    EXPECT_EQ(observer.Count(4), 2);
    EXPECT_EQ(store.GetArchiveQueue(), std::vector<CEntityKey>{4});
    EXPECT_TRUE(store.IsCommitted(4));

    Acquire(4, kAcquireRead);
    Release(4);
    EXPECT_EQ(observer.Count(4), 2) << "a reader's release tells nobody";
    EXPECT_EQ(store.GetArchiveQueue().size(), 1u);

    Acquire(4, kAcquireWrite);
    Release(4);
    EXPECT_EQ(Holders(4), 0);
    EXPECT_FALSE(WriteHeld(4));
    EXPECT_EQ(observer.Count(4), 3);
    // A write release of a committed key queues it again even though it is still waiting there, so
    // the same key stands twice.
    EXPECT_EQ(store.GetArchiveQueue(), (std::vector<CEntityKey>{4, 4}));
    EXPECT_GT(store.FindAttributes(4)->lastUse, 0);

    store.RemoveObserver(4, &observer);
    Acquire(4, kAcquireWrite);
    Release(4);
    EXPECT_EQ(observer.Count(4), 3);
}

TEST_F(CEntityStoreTest, ReleaseWithoutHolderChangesNothing)
{
    const std::uint64_t pulses = store.ReleaseEvent().PulseCount();
    EXPECT_FALSE(Release(77)) << "no record";

    Insert(5);
    EXPECT_FALSE(Release(5)) << "free entity";
    EXPECT_EQ(Holders(5), 0);
    // Had the refused release taken the count from 0 to -1, the record would look like a reserved
    // one, and this write acquire would get null.
    EXPECT_NE(Acquire(5, kAcquireWrite), nullptr) << "lock state still sound";
    Release(5);

    ASSERT_TRUE(store.ReserveKey(6));
    EXPECT_FALSE(Release(6)) << "reserved record";
    // A reserved record is marked by -1 holders together with the write flag, which keeps readers
    // and writers out until an entity is inserted.
    EXPECT_EQ(Holders(6), -1);
    EXPECT_TRUE(WriteHeld(6));
    // Four releases were tried, for keys 77, 5, 5 and 6; only the second one for key 5 had a hold
    // to give back.
    EXPECT_EQ(store.ReleaseEvent().PulseCount(), pulses + 1) << "only the real release pulsed";
}

TEST_F(CEntityStoreTest, ReservedKeyWaitsForInsert)
{
    EXPECT_EQ(CEntityStore::AcquireEntity(store, 3, kAcquireRead, true), nullptr)
        << "no record: null at once";
    ASSERT_TRUE(store.ReserveKey(3));
    EXPECT_FALSE(store.ReserveKey(3));
    EXPECT_EQ(store.GetEntityType(3), kTypeUnknownEntity);
    EXPECT_EQ(Acquire(3, kAcquireRead), nullptr);

    CEntityBase* got = nullptr;
    // The thread may ask before or after the insert below. Either way it must end with the entity:
    // by waking from its wait, or by finding the record already filled.
    std::thread reader([&] { got = CEntityStore::AcquireEntity(store, 3, kAcquireRead, true); });
    CTestEntity* entity = Insert(3);
    reader.join();
    EXPECT_EQ(got, entity);
    // The hold taken by the reader thread outlives that thread, as nothing has released it.
    EXPECT_EQ(Holders(3), 1);
    EXPECT_EQ(store.GetEntityType(3), kTypeTestEntity);
}

TEST_F(CEntityStoreTest, WaiterOfErasedKeyGetsNull)
{
    ASSERT_TRUE(store.ReserveKey(3));
    CTestEntity sentinel;  // an address no acquire answers
    CEntityBase* got = &sentinel;
    std::thread reader([&] { got = CEntityStore::AcquireEntity(store, 3, kAcquireWrite, true); });
    // If the reader already waits, the erase must wake it; if it comes later, it finds no record.
    // Both ways lead to null.
    EXPECT_TRUE(Erase(3));
    reader.join();
    EXPECT_EQ(got, nullptr);
}

TEST_F(CEntityStoreTest, InsertTakesOnlyKeysWithoutEntity)
{
    Insert(2);
    std::unique_ptr<CEntityBase> second = std::make_unique<CTestEntity>();
    {
        // The guard ends with this block, before the Insert helper below locks the store again.
        CSpinLockGuard lock(store.StoreLock());
        EXPECT_FALSE(store.Insert(2, second));
    }
    EXPECT_NE(second, nullptr) << "a refused entity stays with the caller";

    store.ReserveKey(8);
    // A reservation holds no entity yet, so the insert is accepted and takes the holder count from
    // -1 to 0.
    Insert(8);
    EXPECT_EQ(Holders(8), 0);
    EXPECT_FALSE(WriteHeld(8));
}

TEST_F(CEntityStoreTest, NewKeyFollowsHighestInsertedKey)
{
    Insert(5);
    Insert(9);
    store.ReserveKey(20);
    // Reserving 20 does not move the counter: the highest inserted key is 9, so 10 comes next. The
    // following call gives 11 although nothing was inserted under 10.
    EXPECT_EQ(store.NewKey(), 10u);
    EXPECT_EQ(store.NewKey(), 11u);
}

TEST_F(CEntityStoreTest, EraseRefusesHeldEntity)
{
    Insert(1);
    store.CommitEntity(1);
    Acquire(1, kAcquireRead);
    EXPECT_FALSE(Erase(1));
    // The refused erase leaves the record whole, still listed under its type.
    EXPECT_EQ(store.GetEntityType(1), kTypeTestEntity);
    Release(1);

    Insert(5);
    EXPECT_EQ(store.GetKeysOfType(kTypeTestEntity).Elements(), (std::vector<CEntityKey>{1, 5}));
    EXPECT_TRUE(Erase(1));
    EXPECT_EQ(store.GetEntityType(1), kTypeUnknownEntity);
    // Erasing also takes the key out of the archive queue, where the commit had put it.
    EXPECT_TRUE(store.GetArchiveQueue().empty());
    EXPECT_EQ(store.GetKeysOfType(kTypeTestEntity).Elements(), std::vector<CEntityKey>{5});
    EXPECT_TRUE(Erase(5));
    EXPECT_TRUE(store.GetKeysOfType(kTypeTestEntity).IsEmpty());

    store.ReserveKey(2);
    // A reservation can be erased although it has -1 holders and the write flag set; the second
    // try finds no record and answers false.
    EXPECT_TRUE(Erase(2));
    EXPECT_FALSE(Erase(2));
}

TEST_F(CEntityStoreTest, EraseEntitiesStopsAtHeldEntity)
{
    for (CEntityKey key = 1; key <= 4; ++key) {
        Insert(key);
        store.CommitEntity(key);
    }
    Acquire(3, kAcquireRead);
    // Keys go in the order given: 2 and 1 are erased, 3 is held and ends the run, and 4 is never
    // reached. What was erased before the stop is not brought back.
    const std::vector<CEntityKey> keys = {2, 1, 3, 4};
    EXPECT_FALSE(store.EraseEntities(keys));
    EXPECT_EQ(store.GetEntityType(1), kTypeUnknownEntity);
    EXPECT_EQ(store.GetEntityType(2), kTypeUnknownEntity);
    EXPECT_EQ(store.GetEntityType(3), kTypeTestEntity);
    EXPECT_EQ(store.GetEntityType(4), kTypeTestEntity);
    EXPECT_EQ(store.GetKeysOfType(kTypeTestEntity).Elements(), (std::vector<CEntityKey>{3, 4}));
    EXPECT_EQ(store.GetArchiveQueue(), (std::vector<CEntityKey>{3, 4}));
    // An empty list has nothing that could refuse, so it counts as success.
    EXPECT_TRUE(store.EraseEntities({}));
    Release(3);
    EXPECT_TRUE(store.EraseEntities(std::vector<CEntityKey>{4, 3}));
    EXPECT_TRUE(store.GetKeysOfType(kTypeTestEntity).IsEmpty());
}

TEST_F(CEntityStoreTest, PeekPagesInWithoutCounting)
{
    pageFile.records[7] = []() -> std::unique_ptr<CEntityBase> {
        return std::make_unique<CTestEntity>();
    };
    Insert(7);
    PageOut(7);
    EXPECT_EQ(store.FindAttributes(7)->state, 7);
    // A key already paged out has no entity in memory to drop, so a second drop is refused.
    EXPECT_FALSE(store.DropEntity(7));

    CEntityBase* entity = Acquire(7, kAcquirePeek);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetKey(), 7u);
    EXPECT_EQ(Holders(7), 0);
    // Back at 3, the state it had before the drop: in memory with its record written, so it could
    // be dropped again without a new write.
    EXPECT_EQ(store.FindAttributes(7)->state, 3);
}

TEST_F(CEntityStoreTest, HeldEntityIsNotDropped)
{
    Insert(7);
    store.CommitEntity(7);
    store.MarkWritten(7);
    Acquire(7, kAcquireRead);
    EXPECT_FALSE(store.DropEntity(7));
    Release(7);
    // A read release does not undo the written mark, so the drop goes through as soon as the count
    // is 0.
    EXPECT_TRUE(store.DropEntity(7));
}

// A paged-out entity that cannot be read back would otherwise make every
// waiting acquirer wait for ever.
TEST_F(CEntityStoreTest, UnreadablePagedOutEntityRaises)
{
    // Key 9 reads back as a geometry although a plain test entity was inserted, while key 8 has no
    // entry and reads as null. Both must end in the same error.
    pageFile.records[9] = []() -> std::unique_ptr<CEntityBase> {
        return std::make_unique<CTestGeometry>();
    };
    Insert(8);
    PageOut(8);
    Insert(9);
    PageOut(9);
    const char* expected =
        "An entity that was moved out of memory is missing from the paging file. "
        "[exception thrown from Database\\EntityStore, line N.]";
    for (CEntityKey key : {8, 9}) {
        SCOPED_TRACE(key);
        // The line number in the message is masked, so edits to the store's source do not break
        // the comparison.
        EXPECT_EQ(MaskedLine(FailureText([&] {
                                 CEntityStore::AcquireEntity(store, key, kAcquireRead, true);
                             }),
                             "Database\\EntityStore"),
                  expected);
        // A failed read leaves the key marked as paged out rather than half loaded.
        EXPECT_EQ(store.FindAttributes(key)->state, 7);
    }
    // The store lock was let go on the way out.
    EXPECT_EQ(Acquire(1, kAcquireRead), nullptr);
}

// A thread asking with wait for what it holds itself would wait for ever.
TEST_F(CEntityStoreTest, WaitingForOwnHoldRaises)
{
    struct Case
    {
        const char* name;
        int held;
        int asked;
    };
    // Read after read is missing because readers share, so a second one gets its hold at once.
    const Case cases[] = {
        {"write after read", kAcquireRead, kAcquireWrite},
        {"write after write", kAcquireWrite, kAcquireWrite},
        {"read after write", kAcquireWrite, kAcquireRead},
    };
    Insert(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Acquire(1, c.held), nullptr);
        EXPECT_EQ(
            MaskedLine(FailureText([&] { CEntityStore::AcquireEntity(store, 1, c.asked, true); }),
                       "Database\\EntityStore"),
            "The entity is already held by this thread; waiting for it would never end. [exception "
            "thrown from Database\\EntityStore, line N.]");
        EXPECT_EQ(Acquire(1, c.asked), nullptr) << "without wait: null, as before";
        // Neither the raise nor the null answer added a hold, so the single release below frees
        // the entity for the next case.
        EXPECT_EQ(Holders(1), 1);
        Release(1);
    }
}

TEST_F(CEntityStoreTest, WriterWaitsForReaderOfAnotherThread)
{
    Insert(1);
    std::atomic<bool> readerHolds = false;
    std::atomic<bool> writerAsks = false;
    std::atomic<bool> readerDone = false;
    std::thread reader([&] {
        Acquire(1, kAcquireRead);
        readerHolds = true;
        while (!writerAsks)
            std::this_thread::yield();
        // Set before the release: once the writer gets its hold, the flag must already be true.
        // Set afterwards, the writer could get in first and the check would fail by chance.
        readerDone = true;
        Release(1);
    });
    while (!readerHolds)
        std::this_thread::yield();
    // The reader cannot let go before writerAsks is set, so this refusal does not depend on
    // timing.
    EXPECT_EQ(Acquire(1, kAcquireWrite), nullptr);
    writerAsks = true;
    EXPECT_NE(CEntityStore::AcquireEntity(store, 1, kAcquireWrite, true), nullptr);
    EXPECT_TRUE(readerDone);
    reader.join();
    EXPECT_TRUE(WriteHeld(1));
}

// Lookups go through a small cache of records found lately, a slot per key
// modulo its size: keys that share a slot, and a key erased and inserted
// again, must each still reach their own record.
TEST_F(CEntityStoreTest, KeysSharingALookupSlotKeepTheirOwnRecords)
{
    constexpr CEntityKey kSlots = 64;
    // The keys are 3, 67 and 131, which all leave 3 when divided by 64.
    const CEntityKey keys[] = {3, 3 + kSlots, 3 + 2 * kSlots};
    for (const CEntityKey key : keys)
        Insert(key);
    // Nested holds given back in turn, then out of turn.
    for (const CEntityKey key : keys)
        ASSERT_EQ(Acquire(key, kAcquireRead)->GetKey(), key);
    // The middle key goes first, so a release that trusted the slot's last record would lower the
    // wrong count.
    for (const CEntityKey key : {keys[1], keys[0], keys[2]}) {
        EXPECT_EQ(Holders(key), 1);
        EXPECT_TRUE(Release(key));
        EXPECT_EQ(Holders(key), 0);
    }
    // Both write holds exist at the same time; a lock shared by the slot would refuse the second.
    EXPECT_EQ(Acquire(keys[1], kAcquireWrite)->GetKey(), keys[1]);
    EXPECT_EQ(Acquire(keys[0], kAcquireWrite)->GetKey(), keys[0]) << "only the key's own lock";
    Release(keys[1]);
    Release(keys[0]);

    // An erased record is not found again through the slot it filled.
    ASSERT_NE(Acquire(keys[0], kAcquireRead), nullptr);
    Release(keys[0]);
    // The acquire just before left this key's record in the slot, so the erase has to clear it as
    // well as the tree entry.
    ASSERT_TRUE(Erase(keys[0]));
    EXPECT_EQ(Acquire(keys[0], kAcquireRead), nullptr);
    EXPECT_FALSE(Release(keys[0]));
    EXPECT_EQ(store.GetEntityType(keys[0]), kTypeUnknownEntity);
    CTestEntity* again = Insert(keys[0]);
    // The pointer must be that of the new entity, which shows that the lookup reached the new
    // record and not the erased one.
    EXPECT_EQ(Acquire(keys[0], kAcquireRead), again);
    EXPECT_EQ(Holders(keys[0]), 1);
    Release(keys[0]);
    ASSERT_TRUE(Erase(keys[2]));
    EXPECT_EQ(Acquire(keys[2], kAcquirePeek), nullptr);
    EXPECT_EQ(Acquire(keys[1], kAcquirePeek)->GetKey(), keys[1]);
}

// Keys asked in rising order are found by stepping on from the record found
// last: a key between two records, one past the steps tried, and records
// erased on the way must all answer as from the tree.
TEST_F(CEntityStoreTest, RisingKeysAreFoundAsFromTheTree)
{
    // The gaps at 12 and from 19 to 29 give absent keys with a record on both sides; the run from
    // 13 to 18 gives neighbours to step over.
    for (const CEntityKey key : {10, 11, 13, 14, 15, 16, 17, 18, 30})
        Insert(key);
    const struct
    {
        CEntityKey key;
        bool found;
        // Zero means nothing is erased. Otherwise the erase comes after the release, since a held
        // entity would be refused.
        CEntityKey erasedAfter;  // erased once the look is done
    } looks[] = {{10, true, 11}, {11, false, 0}, {12, false, 0}, {13, true, 13},
                 {14, true, 0},  {18, true, 0},  {19, false, 0}, {30, true, 0},
                 {31, false, 0}, {14, true, 30}, {30, false, 0}, {15, true, 0}};
    // After 10 is found, 11 is erased, so the next look must not reach it by stepping on. Key 13
    // is erased right after it was found itself, so the look for 14 starts from a record that is
    // gone. From 14 to 18 the search passes three records, and after 31 it has to go back down to
    // 14.
    for (const auto& l : looks) {
        CEntityBase* entity = Acquire(l.key, kAcquireRead);
        EXPECT_EQ(entity != nullptr, l.found) << l.key;
        if (entity) {
            EXPECT_EQ(entity->GetKey(), l.key);
            EXPECT_EQ(Holders(l.key), 1);
            EXPECT_TRUE(Release(l.key));
        }
        if (l.erasedAfter != kNoEntity) {
            ASSERT_TRUE(Erase(l.erasedAfter));
        }
    }
}

// A pulse costs no lock while nobody waits; one that comes while a waiter
// gets ready must still wake it. The waits here have no useful timeout, so
// a lost wake-up hangs the test instead of passing after the timeout.
TEST(CReleaseEvent, EveryPulseWakesTheWaiterOfItsTime)
{
    // One day in milliseconds, 86,400,000, which still fits in 32 bits.
    constexpr std::uint32_t kNoTimeout = 24u * 3600u * 1000u;
    constexpr int kRounds = 2000;
    CReleaseEvent event;
    std::atomic<int> ready = 0;
    std::thread waiter([&] {
        for (int round = 1; round <= kRounds; ++round) {
            // The count is read before the round is announced. A pulse sent after that makes the
            // count differ from seen, so the wait returns even if the pulse came first. Announced
            // earlier, the pulse could already be part of seen and the wait would not end.
            const std::uint64_t seen = event.PulseCount();
            ready = round;
            event.WaitForPulseAfter(seen, kNoTimeout);
        }
    });
    for (int round = 1; round <= kRounds; ++round) {
        // Holds back each pulse until the waiter has reached that round, so every round gets
        // exactly one.
        while (ready < round)
            std::this_thread::yield();
        event.Pulse();
    }
    waiter.join();
    EXPECT_EQ(event.PulseCount(), static_cast<std::uint64_t>(kRounds));
}

TEST(CSpinLock, ExcludesOtherThreads)
{
    SpinLockWord word{0};
    // Plain on purpose: without mutual exclusion, increments could be lost and the sum fall short
    // of 4 * 20000.
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                CSpinLockGuard lock(word);
                ++counter;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 80000);
    // The word is back at 0, the value it started with, once the last guard has gone.
    EXPECT_EQ(word.load(), 0u);
}

}  // namespace
