/*
 * Measures the toolpath that a plan writes and checks the counts of lines, arcs and frags. Frags
 * are gathered in a passes collection, the collection is entered as an output of a plan, and
 * AnalysePlanToolpath is given only the plan's key. A plan without such an output must raise and
 * leave the frag count at zero.
 */
#include "Tessellation/ToolpathStatistics.h"

#include <gtest/gtest.h>

#include "Core/EntityTypeNumbers.h"
#include "Support/FailureText.h"
#include "Support/TestPlanKinds.h"
#include "Support/TestToolpaths.h"

namespace {
constexpr std::int32_t kParamToolpath = 6960;

// Registers the plan kind before the holder makes a record of that type number. Passing kNoEntity
// as the collection gives a plan with no outputs, which is what the failing test needs.
CEntityKey PlanWritingToolpath(CEntityDatabase& database, CEntityKey collection)
{
    RegisterSteppingPlan(kTypeSteppingPlan);
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CPlanBase> plan(&database, kTypeSteppingPlan, key);
        if (collection != kNoEntity)
            plan->Outputs().push_back({kParamToolpath, kOutputKind, collection, false});
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}
}  // namespace

TEST(ToolpathStatistics, PlanToolpathGivesTheCountsOfTheHeaderRecord)
{
    CEntityDatabase database;
    // Six straight moves, then two quarter arcs about (6, 1).
    const CEntityKey first =
        CreateTestFrag(database,
                       {{{0, 0, 0},
                         {1, 0, 0},
                         {2, 0, 0},
                         {3, 0, 0},
                         {4, 0, 0},
                         {5, 0, 0},
                         {6, 0, 0},
                         {6, 1, 0},
                         {7, 1, 0},
                         {6, 1, 0},
                         {6, 2, 0}},
                        {0, 1, 2, 3, 4, 5, 6, 7 | kAnticlockwiseArc, 8, 9 | kAnticlockwiseArc, 10},
                        {},
                        std::nullopt},
                       kTypeTessToolpathDrilling);
    // Four straight moves, an arc and a vertical arc.
    const CEntityKey second =
        CreateTestFrag(database,
                       {{{0, 0, 0},
                         {0, 1, 0},
                         {0, 2, 0},
                         {0, 3, 0},
                         {0, 4, 0},
                         {1, 4, 0},
                         {1, 5, 0},
                         {2, 5, 0},
                         {3, 5, 0}},
                        {0, 1, 2, 3, 4, 5 | kClockwiseArc, 6, 7 | kUpperVerticalArc, 8},
                        {},
                        std::nullopt},
                       kTypeTessToolpathDrilling);
    const CEntityKey plan =
        PlanWritingToolpath(database, CreatePassesCollection(database, {first, second}));

    ToolpathStatistics statistics;
    const double total = AnalysePlanToolpath(statistics, database, plan);
    // Lines: 6 + 4 = 10. Arcs: two quarters, one clockwise and one vertical make 4, and the
    // vertical one is counted apart from the other three.
    EXPECT_EQ(statistics.lineLengths.count, 10);
    EXPECT_EQ(statistics.arcLengths.count + statistics.verticalArcLengths.count, 4);
    EXPECT_EQ(statistics.verticalArcLengths.count, 1);
    EXPECT_EQ(statistics.fragCount, 2);
    // The ten lines are each 1 long and come to 10, so a larger total shows that arc lengths are
    // added as well.
    EXPECT_GT(total, 10);
    // An exact comparison: the returned total and the stored cut length must be the same number.
    EXPECT_EQ(total, statistics.cutLength);
}

TEST(ToolpathStatistics, PlanWithoutAToolpathOutputRaises)
{
    CEntityDatabase database;
    const CEntityKey plan = PlanWritingToolpath(database, kNoEntity);
    ToolpathStatistics statistics;
    // Only the start of the text is compared, so the place named after it may change without
    // breaking this test.
    EXPECT_EQ(FailureText([&] {
                  AnalysePlanToolpath(statistics, database, plan);
              }).rfind("Record is not of expected type.", 0),
              0u);
    EXPECT_EQ(statistics.fragCount, 0);
}
