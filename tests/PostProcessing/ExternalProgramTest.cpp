#include "PostProcessing/ExternalProgram.h"

#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "CancelledRun.h"
#include "PostRegistryFixture.h"

namespace {
// A program that never ends by itself and leaves a child of its own, which
// writes its process id for the test to look for.
struct SHungProgram : SPostRegistry
{
    SHungProgram()
    {
        WriteWholeFile(program, "#!/bin/sh\n/bin/sleep 600 &\necho $! > \"" + child + "\"\nwait\n");
        ::chmod(program.c_str(), 0700);
    }

    void SetTimeLimit(std::int32_t seconds)
    {
        const auto word = static_cast<std::uint32_t>(seconds);
        const unsigned char bytes[4] = {static_cast<unsigned char>(word), 0, 0, 0};
        registry.WriteValue(RegistryKeys().settings, "ExternalProgramTimeLimit", kRegDword, bytes,
                            sizeof bytes, true);
    }

    // Neither the program nor what it started is left running (or unreaped).
    void ExpectAllGone(pid_t process) const
    {
        EXPECT_EQ(::kill(process, 0), -1);
        EXPECT_EQ(errno, ESRCH);
        const std::string text = ReadWholeFile(child);
        ASSERT_FALSE(text.empty());
        // Its parent gone, the child may still wait for init to reap it; on a
        // busy machine it may not yet have run to take its signal either.
        const std::string path = "/proc/" + std::to_string(std::stoi(text)) + "/stat";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::string stat = ReadWholeFile(path);
        while (!Ended(stat) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            stat = ReadWholeFile(path);
        }
        EXPECT_TRUE(Ended(stat)) << stat;
    }

    static bool Ended(const std::string& stat)
    {
        const std::size_t state = stat.rfind(") ");
        return stat.empty() || (state != std::string::npos && stat[state + 2] == 'Z');
    }

    std::string program = folder / "hung program.sh";
    std::string child = folder / "child.txt";
};
}  // namespace

TEST(ExternalProgram, WaitAnswersHowTheProgramEnded)
{
    SPostRegistry fixture;
    LiveWorkUnit unit;
    const auto ended = StartExternalProgram("/bin/sh", {"-c", "exit 3"});
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WaitForExternalProgram(*ended, unit, "/bin/sh", &fixture.logged.database));
    EXPECT_TRUE(fixture.logged.window.Texts().empty());
}

TEST(ExternalProgram, CancelledPlanStopsTheProgramAndWhatItStarted)
{
    SHungProgram fixture;
    SCancelledRun cancelled;
    const auto process = StartExternalProgram(fixture.program, {});
    ASSERT_TRUE(process);
    EXPECT_THROW(WaitForExternalProgram(*process, cancelled.unit, fixture.program, nullptr),
                 CPlanTerminationException);
    fixture.ExpectAllGone(*process);
}

TEST(ExternalProgram, ProgramPastTheTimeLimitIsStoppedAndLogged)
{
    SHungProgram fixture;
    fixture.SetTimeLimit(3);
    LiveWorkUnit unit;
    const auto process = StartExternalProgram(fixture.program, {});
    ASSERT_TRUE(process);
    EXPECT_FALSE(WaitForExternalProgram(*process, unit, fixture.program, &fixture.logged.database));
    fixture.ExpectAllGone(*process);
    const auto lines = fixture.logged.window.Texts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("The program \"" + fixture.program +
                            "\" did not end within 3 s and was stopped."),
              std::string::npos);
}
