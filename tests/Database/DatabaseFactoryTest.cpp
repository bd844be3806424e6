#include <gtest/gtest.h>

#include <set>
#include <typeindex>

#include "Database/DatabaseFactory.h"
#include "Database/EntityBase.h"
#include "ExpectedTypeTable.h"
#include "IGES/IGESNull.h"
#include "Support/FailureText.h"
#include "Database/EntityPageFile.h"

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
        EXPECT_TRUE(classes.insert(typeid(*entity)).second) << "no class serves two numbers";
    }
    EXPECT_EQ(std::size(kExpectedTypes), 338u);
}

TEST(CDatabaseFactory, IGESPlaceholderNumbersAndUnknownNumbers)
{
    CDatabaseFactory& factory = CDatabaseFactory::Instance();
    const auto null212 = factory.Create(212);
    ASSERT_NE(dynamic_cast<IGESNull*>(null212.get()), nullptr);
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

TEST(CDatabaseFactory, PlanDefaultsRecords)
{
    CDatabaseFactory& factory = CDatabaseFactory::Instance();
    const PlanTypeDefaults* compact = factory.FindPlanTypeDefaults(5195);
    ASSERT_NE(compact, nullptr);
    EXPECT_EQ(compact->group, 27);
    EXPECT_EQ(compact->strategyId, 7249u);
    EXPECT_EQ(compact->labelId, 7248u);
    EXPECT_EQ(factory.FindPlanTypeDefaults(5128), nullptr);
    int plans = 0;
    for (const SExpectedType& row : kExpectedTypes)
        if (factory.FindPlanTypeDefaults(row.number)) {
            ++plans;
            EXPECT_TRUE(IsPlanCategory(row.category) || row.number == 5195) << row.number;
        }
    EXPECT_EQ(plans, 114);
}

TEST(CDatabaseFactory, PlaceholderRefusesToBeSaved)
{
    const auto pending = CDatabaseFactory::Instance().Create(5124);
    EntityPageFile file;
    EXPECT_EQ(FailureText([&] { file.WriteEntityRecord(*pending, false); }),
              "This kind of entity cannot be saved: its class is missing from this build. "
              "[exception thrown from Database\\PendingEntity, line 21.]");
    EXPECT_FALSE(file.HasRecord(pending->GetKey()));
}
