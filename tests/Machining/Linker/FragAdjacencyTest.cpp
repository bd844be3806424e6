/*
 * Checks the order queries over toolpaths that are known by number, and the archive form of the
 * record behind them. A query test stores a CFragAdjacency with its follow pairs or groups,
 * commits it, builds an EvaFragAdjacency on its key and loads toolpaths with SetToolpaths before
 * asking. In a pair the first number follows the second, and -1 stands for no toolpath on that
 * side. Numbers in the pairs may have no loaded toolpath, and much of the testing is about which
 * queries look through such gaps.
 */
#include "Machining/Linker/EvaFragAdjacency.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Machining/Linker/FragAdjacency.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Support/TestEntities.h"
#include "Support/TestToolpaths.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessLinear.h"

namespace {
using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Stores a record that holds only follow pairs and returns its key. The inner block ends the
// holder's life before the entity is committed.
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
    // The number is written through a holder because CreateTestToolpath is given only the geometry
    // and the height.
    CEntityHolderW<CTessToolpath> toolpath;
    toolpath.Attach(&database, key);
    toolpath->toolpathNumber = number;
    return key;
}

// The user's text the call raises begins with the message.
bool Raises(const std::function<void()>& f, const std::string& message)
{
    // Searching backwards from position 0 can match only at the start, so a message further inside
    // the text does not count.
    return FailureText(f).rfind(message, 0) == 0;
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
        // The highest loaded number plus one, not the number of toolpaths: 4 and 2 give 5.
        std::int32_t count;
        // Looks only between the lowest and the highest loaded number. 2, 3, 4 is contiguous
        // although 0 and 1 are absent; 4 and 2 is not, since 3 is missing between them.
        bool contiguous;
    };
    const Case cases[] = {
        {"two of five", {4, 2}, 5, false},
        {"the last three", {2, 3, 4}, 5, true},
        {"none", {}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntityDatabase database;
        std::vector<CEntityKey> toolpaths;
        for (const std::int32_t number : c.numbers)
            toolpaths.push_back(Level(database, number, 0));
        EvaFragAdjacency adjacency(database, Adjacency(database, {}), 0);
        // A second load without Clear replaces the first.
        adjacency.SetToolpaths(Keys({Level(database, 7, 0)}));
        // A leftover 7 from the first load would raise the count to 8, even in the case that loads
        // nothing.
        adjacency.SetToolpaths(Keys(toolpaths));
        EXPECT_EQ(adjacency.ToolpathCount, c.count);
        EXPECT_EQ(adjacency.IsContiguous, c.contiguous);
    }
}

TEST(EvaFragAdjacency, NumbersThatNameNoSingleToolpathAreBadInput)
{
    // The first row uses number 1 twice, the second has the negative number that the pairs use for
    // no toolpath.
    const std::vector<std::int32_t> cases[] = {{1, 1, 0}, {-1, 0}};
    for (const auto& numbers : cases) {
        SCapturedLogDatabase logged;
        // Makes the captured database the thread's own while the case runs, so that the log texts
        // can be checked at the end. It is declared after logged and therefore released before the
        // database goes away.
        CScopedThreadDatabase thread(&logged.database);
        std::vector<CEntityKey> toolpaths;
        for (const std::int32_t number : numbers)
            toolpaths.push_back(Level(logged.database, number, 0));
        EvaFragAdjacency adjacency(logged.database, Adjacency(logged.database, {}), 0);
        EXPECT_TRUE(Raises([&] { adjacency.SetToolpaths(Keys(toolpaths)); }, "Bad input data."));
        EXPECT_FALSE(logged.window.Texts().empty());
    }
}

TEST(EvaFragAdjacency, NeighboursLookThroughGaps)
{
    CEntityDatabase database;
    const CEntityKey first = Level(database, 0, 10);
    const CEntityKey third = Level(database, 2, 4);
    // The chain is 0, 1, 2, with nothing before 0 and nothing after 2. Toolpath 1 is not loaded,
    // so a neighbour query between 0 and 2 has to step over it.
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
    // PreviousSet does not look through gaps as GetPrevious does: the only number directly before
    // 2 is the absent 1.
    EXPECT_TRUE(adjacency.PreviousSet(third).IsEmpty()) << "no direct pair between them";
    // The step is measured to the next loaded toolpath, 10 - 4 = 6, across the gap.
    EXPECT_DOUBLE_EQ(adjacency.AverageStepDown(first), 6);

    EntityList ignored(false);
    // A key that names no toolpath raises an error; it does not count as a toolpath without
    // neighbours.
    EXPECT_EQ(FailureText([&] {
                  adjacency.GetNext(kNoEntity, ignored);
              }).rfind("Record is not of expected type.", 0),
              0u);
}

// A walk through the gaps is kept for the toolpaths asked again, and only
// while the same toolpaths are loaded: loading another one between narrows it.
TEST(EvaFragAdjacency, GapWalksAnswerTheToolpathsLoadedNow)
{
    CEntityDatabase database;
    const CEntityKey t0 = Level(database, 0, 10);
    const CEntityKey t2 = Level(database, 2, 6);
    const CEntityKey t3 = Level(database, 3, 4);
    EvaFragAdjacency adjacency(database, Adjacency(database, {{1, 0}, {2, 1}, {3, 2}}), 0);
    const auto walks = [&](CEntityKey from, bool earlier) {
        EntityList out(false);
        if (earlier)
            adjacency.GetPrevious(from, out);
        else
            adjacency.GetNext(from, out);
        return out.Elements();
    };
    adjacency.SetToolpaths(Keys({t0, t3}));
    // The second round repeats the same questions and must get the same answers, also when they
    // come from a kept walk.
    for (int ask = 0; ask < 2; ++ask) {
        EXPECT_EQ(walks(t0, false), (std::vector<CEntityKey>{t3}));
        EXPECT_EQ(walks(t3, true), (std::vector<CEntityKey>{t0}));
    }
    // With 2 loaded as well, the walk from 0 passes only 1 and must stop at 2. An answer kept from
    // the earlier load would still give 3.
    adjacency.SetToolpaths(Keys({t0, t2, t3}));
    EXPECT_EQ(walks(t0, false), (std::vector<CEntityKey>{t2}));
    EXPECT_EQ(walks(t2, true), (std::vector<CEntityKey>{t0}));
    EXPECT_EQ(walks(t3, true), (std::vector<CEntityKey>{t2}));
}

TEST(EvaFragAdjacency, StepDownIsARunningMean)
{
    struct Case
    {
        const char* name;
        std::vector<float> heights;  // a chain, numbered in order
        // The expected mean for the first toolpath. Heights 10, 7, 5 step down by 3 and 2, so (3 +
        // 2) / 2 = 2.5. In 4, 4, 6 the next one is level and the last is higher, so no step counts
        // and the result is 0, as for a toolpath with no successor.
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
            // Each toolpath follows the one before it, so the front of the list is the start of
            // the chain. The first gets no pair.
            if (i > 0)
                pairs.emplace_back(static_cast<std::int32_t>(i), static_cast<std::int32_t>(i - 1));
        }
        EvaFragAdjacency adjacency(database, Adjacency(database, pairs), 0);
        adjacency.SetToolpaths(Keys(toolpaths));
        EXPECT_DOUBLE_EQ(adjacency.AverageStepDown(toolpaths.front()), c.first);
    }
}

// Every walk over follow pairs or group links that close a ring must end,
// with an error and a log line naming the numbers.
TEST(EvaFragAdjacency, CyclesAreBadInput)
{
    struct Case
    {
        const char* name;
        Pairs pairs;
        std::vector<std::int32_t> loaded;
        // Receives the toolpaths in the order of loaded, so t[0] is number 0 in every case.
        std::function<void(EvaFragAdjacency&, const std::vector<CEntityKey>&)> walk;
    };
    const Case cases[] = {
        {"step down",
         {{0, 1}, {1, 0}},
         {0, 1},
         [](EvaFragAdjacency& a, const std::vector<CEntityKey>& t) { a.AverageStepDown(t[0]); }},
        {"all next",
         {{0, 1}, {1, 0}},
         {0, 1},
         [](EvaFragAdjacency& a, const std::vector<CEntityKey>& t) {
             EntityList out(false);
             a.GetAllNext(t[0], out);
         }},
        {"no later in",
         {{0, 1}, {1, 0}},
         {0, 1},
         [](EvaFragAdjacency& a, const std::vector<CEntityKey>& t) {
             a.NoLaterIn(t[0], EntityList(true));
         }},
        {"first previous chain",
         {{0, 1}, {1, 0}},
         {0, 1},
         [](EvaFragAdjacency& a, const std::vector<CEntityKey>& t) {
             a.FirstPreviousChainAvoids(t[0], EntityList(true));
         }},
        {"all previous",
         {{0, 1}, {1, 0}},
         {0, 1},
         [](EvaFragAdjacency& a, const std::vector<CEntityKey>& t) {
             EntityList out(false);
             a.GetAllPrevious(Keys({t[0]}), out);
         }},
        {"through gaps",
         {{1, 0}, {2, 1}, {1, 2}},
         {0},
         [](EvaFragAdjacency& a, const std::vector<CEntityKey>& t) {
             EntityList out(false);
             a.GetNext(t[0], out);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCapturedLogDatabase logged;
        CScopedThreadDatabase thread(&logged.database);
        std::vector<CEntityKey> toolpaths;
        // The heights fall with the number, 10 for 0 and 9 for 1, so the step-down case has a real
        // step to follow into the ring.
        for (const std::int32_t number : c.loaded)
            toolpaths.push_back(Level(logged.database, number, 10.0f - number));
        EvaFragAdjacency adjacency(logged.database, Adjacency(logged.database, c.pairs), 0);
        adjacency.SetToolpaths(Keys(toolpaths));
        EXPECT_TRUE(Raises([&] { c.walk(adjacency, toolpaths); }, "Bad input data."));
        EXPECT_FALSE(logged.window.Texts().empty());
    }
}

// 0 <- 1 <- 2 <- 3 with 2 not loaded, and 4 after 0 beside 1.
TEST(EvaFragAdjacency, TransitiveQueriesLookThroughGaps)
{
    CEntityDatabase database;
    std::vector<CEntityKey> t;
    for (const std::int32_t number : {0, 1, 3, 4})
        t.push_back(Level(database, number, 10.0f - number));
    EvaFragAdjacency adjacency(
        database, Adjacency(database, {{0, -1}, {1, 0}, {2, 1}, {3, 2}, {4, 0}, {-1, 3}}), 0);
    adjacency.SetToolpaths(Keys(t));
    // Positions in t are not numbers here: with 2 left out, number 3 is at t[2] and number 4 at
    // t[3].
    const CEntityKey k0 = t[0], k1 = t[1], k3 = t[2], k4 = t[3];

    EntityList all(false);
    adjacency.GetAllNext(k0, all);
    // The direct successors 1 and 4 come first, then 3, which is reached from 1 through the absent
    // 2.
    EXPECT_EQ(all.Elements(), (std::vector<CEntityKey>{k1, k4, k3}));
    EntityList earlier(false);
    adjacency.GetAllPrevious(Keys({k3}), earlier);
    // The start of the chain comes first, although a walk back from 3 meets 1 before 0.
    EXPECT_EQ(earlier.Elements(), (std::vector<CEntityKey>{k0, k1}));
    EntityList ofSet(false);
    adjacency.GetNextOfSet(Keys({k0, k1}), ofSet);
    // The successors of 0 are listed, then those of 1. Toolpath 1 stays in the result even though
    // it belongs to the set asked about.
    EXPECT_EQ(ofSet.Elements(), (std::vector<CEntityKey>{k1, k4, k3}));
    EntityList first(false);
    // Both 3 and 4 come after 0, directly or through others, so 0 alone remains.
    adjacency.KeepFirst(Keys({k4, k0, k3}), first);
    EXPECT_EQ(first.Elements(), (std::vector<CEntityKey>{k0}));

    EXPECT_TRUE(adjacency.NoLaterIn(k0, Keys({k3}))) << "3 follows 1 through a gap only";
    EXPECT_TRUE(adjacency.PreviousSet(k3).IsEmpty());
    // Here the pair 4 after 0 is direct and both ends are loaded, so 4 is found as later.
    EXPECT_FALSE(adjacency.NoLaterIn(k0, Keys({k4})));
    // The chain back from 4 is just 0. It hits the set that holds 0, and avoids the one that holds
    // 3.
    EXPECT_FALSE(adjacency.FirstPreviousChainAvoids(k4, Keys({k0})));
    EXPECT_TRUE(adjacency.FirstPreviousChainAvoids(k4, Keys({k3})));
    EXPECT_TRUE(adjacency.FirstPreviousChainAvoids(k0, Keys({k0}))) << "never tests itself";
}

// Many ways to each toolpath: without a visited list or a memory of the
// answers the walks would take 2^30 steps.
TEST(EvaFragAdjacency, WalksOverALatticeStayLinear)
{
    CEntityDatabase database;
    Pairs pairs;
    // Each level has two numbers, 2 * level and 2 * level + 1, and both follow both numbers of the
    // level before. Level 1 is 2 and 3, each after 0 and after 1; the last level is 58 and 59.
    constexpr std::int32_t kLevels = 30;
    for (std::int32_t level = 1; level < kLevels; ++level)
        for (const std::int32_t to : {2 * level, 2 * level + 1})
            for (const std::int32_t from : {2 * level - 2, 2 * level - 1})
                pairs.emplace_back(to, from);
    const CEntityKey top = Level(database, 0, 100);
    const CEntityKey bottom = Level(database, 2 * kLevels - 1, 100 - kLevels);
    std::vector<CEntityKey> all{top, bottom};
    // Only 0 and 59 are loaded, so everything between them is one wide gap. Many routes lead to
    // 59, yet it must be listed once.
    EvaFragAdjacency gaps(database, Adjacency(database, pairs), 0);
    gaps.SetToolpaths(Keys(all));
    EntityList next(false);
    gaps.GetNext(top, next);
    EXPECT_EQ(next.Elements(), (std::vector<CEntityKey>{bottom}));

    // Adds the numbers 1 to 58, so this second object has no gaps. Halving the number as an
    // integer gives both toolpaths of a level the same height, such as 99 for 2 and 3.
    for (std::int32_t number = 1; number < 2 * kLevels - 1; ++number)
        all.push_back(Level(database, number, 100.0f - static_cast<float>(number / 2)));
    EvaFragAdjacency loaded(database, Adjacency(database, pairs), 0);
    loaded.SetToolpaths(Keys(all));
    // The exact mean does not matter here; the point is that the call returns in reasonable time
    // when each toolpath can be reached in many ways.
    EXPECT_GT(loaded.AverageStepDown(top), 0);
}

TEST(EvaFragAdjacency, EarlierGroupsFollowTheLinks)
{
    struct Case
    {
        const char* name;
        // Each link leads from a group to the one after it, so earlier groups are found by
        // following links backwards: 0 to 1 and 1 to 2 give 1, then 0, for group 2.
        std::map<std::int64_t, std::int64_t> links;
        std::int32_t from;                  // a toolpath number, its group's index
        std::vector<std::int32_t> earlier;  // numbers, in the order added
    };
    const Case cases[] = {
        {"a chain", {{0, 1}, {1, 2}}, 2, {1, 0}},
        {"the first group", {{0, 1}, {1, 2}}, 0, {}},
        {"a ring through the group ends at it", {{0, 1}, {1, 0}}, 1, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntityDatabase database;
        std::vector<CEntityKey> t;
        for (const std::int32_t number : {0, 1, 2})
            t.push_back(Level(database, number, 0));
        CEntityKey key = kNoEntity;
        {
            // The record is written here directly because the Adjacency helper fills only the
            // follow pairs. Every group holds the one toolpath whose number equals the group's
            // index, so results can be read as group numbers.
            CEntityHolderW<CFragAdjacency> entity(&database, kTypeFragAdjacency, key);
            entity->fragGroups = {{0}, {1}, {2}};
            entity->groupLinks = c.links;
        }
        database.GetEntityStore().CommitEntity(key);
        EvaFragAdjacency adjacency(database, key, 0);
        adjacency.SetToolpaths(Keys(t));
        EntityList out(false);
        adjacency.GetEarlierGroupMembers(t[c.from], out);
        std::vector<CEntityKey> expected;
        for (const std::int32_t number : c.earlier)
            expected.push_back(t[number]);
        EXPECT_EQ(out.Elements(), expected);
    }
}

TEST(CFragAdjacency, RecordLayout)
{
    CFragAdjacency empty;
    CMemoryArchive written;
    empty.Save(written);
    // Two 4-byte values and three 8-byte counts: 8 + 24 = 32. A change in this size means that
    // records already saved no longer match the reader.
    EXPECT_EQ(written.Bytes().size(), 32u) << "3, 3 and three 8-byte zero counts";

    CFragAdjacency full;
    // The pairs have -1 on either side and the groups differ in length, so a lost sign or a
    // mixed-up inner count would show after reading back.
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
    // One pair: the count 1, then 1 and 0, with the following toolpath written first.
    older.WriteValue(std::uint32_t{1}).WriteValue(std::int32_t{1}).WriteValue(std::int32_t{0});
    CFragAdjacency pairsOnly;
    pairsOnly.Load(older);
    EXPECT_EQ(pairsOnly.followPairs, (Pairs{{1, 0}}));
    // Loading must succeed although the record ends after the pairs, and must leave the groups and
    // links empty.
    EXPECT_TRUE(pairsOnly.fragGroups.empty());
    EXPECT_TRUE(pairsOnly.groupLinks.empty());

    // Version 3 from a project archive of format 4: counts, link keys and
    // values in 4 bytes.
    CMemoryArchive format4(nullptr, false);
    format4.WriteValue(std::int32_t{3}).WriteValue(std::int32_t{3});
    // The blocks come in the order pairs, groups, links. This is one pair, -1 and 0; below are one
    // group with its own count of 2 and the members 0 and 1, then one link from 0 to 1.
    format4.WriteValue(std::uint32_t{1}).WriteValue(std::int32_t{-1}).WriteValue(std::int32_t{0});
    format4.WriteValue(std::uint32_t{1}).WriteValue(std::uint32_t{2});
    format4.WriteValue(std::int32_t{0}).WriteValue(std::int32_t{1});
    format4.WriteValue(std::uint32_t{1}).WriteValue(std::uint32_t{0}).WriteValue(std::uint32_t{1});
    CFragAdjacency narrow;
    narrow.Load(format4);
    EXPECT_EQ(narrow.followPairs, (Pairs{{-1, 0}}));
    EXPECT_EQ(narrow.fragGroups, (std::vector<std::vector<std::int32_t>>{{0, 1}}));
    // The 4-byte key and value are widened to the 64-bit types of the map.
    EXPECT_EQ(narrow.groupLinks, (std::map<std::int64_t, std::int64_t>{{0, 1}}));

    CMemoryArchive newer;
    // Nothing follows the version number, so it has to be refused before any further value is
    // read; otherwise the load would run out of data.
    newer.WriteValue(std::int32_t{4});
    CFragAdjacency refused;
    EXPECT_TRUE(Raises([&] { refused.Load(newer); }, kArchiveNewerVersionText));
}

// A count beyond the rest of the record fails before anything is sized.
TEST(CFragAdjacency, CountsBeyondTheRecordFail)
{
    // The number of empty blocks written before the bad count, so the three rounds put it in the
    // pairs, the groups and the links in turn.
    for (const int block : {0, 1, 2}) {
        SCOPED_TRACE(block);
        CMemoryArchive truncated;
        truncated.WriteValue(std::int32_t{3}).WriteValue(std::int32_t{3});
        for (int i = 0; i < block; ++i)
            truncated.WriteValue(std::uint64_t{0});
        // 2^60 pairs of 8 bytes each would need 2^63 bytes, so the count must be checked against
        // what is left in the record before it is used as a size.
        truncated.WriteValue(std::uint64_t{1} << 60);
        CFragAdjacency read;
        EXPECT_TRUE(Raises([&] { read.Load(truncated); }, kArchiveTooShortText));
    }
}
