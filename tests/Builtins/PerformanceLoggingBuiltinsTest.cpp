/*
 * Drives the performance logging of a plan queue from macros and checks what ends up in the
 * summary file, the message window and the queue's own state. Plans are submitted from C++ while
 * the macros start, finish and summarise the logging. The queue is held paused while a test sets
 * up its sequence, so the summary's contents depend on the order of the calls and not on how fast
 * plans run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PostTestSupport.h"
#include "Support/ScratchFolder.h"
#include "Support/TestPlanKinds.h"
#include "plans/Framework/PlanScheduler.h"

namespace {
// Macros that drive the performance logging of the run's plan queue, the
// plans themselves being queued from here.
struct SLoggingRun : SPostRun
{
    explicit SLoggingRun(const std::string& summaryFile)
        : SPostRun("void start() { LoggingStart(true); LoggingFull(3); }\n"
                   "void finish() { LoggingFinish(); }\n"
                   "void summarise() { LoggingSummarise(" +
                   Quoted(summaryFile) +
                   "); }\n"
                   "void report() { LoggingGetSystemInfo(); }\n")
    {
        // Plans submitted from now on wait in the queue until the test releases it.
        Queue().SetPaused(true);
    }
    CPlanScheduler& Queue() { return logged.database.GetPlanScheduler(); }
    CEntityKey Plan(const char* name) { return MakeSteppingPlan(logged.database, {name, {}}); }
};
}  // namespace

TEST(PerformanceLoggingBuiltins, SummaryListsThePlansSubmittedWhileLogging)
{
    // Declared before the run, so it is destroyed after it and the folder outlasts the queue that
    // writes into it.
    CScratchFolder folder;
    const std::string path = folder / "perf.txt";
    SLoggingRun run(path);
    ASSERT_TRUE(run.compiled);
    const CEntityKey early = run.Plan("Logged plan");
    const CEntityKey late = run.Plan("Unlogged plan");
    EXPECT_EQ(run.CallVoid("start"), "ran");
    EXPECT_EQ(run.CallVoid("report"), "ran");
    // The submission falls between start and finish, so this plan belongs in the summary; the
    // other one is submitted after finish and must stay out.
    run.Queue().SubmitPlan(early);
    EXPECT_EQ(run.CallVoid("finish"), "ran");
    run.Queue().SubmitPlan(late);
    EXPECT_EQ(run.CallVoid("summarise"), "ran");
    // The summary was asked for while the queue was paused, so the file is waited for after the
    // release, and then the queue is waited for before the text is read.
    run.Queue().SetPaused(false);
    ASSERT_TRUE(EventuallyTrue([&] { return std::filesystem::exists(path); }));
    ASSERT_TRUE(EventuallyTrue([&] { return run.Queue().IsAllFinished(); }));
    const std::string text = ReadWholeFile(path);
    EXPECT_NE(text.find("Logged plan"), std::string::npos) << text;
    // The search is case-sensitive, so the "logged plan" inside "Unlogged plan" cannot satisfy the
    // check above by accident.
    EXPECT_EQ(text.find("Unlogged plan"), std::string::npos) << text;
    EXPECT_NE(text.find("Performance macro summary created on "), std::string::npos);
    const auto lines = run.logged.window.Texts();
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "information: Performance summary: " + path + "\n"),
        lines.end());
}

TEST(PerformanceLoggingBuiltins, SummaryIsRefusedInPlanParameters)
{
    CScratchFolder folder;
    const std::string summary = folder / "perf.txt";
    // The call sits in a bool function because the parameter program is run through an expression;
    // the expected failure names the refused builtin.
    EXPECT_EQ(ParameterProgramFailure("bool summarise() { LoggingSummarise(" + Quoted(summary) +
                                          "); return true; }",
                                      "summarise()"),
              RefusalText("LoggingSummarise"));
}

TEST(PerformanceLoggingBuiltins, FullLoggingKeepsTheLastDepthAskedFor)
{
    SPostRun run("void full(int depth) { LoggingFull(depth); }\n");
    ASSERT_TRUE(run.compiled);
    CPlanScheduler& queue = run.logged.database.GetPlanScheduler();
    EXPECT_FALSE(queue.IsFullLogging());
    // The depth 0 comes second on purpose: it must replace the 3 and still leave full logging on,
    // so 0 is a depth and not a switch-off.
    for (const int depth : {3, 0}) {
        SCOPED_TRACE(depth);
        IntList argument;
        argument.Add(depth);
        EXPECT_TRUE(run.context->CallFunction("full", nullptr, {&argument}));
        EXPECT_TRUE(queue.IsFullLogging());
        EXPECT_EQ(queue.FullLoggingDepth(), depth);
    }
}

TEST(PerformanceLoggingBuiltins, BareSummaryNameGoesInsideTheProjectDirectory)
{
    CScratchFolder folder;
    SLoggingRun run("perf.txt");
    CProjectSettings settings = run.logged.database.GetProjectSettings();
    settings.SetProjectDirectory(folder.Path());
    // The settings were changed in a local copy, so they have to be handed back to the database
    // before the macro runs.
    run.logged.database.SetProjectSettings(settings);
    EXPECT_EQ(run.CallVoid("summarise"), "ran");
    // The queue is still paused here, so the message appears at the call itself, already with the
    // full path, and it is the sole line in the window.
    EXPECT_EQ(run.logged.window.Texts(),
              std::vector<std::string>{"information: Performance summary: " + folder / "perf.txt" +
                                       "\n"});
}
