#include <gtest/gtest.h>

#include <string>

#include "GroupPlanFixture.h"

using namespace MachParam;

// A stored text that closes a cycle of parameters fails validation instead
// of recursing until the stack is gone.
TEST(ParameterGroupCycle, ParametersThatReferToEachOtherFailValidation)
{
    SRecipeDatabase plans;
    const CEntityKey raster = plans.Make(GroupsOf({5124}));
    plans.SetText(raster, MachStepover, "CuspHeightTarget()");
    EvaPlan evaluator(plans.database, raster, EvaPlan::SInteractive{});
    EXPECT_FALSE(evaluator.ValidateParameters());
    EXPECT_TRUE(Logged(plans, "Validation of parameter MachStepover (6873) failed. Function is "
                              "CuspHeightTarget(). Validation function is"));
    EXPECT_TRUE(Logged(plans, "Current evaluation is unknown."));
}
