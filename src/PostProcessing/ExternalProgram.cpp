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

std::optional<pid_t> StartExternalProgram(const CString& program,
                                          const std::vector<CString>& arguments)
{
    if (program.empty() || !std::filesystem::path(program).is_absolute())
        return std::nullopt;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const CString& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t process = 0;
    if (::posix_spawn(&process, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return std::nullopt;
    return process;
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
