/*
 * Drives a session against a recording host and checks the contract of its calls: which are
 * refused in which state, which error codes reach the host, and what the log says. A macro run
 * does more than run the macro: it also waits for the plans in the scheduler's queue, passes their
 * progress to the host and reports their failures. Many tests therefore queue a stepping plan
 * directly and then run a macro that does nothing, so that the outcome is the plan's alone. Step
 * gates shared between the test and the plan fix the moment at which a plan moves on, which keeps
 * the threaded cases repeatable.
 */
#include "Host/KLVHBSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>

#include "Host/HostRecording.h"
#include "Support/TestPlanKinds.h"
#include "plans/Framework/PlanScheduler.h"

namespace {
// Runs cleanly and returns no results, so whatever a test then sees comes from the session or from
// plans already queued.
const char* const kEmptyMain =
    "entityList main(const entity& t, const entityList& inputs) { entityList out; return out; }\n";

// A session over a recording host.
struct SSessionFixture
{
    // The default empty name gives a session without a database file.
    SSessionFixture(const std::string& fileName = "") : session(&host, fileName) {}

    // Queues a stepping plan that ends as told once its steps are allowed.
    CEntityKey QueuePlan(EStepEnd end, std::shared_ptr<CStepGate> gate = CStepGate::Open(),
                         int steps = 1)
    {
        CEntityDatabase& database = session.Database();
        SSteppingPlanSpec spec;
        spec.name = "Stepping";
        spec.steps = steps;
        spec.end = end;
        // The plan's spec takes over this copy of the pointer. A test that needs the gate later
        // keeps its own copy, and both refer to the same gate.
        spec.gate = std::move(gate);
        const CEntityKey key = MakeSteppingPlan(database, spec);
        // Goes straight to the scheduler and not through a macro, so the plan gets no tag. The
        // next RunMacro waits for it all the same.
        database.GetPlanScheduler().SubmitPlan(key);
        return key;
    }

    std::size_t QueueLength()
    {
        return session.Database().GetPlanScheduler().QueuedPlanKeys().size();
    }

    CHostSandbox sandbox;
    // Must come before the session, which holds its address from construction until it is
    // destroyed.
    CRecordingHost host;
    CKLVHBSession session;
};

}  // namespace

// Before Open, running and reading give 107 while Close gives 108. Once open, a second Open gives
// 107 too, and the session remains usable, as the Close after it shows.
TEST(CKLVHBSession, StepsRefusedInTheWrongState)
{
    SSessionFixture f;
    const std::string macro = f.sandbox.WriteMacro("empty.mco", kEmptyMain);
    std::uint32_t tags[2];
    std::uint32_t count = 2;
    EXPECT_FALSE(f.session.RunMacro(macro, tags, count, nullptr, 0, 0));
    EXPECT_FALSE(f.session.ReadTag(1));
    EXPECT_FALSE(f.session.Close());
    EXPECT_EQ(ErrorsOf(f.host.records), (ErrorPairs{{0, 107}, {0, 107}, {0, 108}}));

    f.host.records.clear();
    EXPECT_TRUE(f.session.Open());
    EXPECT_FALSE(f.session.Open());
    EXPECT_TRUE(f.session.Close());  // nothing ran: nothing to write
    EXPECT_EQ(ErrorsOf(f.host.records), (ErrorPairs{{0, 107}}));
}

// Each bad argument must be caught before the macro is compiled, with the single code 103 and
// nothing else.
TEST(CKLVHBSession, BadArgumentsRunNoMacro)
{
    SSessionFixture f;
    ASSERT_TRUE(f.session.Open());
    // A macro that would fail if it ran: a refused call shows no 102.
    const std::string macro = f.sandbox.WriteMacro("broken.mco", "entityList main(");
    // Tags count from 1, so 0 is out of range as an input tag. The session holds no plans yet, so
    // 1 is already beyond the list.
    const std::uint32_t inputZero[] = {0};
    const std::uint32_t inputBeyond[] = {1};
    std::uint32_t tags[2];
    struct Case
    {
        const char* name;
        std::function<bool(std::uint32_t&)> run;
    };
    // The last two arguments are the number of inputs and the target tag. A target of 0 means
    // none, which is why the other cases pass 0 there and the last one passes 1.
    const Case cases[] = {
        {"empty macro path",
         [&](std::uint32_t& n) { return f.session.RunMacro("", tags, n, nullptr, 0, 0); }},
        {"null tag array with room",
         [&](std::uint32_t& n) { return f.session.RunMacro(macro, nullptr, n, nullptr, 0, 0); }},
        {"null input array with inputs",
         [&](std::uint32_t& n) { return f.session.RunMacro(macro, tags, n, nullptr, 1, 0); }},
        {"missing macro file",
         [&](std::uint32_t& n) {
             return f.session.RunMacro(macro + ".none", tags, n, nullptr, 0, 0);
         }},
        {"input tag 0",
         [&](std::uint32_t& n) { return f.session.RunMacro(macro, tags, n, inputZero, 1, 0); }},
        {"input tag beyond the list",
         [&](std::uint32_t& n) { return f.session.RunMacro(macro, tags, n, inputBeyond, 1, 0); }},
        {"target tag beyond the list",
         [&](std::uint32_t& n) { return f.session.RunMacro(macro, tags, n, nullptr, 0, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.host.records.clear();
        // Set again for each case, because RunMacro takes the count by reference and may change
        // it.
        std::uint32_t count = 2;
        EXPECT_FALSE(c.run(count));
        EXPECT_EQ(ErrorsOf(f.host.records), (ErrorPairs{{0, 103}}));
    }
    for (const std::uint32_t tag : {0u, 1u}) {
        f.host.records.clear();
        EXPECT_FALSE(f.session.ReadTag(tag));
        EXPECT_EQ(ErrorsOf(f.host.records), (ErrorPairs{{0, 103}}));
    }
}

// A run whose results are refused must leave no trace: the host gets 103, the session lists no
// entities and does not become dirty.
TEST(CKLVHBSession, ResultsTheHostCannotTakeAreRefused)
{
    SSessionFixture f;
    ASSERT_TRUE(f.session.Open());
    struct Case
    {
        const char* name;
        std::string source;
        std::uint32_t room;
    };
    // A matrix is an entity, but no plan; the null key is left out.
    const std::string matrix = "entityList main(const entity& t, const entityList& inputs) {\n"
                               "  entity m = CreateTransformationMatrix([r: 1, 0, 0, 0, 1, 0, 0, "
                               "0, 1, 0, 0, 0]);\n";
    // The first case returns three keys with room for two. The second fits in the room, but its
    // one result is a matrix.
    const Case cases[] = {
        {"more results than room", matrix + "  return [e: m, m, m];\n}\n", 2},
        {"a result that is no plan", matrix + "  return [e: m];\n}\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.host.records.clear();
        const std::string macro = f.sandbox.WriteMacro("results.mco", c.source);
        std::uint32_t tags[2] = {};
        std::uint32_t count = c.room;
        EXPECT_FALSE(f.session.RunMacro(macro, tags, count, nullptr, 0, 0));
        EXPECT_EQ(ErrorsOf(f.host.records), (ErrorPairs{{0, 103}}));
        EXPECT_TRUE(f.session.SessionEntities().IsEmpty());
        EXPECT_FALSE(f.session.IsDirty());
    }
}

// The count comes back as 0 and the session stays clean, so Close succeeds without creating the
// file it was named for.
TEST(CKLVHBSession, MacroWithoutResultsLeavesTheSessionClean)
{
    SSessionFixture f(std::string("never-written.hba"));
    ASSERT_TRUE(f.session.Open());
    const std::string macro = f.sandbox.WriteMacro("empty.mco", kEmptyMain);
    std::uint32_t tags[2] = {};
    std::uint32_t count = 2;
    EXPECT_TRUE(f.session.RunMacro(macro, tags, count, nullptr, 0, 0));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(f.session.IsDirty());
    EXPECT_TRUE(f.session.Close());
    EXPECT_TRUE(f.host.records.empty());
    EXPECT_FALSE(std::filesystem::exists("never-written.hba"));
}

// A syntax error, a runtime error and a missing main all reach the host as code 102. The log alone
// tells them apart.
TEST(CKLVHBSession, FailedMacroNamesFileAndLineInTheLog)
{
    struct Case
    {
        const char* name;
        const char* source;
        const char* logged;
    };
    const Case cases[] = {
        {"syntax error",
         "entityList main(const entity& t, const entityList& inputs)\n{\n  int i = ;\n}\n",
         "fails.mco(3): error: "},
        {"division by zero",
         "entityList main(const entity& t, const entityList& inputs)\n{\n  int z = 0;\n  int i = 1 "
         "/ z;\n"
         "  entityList out;\n  return out;\n}\n",
         "error: A runtime error occured while executing "},
        {"no main", "int f() { return 1; }\n", "could not be run to its end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SSessionFixture f;
        ASSERT_TRUE(f.session.Open());
        const std::string macro = f.sandbox.WriteMacro("fails.mco", c.source);
        std::uint32_t tags[2] = {};
        std::uint32_t count = 2;
        EXPECT_FALSE(f.session.RunMacro(macro, tags, count, nullptr, 0, 0));
        EXPECT_EQ(ErrorsOf(f.host.records), (ErrorPairs{{0, 102}}));
        const std::string log = ReadWholeFile(f.session.LogFilePath());
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
}

// The division is on the fourth line, after the signature, the brace and the declaration of z.
// Dividing reals by zero is an error here, not an infinity.
TEST(CKLVHBSession, RunTimeErrorGivesItsLine)
{
    SSessionFixture f;
    ASSERT_TRUE(f.session.Open());
    const std::string macro = f.sandbox.WriteMacro(
        "divide.mco",
        "entityList main(const entity& t, const entityList& inputs)\n{\n  real z = 0;\n"
        "  real r = 1 / z;\n  entityList out;\n  return out;\n}\n");
    std::uint32_t tags[2] = {};
    std::uint32_t count = 2;
    EXPECT_FALSE(f.session.RunMacro(macro, tags, count, nullptr, 0, 0));
    const std::string log = ReadWholeFile(f.session.LogFilePath());
    EXPECT_NE(log.find("A runtime error occured while executing " + macro + ", line 4."),
              std::string::npos)
        << log;
}

// A reply other than 0 to a progress record cancels the plans. The run then fails, but the host
// gets no error record, as it asked for the stop itself.
TEST(CKLVHBSession, ReplyToProgressCancelsThePlans)
{
    SSessionFixture f;
    ASSERT_TRUE(f.session.Open());
    // The receiver may look at the queue: the session does not hold its lock.
    bool queueLockFree = true;
    CPlanScheduler& queue = f.session.Database().GetPlanScheduler();
    // Two of five steps done: the plan shows 40 and waits for the host.
    const auto gate = std::make_shared<CStepGate>(2);
    // Also opens the gate for the remaining steps, so that the plan is not left blocked while the
    // session waits for it to end.
    f.host.onRecord = [&](std::uint32_t) {
        if (queue.Lock().try_lock())
            queue.Lock().unlock();
        else
            queueLockFree = false;
        gate->Allow(5);
    };
    f.host.progressReply = 1;
    f.QueuePlan(EStepEnd::complete, gate, 5);
    // Makes sure two steps are done before the session looks at the plan. Without this the first
    // progress could show less than 2 of 5, that is, less than 40.
    gate->WaitUntilReached(2);
    const std::string macro = f.sandbox.WriteMacro("empty.mco", kEmptyMain);
    std::uint32_t tags[2] = {};
    std::uint32_t count = 2;
    EXPECT_FALSE(f.session.RunMacro(macro, tags, count, nullptr, 0, 0));
    ASSERT_EQ(f.host.records.size(), 1u);
    const SHostRecord& progress = f.host.records[0];
    EXPECT_EQ(progress.code, HostRecord::kProgress);
    // The record's data holds the plan's type at offset 0 and the percentage at offset 4.
    EXPECT_EQ(HostRecord::Read<std::uint32_t>(progress.data.data(), 0),
              static_cast<std::uint32_t>(kTypeSteppingPlan));
    EXPECT_EQ(HostRecord::Read<std::uint32_t>(progress.data.data(), 4), 40u);
    EXPECT_TRUE(queueLockFree);
    EXPECT_EQ(f.QueueLength(), 0u);
}

// A cancel is lasting: it ends the running macro and makes the later read and Close fail as well,
// all without an error record.
TEST(CKLVHBSession, CancelFromAnotherThreadStopsAnEndlessMacroAndEveryLaterStep)
{
    SSessionFixture f;
    ASSERT_TRUE(f.session.Open());
    // The loop sets i back to 0 once it passes 1000, so it neither ends nor overflows. The run can
    // return only through the cancel.
    const std::string macro = f.sandbox.WriteMacro(
        "endless.mco",
        "entityList main(const entity& t, const entityList& inputs)\n{\n  int i = 0;\n"
        "  while (i >= 0) { i += 1; if (i > 1000) i = 0; }\n  entityList out;\n  return out;\n}\n");
    std::uint32_t tags[2] = {};
    std::uint32_t count = 2;
    // Whether the cancel lands while the macro compiles or while it loops,
    // the run must end, and quietly: the host asked for it.
    std::thread canceller([&] { f.session.Cancel(); });
    EXPECT_FALSE(f.session.RunMacro(macro, tags, count, nullptr, 0, 0));
    // Joined before f goes out of scope, since the thread uses it by reference.
    canceller.join();
    EXPECT_FALSE(f.session.ReadTag(1));
    EXPECT_FALSE(f.session.Close());
    EXPECT_EQ(ErrorsOf(f.host.records), ErrorPairs{});
}

// The macro itself succeeds, yet the run returns false because a queued plan raised an error. The
// pair holds the plan's type and not 0, and the failed plan does not stay in the queue.
TEST(CKLVHBSession, FailedPlanIsReportedWithItsType)
{
    SSessionFixture f;
    ASSERT_TRUE(f.session.Open());
    f.QueuePlan(EStepEnd::raise);
    const std::string macro = f.sandbox.WriteMacro("empty.mco", kEmptyMain);
    std::uint32_t tags[2] = {};
    std::uint32_t count = 2;
    EXPECT_FALSE(f.session.RunMacro(macro, tags, count, nullptr, 0, 0));
    EXPECT_EQ(ErrorsOf(f.host.records), (ErrorPairs{{std::uint32_t{kTypeSteppingPlan}, 101}}));
    EXPECT_EQ(f.QueueLength(), 0u);
}

// A macro that does not compile must not end the wait early. The host first gets the macro's 102
// and then the plan's 101, and the order is part of the check.
TEST(CKLVHBSession, PlansOfAFailedMacroAreWatchedToTheirEnd)
{
    SSessionFixture f;
    ASSERT_TRUE(f.session.Open());
    f.session.Database().GetPlanScheduler().SetPaused(true);
    f.QueuePlan(EStepEnd::raise);
    f.session.Database().GetPlanScheduler().SetPaused(false);
    const std::string macro = f.sandbox.WriteMacro("broken.mco", "entityList main(");
    std::uint32_t tags[2] = {};
    std::uint32_t count = 2;
    EXPECT_FALSE(f.session.RunMacro(macro, tags, count, nullptr, 0, 0));
    EXPECT_EQ(ErrorsOf(f.host.records),
              (ErrorPairs{{0, 102}, {std::uint32_t{kTypeSteppingPlan}, 101}}));
    EXPECT_EQ(f.QueueLength(), 0u);
}

// The file does not exist yet, so this is the name of a new database: the full path, just as it
// was given.
TEST(CKLVHBSession, OpenNamesTheDatabaseAfterItsFile)
{
    CHostSandbox sandbox;
    CRecordingHost host;
    const std::string file = sandbox.PathOf("new.hba");
    CKLVHBSession session(&host, file);
    ASSERT_TRUE(session.Open());
    EXPECT_EQ(session.Database().GetDatabaseName(), file);
}

TEST(CKLVHBSession, ExistingFileThatCannotBeReadStaysNotOpen)
{
    CHostSandbox sandbox;
    // WriteMacro serves here as a plain way to put text into a file. The content is no archive,
    // whatever the name says.
    const std::string file = sandbox.WriteMacro("project.hba", "not an archive");
    CRecordingHost host;
    CKLVHBSession session(&host, file);
    EXPECT_FALSE(session.Open());
    EXPECT_FALSE(session.IsOpen());
    EXPECT_EQ(ErrorsOf(host.records), (ErrorPairs{{0, 107}}));
}

// The plan's close request is taken back by the time the run returns, with or without
// CloseApplication, and the log line is what remains of it.
TEST(CKLVHBSession, CloseRequestOfAPlanIsLoggedAndDropped)
{
    struct Case
    {
        const char* closeApplication;
        const char* logged;
    };
    const Case cases[] = {
        {"false", "A plan asked to close the database; the session keeps it open"},
        {"true", "A plan asked to close the database and the application;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closeApplication);
        SSessionFixture f;
        ASSERT_TRUE(f.session.Open());
        const std::string macro = f.sandbox.WriteMacro(
            "closer.mco",
            std::string("entityList main(const entity& t, const entityList& inputs)\n{\n"
                        "  CreatePlan(5205, [s:], [e:], [s: \"CloseApplication\"], [s: \"") +
                c.closeApplication + "\"], false);\n  entityList out;\n  return out;\n}\n");
        std::uint32_t tags[2] = {};
        // Comes back as 0 from the first run, since the macro returns an empty list. The second
        // run below therefore offers no room and still succeeds, because there is nothing to
        // store.
        std::uint32_t count = 2;
        EXPECT_TRUE(f.session.RunMacro(macro, tags, count, nullptr, 0, 0));
        EXPECT_FALSE(f.session.Database().IsCloseRequested());
        EXPECT_TRUE(f.session.IsOpen());
        const std::string log = ReadWholeFile(f.session.LogFilePath());
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        // The session goes on serving the host.
        EXPECT_TRUE(f.session.RunMacro(macro, tags, count, nullptr, 0, 0));
    }
}
