/*
 * Tests the typed references through which code reads and writes database entities: what they
 * count, when they refuse, and when they wait. The fixture's Create makes an entity, a test
 * attaches holders to it, and Holders and WriteHeld then read the store's own record, so the
 * checks do not depend on what a holder says of itself. Two tests set a writer on a second thread
 * against a reader on the test's thread, kept in step by atomic flags.
 */
#include <algorithm>
#include "Templates/EntityHolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Database/EntityDatabase.h"
#include "plans/Framework/EntityHolders.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"

namespace {

// gtest builds a new fixture for each test, so each starts with a database of its own, and no keys
// or counts carry over.
class CEntityHolderTest : public ::testing::Test
{
protected:
    CEntityHolderTest() { RegisterTestEntityTypes(); }

    CEntityKey Create(std::int32_t type)
    {
        // A failed creation is reported but does not stop the test; the key is returned either
        // way.
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(database.CreateEntity(type, key));
        return key;
    }
    std::int32_t Holders(CEntityKey key)
    {
        // The record is used without a null check, so the key must have one. The same holds for
        // WriteHeld.
        return database.GetEntityStore().FindAttributes(key)->holders;
    }
    bool WriteHeld(CEntityKey key)
    {
        return database.GetEntityStore().FindAttributes(key)->writeHeld;
    }

    // Holders local to a test body are destroyed before this member, so the database outlives
    // them.
    CEntityDatabase database;
};

// Both ways in are tried, the constructor and Acquire. The expected text includes the place and
// line number, which are part of the message.
TEST_F(CEntityHolderTest, ReadOfWrongClassRaisesAndGivesCountBack)
{
    const CEntityKey key = Create(kTypeTestEntity);
    EXPECT_EQ(FailureText([&] { CEntityHolderR<CGeometryBase> holder(&database, key); }),
              "Record is not of the expected type. [exception thrown from "
              "templates\\TypedDtbObjectPtrR, line 111.]");
    EXPECT_EQ(Holders(key), 0);

    CEntityHolderR<CPlanBase> plan;
    EXPECT_EQ(FailureText([&] { plan.Acquire(&database, key); }),
              "Record is not of the expected type. [exception thrown from "
              "templates\\TypedDtbObjectPtrR, line 111.]");
    EXPECT_FALSE(plan);
    // The holder is still alive here, so the count was given back by the failed Acquire itself and
    // not by a destructor.
    EXPECT_EQ(Holders(key), 0);
}

// The class last found to be a T answers for later entities of that class:
// an entity of another class must still be refused after it, and the
// reference's own class (every entity is one) takes any.
TEST_F(CEntityHolderTest, AClassFoundOnceAdmitsNoOtherClass)
{
    const CEntityKey geometry = Create(kTypeTestGeometry);
    const CEntityKey other = Create(kTypeTestEntity);
    // The order covers a refusal right after a success, a success after a refusal, and two
    // successes in a row.
    const struct
    {
        CEntityKey key;
        bool isGeometry;
    } reads[] = {
        {geometry, true}, {other, false}, {geometry, true}, {geometry, true}, {other, false}};
    for (const auto& r : reads) {
        const std::string failure =
            FailureText([&] { CEntityHolderR<CGeometryBase> holder(&database, r.key); });
        // FailureText gives "<no exception>" where nothing was thrown, so this asks that a read
        // succeeds exactly for the geometry.
        EXPECT_EQ(failure == "<no exception>", r.isGeometry) << r.key << ": " << failure;
        EXPECT_EQ(Holders(r.key), 0);
        CEntityHolderR<CEntityBase> any(&database, r.key);
        EXPECT_TRUE(any);
    }
}

TEST_F(CEntityHolderTest, WriteOfWrongClassRaisesAndGivesCountBack)
{
    const CEntityKey key = Create(kTypeTestEntity);
    CTypedDtbObjectPtrW<CPlanBase> plan;
    EXPECT_EQ(FailureText([&] { plan.Attach(&database, key); }),
              "Record is not of the expected type. [exception thrown from "
              "templates\\TypedDtbObjectPtrW, line 101.]");
    EXPECT_EQ(Holders(key), 0);
    // The write hold has to go as well as the count, while the reference itself still exists.
    EXPECT_FALSE(WriteHeld(key));
}

// The three failures share their wording and differ in the class or line named, which is what
// tells them apart.
TEST_F(CEntityHolderTest, MissingEntityRaisesWithItsLine)
{
    struct Case
    {
        const char* name;
        std::function<void()> attach;
        const char* text;
    };
    const Case cases[] = {
        {"read of a key without record",
         [&] { CEntityHolderR<CEntityBase> holder(&database, 4242); },
         "Record is not of expected type. [exception thrown from templates\\TypedDtbObjectPtrR, "
         "line 96.]"},
        {"read of key 0", [&] { CEntityHolderR<CEntityBase> holder(&database, kNoEntity); },
         "Record is not of expected type. [exception thrown from templates\\TypedDtbObjectPtrR, "
         "line 64.]"},
        {"write of a key without record",
         [&] {
             CTypedDtbObjectPtrW<CEntityBase> reference;
             reference.Attach(&database, 4242);
         },
         "Record is not of expected type. [exception thrown from templates\\TypedDtbObjectPtrW, "
         "line 86.]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FailureText(c.attach), c.text);
    }
    // Without a database, key 0 raises nothing, unlike key 0 with a database in the table above.
    EXPECT_EQ(FailureText([] { CEntityHolderR<CEntityBase> holder(nullptr, kNoEntity); }),
              "<no exception>");
}

// The constructor, Acquire and Attach name the same entity in turn, and the count must stay 1, not
// reach 3. Moving to another entity then takes the count along.
TEST_F(CEntityHolderTest, AttachingAgainKeepsOneCount)
{
    const CEntityKey key = Create(kTypeTestPlan);
    CEntityHolderR<CPlanBase> holder(&database, key);
    holder.Acquire(&database, key);
    holder.Attach(&database, key);
    EXPECT_EQ(Holders(key), 1);

    const CEntityKey other = Create(kTypeTestPlan);
    holder.Acquire(&database, other);
    EXPECT_EQ(Holders(key), 0) << "the previous entity was given back";
    EXPECT_EQ(Holders(other), 1);
    EXPECT_EQ(holder->GetKey(), other);
}

TEST_F(CEntityHolderTest, AttachWithoutWaitKeepsPreviousEntity)
{
    const CEntityKey first = Create(kTypeTestEntity);
    const CEntityKey locked = Create(kTypeTestEntity);
    CEntityHolderR<CTestEntity> holder(&database, first);

    std::atomic<bool> writerHolds = false;
    std::atomic<bool> letGo = false;
    // The write reference lives until the lambda returns, so the entity stays locked until letGo
    // is set.
    std::thread writer([&] {
        CEntityHolderW<CTestEntity> write;
        write.Attach(&database, locked);
        writerHolds = true;
        while (!letGo)
            std::this_thread::yield();
    });
    // Without this wait the attach below could come before the writer's and succeed.
    while (!writerHolds)
        std::this_thread::yield();
    // The last argument, false, asks not to wait: the call returns false at once and leaves the
    // holder on its first entity.
    EXPECT_FALSE(holder.Attach(&database, locked, false));
    EXPECT_EQ(holder->GetKey(), first);
    // Must come before the join, which would otherwise wait forever for the spinning writer.
    letGo = true;
    writer.join();
}

TEST_F(CEntityHolderTest, ReadWaitsForWriterOfAnotherThread)
{
    const CEntityKey key = Create(kTypeTestPlan);
    std::atomic<bool> writerHolds = false;
    std::atomic<bool> readerAsks = false;
    std::atomic<bool> writerDone = false;
    std::thread writer([&] {
        CEntityHolderW<CPlanBase> write;
        write.Attach(&database, key);
        writerHolds = true;
        while (!readerAsks)
            std::this_thread::yield();
        // Set while the write reference is still in scope, so a reader admitted after its release
        // must find it true.
        writerDone = true;
    });
    while (!writerHolds)
        std::this_thread::yield();
    readerAsks = true;
    CEntityHolderR<CPlanBase> holder;
    holder.Acquire(&database, key);
    EXPECT_TRUE(writerDone) << "the reader got in only after the writer";
    writer.join();
    // With the writer joined, the one count left is the reader's.
    EXPECT_EQ(Holders(key), 1);
    EXPECT_FALSE(WriteHeld(key));
}

// Two references of different classes to one entity count separately, 2 and then 1 again. An empty
// one has nothing to give back.
TEST_F(CEntityHolderTest, DestroyingReleasesExactlyOneCount)
{
    const CEntityKey key = Create(kTypeTestEntity);
    CEntityHolderR<CEntityBase> outer(&database, key);
    {
        CEntityHolderR<CTestEntity> inner(&database, key);
        EXPECT_EQ(Holders(key), 2);
    }
    EXPECT_EQ(Holders(key), 1);
    {
        CEntityHolderR<CTestEntity> empty;
    }
    EXPECT_EQ(Holders(key), 1);
}

// The key goes in as a wish and comes out as the one used: a taken key is replaced, a free one
// such as 500 is kept. The new entity is held for writing from the start.
TEST_F(CEntityHolderTest, CreatingHolderTakesNewKeyWhenTaken)
{
    const CEntityKey taken = Create(kTypeTestEntity);
    CEntityKey key = taken;
    CEntityHolderW<CTestEntity> holder(&database, kTypeTestEntity, key);
    EXPECT_NE(key, taken);
    EXPECT_EQ(holder->GetKey(), key);
    EXPECT_TRUE(WriteHeld(key));
    EXPECT_TRUE(database.IsModified());

    CEntityKey free = 500;
    CEntityHolderW<CEntityBase> atFreeKey(&database, kTypeTestEntity, free);
    EXPECT_EQ(free, 500u);

    CEntityKey unknown = kNoEntity;
    EXPECT_EQ(FailureText([&] { CEntityHolderW<CEntityBase> none(&database, 31337, unknown); }),
              "Failed to create new entity. [exception thrown from Templates\\EntityHolderW, line "
              "87.]");
    EXPECT_EQ(unknown, 501u) << "the caller learns the key that was tried";
    // The failed creation leaves no entity behind under that key.
    EXPECT_EQ(database.GetEntityStore().GetEntityType(unknown), kTypeUnknownEntity);
}

TEST_F(CEntityHolderTest, WriteReleaseReachesObservers)
{
    struct CCounter : CEntityStore::CNotifier
    {
        void Notify(const CEntityKey&) override { ++count; }
        int count = 0;
    } observer;
    CEntityKey key = kNoEntity;
    {
        // The holder is in a scope of its own because its destruction is the release under test;
        // the observer outlasts it. One notification in total means that the release reports once.
        CEntityHolderW<CTestEntity> holder(&database, kTypeTestEntity, key);
        database.AddObserver(key, &observer);
        holder->counter = 5;
    }
    EXPECT_EQ(observer.count, 1);
    // The key is queued for the archiver, unless it has already been written.
    CEntityStore& store = database.GetEntityStore();
    store.CommitEntity(key);
    const std::vector<CEntityKey> queue = store.GetArchiveQueue();
    // Comparing with 1 also rejects a key that was queued twice, unless it has been written
    // already.
    EXPECT_TRUE(std::ranges::count(queue, key) == 1 ||
                (store.FindAttributes(key)->state & CEntityStoreAttributes::kWrittenToPageFile));
}

// The first argument receives and the second gives. A transfer onto itself leaves the count at 2;
// from first to second it drops to 1, as second lets go of its own reference and takes over the
// other.
TEST_F(CEntityHolderTest, TransferMovesTheCount)
{
    const CEntityKey a = Create(kTypeTestEntity);
    const CEntityKey b = Create(kTypeTestEntity);
    CEntityHolderR<CTestEntity> first(&database, a);
    CEntityHolderR<CTestEntity> second(&database, a);
    TransferEntityReference(first, first);
    EXPECT_EQ(Holders(a), 2);

    TransferEntityReference(second, first);
    EXPECT_EQ(Holders(a), 1) << "one reference was released";
    EXPECT_FALSE(first);
    EXPECT_EQ(second->GetKey(), a);

    CEntityHolderR<CTestEntity> third(&database, b);
    // By now first is empty, so third releases its entity and receives nothing.
    TransferEntityReference(third, first);
    EXPECT_FALSE(third);
    EXPECT_EQ(Holders(b), 0);
}

// These calls answer with an empty reference where the typed holders raise. The write reference
// has to end with its scope before the waiting read below, or that read would find the entity
// still locked.
TEST_F(CEntityHolderTest, UntypedAcquireOfDatabase)
{
    const CEntityKey key = Create(kTypeTestEntity);
    {
        CDtbObjectPtrW<CEntityBase> write = database.AcquireForWrite(key);
        ASSERT_TRUE(write);
        EXPECT_FALSE(database.AcquireForRead(key, false));
    }
    EXPECT_FALSE(database.AcquireForRead(777, true)) << "no record: empty at once";
    CDtbObjectPtrR<CEntityBase> read = database.AcquireForRead(key, true);
    EXPECT_EQ(read->GetKey(), key);
    EXPECT_EQ(Holders(key), 1);
}

}  // namespace
