#include "PostProcessing/ExternalProgram.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <thread>
#include <utility>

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
    bool ready = true;
    if (workingFolder)
        ready = ::posix_spawn_file_actions_addchdir_np(&actions, workingFolder->c_str()) == 0;
    const std::vector<char*> argv = NullEnded(arguments, &program);
    pid_t process = 0;
    const bool started = ready && ::posix_spawn(&process, program.c_str(), &actions, nullptr,
                                                argv.data(), environment) == 0;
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

void ReleaseExternalProgram(pid_t process)
{
    std::thread([process] { WaitForExternalProgram(process); }).detach();
}
