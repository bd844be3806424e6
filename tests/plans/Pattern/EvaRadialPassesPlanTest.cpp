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

// The linker cuts a line only after the lines it follows: a full circle,
// whose last line lies beside its first, is still a chain that starts
// somewhere, never a cycle.
TEST(EvaRadialPassesPlan, AFanIsAChainEvenRoundAFullCircle)
{
    const SPatternOutput full = RunFan("0", "360");
    ASSERT_EQ(full.passes.size(), 26u);
    EXPECT_EQ(full.follows, ChainPairs(26));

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
