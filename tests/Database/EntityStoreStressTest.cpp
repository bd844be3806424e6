/*
 * Has several threads take random read and write holds on the entities of one store, then compares
 * what the store recorded with what each thread did. The main thread creates, observes and commits
 * the keys before a worker starts, so the workers only read the key list. While a hold lasts, the
 * worker marks itself in a record beside the entity, and a mark found where it must not be counts
 * as a violation. After the joins, entity counter, observer count and archive queue must agree
 * with the tally of writes.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Templates/EntityHolder.h"
#include "Support/TestEntities.h"

namespace {

constexpr int kThreads = 8;
constexpr int kKeys = 50;
constexpr int kAcquiresPerThread = 3000;

// Counts notifications; the store calls it under its observer lock.
class CCountingNotifier : public CEntityStore::CNotifier
{
public:
    void Notify(const CEntityKey&) override { ++count; }
    // A plain int will do: calls come one at a time, and the test reads it only after the workers
    // are joined.
    int count = 0;
};

// Who is inside each entity, kept beside it so that the store's own counts
// are not what the test checks them with.
struct SOccupancy
{
    std::atomic<int> readers{0};
    std::atomic<int> writers{0};
};

TEST(CEntityStore, ManyThreadsReadAndWriteConsistently)
{
    RegisterTestEntityTypes();
    CEntityDatabase database{
        SPagingEnvironment{.now = {}, .memoryLoad = {}, .startThreads = false}};
    CEntityStore& store = database.GetEntityStore();

    std::vector<CEntityKey> keys;
    // Sized up front because the store is handed the address of each element; growing the vector
    // later would leave those pointers dangling.
    std::vector<CCountingNotifier> observers(kKeys);
    for (int i = 0; i < kKeys; ++i) {
        CEntityKey key = kNoEntity;
        ASSERT_TRUE(database.CreateEntity(kTypeTestEntity, key));
        database.AddObserver(key, &observers[i]);
        store.CommitEntity(key);
        keys.push_back(key);
    }

    std::array<SOccupancy, kKeys> occupancy;
    std::atomic<int> violations = 0;
    // One row per thread, so the tally needs no atomics; the rows are added up only after the
    // joins.
    std::vector<std::array<int, kKeys>> writes(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // A fixed seed per thread makes the choices of key and mode repeatable, though not how
            // the threads interleave.
            std::mt19937 random(1234 + t);
            std::uniform_int_distribution<int> pickKey(0, kKeys - 1);
            std::bernoulli_distribution pickWrite(0.3);
            writes[t].fill(0);
            for (int i = 0; i < kAcquiresPerThread; ++i) {
                const int k = pickKey(random);
                SOccupancy& inside = occupancy[k];
                if (pickWrite(random)) {
                    CEntityHolderW<CTestEntity> holder;
                    holder.Attach(&database, keys[k]);
                    // A writer must be alone: the earlier writer count has to be 0 and no reader
                    // may be inside. Readers below check for writers only, since they may share.
                    if (inside.writers.fetch_add(1) != 0 || inside.readers.load() != 0)
                        ++violations;
                    ++holder->counter;
                    std::this_thread::yield();  // stay inside a while, so others queue up
                    // The mark goes before the holder's destructor gives up the hold. In the other
                    // order the next thread could enter while the old mark stood and count a false
                    // violation.
                    inside.writers.fetch_sub(1);
                    ++writes[t][k];
                } else {
                    CEntityHolderR<CTestEntity> holder(&database, keys[k]);
                    inside.readers.fetch_add(1);
                    if (inside.writers.load() != 0)
                        ++violations;
                    volatile int seen = holder->counter;
                    (void)seen;
                    std::this_thread::yield();
                    inside.readers.fetch_sub(1);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(violations, 0);
    std::map<CEntityKey, int> queued;
    for (const CEntityKey key : store.GetArchiveQueue())
        ++queued[key];
    for (int k = 0; k < kKeys; ++k) {
        int written = 0;
        for (int t = 0; t < kThreads; ++t)
            written += writes[t][k];
        CEntityHolderR<CTestEntity> holder(&database, keys[k]);
        EXPECT_EQ(holder->counter, written);
        // The commit told the observers and queued the key once; so did every
        // write release after it.
        EXPECT_EQ(observers[k].count, 1 + written);
        // A key written 40 times has counter 40, but 41 notifications and 41 places in the queue,
        // which keeps repeats.
        EXPECT_EQ(queued[keys[k]], 1 + written);
        // The one hold is the reader a few lines up; a higher count would mean a worker's hold was
        // not given back.
        EXPECT_EQ(database.GetEntityStore().FindAttributes(keys[k])->holders, 1);
    }
}

}  // namespace
