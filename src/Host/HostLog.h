#pragma once
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Core/LogFile.h"
#include "Host/KLVHBInterface.h"
#include "Macro/MacroEnvironment.h"

class CDatabaseErrorLog;

// Where a host session's log lines go: the user's log file (or the one the
// host named), standard error when the host asked for it, and the database's
// error log, which keeps the error lines. Log lines arrive on any thread with
// the sink's lock held; the compile messages of the session's macros arrive
// on the host's thread as lines of their own, as the compiler wrote them.
class CHostLogWindow : public ILogWindow, public IMacroMessageSink
{
public:
    explicit CHostLogWindow(CDatabaseErrorLog& errorLog);
    void PostLogLine(std::int32_t level, std::unique_ptr<CString> line) override;
    void MacroMessage(const CString& line) override;

    // Empty when the lines go to standard error only, or no file could be
    // opened.
    CString LogFilePath() const;

    // From now on the warning and error lines are kept for the host, which
    // takes them on its own thread, instead of going to standard error.
    void KeepLinesForHost();
    struct SHostLine
    {
        bool error;
        bool diagnostic;  // a warning of the kernels or of the reports
        CString text;     // without its line feed
    };
    std::vector<SHostLine> TakeHostLines();

private:
    std::mutex m_lock;  // one line at a time, from the sink or a compilation
    bool m_keepForHost = false;
    std::vector<SHostLine> m_hostLines;
    CDatabaseErrorLog& m_errorLog;
    std::optional<CRotatingLogFile> m_file;
    std::int32_t m_standardErrorLevel;  // lines of this level and above also go there
};

// The log file the host's environment names: the value of kLogFileVariable,
// else the user's state folder ($XDG_STATE_HOME, else ~/.local/state) with
// "kavrel/kavrel.log". Empty for "-": standard error only.
CString HostLogFilePath();
