/*
 * Checks how a Z profile engine writes, links, reworks and trims the toolpaths of one level. The
 * tests fill the level's region records, and where needed the toolpaths above it, by hand, then
 * run a single engine step instead of a whole evaluation. Results are read back from three places:
 * the keys left in the records, the stored toolpath entities, and the engine's output list with
 * its follow pairs. Toolpath numbers come from the engine's running counter, so the order in which
 * a test writes its toolpaths decides the numbers it expects.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Core/LiveWorkUnit.h"
#include "ZLevelEngineFixture.h"

using namespace MachParam;

namespace {
// Follow pairs name toolpaths by number while records hold entity keys, so this reads the number
// from the stored toolpath to match the two.
std::int32_t NumberOf(SZLevelEngine& z, CEntityKey key)
{
    CEntityHolderR<CTessToolpath> toolpath(&z.database, key);
    return toolpath->toolpathNumber;
}

// The toolpaths of the level above that the toolpath follows.
std::vector<std::int32_t> Followed(SZLevelEngine& z, CEntityKey key)
{
    std::vector<std::int32_t> previous;
    // Without an adjacency the result is empty, just as for a toolpath that follows nothing; a
    // test expecting an empty list cannot tell the two apart.
    const CFragAdjacency* adjacency = z.engine->FragAdjacency();
    if (!adjacency)
        return previous;
    // An open end of a toolpath is a pair with -1.
    for (const auto& [next, before] : adjacency->followPairs)
        if (next == NumberOf(z, key) && before >= 0)
            previous.push_back(before);
    return previous;
}

// Counting instead of searching lets an expected 1 prove two things: the toolpath reached the
// output, and it was not added twice.
std::int64_t TimesOutput(SZLevelEngine& z, CEntityKey key)
{
    const auto& frags = z.engine->OutputFrags().Elements();
    return std::count(frags.begin(), frags.end(), key);
}
}  // namespace

TEST(EvaZProfilePlan, LevelToolpathsFollowEveryEnclosingToolpathAbove)
{
    for (const char* undercuts : {"false", "true"}) {
        SCOPED_TRACE(std::string("undercut removal ") + undercuts);
        SZLevelEngine z(5174, {{ProfileRemoveUndercuts, undercuts}});
        CZLevelWeave& level = z.Level();
        // Both squares enclose the 2..8 square of the first region. A braced list is evaluated
        // left to right, so they are written in order and take the numbers 0 and 1 expected below.
        level.UpperToolpaths = {Written(z, Outline(0, 0, 10, 10, 5)),
                                Written(z, Outline(1, 1, 9, 9, 5))};
        level.RegionToolpaths = {{Outline(2, 2, 8, 8)}, {Outline(20, 20, 28, 28)}};
        // The second region holds a usable outline, so if its keys stay empty it is the failed
        // flag that stopped the write, not a lack of geometry.
        level.FailedRegions = {false, true};
        LiveWorkUnit unit;
        z.engine->WriteLevelToolpaths(false, unit);

        const SZLevelToolpath& record = level.RegionToolpaths[0][0];
        ASSERT_FALSE(record.toolpathKeys.IsEmpty());
        // The keys are taken from the list because undercut removal may turn one record into
        // several toolpaths; only the first of them is followed up here.
        const CEntityKey key = record.toolpathKeys.Elements().front();
        ASSERT_NE(key, kNoEntity);
        EXPECT_EQ(TimesOutput(z, key), 1);
        EXPECT_FALSE(record.allFragKeys.IsEmpty());
        std::vector<std::int32_t> followed = Followed(z, key);
        std::sort(followed.begin(), followed.end());
        if (std::string(undercuts) == "false")
            EXPECT_EQ(followed, (std::vector<std::int32_t>{0, 1}));
        else  // one trimmed toolpath a toolpath above
            EXPECT_FALSE(followed.empty());
        // A failed region writes nothing.
        EXPECT_EQ(level.RegionToolpaths[1][0].toolpathKey, kNoEntity);
        EXPECT_TRUE(level.RegionToolpaths[1][0].toolpathKeys.IsEmpty());
    }
}

TEST(EvaZProfilePlan, FirstLevelToolpathsJoinTheOutputUnlinked)
{
    SZLevelEngine z;
    // UpperToolpaths stays empty, which is what makes this a first level.
    CZLevelWeave& level = z.Level();
    level.RegionToolpaths = {{Outline(2, 2, 8, 8), Outline(12, 2, 18, 8)}};
    LiveWorkUnit unit;
    z.engine->WriteLevelToolpaths(false, unit);
    // The counter holds the next free number: two records take 0 and 1 and leave it at 2.
    EXPECT_EQ(z.engine->ToolpathCounter, 2);
    for (const SZLevelToolpath& record : level.RegionToolpaths[0]) {
        ASSERT_NE(record.toolpathKey, kNoEntity);
        EXPECT_EQ(record.toolpathKeys.Elements(), std::vector<CEntityKey>{record.toolpathKey});
        EXPECT_EQ(TimesOutput(z, record.toolpathKey), 1);
        EXPECT_TRUE(Followed(z, record.toolpathKey).empty());
    }
    // Having no level above is a normal case and must not be reported as a missing neighbour.
    EXPECT_FALSE(Logged(z, "failed to find adjacent toolpath"));
}

TEST(EvaZProfilePlan, DirectLevelToolpathsAreLinkedNotWritten)
{
    SZLevelEngine z;
    CZLevelWeave& level = z.Level();
    level.UpperToolpaths = {Written(z, Outline(0, 0, 10, 10, 5)),
                            Written(z, Outline(1, 1, 9, 9, 5))};
    // This record already has its toolpath in the database before the step runs, unlike the bare
    // outlines of the tests above.
    level.RegionToolpaths = {{Written(z, Outline(2, 2, 8, 8))}};
    // Taken after the three writes of the setup, so an unchanged counter shows that the step wrote
    // no toolpath of its own.
    const std::int32_t counter = z.engine->ToolpathCounter;
    LiveWorkUnit unit;
    z.engine->WriteLevelToolpaths(true, unit);
    EXPECT_EQ(z.engine->ToolpathCounter, counter);
    const CEntityKey key = level.RegionToolpaths[0][0].toolpathKey;
    EXPECT_EQ(TimesOutput(z, key), 1);
    std::vector<std::int32_t> followed = Followed(z, key);
    std::sort(followed.begin(), followed.end());
    EXPECT_EQ(followed, (std::vector<std::int32_t>{0, 1}));
}

TEST(EvaZProfilePlan, ReworkGivesEachPassOneWholePieceAndALinkToThePassBefore)
{
    for (const std::size_t passes : {std::size_t{1}, std::size_t{3}}) {
        SCOPED_TRACE(passes);
        SZLevelEngine z;
        // The outline brings its own first pass, and each 32 adds one more: an empty list for one
        // pass, two entries for three.
        SZLevelToolpath record =
            Outline(0, 0, 10, 10, 0, std::vector<std::int32_t>(passes - 1, 32));
        record.toolpathType = kTypeTessToolpathAreaClear;
        ASSERT_NE(record.WriteToolpath(z.database, z.engine->ToolpathCounter, true, true),
                  kNoEntity);
        // A pair already in the list must survive: the rework appends to it. With three passes the
        // result is {7,7}, {0,1}, {1,2}.
        std::vector<LevelLink> pairs = {{7, 7}};
        LevelPieces pieces;
        z.engine->ReworkWrittenToolpath(record, pairs, pieces);

        std::vector<LevelLink> expected = {{7, 7}};
        for (std::int32_t k = 1; k < static_cast<std::int32_t>(passes); ++k)
            expected.emplace_back(k - 1, k);
        EXPECT_EQ(pairs, expected);
        ASSERT_EQ(pieces.size(), passes);
        for (const auto& list : pieces) {
            ASSERT_EQ(list.size(), 1u);
            // A whole pass is one pair of positions, and its start carries index 1, not 0.
            EXPECT_EQ(list[0].first.index, 1u);
            EXPECT_EQ(list[0].first.code, FragPosition::kStart);
            EXPECT_EQ(list[0].second.index, 4u);  // the last of the outline's five points
            EXPECT_EQ(list[0].second.code, FragPosition::kEnd);
        }
        // Written back, committed, with the pairs sorted.
        CEntityHolderR<CTessToolpathHorizontalArea> toolpath(&z.database, record.toolpathKey);
        // The list in memory keeps the order of appending, but the stored one is sorted, so {7,7}
        // moves from the front to the back. Sorting any earlier would break the comparison above.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(toolpath->passPairs, expected);
        EXPECT_EQ(toolpath->passes.size(), passes);
    }
}

TEST(EvaZProfilePlan, TrimmingWithATrimmerNeverSetUpKeepsEveryPass)
{
    // Working passes 30, 32, 31, 32; a trimmer that was never asked for
    // removes nothing, from the working passes or from a copy.
    SZLevelEngine z;
    SZLevelToolpath record = Outline(0, 0, 10, 10, 0, {32, 31, 32});
    LevelPieces pieces;
    LiveWorkUnit unit;
    z.engine->TrimLevelToolpath(record, false, pieces, unit);
    ASSERT_EQ(pieces.size(), 4u);
    for (const auto& kept : pieces)
        EXPECT_EQ(kept.size(), 1u);
    for (const auto* grids : {&record.passGrids, &record.loopGrids}) {
        ASSERT_EQ(grids->size(), 4u);
        for (const TGridC& grid : *grids)
            EXPECT_EQ(grid.count, 5u);
    }

    SZLevelToolpath copied = Outline(0, 0, 10, 10, 0, {32, 31, 32});
    copied.loopPoints = copied.passPoints;
    // The copy holds passes 0, 3 and 1. The remap ties pass 0 to loop 0 and pass 3 to loop 1; loop
    // 2 has no entry and must still be kept whole.
    copied.loopGrids = {copied.passGrids[0], copied.passGrids[3], copied.passGrids[1]};
    copied.remap = {{0, 0}, {3, 1}};
    // The pieces still hold four lists from the first call. Three afterwards shows that they are
    // rebuilt, with one list per loop grid and not per working pass.
    z.engine->TrimLevelToolpath(copied, true, pieces, unit);
    EXPECT_EQ(pieces.size(), 3u);
    for (const TGridC& grid : copied.loopGrids)
        EXPECT_EQ(grid.count, 5u);
    for (const TGridC& grid : copied.passGrids)
        EXPECT_EQ(grid.count, 5u);
}

TEST(EvaZProfilePlan, TrimmingAWrittenToolpathWithATrimmerNeverSetUpKeepsEveryPiece)
{
    SZLevelEngine z;
    SZLevelToolpath record = Written(z, Outline(0, 0, 10, 10, 0, {32}));
    // One list per pass, the outline and its one extra, each starting with a single piece.
    LevelPieces pieces(2, {FragPositionPair{}});
    LiveWorkUnit unit;
    z.engine->TrimWrittenToolpath(record, pieces, unit);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].size(), 1u) << "a trimmer never asked for keeps every piece";
    EXPECT_EQ(pieces[1].size(), 1u);
}

TEST(EvaZProfilePlan, ZigZagLevelToolpathsAreReworkedBeforeTheirFrags)
{
    for (const char* undercuts : {"false", "true"}) {
        SCOPED_TRACE(std::string("undercut removal ") + undercuts);
        SZLevelEngine z(5174, {{ProfileRemoveUndercuts, undercuts}});
        z.engine->ZigZagKind = true;
        CZLevelWeave& level = z.Level();
        SZLevelToolpath above = Outline(0, 0, 20, 20, 5);
        above.toolpathType = kTypeTessToolpathAreaClear;
        // The only toolpath above, so it takes number 0, the one number the new toolpath may
        // follow in either undercut mode.
        level.UpperToolpaths = {Written(z, above)};
        SZLevelToolpath record = Outline(5, 5, 15, 15, 0, {32});
        record.toolpathType = kTypeTessToolpathAreaClear;
        level.RegionToolpaths = {{record}};
        LiveWorkUnit unit;
        z.engine->WriteLevelToolpaths(false, unit);
        const SZLevelToolpath& written = level.RegionToolpaths[0][0];
        ASSERT_FALSE(written.toolpathKeys.IsEmpty());
        const CEntityKey key = written.toolpathKeys.Elements().front();
        ASSERT_NE(key, kNoEntity);
        // Committed by the rework, with the pass before each pass as its pair.
        CEntityHolderR<CTessToolpathHorizontalArea> toolpath(&z.database, key);
        EXPECT_FALSE(toolpath->passPairs.empty());
        EXPECT_FALSE(written.allFragKeys.IsEmpty());
        EXPECT_EQ(Followed(z, key), std::vector<std::int32_t>{0});
    }
}

TEST(EvaZProfilePlan, AreaKindsWriteWaterlineRecordsWithoutPassPairs)
{
    SZLevelEngine z;
    z.engine->ClearsAreas = true;
    SZLevelToolpath area = Outline(12, 2, 18, 8, 0, {32});
    area.toolpathType = kTypeTessToolpathAreaClear;
    // Joins pass 0, the outline, to pass 1, the added 32; the pair must come back unchanged as the
    // stored pass pair.
    area.links = {{0, 1}};
    z.Level().RegionToolpaths = {{Outline(2, 2, 8, 8), area}};
    LiveWorkUnit unit;
    z.engine->WriteLevelToolpaths(false, unit);
    // Level() hands back the same level on each call, so these are the records the step has just
    // worked on.
    const auto& records = z.Level().RegionToolpaths[0];
    ASSERT_NE(records[0].toolpathKey, kNoEntity);
    EXPECT_EQ(z.database.GetEntityStore().GetEntityType(records[0].toolpathKey),
              kTypeTessToolpathWaterline);
    CEntityHolderR<CTessToolpathHorizontalArea> written(&z.database, records[1].toolpathKey);
    EXPECT_EQ(written->passPairs, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 1}}));
}

TEST(EvaZProfilePlan, ARecordWithoutPassesTakesNoToolpathNumber)
{
    SZLevelEngine z;
    // The empty record comes first on purpose: had it used up a number, the outline after it would
    // get 1 instead of 0 and the counter would end at 2.
    z.Level().RegionToolpaths = {{SZLevelToolpath(), Outline(2, 2, 8, 8)}};
    LiveWorkUnit unit;
    z.engine->WriteLevelToolpaths(false, unit);
    const auto& records = z.Level().RegionToolpaths[0];
    EXPECT_EQ(records[0].toolpathKey, kNoEntity);
    EXPECT_EQ(z.engine->ToolpathCounter, 1);
    EXPECT_EQ(NumberOf(z, records[1].toolpathKey), 0);
    EXPECT_EQ(z.engine->OutputFrags().Elements(), std::vector<CEntityKey>{records[1].toolpathKey});
}
