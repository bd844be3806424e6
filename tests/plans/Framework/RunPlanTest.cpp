/*
 * Runs plans through the plan queue and checks their final states, their error lines and the
 * performance summary. The fixture's Plan makes a stepping plan whose ending is chosen by the
 * test; the test submits it, calls RunAll and then reads state and log. Where a test must hold a
 * plan in mid-run or count its evaluations, it shares a CStepGate with it. A summary file may
 * appear after RunAll has returned, so the tests wait for it with EventuallyTrue. One test needs
 * no queue and checks how evaluator holders share and release an evaluator.
 */
#include "plans/Framework/PlanExecutioner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "plans/Framework/PlanEvaluatorHolder.h"
#include "Support/CrashReportSandbox.h"
#include "Support/FailureText.h"
#include "Support/ScratchFolder.h"
#include "Support/TestEntities.h"
#include "Support/TestPlanKinds.h"
#include "plans/Framework/PlanQueueFixture.h"

class RunPlanTest : public CPlanQueueFixture
{
protected:
    std::vector<std::string> ErrorLines() { return Lines(kLogError); }
};

TEST_F(RunPlanTest, EveryWayOfFailingEndsFailedWithOneErrorLine)
{
    CCrashReportSandbox crashReports;
    struct Case
    {
        const char* name;
        EStepEnd end;
        const char* line;
    };
    // A null line means that no exact text is compared: the false answer logs nothing, and the
    // division by zero is searched for the exception's name.
    const Case cases[] = {
        {"false answer", EStepEnd::answerFalse, nullptr},
        {"family error", EStepEnd::raise,
         "error: Generic algorithm failure. [exception thrown from Tests\\SteppingPlan, line "
         "12.]\n"},
        {"abort", EStepEnd::abort, "error: No boundaries were provided for the process.\n"},
        {"division by zero", EStepEnd::divideByZero, nullptr},
    };
    std::vector<CEntityKey> keys;
    for (const Case& c : cases)
        keys.push_back(Plan({c.name, {}, 1, c.end}));
    // Submitted last, so it can complete only if the worker is still running after the division by
    // zero.
    const CEntityKey after = Plan({"after", {}});
    for (const CEntityKey key : keys)
        Queue().SubmitPlan(key);
    Queue().SubmitPlan(after);
    RunAll();

    const std::vector<std::string> errors = ErrorLines();
    // Four failures give three lines, so errors[0] belongs to cases[1]. The count is asserted
    // because the indexes below depend on it.
    ASSERT_EQ(errors.size(), 3u) << "a false answer logs nothing";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(StateOf(keys[i]), kPlanFailed);
    }
    EXPECT_EQ(errors[0], cases[1].line);
    EXPECT_EQ(errors[1], cases[2].line);
    EXPECT_NE(errors[2].find("EXCEPTION_FLT_DIVIDE_BY_ZERO"), std::string::npos) << errors[2];
    EXPECT_EQ(StateOf(after), kPlanCompleted) << "the worker survives the fault";
}

TEST_F(RunPlanTest, FailedValidationStopsThePlanBeforeItsEvaluation)
{
    // The gate is open and the plan would end as complete, so nothing but the validation can make
    // it fail. An evaluation would not block; it would show in the gate's count.
    const auto gate = CStepGate::Open();
    const CEntityKey plan =
        Plan({"invalid", {}, 1, EStepEnd::complete, gate, kTypeSteppingPlan, 0, false, true});
    Queue().SubmitPlan(plan);
    RunAll();
    EXPECT_EQ(StateOf(plan), kPlanFailed);
    EXPECT_EQ(gate->Evaluations(), 0);
    const std::vector<std::string> errors = ErrorLines();
    // Calling back() on an empty vector is undefined, so the test must stop here if nothing was
    // logged.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(),
              "error: Validation of the plan parameters failed. The plan will not be run.\n");
}

TEST_F(RunPlanTest, PlanWithoutEvaluatorFailsAfterTheFactorysLine)
{
    // Registers the type so that CreateEntity can make the plan. It has no evaluator, so the
    // failure comes when the queue tries to run it.
    RegisterTestEntityTypes();
    CEntityKey plan = kNoEntity;
    ASSERT_TRUE(Database().CreateEntity(kTypeTestPlan, plan));
    Queue().SubmitPlan(plan);
    RunAll();
    EXPECT_EQ(StateOf(plan), kPlanFailed);
    // The plan's own line leads with the factory's, which says why.
    EXPECT_EQ(ErrorLines(),
              (std::vector<std::string>{
                  "error: Cannot create an evaluator for unknown entity type 9903.\n",
                  "error: Cannot create an evaluator for unknown entity type 9903. (That error "
                  "ended the plan, which stopped with: Entity wrong type in evaluator. [exception "
                  "thrown from Evaluator\\EvaluatorHolder, line 267.])\n"}));
}

TEST_F(RunPlanTest, SingleExecutionerRunsAReadyPlanWhileTheQueueIsPaused)
{
    // This gate starts closed, which holds the plan in the running state until Allow is called.
    const auto gate = std::make_shared<CStepGate>();
    const CEntityKey settings = Plan({"settings", {}, 1, EStepEnd::complete, gate});
    const CEntityKey other = Plan({"other", {}});
    Queue().SubmitPlan(settings);
    Queue().SubmitPlan(other);
    // RunAll is not called in this test, so the queue stays paused and this start alone sets the
    // plan going.
    ASSERT_TRUE(Database().StartSingleExecutioner(settings));
    EXPECT_EQ(StateOf(settings), kPlanRunning);
    // A second start may answer true or false; after a true answer the plan must still be running.
    EXPECT_FALSE(Database().StartSingleExecutioner(settings) && StateOf(settings) != kPlanRunning);
    gate->Allow(1);
    // The plan runs beside the test, so its end has to be waited for.
    ASSERT_TRUE(EventuallyTrue([&] { return StateOf(settings) == kPlanCompleted; }));
    EXPECT_EQ(StateOf(other), kPlanReady) << "the paused queue ran nothing else";
    EXPECT_EQ(gate->Evaluations(), 1);
}

TEST(CPlanEvaluatorHolder, SharesOneEvaluatorAndRefusesOtherClasses)
{
    // Counts its living objects, which shows when a holder destroys the evaluator.
    struct SCounted : EvaPlan
    {
        SCounted(CEntityDatabase& database, CEntityKey plan, int& alive)
            : EvaPlan(database, plan), m_alive(alive)
        {
            ++m_alive;
        }
        ~SCounted() override { --m_alive; }
        int& m_alive;
    };
    // Adds nothing but a class of its own: an SCounted is not an SOther, so a holder of SOther
    // must refuse it.
    struct SOther : SCounted
    {
        using SCounted::SCounted;
    };
    CEntityDatabase database;
    const CEntityKey plan = MakeSteppingPlan(database, {"plan", {}});
    int alive = 0;
    {
        CPlanEvaluatorHolder<SOther> other;
        std::unique_ptr<EvaPlan> wrong = std::make_unique<SCounted>(database, plan, alive);
        EXPECT_EQ(FailureText([&] { other.Reset(wrong); }),
                  "Entity wrong type in evaluator. [exception thrown from "
                  "Evaluator\\EvaluatorHolder, line 267.]");
        // Reset takes the pointer by reference and empties it on success alone, so after a refusal
        // the caller still owns the evaluator and destroys it at the end of the block.
        EXPECT_NE(wrong, nullptr) << "a refused evaluator stays with the caller";
        std::unique_ptr<EvaPlan> none;
        // A null evaluator is refused as well; any exception will do here.
        EXPECT_NE(FailureText([&] { other.Reset(none); }), "<no exception>");
    }
    EXPECT_EQ(alive, 0);
    {
        CPlanEvaluatorHolder<EvaPlan> first;
        std::unique_ptr<SCounted> made = std::make_unique<SCounted>(database, plan, alive);
        first.Reset(made);
        EXPECT_EQ(made, nullptr);
        CPlanEvaluatorHolder<EvaPlan> second = first;
        // Assigning an empty holder gives up the first holder's share, which leaves the copy as
        // the sole owner.
        first = CPlanEvaluatorHolder<EvaPlan>();
        EXPECT_EQ(alive, 1) << "the copy keeps it";
        // Self-assignment must not release the last share before taking it again, or the count
        // would fall to zero.
        second = second;
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST_F(RunPlanTest, PerformanceSummaryListsEveryTimedPlanWithItsTotal)
{
    CScratchFolder folder;
    // 3.5 times 1,048,576 bytes, which the summary prints as 3.5.
    constexpr std::size_t kThreeAndAHalfMegabytes = 3'670'016;
    const CEntityKey big = Plan({"Big plan",
                                 {},
                                 1,
                                 EStepEnd::complete,
                                 CStepGate::Open(),
                                 kTypeSteppingPlan,
                                 kThreeAndAHalfMegabytes});
    const CEntityKey failing = Plan({"Failing plan", {}, 1, EStepEnd::raise});
    const CEntityKey untimed = Plan({"Untimed plan", {}});
    // Timing is decided when a plan is submitted, not when it runs: all three plans run later in
    // RunAll, but the one submitted after StopTiming gets no row.
    Queue().StartTiming(true);
    Queue().SubmitPlan(big);
    Queue().SubmitPlan(failing);
    Queue().StopTiming();
    Queue().SubmitPlan(untimed);
    const std::string path = folder / "perf.txt";
    Queue().SetSummaryFile(path);
    RunAll();
    ASSERT_TRUE(EventuallyTrue([&] { return std::filesystem::exists(path); }));

    const std::string text = ReadWholeFile(path);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // getline removes the line feed and leaves the carriage return, so even a blank line holds
        // one character. The check also keeps back() from being called on an empty string.
        ASSERT_FALSE(line.empty()) << "text mode ends every line with a carriage return";
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        lines.push_back(line);
    }
    // The rule is as wide as the columns together: 50 + 10 + 10 + 12 = 82.
    const std::string rule(82, '-');
    // Two blank lines, three lines of title with its rules, the heading, two plan rows, and a
    // rule, the total and a closing rule.
    ASSERT_EQ(lines.size(), 11u) << text;
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], rule);
    // The date and time change with each run, so just the fixed words are compared.
    EXPECT_EQ(lines[3].rfind("Performance macro summary created on ", 0), 0u) << lines[3];
    EXPECT_NE(lines[3].find(" at "), std::string::npos);
    EXPECT_EQ(lines[4], rule);
    char heading[128];
    std::snprintf(heading, sizeof heading, "%-50s%-10s%10s%12s", "Plan Name", "State", "Time(sec)",
                  "Memory(Mb)");
    EXPECT_EQ(lines[5], heading);
    // Name in 50, state in 10, seconds right in 10, megabytes right in 12.
    ASSERT_EQ(lines[6].size(), 82u);
    ASSERT_EQ(lines[7].size(), 82u);
    // "Big plan" has 8 characters and is padded with 42 spaces to 50. The seconds in columns 60 to
    // 69 are left out, since they vary.
    EXPECT_EQ(lines[6].substr(0, 60), std::string("Big plan").append(42, ' ') + "Completed ");
    EXPECT_EQ(lines[6].substr(70), std::string(9, ' ') + "3.5");
    EXPECT_EQ(lines[7].substr(0, 60), std::string("Failing plan").append(38, ' ') + "Failed    ");
    EXPECT_EQ(lines[7].substr(70), std::string(11, ' ') + "0");
    // The expected total is the sum of the whole seconds printed in the two rows, so it holds
    // however long the plans took.
    const int total = std::stoi(lines[6].substr(60, 10)) + std::stoi(lines[7].substr(60, 10));
    EXPECT_EQ(lines[8], rule);
    EXPECT_EQ(lines[9], "Total time (sec): " + std::to_string(total));
    EXPECT_EQ(lines[10], rule);
}

TEST_F(RunPlanTest, BinarySummaryIsUtf16WithCarriageReturns)
{
    CScratchFolder folder;
    Queue().StartTiming(false);
    Queue().SubmitPlan(Plan({"P", {}}));
    const std::string path = folder / "perf.txt";
    Queue().SetSummaryFile(path);
    RunAll();
    ASSERT_TRUE(EventuallyTrue([&] { return std::filesystem::exists(path); }));
    const std::string bytes = ReadWholeFile(path);
    // The length is passed because the zero bytes would otherwise end the literal. These are two
    // line breaks in UTF-16, low byte first: the file opens with its two blank lines and no byte
    // order mark.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\r\0\n\0\r\0\n\0", 8));
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\r\0\n\0", 4));
}

TEST_F(RunPlanTest, SummaryWaitsUntilItsFileCanBeOpened)
{
    CScratchFolder folder;
    // The folder does not exist yet, so the file cannot be created during the first run.
    const std::string path = folder / "missing/perf.txt";
    Queue().StartTiming(true);
    Queue().SubmitPlan(Plan({"First", {}}));
    Queue().SetSummaryFile(path);
    RunAll();
    EXPECT_FALSE(std::filesystem::exists(path));
    std::filesystem::create_directory(folder / "missing");
    // Timing is still on, so this plan gets a row too, and its run gives the queue another chance
    // to write the file.
    Queue().SubmitPlan(Plan({"Second", {}}));
    RunAll();
    ASSERT_TRUE(EventuallyTrue([&] { return std::filesystem::exists(path); }));
    const std::string text = ReadWholeFile(path);
    EXPECT_NE(text.find("First"), std::string::npos) << "the kept rows are written";
    EXPECT_NE(text.find("Second"), std::string::npos);
}

TEST_F(RunPlanTest, SummaryWithoutAFolderGoesIntoTheProjectDirectory)
{
    CScratchFolder folder;
    // This is a copy; the new directory reaches the database through SetProjectSettings, which
    // must come before the summary is written.
    CProjectSettings settings = Database().GetProjectSettings();
    settings.SetProjectDirectory(folder.Path());
    Database().SetProjectSettings(settings);
    Queue().StartTiming(true);
    Queue().SubmitPlan(Plan({"P", {}}));
    // A bare file name is resolved against the project directory, not the working directory of the
    // process.
    Queue().SetSummaryFile("perf.txt");
    RunAll();
    EXPECT_TRUE(EventuallyTrue([&] { return std::filesystem::exists(folder / "perf.txt"); }));
}
