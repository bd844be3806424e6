#include "Machining/Linker/EvaFragAdjacency.h"

#include <gtest/gtest.h>

#include <vector>

#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Machining/Linker/FragAdjacency.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "Support/TestToolpaths.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessLinear.h"

namespace {
using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

CEntityKey Adjacency(CEntityDatabase& database, const Pairs& pairs)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CFragAdjacency> adjacency(&database, kTypeFragAdjacency, key);
        adjacency->followPairs = pairs;
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// A horizontal toolpath at the height with its number in the plan's output.
CEntityKey Level(CEntityDatabase& database, std::int32_t number, float height)
{
    const CEntityKey key =
        CreateTestToolpath(database, {{{0, 0, height}, {5, 0, height}}, {0, 1}, {}, height});
    CEntityHolderW<CTessToolpath> toolpath;
    toolpath.Attach(&database, key);
    toolpath->toolpathNumber = number;
    return key;
}

EntityList Keys(const std::vector<CEntityKey>& keys)
{
    EntityList list(false);
    for (const CEntityKey key : keys)
        list.Add(key);
    return list;
}
}  // namespace

TEST(EvaFragAdjacency, NumberTableHasGapsForToolpathsNotLoaded)
{
    struct Case
    {
        const char* name;
        std::vector<std::int32_t> numbers;
        std::int32_t count;
        bool contiguous;
    };
    const Case cases[] = {
        {"two of five", {4, 2}, 5, false},
        {"the last three", {2, 3, 4}, 5, true},
        {"none", {}, 0, true},
        {"a repeated number counts once", {1, 1, 0}, 2, true},
        {"a toolpath without a number is left out", {-1, 0}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntityDatabase database;
        std::vector<CEntityKey> toolpaths;
        for (const std::int32_t number : c.numbers)
            toolpaths.push_back(Level(database, number, 0));
        EvaFragAdjacency adjacency(database, Adjacency(database, {}), 0);
        adjacency.SetToolpaths(Keys(toolpaths));
        EXPECT_EQ(adjacency.ToolpathCount, c.count);
        EXPECT_EQ(adjacency.IsContiguous, c.contiguous);
    }
}

TEST(EvaFragAdjacency, NeighboursLookThroughGaps)
{
    CEntityDatabase database;
    const CEntityKey first = Level(database, 0, 10);
    const CEntityKey third = Level(database, 2, 4);
    EvaFragAdjacency adjacency(database, Adjacency(database, {{0, -1}, {1, 0}, {2, 1}, {-1, 2}}),
                               0);
    adjacency.SetToolpaths(Keys({first, third}));
    EntityList previous(false), next(false);
    adjacency.GetPrevious(third, previous);
    adjacency.GetNext(first, next);
    EXPECT_EQ(previous.Elements(), (std::vector<CEntityKey>{first}));
    EXPECT_EQ(next.Elements(), (std::vector<CEntityKey>{third}));
    EXPECT_TRUE(adjacency.IsFirst(first));
    EXPECT_FALSE(adjacency.IsFirst(third));
    EXPECT_TRUE(adjacency.PreviousSet(third).IsEmpty()) << "no direct pair between them";
    EXPECT_DOUBLE_EQ(adjacency.AverageStepDown(first), 6);

    EntityList ignored(false);
    EXPECT_EQ(FailureText([&] {
                  adjacency.GetNext(kNoEntity, ignored);
              }).rfind("Record is not of expected type.", 0),
              0u);
}

TEST(EvaFragAdjacency, StepDownIsARunningMean)
{
    struct Case
    {
        const char* name;
        std::vector<float> heights;  // a chain, numbered in order
        double first;
    };
    const Case cases[] = {
        {"even steps", {10, 7, 4}, 3},
        {"the step below folded after the own", {10, 7, 5}, 2.5},
        {"the order matters", {10, 8, 5}, 2.5},
        {"nothing lower", {4, 4, 6}, 0},
        {"alone", {4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntityDatabase database;
        std::vector<CEntityKey> toolpaths;
        Pairs pairs;
        for (std::size_t i = 0; i < c.heights.size(); ++i) {
            toolpaths.push_back(Level(database, static_cast<std::int32_t>(i), c.heights[i]));
            if (i > 0)
                pairs.emplace_back(static_cast<std::int32_t>(i), static_cast<std::int32_t>(i - 1));
        }
        EvaFragAdjacency adjacency(database, Adjacency(database, pairs), 0);
        adjacency.SetToolpaths(Keys(toolpaths));
        EXPECT_DOUBLE_EQ(adjacency.AverageStepDown(toolpaths.front()), c.first);
    }
}

TEST(EvaFragAdjacency, PairsInACycleEnd)
{
    CEntityDatabase database;
    const CEntityKey a = Level(database, 0, 10);
    const CEntityKey c = Level(database, 2, 5);
    // Through the unloaded toolpath 1 and back: every walk must still end.
    EvaFragAdjacency adjacency(database, Adjacency(database, {{1, 0}, {2, 1}, {0, 2}, {1, 2}}), 0);
    adjacency.SetToolpaths(Keys({a, c}));
    EntityList next(false);
    adjacency.GetNext(c, next);
    EXPECT_EQ(next.Elements(), (std::vector<CEntityKey>{a}));
    EXPECT_GE(adjacency.AverageStepDown(a), 0);
}

TEST(CFragAdjacency, RecordLayout)
{
    CFragAdjacency empty;
    CMemoryArchive written;
    empty.Save(written);
    EXPECT_EQ(written.Bytes().size(), 32u) << "3, 3 and three 8-byte zero counts";

    CFragAdjacency full;
    full.followPairs = {{0, -1}, {1, 0}, {-1, 1}};
    full.fragGroups = {{0}, {1, 2}};
    full.groupLinks = {{0, 1}};
    CMemoryArchive archive;
    full.Save(archive);
    CFragAdjacency read;
    read.Load(archive);
    EXPECT_EQ(read.followPairs, full.followPairs);
    EXPECT_EQ(read.fragGroups, full.fragGroups);
    EXPECT_EQ(read.groupLinks, full.groupLinks);

    // Version 2 holds the pairs alone; the older archives count in 4 bytes.
    CMemoryArchive older(nullptr, false);
    older.WriteValue(std::int32_t{2}).WriteValue(std::uint32_t{3});
    older.WriteValue(std::uint32_t{1}).WriteValue(std::int32_t{1}).WriteValue(std::int32_t{0});
    CFragAdjacency pairsOnly;
    pairsOnly.Load(older);
    EXPECT_EQ(pairsOnly.followPairs, (Pairs{{1, 0}}));
    EXPECT_TRUE(pairsOnly.fragGroups.empty());

    CMemoryArchive newer;
    newer.WriteValue(std::int32_t{4});
    CFragAdjacency refused;
    EXPECT_EQ(FailureText([&] { refused.Load(newer); })
                  .rfind("This archive was created with a "
                         "newer version",
                         0),
              0u);
}
