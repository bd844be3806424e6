/*
 * Checks the fixed table that gives parameter ids their names, and the texts that are built from
 * those names. Single ids are asked through the shared factory, while the table test walks the
 * rows themselves and so also catches doubled ids or names. An id without a row counts as a normal
 * case and yields an empty name. The last test asks for the factory from several threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/ParameterFactory.h"

TEST(CParameterFactory, NamesOfRegisteredIds)
{
    struct Case
    {
        std::int32_t id;
        const char* name;
    };
    // 6725 and 8203 are the ends of the id range, so 6724 and 8204 test the first id outside on
    // either side.
    const Case cases[] = {
        {6725, "LinkByZLevel"},
        {6795, "Pi"},
        {7275, "ToolCutterDiameter"},
        {7363, "TrimBoundaries"},
        {7452, "Caption"},
        {7801, "TrimBoundaries"},
        {7862, "FullwidthCutResolutionRactor"},
        {8201, "RestSprialClockWiseDirection"},
        {8203, "StockModelIn"},
        {6724, ""},
        {6781, ""},
        {8204, ""},
        {0, ""},
        {-7275, ""},
    };
    const CParameterFactory& factory = *CParameterFactory::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(factory.GetName(c.id), c.name);
    }
}

TEST(CParameterFactory, TableHoldsEveryNameOnceButTrimBoundaries)
{
    const auto rows = ParameterNameRows();
    ASSERT_EQ(rows.size(), 1045u);
    std::map<std::string, std::vector<std::int32_t>> idsByName;
    std::set<std::string> folded;
    std::set<std::int32_t> ids;
    for (const SParameterName& row : rows) {
        const std::string name = row.name;
        EXPECT_TRUE(ids.insert(row.id).second) << row.id;
        EXPECT_GE(row.id, 6725);
        EXPECT_LE(row.id, 8203);
        EXPECT_GE(name.size(), 2u);
        EXPECT_LE(name.size(), 50u);
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(name[0]))) << name;
        for (const char ch : name)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch))) << name;
        idsByName[name].push_back(row.id);
        // Names are also gathered in lower case: if two differed only in case, this set would be
        // smaller than idsByName.
        std::string lower;
        for (const char ch : name)
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        folded.insert(lower);
    }
    // 1045 rows give 1044 names because 7363 and 7801 share one.
    EXPECT_EQ(idsByName.size(), 1044u);
    EXPECT_EQ(folded.size(), 1044u);
    EXPECT_EQ(idsByName["TrimBoundaries"], (std::vector<std::int32_t>{7363, 7801}));
}

TEST(CParameterFactory, TextsOfAnUnregisteredIdKeepOnlyTheirFixedParts)
{
    EXPECT_EQ(MakeParameterCall(7275), "ToolCutterDiameter()");
    EXPECT_EQ(MakeEntityVariableName(7088), "ekMachiningPassesIn");
    EXPECT_EQ(MakeParameterCall(6781), "()");
    EXPECT_EQ(MakeEntityVariableName(6781), "ek");
}

TEST(CParameterFactory, ThreadsShareOneInstance)
{
    // Each thread writes a slot of its own, and the slots are read after the joins.
    std::atomic<CParameterFactory*> seen[4] = {};
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = CParameterFactory::Instance(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& slot : seen)
        EXPECT_EQ(slot.load(), CParameterFactory::Instance());
}
