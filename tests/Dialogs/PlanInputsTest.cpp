/*
 * Checks how plan input records are stored in an archive and when the inputs page has something to
 * show. The archive tests write records and read them back in both count widths, and make sure
 * that an id too large for the 32-bit field is refused. The page test compares three plan kinds,
 * one of them registered here with an input record whose parameter is not declared.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Database/EntityDatabase.h"
#include "Dialogs/DialogTestPlans.h"
#include "Dialogs/PlanPages.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanArchive.h"

namespace {
constexpr std::int32_t kTypeInputTestPlan = 9952;
constexpr std::int32_t kUnnamedParameter = 1;  // no registered name: never declared

// A plan whose one input record names a parameter it cannot declare.
class CUndeclaredInputPlan : public CPlanBase
{
public:
    CUndeclaredInputPlan() : CPlanBase(kTypeInputTestPlan)
    {
        DeclareInput(kUnnamedParameter, kInputDependent, kNoEntity, false, "Nothing.");
    }
};

void RegisterInputTestPlan()
{
    // A static local is initialised once, so repeated calls register the kind a single time.
    static const bool registered = CDatabaseFactory::Instance().Register(
        kTypeInputTestPlan,
        {[]() -> std::unique_ptr<CEntityBase> { return std::make_unique<CUndeclaredInputPlan>(); },
         0, 0, 9});
    (void)registered;
}
}  // namespace

TEST(CPlanIORecord, ListRoundTripWithLongAndShortCounts)
{
    const std::vector<CPlanIORecord> records = {
        {6806, kInputDependent, 0x123456789ull, true},
        {0xFFFFFFFFu, 2, kNoEntity, false},
    };
    CMemoryArchive archive;
    WritePlanIORecords(archive, records);
    // An 8-byte count, then 24 bytes for each record: 8 for the id, 4 for the kind, 8 for the key
    // and 4 for the flag, 56 in all.
    EXPECT_EQ(archive.Bytes().size(), 8 + 2 * (8 + 4 + 8 + 4u));
    // Starts with five records to show that reading replaces the old content and size.
    std::vector<CPlanIORecord> back(5);
    ReadPlanIORecords(archive, back);
    ASSERT_EQ(back.size(), 2u);
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(back[i].parameterId, records[i].parameterId);
        EXPECT_EQ(back[i].kind, records[i].kind);
        EXPECT_EQ(back[i].key, records[i].key);
        EXPECT_EQ(back[i].flag, records[i].flag);
    }

    // Older archives hold ids and counts in 4 bytes.
    CMemoryArchive older(nullptr, false);
    older.WriteUInt32(1).WriteUInt32(7010).WriteValue(std::int32_t{1});
    // The flag takes four bytes, and any value but zero, here 7, must read as true.
    older.WriteKey(42).WriteUInt32(7);
    ReadPlanIORecords(older, back);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].parameterId, 7010u);
    EXPECT_EQ(back[0].kind, 1);
    EXPECT_EQ(back[0].key, 42u);
    EXPECT_TRUE(back[0].flag);
}

TEST(CPlanIORecord, IdBeyond32BitsIsRefused)
{
    CMemoryArchive archive;
    // Widened to 64 bits before adding 1, which gives 4294967296; in 32 bits the sum would wrap to
    // 0, a valid id.
    archive.WriteValue(std::uint64_t{std::numeric_limits<std::uint32_t>::max()} + 1);
    archive.WriteValue(std::int32_t{0}).WriteKey(1).WriteUInt32(0);
    CPlanIORecord record;
    EXPECT_EQ(FailureText([&] { CPlanIORecord::Read(archive, record); }), kArchiveNewerVersionText);
}

TEST(CPlanInputsPage, HasInputsOnlyForDeclaredInputRecords)
{
    RegisterBuilderTestPlan();
    RegisterInputTestPlan();
    CEntityDatabase database;
    struct Case
    {
        std::int32_t kind;
        bool hasInputs;
    };
    for (const Case c :
         {Case{kTypeBuilderTestPlan, true}, Case{kTypeInputTestPlan, false}, Case{5128, false}}) {
        SCOPED_TRACE(c.kind);
        // The plan with the undeclared parameter does have an input record, so HasInputs must look
        // at the declarations and not just count records.
        EvaPlan evaluator(database, MakeCommittedEntity(database, c.kind), EvaPlan::SInteractive{});
        EXPECT_EQ(CPlanInputsPage(evaluator).HasInputs(), c.hasInputs);
    }
}
