/*
 * Checks the process-wide table that maps entity numbers to names, categories, images and creating
 * functions. The tests compare several sources with one another: the expected rows of the test
 * support, the table's own type rows and the creators that the folders hand over at load. Numbers
 * without a folder creator mostly yield a placeholder that can be made but not saved.
 * CDatabaseFactory::Instance() is shared by the whole process, so a test that hands over creators
 * has to leave the table as it found it.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <span>
#include <stdexcept>
#include <typeindex>

#include "Database/DatabaseFactory.h"
#include "Database/EntityBase.h"
#include "Database/EntityPageFile.h"
#include "Database/EntityTypeTable.h"
#include "Database/SourceEntity.h"
#include "ExpectedTypeTable.h"
#include "Host/LibraryLoad.h"
#include "IGES/IGESNull.h"
#include "Support/FailureText.h"
#include "Support/UnbuiltKind.h"

namespace {
// Every creator the folders hand over at load, by number.
std::map<std::int32_t, EntityCreateFunction> FolderCreators()
{
    std::map<std::int32_t, EntityCreateFunction> creators;
    // The folders give separate spans, so emplace is what notices a number handed over by two of
    // them: the second insertion fails and the first creator stays in the map.
    for (const std::span<const SEntityCreatorRow> rows : FolderEntityCreators())
        for (const SEntityCreatorRow& row : rows)
            EXPECT_TRUE(creators.emplace(row.number, row.create).second) << row.number;
    return creators;
}

std::unique_ptr<CEntityBase> CreateNothing()
{
    // Serves as a function address that can be told apart from the registered creators. A refused
    // hand-over must not put it into the table, so its null result plays no part.
    return nullptr;
}
}  // namespace

TEST(CDatabaseFactory, EveryRowCreatesItsNumberWithNameCategoryAndImage)
{
    CDatabaseFactory& factory = CDatabaseFactory::Instance();
    std::set<std::type_index> classes;
    for (const SExpectedType& row : kExpectedTypes) {
        SCOPED_TRACE(row.number);
        const auto entity = factory.Create(row.number);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->GetTypeNumber(), row.number);
        EXPECT_EQ(GetEntityTypeName(row.number), row.name);
        EXPECT_EQ(factory.GetCategory(row.number), row.category);
        ASSERT_NE(factory.Find(row.number), nullptr);
        EXPECT_EQ(factory.Find(row.number)->imageIndex, row.image);
        // typeid of the dereferenced pointer gives the dynamic class, so two numbers made by one
        // and the same class fail at the second insertion.
        EXPECT_TRUE(classes.insert(typeid(*entity)).second) << "no class serves two numbers";
    }
}

TEST(CDatabaseFactory, EveryFolderCreatorIsTheOneOfItsRowAndMakesItsNumber)
{
    CDatabaseFactory& factory = CDatabaseFactory::Instance();
    for (const auto& [number, create] : FolderCreators()) {
        SCOPED_TRACE(number);
        const EntityTypeRegistration* registration = factory.Find(number);
        ASSERT_NE(registration, nullptr) << "a creator has a row of the table";
        // Comparing the function pointers shows that the row took over the folder's creator;
        // calling the creator then shows that the class it makes reports the same number.
        EXPECT_EQ(registration->create, create);
        EXPECT_EQ(create()->GetTypeNumber(), number);
    }
}

TEST(CDatabaseFactory, NumbersWithoutAFolderCreatorMakeTheirPlaceholder)
{
    const std::map<std::int32_t, EntityCreateFunction> creators = FolderCreators();
    CDatabaseFactory& factory = CDatabaseFactory::Instance();
    for (const SEntityTypeRow& row : EntityTypeRows()) {
        // The database's own classes are made by their rows.
        if (creators.contains(row.number) || row.number == kTypeEntityAttributes ||
            row.number == kTypeSourceEntity || row.number == kTypeSolidWorksSourceEntity)
            continue;
        SCOPED_TRACE(row.number);
        // What is left after the skip has no function but that of its row, so the registered
        // creator must still be that one. Creating works and reports the right number; the refusal
        // comes at WriteEntityRecord.
        EXPECT_EQ(factory.Find(row.number)->create, row.create);
        const auto entity = factory.Create(row.number);
        EXPECT_EQ(entity->GetTypeNumber(), row.number);
        EntityPageFile file;
        EXPECT_EQ(MaskedLine(FailureText([&] { file.WriteEntityRecord(*entity, false); }),
                             "Database\\PendingEntity"),
                  "This kind of entity cannot be saved: its class is missing from this build. "
                  "[exception thrown from Database\\PendingEntity, line N.]")
            << "a placeholder refuses to be saved";
    }
}

TEST(CDatabaseFactory, CreatorsForNumbersWithoutARowOrGivenTwiceAreRefused)
{
    CDatabaseFactory& factory = CDatabaseFactory::Instance();
    const EntityCreateFunction placeholder = factory.Find(100)->create;
    struct Case
    {
        const char* name;
        std::vector<SEntityCreatorRow> rows;
    };
    // Each hand-over starts with a row for 100 that would do by itself, followed by the row that
    // breaks the rules. If rows were taken over one at a time, 100 would already point to
    // CreateNothing when the exception came, so a refusal has to cover the hand-over as a whole.
    const Case cases[] = {
        {"a number without a row", {{100, &CreateNothing}, {424242, &CreateNothing}}},
        {"a number twice in one hand-over", {{100, &CreateNothing}, {100, &CreateNothing}}},
        {"a number given its class at load", {{100, &CreateNothing}, {5159, &CreateNothing}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(factory.RegisterCreators(c.rows), std::logic_error);
        EXPECT_EQ(factory.Find(100)->create, placeholder) << "a refused hand-over changes nothing";
        EXPECT_EQ(factory.Find(424242), nullptr);
    }
}

TEST(CDatabaseFactory, IGESPlaceholderNumbersAndUnknownNumbers)
{
    CDatabaseFactory& factory = CDatabaseFactory::Instance();
    const auto null212 = factory.Create(212);
    ASSERT_NE(dynamic_cast<IGESNull*>(null212.get()), nullptr);
    // Number 212 is made as an IGESNull that reports 0 as its type number and gives 212 as its
    // IGES type, so a caller cannot expect GetTypeNumber() to match the number asked for here.
    EXPECT_EQ(null212->GetTypeNumber(), 0);
    EXPECT_EQ(static_cast<IGESNull&>(*null212).GetIGESEntityType(), 212);
    for (const std::int32_t unknown : {1, 213, 99999}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(factory.Create(unknown), nullptr);
        EXPECT_EQ(GetEntityTypeName(unknown), "");
        EXPECT_EQ(GetEntityCategory(unknown), kCategoryOther);
    }
    EXPECT_EQ(GetEntityCategory(5128), 12);
    EXPECT_EQ(GetEntityCategory(5195), 12);
    EXPECT_EQ(GetEntityCategory(5233), 11);
    EXPECT_EQ(GetEntityCategory(-1), 12);
}

// A message names a kind by its number and what it is: the kinds the type
// table leaves untitled by what they do, and a number no one names alone,
// never with empty brackets.
TEST(CDatabaseFactory, KindTextsNameWhatTheKindIsOrGiveTheNumberAlone)
{
    const struct
    {
        std::int32_t kind;
        const char* text;
        const char* listed;  // with ", " in place of the brackets
    } cases[] = {
        {5159, "5159 (Boundaries Plan)", "5159, Boundaries Plan"},
        {5204, "5204 (Convert P-Curves To Top Curves Plan)",
         "5204, Convert P-Curves To Top Curves Plan"},
        {5214, "5214 (Load Toolpaths Plan)", "5214, Load Toolpaths Plan"},
        {5246, "5246 (Composite Curves Plan)", "5246, Composite Curves Plan"},
        {99999, "99999", "99999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(EntityKindText(c.kind), c.text);
        // With no name to follow it the separator is dropped too: 99999 stays a bare number in
        // both forms.
        EXPECT_EQ(EntityKindText(c.kind, ", "), c.listed);
    }
    // The type table itself keeps its names as they are.
    EXPECT_EQ(GetEntityTypeName(5214), "");
}

TEST(CDatabaseFactory, PlanDefaultsRecords)
{
    CDatabaseFactory& factory = CDatabaseFactory::Instance();
    const PlanTypeDefaults* compact = factory.FindPlanTypeDefaults(5195);
    ASSERT_NE(compact, nullptr);
    EXPECT_EQ(compact->group, 27);
    EXPECT_EQ(compact->strategyId, 7249u);
    EXPECT_EQ(compact->labelId, 7248u);
    EXPECT_EQ(factory.FindPlanTypeDefaults(5128), nullptr);
    for (const SPlanTypeRow& row : PlanTypeRows()) {
        SCOPED_TRACE(row.number);
        ASSERT_NE(factory.Find(row.number), nullptr) << "every plan record has a type row";
        const std::int32_t category = factory.GetCategory(row.number);
        // 5195 is admitted by its number, whatever its category; a plan row with another number
        // has to lie in a plan category.
        EXPECT_TRUE(IsPlanCategory(category) || row.number == 5195);
    }
}

TEST(CDatabaseFactory, PlaceholderRefusesToBeSaved)
{
    const auto pending = CDatabaseFactory::Instance().Create(UnbuiltPlanKind());
    EntityPageFile file;
    EXPECT_EQ(MaskedLine(FailureText([&] { file.WriteEntityRecord(*pending, false); }),
                         "Database\\PendingEntity"),
              "This kind of entity cannot be saved: its class is missing from this build. "
              "[exception thrown from Database\\PendingEntity, line N.]");
    // The refusal must leave nothing stored under the entity's key, since a record left behind
    // would look like a saved entity.
    EXPECT_FALSE(file.HasRecord(pending->GetKey()));
}
