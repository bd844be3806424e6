/*
 * Tests how evaluators of one plan kind take turns with compiled parameter programs held by a
 * cache that belongs to the database. An evaluator takes an idle program when it is constructed,
 * or gets a new one, and gives it back when it is destroyed or lends it earlier. The number of
 * idle programs is therefore the main evidence here, and the inner blocks that end an evaluator's
 * life are part of each test. A program that its evaluator changed must not come back. The other
 * evidence is that values, inputs and validation follow the evaluator's own plan, whichever plan
 * the program served before.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "Macro/MacroEnvironment.h"
#include "PlanTestSupport.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/ParameterProgramCache.h"

namespace {
std::size_t IdlePrograms(CEntityDatabase& database)
{
    return CParameterProgramCache::Of(database)->IdleCount();
}

// False stands both for a function that yields false and for one that could not be evaluated, so
// an expected false does not tell the two apart.
bool IsEnabled(EvaPlan& evaluator, const char* function)
{
    bool enabled = false;
    return evaluator.EvaluateBoolFunction(function, enabled) && enabled;
}
}  // namespace

// Plans of one kind share one compiled program, each evaluator reading its
// own plan's texts and inputs as a program of its own would.
TEST(CParameterProgramCache, PlansOfOneKindShareAProgramWithTheirOwnTextsAndInputs)
{
    SPlanFixture fixture;
    // The two bare plans serve only as distinct keys, to show whose input an evaluator reads.
    const CEntityKey inputA = fixture.Create(kTypeBareTestPlan);
    const CEntityKey inputB = fixture.Create(kTypeBareTestPlan);
    const CEntityKey a = fixture.Create(kTypeToolTestPlan);
    const CEntityKey b = fixture.Create(kTypeToolTestPlan);
    fixture.Edit(a, [&](CPlanBase& plan) { plan.Inputs()[0].key = inputA; });
    fixture.Edit(b, [&](CPlanBase& plan) {
        plan.Inputs()[0].key = inputB;
        // Every text changed here differs from what plan a keeps, so a value left over from the
        // other plan shows up: 8 against 6, 2 against 0. The far plane of 200 passes its new check
        // of more than 150.
        plan.FindParameter(kParamPlanInstance)->defaultText = "2";
        plan.FindParameter(kToolCutterDiameter)->defaultText = "8";
        plan.FindParameter(kBitmapFarplane)->defaultText = "200";
        plan.FindParameter(kBitmapFarplane)->validationText = "BitmapFarplane() > 150";
        plan.FindParameter(kBitmapFarplane)->enabledText = "false";
    });

    // Run before and after the evaluator of b, so the second run sees a program that last held b's
    // texts and input.
    auto expectA = [&] {
        EvaPlan evaluator(fixture.database, a);
        EXPECT_EQ(evaluator.GetRealParameter(kToolCutterDiameter), 6.0);
        EXPECT_EQ(evaluator.GetIntParameter(kParamPlanInstance), 0);
        CEntityKey input = kNoEntity;
        EXPECT_TRUE(evaluator.TryGetEntityKeyParameter(kMachiningPassesIn, input));
        EXPECT_EQ(input, inputA);
        EXPECT_TRUE(IsEnabled(evaluator, "BitmapFarplane_Enabled"));
        EXPECT_FALSE(evaluator.ValidateParameters()) << "the far plane of 1 is below 100";
    };
    expectA();
    {
        EvaPlan evaluator(fixture.database, b);
        EXPECT_EQ(evaluator.GetRealParameter(kToolCutterDiameter), 8.0);
        EXPECT_EQ(evaluator.GetIntParameter(kParamPlanInstance), 2);
        EXPECT_EQ(evaluator.GetStringParameter(kParamDefaultEntityLabel), "Test 1");
        CEntityKey input = kNoEntity;
        EXPECT_TRUE(evaluator.TryGetEntityKeyParameter(kMachiningPassesIn, input));
        EXPECT_EQ(input, inputB);
        EXPECT_FALSE(IsEnabled(evaluator, "BitmapFarplane_Enabled"));
        EXPECT_TRUE(evaluator.ValidateParameters());
    }
    expectA();
    // The three evaluators lived one after another, and each returned the program before the next
    // was constructed.
    EXPECT_EQ(IdlePrograms(fixture.database), 1u) << "one program served all three";

    // Two at once cannot share: each has a program of its own.
    {
        // The first evaluator takes the one idle program and the second finds none left. Both
        // programs come back at the end of the block, which makes two.
        EvaPlan first(fixture.database, a);
        EvaPlan second(fixture.database, b);
        EXPECT_EQ(first.GetRealParameter(kToolCutterDiameter), 6.0);
        EXPECT_EQ(second.GetRealParameter(kToolCutterDiameter), 8.0);
    }
    EXPECT_EQ(IdlePrograms(fixture.database), 2u);
}

// An evaluator that changed its program keeps the change to itself: the
// program is not given to the next one.
TEST(CParameterProgramCache, ProgramChangedByItsEvaluatorIsNotReused)
{
    const struct
    {
        const char* name;
        std::function<void(EvaPlan&)> change;
    } cases[] = {
        {"an expression set in the evaluator",
         [](EvaPlan& evaluator) {
             // 2 * 3.5 is 7, the same value the other case returns, so one expectation below fits
             // both.
             ASSERT_TRUE(evaluator.SetParameterExpression(kToolCutterDiameter, "2 * 3.5"));
         }},
        {"a function compiled as a dialog does",
         [](EvaPlan& evaluator) {
             // This change goes straight to the macro environment and not through a setter of the
             // evaluator, and it must still keep the program from being reused.
             CMacroEnvironment& environment = evaluator.Environment();
             environment.RemoveFunction("ToolCutterDiameter");
             ASSERT_TRUE(environment.CompileString("real ToolCutterDiameter() { return 7; }", "t"));
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        SPlanFixture fixture;
        const CEntityKey key = fixture.Create(kTypeToolTestPlan);
        {
            // The evaluator has to be gone before the count, since a program in use is not idle in
            // any case.
            EvaPlan evaluator(fixture.database, key);
            test.change(evaluator);
            EXPECT_EQ(evaluator.GetRealParameter(kToolCutterDiameter), 7.0);
        }
        // Zero means the changed program was dropped and not returned. The next evaluator starts
        // from the plan's own text and reads 6 again.
        EXPECT_EQ(IdlePrograms(fixture.database), 0u);
        EvaPlan fresh(fixture.database, key);
        EXPECT_EQ(fresh.GetRealParameter(kToolCutterDiameter), 6.0) << "the plan keeps its text";
    }
}

// A text that does not compile is reported by every evaluator of its plan,
// also when a program of the kind is idle and only that text differs.
TEST(CParameterProgramCache, TextThatDoesNotCompileIsLoggedByEveryEvaluator)
{
    SPlanFixture fixture;
    const CEntityKey good = fixture.Create(kTypeToolTestPlan);
    const CEntityKey bad = fixture.Create(kTypeToolTestPlan);
    fixture.Edit(
        bad, [](CPlanBase& plan) { plan.FindParameter(kToolCutterDiameter)->defaultText = "1 +"; });
    const char* const line = "error: The functions of parameter ToolCutterDiameter (7275) could "
                             "not be compiled; its expression is 1 +: syntax error at the end of "
                             "the text.\n";
    {
        // Constructed only to leave an idle program built from good texts, which the evaluators of
        // the bad plan then meet.
        EvaPlan evaluator(fixture.database, good);
    }
    for (int run = 0; run < 2; ++run) {
        // Counted anew in each run, so that the second evaluator has to add a line of its own.
        const std::size_t before = fixture.ErrorLines().size();
        EvaPlan evaluator(fixture.database, bad);
        // One text that does not compile leaves the plan's other parameters readable.
        EXPECT_EQ(evaluator.GetRealParameter(kBitmapFarplane), 1.0);
        RealList diameter;
        EXPECT_FALSE(evaluator.EvaluateParameter(kToolCutterDiameter, diameter));
        const std::vector<std::string> lines = fixture.ErrorLines();
        // Exactly one line is added, although the evaluator was also asked for the broken
        // parameter.
        ASSERT_EQ(lines.size(), before + 1) << "run " << run;
        EXPECT_EQ(lines.back(), line);
    }
    // The failed text must not stick to the program: a good plan evaluated afterwards still reads
    // its 6.
    EvaPlan evaluator(fixture.database, good);
    EXPECT_EQ(evaluator.GetRealParameter(kToolCutterDiameter), 6.0);
}

TEST(CParameterProgramCache, ChangedUserVariablesReachTheNextEvaluator)
{
    SPlanFixture fixture;
    const CEntityKey key = fixture.Create(kTypeToolTestPlan);
    fixture.Edit(key, [](CPlanBase& plan) {
        // The text sv(3) reads user variable 3. It stays the same in both rounds, so only the
        // project settings can change the result.
        plan.FindParameter(kToolCutterDiameter)->defaultText = "sv(3)";
    });
    for (const double value : {25.0, 30.0}) {
        CProjectSettings settings = fixture.database.GetProjectSettings();
        settings.SetUserVariables({{3, {FormatParameterReal(value), "diameter"}}});
        fixture.database.SetProjectSettings(settings);
        EvaPlan evaluator(fixture.database, key);
        EXPECT_EQ(evaluator.GetRealParameter(kToolCutterDiameter), value);
    }
}

// Plan threads make evaluators of the same kinds at once: each reads its own
// plan's values, whichever program it was given.
TEST(CParameterProgramCache, EvaluatorsOnSeveralThreadsReadTheirOwnPlans)
{
    SPlanFixture fixture;
    const CEntityKey plans[] = {fixture.Create(kTypeToolTestPlan),
                                fixture.Create(kTypeToolTestPlan)};
    fixture.Edit(plans[1], [](CPlanBase& plan) {
        plan.FindParameter(kToolCutterDiameter)->defaultText = "8";
    });
    constexpr int kThreads = 4;
    constexpr int kEvaluatorsPerThread = 40;
    // Mismatches are counted across the threads and checked once after the joins.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEvaluatorsPerThread; ++i) {
                // Each thread alternates between the two plans, and neighbouring threads start on
                // different ones: thread 0 begins with plan 0, thread 1 with plan 1. Programs thus
                // keep passing between plans with different texts.
                const int which = (i + t) % 2;
                EvaPlan evaluator(fixture.database, plans[which]);
                if (evaluator.GetRealParameter(kToolCutterDiameter) != (which == 0 ? 6.0 : 8.0))
                    ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    // A thread holds one evaluator at a time, so at most four programs are ever in use together.
    // Fewer are fine, as the threads need not overlap.
    EXPECT_LE(IdlePrograms(fixture.database), static_cast<std::size_t>(kThreads));
}

// An evaluator that has what it needs cached lends its program to the
// evaluators it makes meanwhile, then reads on as before: its own texts,
// inputs and the user variables it started with.
TEST(CParameterProgramCache, LentProgramServesTheEvaluatorsMadeMeanwhile)
{
    SPlanFixture fixture;
    const CEntityKey inputA = fixture.Create(kTypeBareTestPlan);
    const CEntityKey inputB = fixture.Create(kTypeBareTestPlan);
    const CEntityKey a = fixture.Create(kTypeToolTestPlan);
    const CEntityKey b = fixture.Create(kTypeToolTestPlan);
    fixture.Edit(a, [&](CPlanBase& plan) {
        plan.Inputs()[0].key = inputA;
        // The far plane depends on a user variable, so that a later change of the settings could
        // show in the owner.
        plan.FindParameter(kBitmapFarplane)->defaultText = "sv(3)";
    });
    fixture.Edit(b, [&](CPlanBase& plan) {
        plan.Inputs()[0].key = inputB;
        plan.FindParameter(kParamPlanInstance)->defaultText = "2";
        plan.FindParameter(kToolCutterDiameter)->defaultText = "8";
    });
    auto setVariable = [&](double value) {
        CProjectSettings settings = fixture.database.GetProjectSettings();
        settings.SetUserVariables({{3, {FormatParameterReal(value), "far"}}});
        fixture.database.SetProjectSettings(settings);
    };
    setVariable(25);
    {
        EvaPlan owner(fixture.database, a);
        // Read before lending, so this value is already known to the owner when its program goes
        // to the sibling.
        EXPECT_EQ(owner.GetRealParameter(kToolCutterDiameter), 6.0);
        owner.LendParameterProgram();
        // The lent program counts as idle although its owner is still alive.
        EXPECT_EQ(IdlePrograms(fixture.database), 1u);
        {
            EvaPlan sibling(fixture.database, b);
            EXPECT_EQ(IdlePrograms(fixture.database), 0u) << "the sibling took the lent program";
            EXPECT_EQ(sibling.GetRealParameter(kToolCutterDiameter), 8.0);
        }
        // Changed while the owner lives: it must go on with the 25 it started with.
        setVariable(30);
        EXPECT_EQ(owner.GetRealParameter(kToolCutterDiameter), 6.0);
        // This parameter was not read before the lending, so it is evaluated only now, after the
        // sibling used the program and the variable became 30. It still has to give 25.
        EXPECT_EQ(owner.GetRealParameter(kBitmapFarplane), 25.0);
        EXPECT_EQ(owner.GetIntParameter(kParamPlanInstance), 0);
        CEntityKey input = kNoEntity;
        EXPECT_TRUE(owner.TryGetEntityKeyParameter(kMachiningPassesIn, input));
        EXPECT_EQ(input, inputA);
        EXPECT_TRUE(IsEnabled(owner, "BitmapFarplane_Enabled"));
        EXPECT_FALSE(owner.ValidateParameters()) << "the far plane of 25 is below 100";
    }
    EXPECT_EQ(IdlePrograms(fixture.database), 1u) << "no program was compiled for the sibling";
}

// What an evaluator changed in its program or run context stays with it.
TEST(CParameterProgramCache, ProgramMadeItsEvaluatorsOwnIsNotLent)
{
    SPlanFixture fixture;
    const CEntityKey other = fixture.Create(kTypeBareTestPlan);
    const struct
    {
        const char* name;
        std::function<void(EvaPlan&)> change;
        // Kept apart from the change so that it can run after the cache is cleared and lending was
        // tried.
        std::function<void(EvaPlan&)> check;
    } cases[] = {
        {"an expression set in the evaluator",
         [](EvaPlan& evaluator) {
             ASSERT_TRUE(evaluator.SetParameterExpression(kToolCutterDiameter, "2 * 3.5"));
         },
         [](EvaPlan& evaluator) {
             EXPECT_EQ(evaluator.GetRealParameter(kToolCutterDiameter), 7.0);
         }},
        {"a function compiled as a dialog does",
         [](EvaPlan& evaluator) {
             CMacroEnvironment& environment = evaluator.Environment();
             environment.RemoveFunction("ToolCutterDiameter");
             ASSERT_TRUE(environment.CompileString("real ToolCutterDiameter() { return 7; }", "t"));
         },
         [](EvaPlan& evaluator) {
             EXPECT_EQ(evaluator.GetRealParameter(kToolCutterDiameter), 7.0);
         }},
        {"an input bound in the evaluator",
         [&](EvaPlan& evaluator) {
             // This case changes the run context and leaves the program's functions as they are,
             // yet it must prevent lending as well.
             ASSERT_TRUE(evaluator.SetInputEntities(kMachiningPassesIn, other));
         },
         [&](EvaPlan& evaluator) {
             CEntityKey input = kNoEntity;
             EXPECT_TRUE(evaluator.TryGetEntityKeyParameter(kMachiningPassesIn, input));
             EXPECT_EQ(input, other);
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const CEntityKey key = fixture.Create(kTypeToolTestPlan);
        // All cases use one database, so the count is taken before the evaluator can take a
        // program.
        const std::size_t idle = IdlePrograms(fixture.database);
        EvaPlan evaluator(fixture.database, key);
        test.change(evaluator);
        // Without cached values the check has to evaluate again, which shows that the change
        // itself survived.
        evaluator.ClearParameterCache();
        evaluator.LendParameterProgram();
        // The evaluator took one idle program if there was one, and the refused lending adds none
        // back. The case of zero is separate because the count is unsigned and 0 - 1 would wrap.
        EXPECT_EQ(IdlePrograms(fixture.database), idle == 0 ? 0u : idle - 1);
        test.check(evaluator);
    }
}
