// The performance summary of the plan queue: rows collected as plans finish,
// written when the summary was asked for and every queued plan has finished.
#include "plans/Framework/PlanScheduler.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "Core/NumberText.h"
#include "Core/Exceptions.h"
#include "Core/Paths.h"
#include "Core/SafeFileReplace.h"
#include "Database/EntityDatabase.h"
#include "Platform/Utf16.h"

namespace {
constexpr const char* kRowFormat = "%-50s%-10s%10s%12s%s";
// The column widths of the row format added up: 50 + 10 + 10 + 12.
constexpr std::size_t kRuleLength = 82;
constexpr std::size_t kHeadingCapacity = 128;  // a longer heading gives nothing
constexpr double kBytesPerMegabyte = 1048576.0;
constexpr std::uint64_t kTimerUnitsPerSecond = 10'000'000;  // 100-ns units

CString Rule()
{
    return CString(kRuleLength, '-');
}

const char* StateWord(std::int32_t state)
{
    switch (state) {
    case kPlanCompleted:
        return "Completed";
    case kPlanFailed:
        return "Failed";
    case kPlanCancelled:
        return "Cancelled";
    default:
        return "Other";
    }
}

// Formats twice: the first call writes nothing and returns the length, the second fills a string
// of that length. A name longer than its 50 columns is not cut but pushes the rest of its row to
// the right.
CString FormatRow(const CString& name, const CString& state, const CString& seconds,
                  const CString& megabytes, const CString& lineEnd)
{
    const int size = std::snprintf(nullptr, 0, kRowFormat, name.c_str(), state.c_str(),
                                   seconds.c_str(), megabytes.c_str(), lineEnd.c_str());
    CString row(static_cast<std::size_t>(size), '\0');
    // The extra character is the terminating null, which falls on the string's own terminator.
    std::snprintf(row.data(), row.size() + 1, kRowFormat, name.c_str(), state.c_str(),
                  seconds.c_str(), megabytes.c_str(), lineEnd.c_str());
    return row;
}

CString DatedHeading(const CString& lineEnd)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char heading[kHeadingCapacity];
    const std::size_t length =
        std::strftime(heading, sizeof heading,
                      "Performance macro summary created on %A %d %B %Y at %H:%M:%S", &local);
    // strftime returns 0 when the heading does not fit; the summary then goes without the heading
    // and its line end.
    if (length == 0)
        return {};
    return CString(heading, length) + lineEnd;
}

// The bytes of the text as the file holds them: in text mode each line feed
// becomes a carriage return and line feed, in binary mode every character
// is one UTF-16 little-endian code unit.
std::string FileBytes(const CString& text, bool textMode)
{
    std::string bytes;
    if (textMode) {
        for (const char c : text) {
            if (c == '\n')
                bytes += '\r';
            bytes += c;
        }
        return bytes;
    }
    for (const char16_t unit : ToUtf16(text)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// The file name in the database's project directory. A project directory
// left empty by a settings plan leaves the name as it is.
CString InProjectDirectory(CEntityDatabase* database, const CString& fileName)
{
    // Without a database the executable's folder takes the place of the project directory.
    const CString folder =
        database ? database->GetProjectSettings().projectDirectory : GetExecutableFolder();
    return folder.empty() ? fileName : JoinPath(folder, fileName);
}
}  // namespace

void CPlanScheduler::StartTiming(bool textMode)
{
    std::lock_guard lock(m_lock);
    m_timingSwitch = true;
    m_textMode = textMode;
    // Either way the file ends its lines with a carriage return and line feed: FileBytes adds the
    // return in text mode, and in binary mode the rows carry it already.
    m_lineEnd = textMode ? "\n" : "\r\n";
    // Comes after the line end is set, because the reset writes the heading row with it.
    ResetPerformanceSummaryLocked();
}

void CPlanScheduler::StopTiming()
{
    std::lock_guard lock(m_lock);
    // The rows collected so far and a summary already asked for stay as they are.
    m_timingSwitch = false;
}

// A name that is not an absolute path goes into the project directory.
void CPlanScheduler::SetSummaryFile(const CString& fileName)
{
    const CString path = std::filesystem::path(fileName).is_absolute()
                             ? fileName
                             : InProjectDirectory(m_database, fileName);
    std::lock_guard lock(m_lock);
    m_summaryFilePath = path;
    m_summaryRequested = true;
    // Moves on here, with a reset and with each row added. TakeSummaryText copies the number, so a
    // text taken earlier can be told from the present state.
    ++m_summaryGeneration;
}

void CPlanScheduler::CaptureSystemInformation()
{
    std::lock_guard lock(m_lock);
    m_systemReportPath.clear();
}

void CPlanScheduler::SetFullLogging(std::int32_t depth)
{
    std::lock_guard lock(m_lock);
    m_fullLogging = true;
    m_fullLoggingDepth = depth;
}

bool CPlanScheduler::IsFullLogging()
{
    std::lock_guard lock(m_lock);
    return m_fullLogging;
}

std::int32_t CPlanScheduler::FullLoggingDepth()
{
    std::lock_guard lock(m_lock);
    return m_fullLoggingDepth;
}

void CPlanScheduler::ResetPerformanceSummary()
{
    std::lock_guard lock(m_lock);
    ResetPerformanceSummaryLocked();
}

// For callers that hold the lock already, as StartTiming and ResetPerformanceSummary do. The line
// end and text mode are kept.
void CPlanScheduler::ResetPerformanceSummaryLocked()
{
    m_summaryRequested = false;
    m_totalSeconds = 0;
    m_rows.clear();
    m_systemReportPath.clear();
    ++m_summaryGeneration;
    // The column heading is a row like the others, so the rows are not empty after a reset.
    AddPerformanceRow("Plan Name", "State", "Time(sec)", "Memory(Mb)");
}

void CPlanScheduler::AddPerformanceRow(const CString& name, const CString& state,
                                       const CString& seconds, const CString& megabytes)
{
    m_rows += FormatRow(name, state, seconds, megabytes, m_lineEnd);
    ++m_summaryGeneration;
}

void CPlanScheduler::AppendPerformanceRow(const CPlanQueueEntry& entry, std::int32_t state)
{
    const std::uint64_t cpu = entry.CpuTime();
    // Part of a second counts as a whole one.
    const std::uint64_t seconds = (cpu + kTimerUnitsPerSecond - 1) / kTimerUnitsPerSecond;
    // Adds the rounded seconds, so the total agrees with the sum of the column printed above it.
    m_totalSeconds += static_cast<std::uint32_t>(seconds);
    // Memory is counted in bytes; 1,572,864 of them are 1.5 megabytes.
    const CString megabytes = FormatReal(static_cast<double>(entry.memory) / kBytesPerMegabyte, 1,
                                         false, ".", true, false);
    AddPerformanceRow(PlanName(entry.planKey), StateWord(state), std::to_string(seconds),
                      megabytes);
}

// Copies what the writing needs into a value of its own, so that WritePerformanceSummary uses no
// member of the scheduler. It takes no lock itself. The closing rule and total go into the copy
// alone, and later rows can still be added to the collected ones.
SPerformanceSummaryText CPlanScheduler::TakeSummaryText()
{
    SPerformanceSummaryText summary;
    summary.path = m_summaryFilePath;
    summary.systemReportPath = m_systemReportPath;
    summary.textMode = m_textMode;
    summary.lineEnd = m_lineEnd;
    summary.generation = m_summaryGeneration;
    summary.rows = m_rows + Rule() + m_lineEnd +
                   "Total time (sec): " + std::to_string(m_totalSeconds) + m_lineEnd + Rule() +
                   m_lineEnd;
    return summary;
}

// The file is replaced whole, so that a reader never sees half a summary.
bool CPlanScheduler::WritePerformanceSummary(const SPerformanceSummaryText& summary)
{
    std::string bytes;
    if (!summary.systemReportPath.empty()) {
        std::ifstream report(summary.systemReportPath, std::ios::binary);
        // A report that cannot be opened is left out and the summary is written without it.
        if (report)
            bytes = FileBytes(std::string((std::istreambuf_iterator<char>(report)),
                                          std::istreambuf_iterator<char>()),
                              summary.textMode);
    }
    const CString& end = summary.lineEnd;
    // The two line ends in front set the summary off from a system report before it.
    bytes += FileBytes(end + end + Rule() + end + DatedHeading(end) + Rule() + end + summary.rows,
                       summary.textMode);
    try {
        CSafeFileReplace file(summary.path);
        file.Write(bytes);
        file.Commit();
        file.Finish();
    } catch (const CException&) {
        // The report file is still there after a failure, so a later attempt can include it.
        return false;
    }
    if (!summary.systemReportPath.empty()) {
        std::error_code error;
        // With an error code the call does not throw, and a report that cannot be deleted leaves
        // the result true.
        std::filesystem::remove(summary.systemReportPath, error);
    }
    return true;
}
