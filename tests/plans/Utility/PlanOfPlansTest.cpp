/*
 * Builds plans whose input is a collection of other plans and checks how nesting and cycles come
 * out. Two listings are compared: PlanList opens nested plans down to their members, while Waits
 * stops at the direct ones. A cycle needs the key of a plan that already exists, so the tests
 * create the plans first and close the loop afterwards with AddMember.
 */
#include "plans/Utility/PlanOfPlans.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/FailureText.h"
#include "plans/DataExchange/DatabaseLoaderPlan.h"
#include "plans/Tessellation/TessellationPlanFixture.h"

namespace {
class PlanOfPlansTest : public ::testing::Test, protected STessellationDatabase
{
protected:
    // A plan of plans named name over a new plan collection of the members.
    CEntityKey PlanOfPlans(const std::string& name, const std::vector<CEntityKey>& members)
    {
        CEntityKey collection = kNoEntity;
        {
            CEntityHolderW<CPlanCollection> plans(&database, kTypePlanCollection, collection);
            for (const CEntityKey member : members)
                plans->AddKey(member);
        }
        database.GetEntityStore().CommitEntity(collection);
        CEntityKey key = kNoEntity;
        database.CreateEntity(kTypePlanOfPlans, key);
        database.GetEntityStore().CommitEntity(key);
        Bind(key, kParamCollectionOfPlansIn, collection);
        CEntityAttributesHolderW attributes;
        attributes.Acquire(&database, key, true);
        // The error line about a cycle gives this name, so the cycle test needs a different one
        // for each plan.
        attributes->SetName(name);
        return key;
    }

    // Takes the plan's first input to be its collection, as PlanOfPlans binds it; a plan without
    // inputs must not be passed.
    void AddMember(CEntityKey planOfPlans, CEntityKey member)
    {
        CEntityKey collection = kNoEntity;
        {
            // The key is copied out and the plan released before its collection is opened for
            // writing.
            CEntityHolderR<CPlanBase> plan(&database, planOfPlans);
            collection = plan->Inputs().front().key;
        }
        CEntityHolderW<CPlanCollection> plans;
        plans.Attach(&database, collection);
        plans->AddKey(member);
    }

    // Throws when the plan lists itself, directly or through others.
    std::vector<CEntityKey> PlanList(CEntityKey planOfPlans)
    {
        EntityList keys(true);
        CEntityHolderR<CPlanBase> plan(&database, planOfPlans);
        plan->AddOwnKey(keys);
        return keys.Elements();
    }

    // Gives an empty list for a plan that lists itself, where PlanList throws.
    std::vector<CEntityKey> Waits(CEntityKey planOfPlans)
    {
        EntityList keys(true);
        CEntityHolderR<CPlanBase> plan(&database, planOfPlans);
        plan->CollectInputKeys(keys);
        return keys.Elements();
    }
};

TEST_F(PlanOfPlansTest, NestedPlansOfPlansListTheirMembers)
{
    const CEntityKey a = NewPlan(kTypeDatabaseLoaderPlan, {});
    const CEntityKey b = NewPlan(kTypeDatabaseLoaderPlan, {});
    const CEntityKey inner = PlanOfPlans("inner", {b});
    const CEntityKey outer = PlanOfPlans("outer", {a, inner});
    // The walk takes a, then opens inner and puts b in its place.
    EXPECT_EQ(PlanList(outer), (std::vector<CEntityKey>{a, b}));
    // Here inner stands for itself and b is left to it.
    EXPECT_EQ(Waits(outer), (std::vector<CEntityKey>{a, inner}));
    EXPECT_TRUE(RunPlan<EvaPlanOfPlans>(outer));
}

TEST_F(PlanOfPlansTest, APlanOfPlansThatListsItselfFailsNamingIt)
{
    const CEntityKey loader = NewPlan(kTypeDatabaseLoaderPlan, {});
    const CEntityKey direct = PlanOfPlans("direct", {loader});
    AddMember(direct, direct);
    const CEntityKey first = PlanOfPlans("first", {loader});
    const CEntityKey second = PlanOfPlans("second", {first});
    // Closes the loop: first lists loader and second, and second lists first.
    AddMember(first, second);
    const CEntityKey over = PlanOfPlans("over the cycle", {second});
    // The plan named is the one the walk meets a second time. From over it goes to second, first
    // and second again, so second is named although the walk began elsewhere.
    const struct
    {
        CEntityKey plan;
        const char* named;  // the plan the error line names
    } cases[] = {{direct, "direct"}, {first, "first"}, {second, "second"}, {over, "second"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const std::string line = std::string("The plan of plans ") + c.named + " lists itself";
        // Two cases expect the line for second, so the last one finds it logged already. Counting
        // before and after shows that this call added one.
        const std::size_t before = LinesWith(line).size();
        // Searching backwards from position 0 can match at the start alone, so this tests a prefix
        // and lets more text follow.
        EXPECT_EQ(
            FailureText([&] {
                PlanList(c.plan);
            }).rfind("A plan of plans lists itself, directly or through another plan of plans.", 0),
            0u);
        EXPECT_GT(LinesWith(line).size(), before);
    }
    // Submitted, such a plan waits for none of its members, so it runs and fails.
    EXPECT_TRUE(Waits(direct).empty());
    EXPECT_TRUE(Waits(first).empty());
    // The run reports the cycle by returning false, where the direct listing above throws.
    EXPECT_FALSE(RunPlan<EvaPlanOfPlans>(direct));
    EXPECT_FALSE(RunPlan<EvaPlanOfPlans>(second));
}
}  // namespace
