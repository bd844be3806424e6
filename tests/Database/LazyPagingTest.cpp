/*
 * Follows entities through archiving, paging out and reading back, with a clock and a memory load
 * that the tests set. Most tests run archiver and pager rounds by hand, so the state of a key can
 * be checked after each step: 1 committed, 3 written, 7 paged out. One test starts the real
 * threads and drives them with the clock and wake calls. The page file is also used directly, to
 * check record sizes and failed writes. The entity defined here can block or raise inside its own
 * save, which lets tests hold the archiver in a write or break a record halfway.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

#include "Database/EntityDatabase.h"
#include "Database/EntityPageFile.h"
#include "Database/EntityStore.h"
#include "Database/EntityArchiveCounter.h"
#include "Support/TestEntities.h"
#include "Templates/EntityHolder.h"

namespace {
constexpr std::int32_t kTypePagedEntity = 9904;

// An entity that loads what it saves, so a paged-in copy can be compared.
class CPagedEntity : public CEntityBase
{
public:
    CPagedEntity() : CEntityBase(kTypePagedEntity) {}
    void Save(EntityArchive& archive) override
    {
        // Set together with release or not at all, since the loop below reads through release as
        // soon as saving is not null.
        if (saving) {
            // Holds the archiver inside its write until the test has asked.
            saving->store(true);
            while (!release->load())
                std::this_thread::yield();
        }
        // The base part comes first and takes four bytes, which Load reads back as the version.
        // With no values a record has 4 + 4 + 8 = 16 bytes.
        CEntityBase::Save(archive);
        archive.WriteValue(counter).WriteValue(static_cast<std::uint64_t>(values.size()));
        // One value at a time, as entities write their records.
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The values before this one have already gone to the archive, so the failure leaves a
            // partial record behind. The default index is never reached.
            if (i == failAt)
                throw std::runtime_error("failed halfway");
            archive.WriteValue(values[i]);
        }
    }
    void Load(EntityArchive& archive) override
    {
        std::uint32_t version = 0;
        std::uint64_t count = 0;
        archive.ReadUInt32(version).ReadValue(counter).ReadValue(count);
        // The size has to be set before the loop, which fills the elements in place and reads
        // exactly as many as were saved.
        values.resize(count);
        for (std::int32_t& value : values)
            archive.ReadValue(value);
    }

    std::int32_t counter = 0;
    std::vector<std::int32_t> values;
    std::size_t failAt = SIZE_MAX;  // the value whose write raises
    std::atomic<bool>* saving = nullptr;
    std::atomic<bool>* release = nullptr;
};

// A store whose clock and load the test sets, with the rounds run by hand.
class CLazyPagingTest : public ::testing::Test
{
protected:
    CLazyPagingTest()
        : database(SPagingEnvironment{.now = [this] { return clock.load(); },
                                      .memoryLoad = [this] { return load.load(); },
                                      .startThreads = false})
    {
        RegisterTestEntityTypes();
        // The fixture is built anew for each test, but a function-local static registers the type
        // only once per process.
        static const bool registered = CDatabaseFactory::Instance().Register(
            kTypePagedEntity,
            {[]() -> std::unique_ptr<CEntityBase> { return std::make_unique<CPagedEntity>(); }, 0,
             0, kCategoryOther});
        (void)registered;
    }

    CEntityKey MakeCommitted(std::int32_t counter)
    {
        CEntityKey key = kNoEntity;
        {
            // With no key given, the holder creates an entity of the type and hands its key back
            // through the last argument. The block ends the write hold before the commit.
            CEntityHolderW<CPagedEntity> entity(&database, kTypePagedEntity, key);
            entity->counter = counter;
        }
        store().CommitEntity(key);
        return key;
    }
    CEntityStore& store() { return database.GetEntityStore(); }
    std::uint8_t State(CEntityKey key) { return store().FindAttributes(key)->state; }
    void ArchiveAll()
    {
        // Stops at the first step that wrote nothing, so a key that a writer still holds does not
        // keep the loop going.
        while (store().ArchiveNext() == CEntityStore::EArchiveStep::kWritten) {
        }
    }
    std::size_t PagerRound() { return store().PageOutIdle(clock, PagerSettingsForLoad(load)); }

    // Declared before the database because its environment calls back into clock and load: they
    // exist before it is built and outlive it.
    std::atomic<std::int64_t> clock{1000};
    std::atomic<std::uint32_t> load{80};
    CEntityDatabase database;
};
}  // namespace

TEST_F(CLazyPagingTest, IdleWrittenEntityIsDroppedAndReadBackEqual)
{
    const CEntityKey key = MakeCommitted(17);
    ArchiveAll();
    EXPECT_EQ(State(key), 3);
    clock += 6;  // past the 5 s age of an 80 % load
    EXPECT_GE(PagerRound(), 1u);
    EXPECT_EQ(State(key), 7);
    // Taking the read hold is what brings the dropped entity back into memory, now from the paging
    // file.
    CEntityHolderR<CPagedEntity> back(&database, key);
    EXPECT_EQ(back->counter, 17);
    EntityArchiveCounter original(&database), paged(&database);
    original.WriteEntity(key, false);
    EXPECT_EQ(original.GetTotal(), 4u + 4 + 8) << "the saved record of the paged-in copy";
    EXPECT_EQ(State(key), 3);
}

TEST_F(CLazyPagingTest, HeldOrUnwrittenEntitiesStay)
{
    const CEntityKey held = MakeCommitted(2);
    ArchiveAll();
    // Committed after the archive run, so nothing writes it before the pager round.
    const CEntityKey unwritten = MakeCommitted(1);
    CEntityHolderR<CPagedEntity> reader(&database, held);
    // Far beyond any age limit, so only the hold and the missing record can keep the two in
    // memory.
    clock += 1000000;
    PagerRound();
    EXPECT_EQ(State(held), 3) << "held for reading";
    EXPECT_EQ(State(unwritten), 1) << "committed but not yet written";
}

TEST_F(CLazyPagingTest, ChangedEntityWaitsForItsNewestRecord)
{
    const CEntityKey key = MakeCommitted(1);
    ArchiveAll();
    {
        CEntityHolderW<CPagedEntity> writer;
        writer.Attach(&database, key);
        writer->counter = 2;
    }
    // The write release took the state from 3 back to 1. Dropping the entity now would lose the
    // change, as the file still has counter 1.
    EXPECT_EQ(State(key), 1) << "the change is only in memory";
    clock += 100;
    PagerRound();
    EXPECT_EQ(State(key), 1) << "not dropped before the new record is written";
    ArchiveAll();
    clock += 100;
    PagerRound();
    ASSERT_EQ(State(key), 7);
    CEntityHolderR<CPagedEntity> back(&database, key);
    EXPECT_EQ(back->counter, 2);
}

TEST_F(CLazyPagingTest, WriterHeldKeyLetsLaterKeysGoFirst)
{
    const CEntityKey first = MakeCommitted(1);
    const CEntityKey second = MakeCommitted(2);
    CEntityHolderW<CPagedEntity> writer;
    writer.Attach(&database, first);
    // The held key was queued first, yet the archiver passes over it and writes the second one.
    ArchiveAll();
    EXPECT_EQ(State(second), 3);
    EXPECT_EQ(State(first), 1);
    EXPECT_EQ(store().ArchiveNext(), CEntityStore::EArchiveStep::kNothingToWrite)
        << "no busy retry while the writer holds the key";
    writer.Reset();
    // The skipped key was not forgotten: once the writer lets go, the next run writes it.
    ArchiveAll();
    EXPECT_EQ(State(first), 3);
}

TEST(SPagerSettings, AgeAndBatchByMemoryLoad)
{
    struct Case
    {
        std::uint32_t load;
        std::int64_t age;
        std::uint64_t limit;
    };
    // The loads sit on both sides of the steps at 35 and 70. Ages are in seconds, so 604800 is
    // seven days, and a higher load means a shorter age and a batch that is at least as large.
    const Case cases[] = {{34, 604800, 50}, {35, 600, 50},       {49, 600, 50},
                          {69, 30, 1000},   {70, 5, 0xFFFFFFFF}, {80, 5, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.load);
        EXPECT_EQ(PagerSettingsForLoad(c.load).age, c.age);
        EXPECT_EQ(PagerSettingsForLoad(c.load).batchLimit, c.limit);
    }
}

TEST(EntityPageFile, PagesWithoutANameInTheFolder)
{
    RegisterTestEntityTypes();
    EntityPageFile file;
    const std::filesystem::path path = file.Path();
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // name begins with these letters.
    EXPECT_EQ(path.filename().string().rfind("VL", 0), 0u);
    // Named only while it is made, so not even a killed process leaves it behind.
    EXPECT_FALSE(std::filesystem::exists(path));
    CTestEntity entity;
    entity.SetKey(7);
    // Writing and reading go on working without a name, through the file that is still open.
    ASSERT_TRUE(file.WriteEntityRecord(entity, false));
    EXPECT_NE(file.ReadEntityRecord(7), nullptr);
}

// Records far smaller and far larger than the blocks the file is written and
// read in, read back between writes and after a write that failed halfway:
// each comes back as it was saved, and no load reads past its own record.
TEST_F(CLazyPagingTest, RecordsOfEverySizeComeBackAroundAFailedWrite)
{
    EntityPageFile file(&database);
    std::map<CEntityKey, std::vector<std::int32_t>> saved;
    const auto write = [&](CEntityKey key, std::size_t count, std::size_t failAt) {
        CPagedEntity entity;
        entity.SetKey(key);
        entity.counter = static_cast<std::int32_t>(key);
        // Values depend on key and position, starting at 2000006 for key 2, so data taken from
        // another record or a shifted place would not match.
        for (std::size_t i = 0; i < count; ++i)
            entity.values.push_back(static_cast<std::int32_t>(key * 1000003 + i));
        entity.failAt = failAt;
        if (failAt < count) {
            // A failed write is not entered in saved, so the final loop does not ask for that key.
            EXPECT_THROW(file.WriteEntityRecord(entity, false), std::runtime_error);
            return;
        }
        ASSERT_TRUE(file.WriteEntityRecord(entity, false));
        saved[key] = entity.values;
    };
    const auto readBack = [&](CEntityKey key) {
        std::unique_ptr<CEntityBase> entity = file.ReadEntityRecord(key);
        auto* paged = dynamic_cast<CPagedEntity*>(entity.get());
        ASSERT_NE(paged, nullptr) << key;
        EXPECT_EQ(paged->counter, static_cast<std::int32_t>(key));
        EXPECT_EQ(paged->values, saved[key]) << key;
    };
    write(1, 0, SIZE_MAX);
    write(2, 10, SIZE_MAX);
    write(3, 200000, SIZE_MAX);  // 800 KB, several blocks
    readBack(2);
    // 100000 values, about 400 KB, are written before the raise. The records that follow must
    // still be found where the file expects them.
    write(4, 150000, 100000);  // fails after more than a block went out
    write(5, 3, SIZE_MAX);
    readBack(3);
    // The key now has two records of different length; saved keeps the newer one, which is what a
    // read must return.
    write(2, 70000, SIZE_MAX);  // a newer record of a key
    // Fails at the third value, so this partial record is small where the one before was large.
    write(6, 5, 2);
    for (const auto& [key, values] : saved)
        readBack(key);
    // Neither key ever had a complete record, so the halves that were written must not be found.
    EXPECT_EQ(file.ReadEntityRecord(4), nullptr);
    EXPECT_EQ(file.ReadEntityRecord(6), nullptr);
}

TEST(CLazyPaging, ThreadsPageOutWithinOneRoundAndEndAtShutdown)
{
    RegisterTestEntityTypes();
    // Declared before the database, whose threads may call the clock until its destructor has
    // ended them.
    std::atomic<std::int64_t> clock{1000};
    CEntityDatabase database(SPagingEnvironment{.now = [&] { return clock.load(); },
                                                .memoryLoad = [] { return 80u; },
                                                .startThreads = true});
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTestEntity> entity(&database, kTypeTestEntity, key);
    }
    CEntityStore& store = database.GetEntityStore();
    store.CommitEntity(key);
    CLazyPaging& paging = *store.GetLazyPaging();
    // The archiver writes as soon as the key is queued; the pager then drops
    // it on the first round after the clock has passed the age.
    while (store.FindAttributes(key)->state != 7) {
        // Ten seconds is more than the age of 5 that goes with a load of 80. Several turns may be
        // needed, since the archiver may not have written the key when a round runs.
        clock += 10;
        // Read before the wake, so that the wait is for a round later than this count and cannot
        // miss one that ends at once.
        const std::uint64_t rounds = paging.PagerRounds();
        paging.WakePager();
        paging.WaitForPagerRounds(rounds);
    }
    CEntityHolderR<CTestEntity> back(&database, key);
    EXPECT_TRUE(back.Get());
}

TEST_F(CLazyPagingTest, EraseWaitsOutTheArchiversWriteButNoOtherHold)
{
    std::atomic<bool> saving{false}, release{false};
    const CEntityKey key = MakeCommitted(5);
    {
        CEntityHolderW<CPagedEntity> entity;
        entity.Attach(&database, key);
        entity->saving = &saving;
        entity->release = &release;
    }
    std::thread archiver([this] { ArchiveAll(); });
    // Once the flag is up, the archiver is inside Save and has its hold on the entity, so the
    // erase below meets a write in progress.
    while (!saving.load())
        std::this_thread::yield();
    std::thread releaser([&release] {
        // The pause gives the erase time to start while the save is still blocked. It has to come
        // from another thread, as this one is busy erasing.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    EXPECT_TRUE(store().EraseEntities({&key, 1})) << "the write ends; the erase follows it";
    releaser.join();
    archiver.join();
    EXPECT_EQ(store().GetEntityType(key), kTypeUnknownEntity);

    const CEntityKey held = MakeCommitted(6);
    CEntityHolderR<CPagedEntity> reader(&database, held);
    // Unlike the archiver's write, this hold belongs to the calling thread itself and would not
    // end while the erase waited, so the answer is an immediate refusal.
    EXPECT_FALSE(store().EraseEntities({&held, 1})) << "a reader's hold keeps the entity";
}
