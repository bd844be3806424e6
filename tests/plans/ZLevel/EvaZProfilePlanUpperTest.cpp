/*
 * Checks how a toolpath of one level is matched to the toolpaths of the level above, first for
 * whole records and then for a single point. Each test makes its own engine, draws box outlines
 * with the fixture's Outline and stores them through Written where a key is needed. Matches come
 * back as indices into the vector of upper records, and the log tells which fallback the search
 * reached. The segment sets that the point search measures against are built on the records
 * themselves, and the last test covers their reuse and lifetime.
 */
#include <gtest/gtest.h>

#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "ZLevelEngineFixture.h"

namespace {
const char* const kNotFound =
    "EvaZProfilePlan::DoFindUpperToolpaths failed to find adjacent toolpath for toolpath key ";
const char* const kInteriorness =
    "EvaZProfilePlan::FindToolpathPointIsInside use profile with interiorness ";

struct SBox
{
    float x0, y0, x1, y1;
};
}  // namespace

TEST(EvaZProfilePlan, DoFindUpperToolpathsTriesEverMoreLenientTests)
{
    struct Case
    {
        const char* name;
        SBox record;
        std::vector<SBox> upper;  // x0 < 0 for an unwritten record
        std::vector<std::int32_t> expected;
        bool interiorness;
    };
    // The rows move the record ever further from the upper outlines. A gap of 10.005 - 10 = 0.005
    // still matches without a message, a gap of 40 - 30 = 10 is matched through interiorness, and
    // a gap of 2990 matches nothing.
    const Case cases[] = {
        {"no level above", {2, 2, 8, 8}, {}, {}, false},
        {"one enclosing", {2, 2, 8, 8}, {{0, 0, 10, 10}}, {0}, false},
        {"the unwritten one passed over",
         {2, 2, 8, 8},
         {{-1, 0, 0, 0}, {0, 0, 10, 10}},
         {1},
         false},
        {"two enclosing, in the order they are hit",
         {2, 2, 8, 8},
         {{20, 20, 30, 30}, {1, 1, 9, 9}, {0, 0, 10, 10}},
         {1, 2},
         false},
        {"just outside by less than the reach", {10.005f, 0, 20, 10}, {{0, 0, 10, 10}}, {0}, false},
        {"far off: the nearest by interiorness",
         {40, 0, 50, 10},
         {{0, 0, 10, 10}, {20, 0, 30, 10}},
         {1},
         true},
        {"beyond every reach", {3000, 0, 3010, 10}, {{0, 0, 10, 10}}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SZLevelEngine z;
        const SZLevelToolpath record =
            Written(z, Outline(c.record.x0, c.record.y0, c.record.x1, c.record.y1));
        ZLevelToolpaths upper;
        // An unwritten record is still pushed, so it takes up an index and the enclosing box after
        // it is expected as 1, not 0. Written boxes stand at z 5, above the record at z 0.
        for (const SBox& b : c.upper)
            upper.push_back(b.x0 < 0 ? Outline(0, 0, 1, 1)
                                     : Written(z, Outline(b.x0, b.y0, b.x1, b.y1, 5)));
        std::vector<std::int32_t> result;
        z.engine->DoFindUpperToolpaths(record, upper, result);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(Logged(z, kInteriorness), c.interiorness);
        // An empty upper level is no miss: the result is empty, but the message is expected only
        // when there were candidates and none matched.
        const bool missed = !c.upper.empty() && c.expected.empty();
        EXPECT_EQ(Logged(z, kNotFound + std::to_string(record.toolpathKey)), missed);
    }
}

TEST(EvaZProfilePlan, FindInsideUpperToolpathSkipsFoundAndOutOfBoxRecords)
{
    SZLevelEngine z;
    ZLevelToolpaths upper = {Written(z, Outline(0, 0, 10, 10)), Written(z, Outline(0, 0, 20, 20))};
    std::vector<FloatBox> boxes;
    // The search takes records and boxes as parallel vectors, so boxes[i] has to come from
    // upper[i]. The loop variable is a reference because the segment set is kept in the record.
    for (SZLevelToolpath& u : upper) {
        z.engine->BuildLevelToolpathSegmentSet(u);
        CEntityHolderR<CTessToolpath> toolpath(&z.database, u.toolpathKey);
        boxes.push_back(toolpath->box);
    }
    double value = 0;
    // Both boxes contain (5, 5) and the lower index wins. Once 0 is listed as found the answer
    // moves on to 1; -1 stands for no match.
    EXPECT_EQ(FindInsideUpperToolpath(5, 5, upper, boxes, {}, false, false, value), 0);
    EXPECT_GT(value, 0);
    EXPECT_EQ(FindInsideUpperToolpath(5, 5, upper, boxes, {0}, false, false, value), 1);
    // Outside the first box by a little: only the box-skipping form measures it.
    EXPECT_EQ(FindInsideUpperToolpath(10.004, 5, upper, boxes, {1}, false, false, value), -1);
    EXPECT_EQ(FindInsideUpperToolpath(10.004, 5, upper, boxes, {1}, true, false, value), 0);
    // The measure is signed, positive inside the outline and negative outside: 10 - 10.004 =
    // -0.004.
    EXPECT_NEAR(value, -0.004, 1e-4);
    EXPECT_EQ(FindInsideUpperToolpath(30, 5, upper, boxes, {1}, true, false, value), -1);
}

TEST(EvaZProfilePlan, LevelToolpathSegmentSetIsBuiltOnce)
{
    SZLevelEngine z;
    SZLevelToolpath record = Outline(0, 0, 10, 10, 0, {32});
    z.engine->BuildLevelToolpathSegmentSet(record);
    ASSERT_TRUE(record.evaluator);
    // The address is kept because a second set with equal content would measure the same; only
    // identity shows that the second call built nothing.
    const EvaBase* first = record.evaluator.get();
    z.engine->BuildLevelToolpathSegmentSet(record);
    EXPECT_EQ(record.evaluator.get(), first);
    // The set holds the outline alone and outlives the record it was made of.
    const SZLevelToolpath copy = record;
    record = SZLevelToolpath();
    // The point lies 0.2 inside the outline's edge at y 0 but 0.3 outside the inner pass, whose
    // nearest edge runs at y 0.5, so plus 0.2 is the outline's own measure.
    EXPECT_NEAR(MeasureInteriorDistance2D(5, 0.2, 1, static_cast<ToolBoxSet&>(*copy.evaluator)),
                0.2, 1e-4);
}
