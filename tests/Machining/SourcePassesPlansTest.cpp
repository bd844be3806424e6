/*
 * Builds small chains of plans in a fixture database and checks which plan ResolveSourcePassesPlan
 * ends at when it starts from each one. Feeds wires one plan's input to another plan, so the order
 * of the Feeds calls shapes the graph before the lookups run. The last checks cover
 * CollectSourcePassesPlans, which fails on a missing key and adds nothing for a plain passes plan.
 */
#include "Core/EntityTypeNumbers.h"
#include "plans/StockModel/SourcePassesPlans.h"

#include <gtest/gtest.h>

#include "Support/FailureText.h"
#include "Support/UnbuiltKind.h"
#include "plans/Framework/PlanTestSupport.h"

namespace {
// A kind that declares no inputs of its own, so the test's are its only ones.
std::int32_t kTypePlanWithoutInputs()
{
    return UnbuiltPlanKind();
}

void Feeds(SPlanFixture& f, CEntityKey plan, std::int32_t input, CEntityKey source)
{
    f.Edit(plan, [&](CPlanBase& p) { BindOrDeclareInput(p, input, source); });
}
}  // namespace

TEST(SourcePassesPlans, ResolvesThroughInputsToThePassesPlan)
{
    SPlanFixture f;
    const CEntityKey passes = f.Create(kTypeBoundaryPassesPlan);
    const CEntityKey editing = f.Create(kTypeToolpathEditingPlan);
    Feeds(f, editing, kMachiningPassesIn, passes);
    const CEntityKey boundary = f.Create(kTypePlanWithoutInputs());
    // The plan declares nothing itself, so this becomes its first input and the walk has one way
    // to go: boundary, then editing, then passes.
    Feeds(f, boundary, 6806, editing);
    const CEntityKey alone = f.Create(kTypePlanWithoutInputs());
    const CEntityKey drilling = f.Create(kTypeDrillingCyclePlan);
    const CEntityKey unbound = f.Create(kTypeToolpathEditingPlan);

    EXPECT_EQ(ResolveSourcePassesPlan(f.database, passes), passes);
    EXPECT_EQ(ResolveSourcePassesPlan(f.database, editing), passes);
    EXPECT_EQ(ResolveSourcePassesPlan(f.database, boundary), passes) << "through the first input";
    EXPECT_EQ(ResolveSourcePassesPlan(f.database, alone), alone) << "no inputs: itself";
    EXPECT_EQ(ResolveSourcePassesPlan(f.database, drilling), drilling);
    // An editing plan has a passes input, and leaving it unbound yields kNoEntity. That differs
    // from the plans above, which resolve to themselves.
    EXPECT_EQ(ResolveSourcePassesPlan(f.database, unbound), kNoEntity);

    // Plans that feed each other have no passes plan: the walk ends.
    const CEntityKey first = f.Create(kTypeToolpathEditingPlan);
    const CEntityKey second = f.Create(kTypeToolpathEditingPlan);
    Feeds(f, first, kMachiningPassesIn, second);
    Feeds(f, second, kMachiningPassesIn, first);
    EXPECT_EQ(ResolveSourcePassesPlan(f.database, first), kNoEntity);

    EntityList keys(true);
    // rfind with position 0 matches only at the start, so the text may go on after this sentence.
    EXPECT_EQ(FailureText([&] {
                  CollectSourcePassesPlans(f.database, keys, kNoEntity);
              }).rfind("Record is not of expected type.", 0),
              0u);
    CollectSourcePassesPlans(f.database, keys, passes);
    EXPECT_TRUE(keys.IsEmpty()) << "only a plan of plans collects";
}
