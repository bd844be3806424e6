// Surfaces one change away from valid ones that once recursed without end
// or refined their grid for minutes: each is left out of the tessellation
// with a message, and the sound surface beside it is tessellated.
#include <gtest/gtest.h>

#include <string>

#include "IGES/IGESHostileFiles.h"
#include "TessellationPlanFixture.h"

namespace {
namespace P = TessellationParam;

class HostileSurfacesTest : public ::testing::Test, protected STessellationDatabase
{
protected:
    // The tessellations of the surfaces the entries load. The plan answers
    // that it skipped a surface.
    std::vector<CEntityKey> Tessellate(const std::vector<SIGESTestEntry>& entries)
    {
        const CEntityKey plan = SurfacePlan(GeometryPlan(Load(entries)));
        EXPECT_FALSE(RunPlan(plan));
        return Output(plan, P::Tessellations);
    }
};

TEST_F(HostileSurfacesTest, ATrimmingCurveBuiltFromItselfFailsOnlyItsSurface)
{
    const std::vector<CEntityKey> made = Tessellate(CurveCycleEntries());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(TypeOf(Read(made[0])->sourceKey), 128);
    EXPECT_FALSE(LinesWith("Attempt to tessellate invalid entity").empty());
}

TEST_F(HostileSurfacesTest, ATrimmingCurveThatNamesItsPartsOverAndOverFailsOnlyItsSurface)
{
    // 26 composite curves, each holding the next twice: 2^28 evaluators
    // without a budget.
    const std::vector<CEntityKey> made = Tessellate(CompositeChainEntries(26));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(TypeOf(Read(made[0])->sourceKey), 128);
    EXPECT_FALSE(LinesWith("Attempt to tessellate invalid entity").empty());
}

TEST_F(HostileSurfacesTest, AControlPointBeyondTheValidRangeIsRefusedBeforeTheGrid)
{
    const std::vector<CEntityKey> made = Tessellate(FarControlPointEntries());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(LinesWith("is out of bounds.  It has been removed from the tessellation.").size(),
              1u);
    EXPECT_TRUE(LinesWith("is too large").empty());
}
}  // namespace
