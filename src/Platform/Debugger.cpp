#include "Platform/Debugger.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

bool IsDebuggerPresent()
{
    // A process being traced names its tracer in its status.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("TracerPid:", 0) == 0)
            return std::atoi(line.c_str() + 10) != 0;
    return false;
}

void OutputDebugText(std::string_view text)
{
    if (!IsDebuggerPresent())
        return;
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

void BreakIntoDebugger()
{
    if (IsDebuggerPresent())
        std::raise(SIGTRAP);
}
