#include "PostProcessing/ExternalProgram.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <thread>
#include <utility>

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Core/ThreadDatabase.h"
#include "PostProcessing/PostProcessingMessages.h"

extern char** environ;

std::vector<CString> ExpandArgumentTemplate(std::string_view text,
                                            std::initializer_list<std::string_view> inserts)
{
    std::vector<CString> words;
    CString word;
    bool inWord = false;  // an empty pair of quotes is a word too
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord)
                words.push_back(std::exchange(word, CString()));
            inWord = false;
        } else if (c == '%' && next == '%') {
            word += '%';
            inWord = true;
            ++i;
        } else if (c == '%' && next >= '1' && next <= '9' &&
                   static_cast<std::size_t>(next - '0') <= inserts.size()) {
            word += inserts.begin()[next - '1'];
            inWord = true;
            ++i;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

namespace {
// Pointers into the texts, ended by a null pointer, as exec takes them.
std::vector<char*> NullEnded(const std::vector<CString>& texts, const CString* first = nullptr)
{
    std::vector<char*> pointers;
    if (first)
        pointers.push_back(const_cast<char*>(first->c_str()));
    for (const CString& text : texts)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

std::optional<pid_t> Spawn(const CString& program, const std::vector<CString>& arguments,
                           char* const* environment, const CString* workingFolder)
{
    if (program.empty() || !std::filesystem::path(program).is_absolute())
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return std::nullopt;
    // A group of its own, so that stopping the program also stops what it
    // started (a script's children would otherwise run on as orphans).
    posix_spawnattr_t attributes;
    if (::posix_spawnattr_init(&attributes) != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        return std::nullopt;
    }
    bool ready = ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP) == 0 &&
                 ::posix_spawnattr_setpgroup(&attributes, 0) == 0;
    if (workingFolder && ready)
        ready = ::posix_spawn_file_actions_addchdir_np(&actions, workingFolder->c_str()) == 0;
    const std::vector<char*> argv = NullEnded(arguments, &program);
    pid_t process = 0;
    const bool started = ready && ::posix_spawn(&process, program.c_str(), &actions, &attributes,
                                                argv.data(), environment) == 0;
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    if (!started)
        return std::nullopt;
    return process;
}
}  // namespace

std::optional<pid_t> StartExternalProgram(const CString& program,
                                          const std::vector<CString>& arguments)
{
    return Spawn(program, arguments, environ, nullptr);
}

std::optional<pid_t> StartExternalProgram(const CString& program,
                                          const std::vector<CString>& arguments,
                                          const std::vector<CString>& environment,
                                          const CString& workingFolder)
{
    const std::vector<char*> envp = NullEnded(environment);
    return Spawn(program, arguments, envp.data(), &workingFolder);
}

bool WaitForExternalProgram(pid_t process)
{
    int status = 0;
    for (;;) {
        if (::waitpid(process, &status, 0) == process)
            return WIFEXITED(status) || WIFSIGNALED(status);
        if (errno != EINTR)
            return false;
    }
}

namespace {
constexpr const char* kTimeLimitSetting = "ExternalProgramTimeLimit";  // seconds
// The work unit is asked this often whether the plan may go on.
constexpr std::chrono::milliseconds kCheckInterval{2000};
// Naps between the looks at the process: short at first, so a program that
// ends at once costs no more than a millisecond, then no busier than this.
constexpr std::chrono::milliseconds kFirstNap{1};
constexpr std::chrono::milliseconds kLongestNap{50};
// How long a stopped program has to end after SIGTERM before SIGKILL.
constexpr std::chrono::milliseconds kTerminateGrace{1000};

enum class EReap
{
    kEnded,
    kRunning,
    kFailed
};

EReap ReapIfEnded(pid_t process)
{
    int status = 0;
    for (;;) {
        const pid_t answer = ::waitpid(process, &status, WNOHANG);
        if (answer == process)
            return EReap::kEnded;
        if (answer == 0)
            return EReap::kRunning;
        if (errno != EINTR)
            return EReap::kFailed;
    }
}

// Owns a started process until it has been reaped: on every way out that
// leaves it running (a cancel, an overrun) the process group is stopped.
class CRunningProgram
{
public:
    explicit CRunningProgram(pid_t process) : m_process(process) {}
    ~CRunningProgram()
    {
        if (m_running)
            Stop();
    }
    CRunningProgram(const CRunningProgram&) = delete;
    CRunningProgram& operator=(const CRunningProgram&) = delete;

    EReap Look()
    {
        const EReap reap = ReapIfEnded(m_process);
        m_running = reap == EReap::kRunning;
        return reap;
    }

    void Stop()
    {
        ::kill(-m_process, SIGTERM);
        const auto until = std::chrono::steady_clock::now() + kTerminateGrace;
        while (Look() == EReap::kRunning && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(kLongestNap);
        if (m_running) {
            ::kill(-m_process, SIGKILL);
            WaitForExternalProgram(m_process);
            m_running = false;
        }
    }

private:
    pid_t m_process;
    bool m_running = true;
};
}  // namespace

std::chrono::seconds ExternalProgramTimeLimit()
{
    const std::int32_t seconds =
        CRegistrySettings::Instance().ReadInt(RegistryKeys().settings, kTimeLimitSetting, 0);
    return std::chrono::seconds(std::max<std::int32_t>(seconds, 0));
}

bool WaitForExternalProgram(pid_t process, LiveWorkUnit& unit, const CString& program,
                            const ILogContext* log)
{
    CRunningProgram running(process);
    const std::chrono::seconds limit = ExternalProgramTimeLimit();
    const auto start = std::chrono::steady_clock::now();
    auto nextCheck = start + kCheckInterval;
    std::chrono::milliseconds nap = kFirstNap;
    for (;;) {
        const EReap reap = running.Look();
        if (reap != EReap::kRunning)
            return reap == EReap::kEnded;
        const auto now = std::chrono::steady_clock::now();
        if (limit.count() > 0 && now - start >= limit) {
            running.Stop();
            CString line;
            LoadMessageText(line, kMsgProgramTimeLimit, program.c_str(),
                            static_cast<int>(limit.count()));
            CLogFilePtr(kLogError, log ? log : GetThreadLogContext()).AppendString(line);
            return false;
        }
        if (now >= nextCheck) {
            unit.SetProgress(LiveWorkUnit::kKeepProgress);  // a cancel leaves here
            nextCheck = now + kCheckInterval;
        }
        std::this_thread::sleep_for(nap);
        nap = std::min(nap * 2, kLongestNap);
    }
}

void ReleaseExternalProgram(pid_t process)
{
    std::thread([process] { WaitForExternalProgram(process); }).detach();
}
