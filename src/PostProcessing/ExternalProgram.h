#pragma once
#include <sys/types.h>

#include <chrono>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "Platform/CString.h"

class ILogContext;
class LiveWorkUnit;

// Programs the post-processors start beside the library. A program is
// started from an absolute path with an argument vector: no shell reads the
// path or the arguments, so a file name holding blanks, quotes or ";" is
// handed over as it stands. Any thread.

// The arguments of a command-line template: words separated by blanks, a
// pair of double quotes keeping blanks inside one word; "%1" to "%9" stand
// for the inserts (whole, whatever they hold) and "%%" for "%".
std::vector<CString> ExpandArgumentTemplate(std::string_view text,
                                            std::initializer_list<std::string_view> inserts);

// Starts the program with the library's own environment; none when the path
// is not absolute or the start fails.
std::optional<pid_t> StartExternalProgram(const CString& program,
                                          const std::vector<CString>& arguments);
// The same with exactly the environment given ("NAME=value" texts) and the
// working folder; nothing of the library's own environment is passed on.
std::optional<pid_t> StartExternalProgram(const CString& program,
                                          const std::vector<CString>& arguments,
                                          const std::vector<CString>& environment,
                                          const CString& workingFolder);
// Waits until the process has ended, however it ended; false when the
// process cannot be waited for. Only for a process that is known to end.
bool WaitForExternalProgram(pid_t process);
// Waits for the process, checking the work unit every 2 s (where a cancelled
// plan stops with the unit's exception) and the time limit of the setting
// "ExternalProgramTimeLimit" (seconds, 0 for none). A process that is
// cancelled or overruns the limit is stopped with all it started (SIGTERM,
// then SIGKILL) and reaped; an overrun logs a line naming the program and
// answers false. True when the process ended by itself.
bool WaitForExternalProgram(pid_t process, LiveWorkUnit& unit, const CString& program,
                            const ILogContext* log);
// The time limit set for external programs; 0 s for none.
std::chrono::seconds ExternalProgramTimeLimit();
// Leaves the process to run on; a thread of its own reaps it when it ends.
void ReleaseExternalProgram(pid_t process);
