/*
 * Routes each log line to as many as three places: the log file, then either a list kept for the
 * host or standard error, and last the database's error log. The constructor settles the file and
 * the standard error threshold once from environment variables. Macro messages join the same path
 * through PostLogLine, whose lock also guards the host's list and the switch that turns it on.
 */
#include "Host/HostLog.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <limits>
#include <utility>

#include "Database/EntityDatabase.h"
#include "Platform/UniqueFile.h"

namespace {
// Lines below every level: all of them.
constexpr std::int32_t kEveryLevel = std::numeric_limits<std::int32_t>::min();
// No level cut to its low byte reaches this, so standard error stays silent.
constexpr std::int32_t kNoLevel = std::numeric_limits<std::int32_t>::max();

CString Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool IsSwitchOn(const char* name)
{
    const CString value = Variable(name);
    return !value.empty() && value != "0";
}

CString HomeFolder()
{
    if (const CString home = Variable("HOME"); !home.empty())
        return home;
    const passwd* user = ::getpwuid(::getuid());
    return user && user->pw_dir ? user->pw_dir : "";
}

// The whole text must be a nonzero decimal number: "5000" gives 5000, while "10MB" stops at the M
// and falls back to the default, as do "0" and an unset variable.
std::uint64_t RotationSize()
{
    const CString text = Variable(kLogRotationSizeVariable);
    char* end = nullptr;
    const unsigned long long size = std::strtoull(text.c_str(), &end, 10);
    return text.empty() || *end || size == 0 ? CRotatingLogFile::kDefaultSizeLimit : size;
}
}  // namespace

CString HostLogFilePath()
{
    const CString named = Variable(kLogFileVariable);
    // The empty path tells the constructor to open no file and to send lines of every level to
    // standard error.
    if (named == "-")
        return {};
    if (!named.empty())
        return named;
    // A state folder that is not absolute is to be ignored.
    CString state = Variable("XDG_STATE_HOME");
    if (state.empty() || state.front() != '/')
        state = HomeFolder() + "/.local/state";
    return state + "/kavrel/kavrel.log";
}

CHostLogWindow::CHostLogWindow(CDatabaseErrorLog& errorLog)
    : m_errorLog(errorLog), m_standardErrorLevel(kNoLevel)
{
    const CString path = HostLogFilePath();
    if (path.empty()) {
        m_standardErrorLevel = kEveryLevel;
        return;
    }
    // A session without a log file still runs; its lines then reach only the
    // error log and, when asked for, standard error.
    m_file.emplace(path, RotationSize());
    // Dropping the unopened file lets PostLogLine and LogFilePath test only whether m_file holds a
    // value.
    if (!m_file->Open())
        m_file.reset();
    if (IsSwitchOn(kLogToStandardErrorVariable))
        m_standardErrorLevel = kLogWarning;
}

CString CHostLogWindow::LogFilePath() const
{
    return m_file ? m_file->Path() : CString();
}

void CHostLogWindow::PostLogLine(std::int32_t level, std::unique_ptr<CString> line)
{
    if (!line)
        return;
    std::lock_guard lock(m_lock);
    if (m_file)
        m_file->Write(*line);
    // The low byte is the severity and category bits lie above it, so it is masked before
    // comparing. Lines below a warning still take the else branch, even when lines are kept for
    // the host.
    if (m_keepForHost && (level & 0xFF) >= kLogWarning) {
        CString text = *line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const bool error = (level & 0xFF) >= kLogError;
        const bool diagnostic = !error && (level & (kLogKernelCategory | kLogReportCategory)) != 0;
        m_hostLines.push_back({error, diagnostic, std::move(text)});
    } else if ((level & 0xFF) >= m_standardErrorLevel) {
        WriteAll(STDERR_FILENO, line->data(), line->size());
    }
    // This comes last because it gives the line away; the steps above still read it.
    m_errorLog.PostLogLine(level, std::move(line));
}

void CHostLogWindow::MacroMessage(const CString& line)
{
    // PostLogLine takes m_lock, which is not recursive, so this must not be called with it held.
    PostLogLine(MacroMessageLevel(line), std::make_unique<CString>(line + "\n"));
}

void CHostLogWindow::KeepLinesForHost()
{
    std::lock_guard lock(m_lock);
    m_keepForHost = true;
}

std::vector<CHostLogWindow::SHostLine> CHostLogWindow::TakeHostLines()
{
    std::lock_guard lock(m_lock);
    // The swap leaves the list empty, so each line is handed over once.
    return std::exchange(m_hostLines, {});
}
