/*
 * Checks the tables that frag ordering relies on: frags by level, remembered near and far pairs,
 * lists of nearby frags, leftover bunches and pocket passes joined into groups. The level, nearby
 * and bunch tests set the linker settings, run an orderer through the fixture and then read the
 * table it has built. The nearness cache and the pocket grouping are called directly, without an
 * orderer. Where lists or sizes are compared as whole vectors, their order counts too.
 */
#include "Machining/FragOrder/FragOrderTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Machining/FragOrder/FragOrderFixture.h"

namespace {
// An open pass of two points at z 0; the level of a frag comes from the height given to its
// toolpath instead.
SOrderPass Line(float x0, float y0, float x1, float y1)
{
    return {{{x0, y0, 0}, {x1, y1, 0}}};
}
}  // namespace

TEST(LevelTable, FragsGroupByTheirExactLevel)
{
    const double h = 5;
    // Kept in a double, which holds the float value exactly, so the tiny difference from 5 is not
    // lost before the frags are made.
    const double next = std::nextafter(5.0f, 6.0f);  // one float step above
    struct Case
    {
        const char* name;
        std::vector<double> heights;  // one toolpath of one frag each
        // Counted from the lowest level up. In the second case the two frags at 5 come first,
        // although the higher one was made before them.
        std::vector<std::size_t> levelSizes;
    };
    const Case cases[] = {
        {"one height, one level", {h, h, h}, {3}},
        {"a float step apart, two levels", {next, h, h}, {2, 1}},
        {"lowest first", {2, -1, 2}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SOrderFixture f;
        std::vector<CEntityKey> frags;
        // The height belongs to a toolpath, so each height needs a FragsOf call of its own.
        for (const double height : c.heights)
            frags.push_back(f.FragsOf({Line(0, 0, 1, 0)}, 0, height)[0]);
        // Levels are built for this value and for the 2 used in the next test, but not for 1.
        f.settings.PassesKind = 0;
        f.settings.LinkByZLevel = true;
        const auto orderer = f.Order(frags);
        std::vector<std::size_t> sizes;
        for (const EntityList& level : orderer->Levels().Levels())
            sizes.push_back(level.Size());
        EXPECT_EQ(sizes, c.levelSizes);
    }
}

TEST(LevelTable, NextAndLaterLevels)
{
    SOrderFixture f;
    std::vector<CEntityKey> frags;
    // Gives three levels: frag 0 at 1, frag 1 at 2, and frags 2 and 3 together at 3.
    for (const double height : {1.0, 2.0, 3.0, 3.0})
        frags.push_back(f.FragsOf({Line(0, 0, 1, 0)}, 0, height)[0]);
    f.settings.PassesKind = 2;
    f.settings.LinkByZLevel = true;
    const auto orderer = f.Order(frags);
    LevelTable table = orderer->Levels();
    EntityList next(true), later(true), none(true);
    // Adds just the level directly above, whereas AddLaterLevels also takes the ones beyond it.
    EXPECT_TRUE(table.AddNextLevel(frags[0], next));
    EXPECT_EQ(KeysOf(next), (std::vector<CEntityKey>{frags[1]}));
    EXPECT_TRUE(table.AddLaterLevels(frags[0], later));
    EXPECT_EQ(KeysOf(later), (std::vector<CEntityKey>{frags[1], frags[2], frags[3]}));
    // Frag 3 is on the top level and 12345 is not the key of a frag in the table. Both calls
    // return false and leave the list empty.
    EXPECT_FALSE(table.AddNextLevel(frags[3], none));
    EXPECT_FALSE(table.AddLaterLevels(12345, none));
    EXPECT_TRUE(none.IsEmpty());
}

// LinkByZLevel is on and the toolpath has a height, so the empty table is due to the passes kind
// of 1.
TEST(LevelTable, NotBuiltWithoutZLevelPasses)
{
    SOrderFixture f;
    f.settings.PassesKind = 1;
    f.settings.LinkByZLevel = true;
    const auto orderer = f.Order(f.FragsOf({Line(0, 0, 1, 0)}, 0, 3.0));
    EXPECT_TRUE(orderer->Levels().IsEmpty());
}

TEST(NearnessCache, AnswersOnlyQueriesOfItsOwnSetting)
{
    // The last three arguments are the setting that records and queries pass again; an answer is
    // true when the setting matches and the pair was recorded.
    NearnessCache cache(true, 2, false, true);
    cache.RecordNear(1, 2, 2, false, true);
    cache.RecordFar(1, 3, 2, false, true);
    EXPECT_TRUE(cache.IsKnownNear(2, 1, 2, false, true));  // both ways round
    EXPECT_TRUE(cache.IsKnownFar(3, 1, 2, false, true));
    EXPECT_FALSE(cache.IsKnownNear(1, 2, 3, false, true));  // another distance
    EXPECT_FALSE(cache.IsKnownNear(1, 2, 2, true, true));   // measured in UV
    // This pair was recorded as far, which must not count as near.
    EXPECT_FALSE(cache.IsKnownNear(1, 3, 2, false, true));
    // The query below repeats the setting of the record, so its false answer does not come from a
    // mismatch.
    NearnessCache overLevel(false, 2, false, false);
    overLevel.RecordFar(1, 3, 2, false, false);
    EXPECT_FALSE(overLevel.IsKnownFar(1, 3, 2, false, false));  // far pairs not kept
}

TEST(FragOrderer, NearbyTablesListEachFragsNeighbours)
{
    struct Case
    {
        const char* name;
        double overlap;
        // Sizes include the frag itself. With 1.5 the outer lines, 2 apart, miss each other and
        // get 1 + 1 = 2, while the middle one gets 1 + 2 = 3.
        std::vector<std::size_t> listSizes;
    };
    // Three lines 1 apart: with an overlap of 1.5 the middle one has two
    // neighbours, the outer ones one each.
    const Case cases[] = {
        {"overlap 1.5", 1.5, {2, 3, 2}},
        {"overlap 0: only themselves", 0, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SOrderFixture f;
        const std::vector<CEntityKey> frags =
            f.FragsOf({Line(0, 0, 10, 0), Line(0, 1, 10, 1), Line(0, 2, 10, 2)});
        f.settings.PassesKind = 1;
        f.settings.LinkOrderingType = 1;
        f.settings.LinkORSameLevelUseApproach = true;
        f.settings.LinkORAccurateClosestPair = true;
        f.settings.LinkORSameLevelOverlap = c.overlap;
        const auto orderer = f.Order(frags);
        // Must hold before begin() is dereferenced below.
        ASSERT_EQ(orderer->NearbyTables().size(), 1u);
        const NearbyTable& table = orderer->NearbyTables().begin()->second;
        std::vector<std::size_t> sizes;
        for (const EntityList& list : table.lists)
            sizes.push_back(list.Size());
        EXPECT_EQ(sizes, c.listSizes);
        // Lists stand in the order of the frags given to the orderer, and each starts with its own
        // frag.
        for (std::size_t i = 0; i < frags.size(); ++i)
            EXPECT_EQ(table.lists[i].Elements().front(), frags[i]);
        EXPECT_TRUE(f.window.Texts().back().find("MakeMapNearbyCaches finished") !=
                    std::string::npos);
    }
}

TEST(FragOrderer, FragWithoutRelationsKeepsOneEmptyBunch)
{
    // No adjacency: after each frag the bunch pool is asked about the last
    // frag; a frag alone has an empty bunch, kept once.
    SOrderFixture f;
    const std::vector<CEntityKey> frags = f.FragsOf({Line(0, 0, 10, 0)});
    // A second FragsOf call puts this frag on another toolpath. The fixture's Adjacency is not
    // called, so the orderer gets a null adjacency.
    const std::vector<CEntityKey> other = f.FragsOf({Line(50, 0, 60, 0)});
    f.settings.PassesKind = 1;
    f.settings.LinkOrderingType = 1;
    const auto orderer = f.Order({frags[0], other[0]});
    EXPECT_EQ(orderer->OutputFrags().Size(), 2u);
    EXPECT_LE(orderer->BunchCount(), 2u);
    EntityList out(false);
    orderer->GetRemainingBunchFrags(frags[0], out);
    // Asked twice on purpose: the repeat must find the bunch already kept, so the count stays
    // within one per frag.
    orderer->GetRemainingBunchFrags(frags[0], out);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_LE(orderer->BunchCount(), 2u);
}

TEST(GroupPocketRegions, PassesJoinThroughSharedLinksAndOpenPasses)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
        std::vector<bool> closed;              // per pass
        // A pass may appear in two groups. With the pairs (0, 2) and (1, 2), passes 0 and 1 join
        // through 2, and 2 also keeps a group of its own.
        std::vector<std::vector<int>> groups;  // pass indices per group
    };
    const Case cases[] = {
        {"no pairs: each pass alone", {}, {true, true, true}, {{0}, {1}, {2}}},
        {"a shared link joins", {{0, 2}, {1, 2}}, {true, true, true}, {{0, 1, 2}, {2}}},
        // Pass 1 is open and linked from group 0: group 0 joins pass 1's
        // group, and pass 1 stays there as a connector.
        {"an open pass joins its owner", {{0, 1}}, {true, false, true}, {{0, 1}, {2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SOrderFixture f;
        std::vector<SOrderPass> passes;
        for (std::size_t i = 0; i < c.closed.size(); ++i) {
            // Passes start 10 apart and are at most 4 high, so their outlines do not touch; the
            // expected groups follow from the pairs and the closed flags.
            const float y = 10.0f * static_cast<float>(i);
            if (c.closed[i])
                passes.push_back({{{0, y, 0}, {4, y, 0}, {4, y + 4, 0}}, true});
            else
                passes.push_back(Line(0, y, 4, y));
        }
        const CEntityKey toolpath = f.Toolpath(passes, kTypeTessToolpathAreaClear, 0.0);
        {
            // The pairs are written to the toolpath already made, in a block of their own so that
            // the holder is gone before the frags are created.
            CEntityHolderW<CTessToolpathAreaClear> area;
            area.Attach(&f.database, toolpath);
            area->passPairs = c.pairs;
        }
        EntityList frags(true);
        // Maps a pass index to its frag key, which lets the cases name their groups by pass.
        std::vector<CEntityKey> byPass;
        for (std::uint64_t p = 0; p < c.closed.size(); ++p) {
            byPass.push_back(f.Frag(toolpath, p));
            frags.Add(byPass.back());
        }
        std::vector<std::vector<CEntityKey>> expected;
        for (const std::vector<int>& group : c.groups) {
            std::vector<CEntityKey> keys;
            for (const int pass : group)
                keys.push_back(byPass[static_cast<std::size_t>(pass)]);
            expected.push_back(keys);
        }
        EXPECT_EQ(GroupPocketRegions(f.database, toolpath, frags), expected);
    }
}
