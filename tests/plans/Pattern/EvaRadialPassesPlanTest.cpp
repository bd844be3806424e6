#include <gtest/gtest.h>

#include "plans/Pattern/EvaLinearPassesPlan.h"
#include "plans/Pattern/PatternFixture.h"

using namespace MachParam;

namespace {
// A fan of radius 20 about the origin over a flat model, stepover 5: the
// step is the angle whose chord at radius 20 is 5, 26 lines to a full turn.
SPatternOutput RunFan(const char* start, const char* end)
{
    SPatternDatabase db;
    const CEntityKey plan = db.MakeBallPlan(
        5143,
        {{MachStepover, "5"},
         {RadialFocalPointX, "0"},
         {RadialFocalPointY, "0"},
         {RadialCloseRad, "0"},
         {RadialFarRad, "20"},
         {kParamRadialStartAngle, start},
         {kParamRadialEndAngle, end}},
        db.MakeBoundaries({SMachiningBaseDatabase::Box(-25, 25, -25, 25)}), db.MakeFlatSurfaces(0));
    {
        EvaRadialPassesPlan engine(db.database, plan);
        EXPECT_TRUE(engine.Evaluate(nullptr));
    }
    return db.Read(plan);
}

TEST(EvaRadialPassesPlan, OnlyAFullCircleClosesTheFanIntoACycle)
{
    const SPatternOutput full = RunFan("0", "360");
    ASSERT_EQ(full.passes.size(), 26u);
    std::vector<std::pair<std::int32_t, std::int32_t>> cycle = ChainPairs(26);
    cycle[0] = {0, 25};
    EXPECT_EQ(full.follows, cycle);

    // A quarter: 8 lines, the last not linked back to the first.
    const SPatternOutput quarter = RunFan("0", "90");
    ASSERT_EQ(quarter.passes.size(), 8u);
    EXPECT_EQ(quarter.follows, ChainPairs(8));
    // Each line runs outwards from the focal point.
    for (const SWrittenPass& pass : quarter.passes) {
        EXPECT_NEAR(std::hypot(pass.points.front().x, pass.points.front().y), 0, 1e-4);
        EXPECT_NEAR(std::hypot(pass.points.back().x, pass.points.back().y), 20, 1e-3);
    }
}
}  // namespace
