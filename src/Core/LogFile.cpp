#include "Core/LogFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>

#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/NumberText.h"
#include "Platform/UniqueFile.h"

namespace {
constexpr int kFloatDecimals = 6;
constexpr int kDoubleDecimals = 15;

// The prefix message of a level word. A category flag leaves the level as it
// is; both flags together make no known level word.
int PrefixMessage(std::int32_t level)
{
    const std::int32_t categories = kLogKernelCategory | kLogReportCategory;
    if ((level & categories) == categories)
        return kMsgLogPlain;
    switch (level & ~categories) {
    case kLogInformation:
        return kMsgLogInformation;
    case kLogWarning:
        return kMsgLogWarning;
    case kLogError:
        return kMsgLogError;
    default:
        return kMsgLogPlain;
    }
}

// Whether this thread notes its error lines, the first noted and the last.
thread_local bool t_notingError = false;
thread_local CString t_notedError;
thread_local CString t_lastError;
}  // namespace

void StartNotingThreadError()
{
    t_notingError = true;
    t_notedError.clear();
    t_lastError.clear();
}

CString TakeThreadError(const CString& endedWith)
{
    t_notingError = false;
    CString noted = std::exchange(t_notedError, CString());
    const CString last = std::exchange(t_lastError, CString());
    // A text the run logged as its last error is the one it meant to end
    // with: the error before it led to it.
    if (!endedWith.empty() && last.find(endedWith) != CString::npos)
        return {};
    return noted;
}

LogSink::LogSink(CString name, std::int32_t mode, ILogWindow* window)
    : m_name(std::move(name)), m_mode(mode), m_window(window)
{
}

LogSink::~LogSink()
{
    m_window = nullptr;
}

CLogFilePtr::CLogFilePtr(std::int32_t level, const ILogContext* context)
    : m_sink(context ? context->GetLogSink() : nullptr), m_level(level)
{
    if (!m_sink)
        return;
    m_sink->m_lock.Lock();
    try {
        m_line = std::make_unique<CString>(MessageText(PrefixMessage(level)));
    } catch (...) {
        m_sink->m_lock.Unlock();
        throw;
    }
}

CLogFilePtr::~CLogFilePtr()
{
    if (!m_sink)
        return;
    try {
        if (m_line && t_notingError && PrefixMessage(m_level) == kMsgLogError) {
            const CString prefix = MessageText(kMsgLogError);
            t_lastError = m_line->starts_with(prefix) ? m_line->substr(prefix.size()) : *m_line;
            if (t_notedError.empty())
                t_notedError = t_lastError;
        }
        if (m_line)
            m_line->push_back('\n');
        if (m_sink->m_mode == LogSink::kWindowMode && m_sink->m_window)
            m_sink->m_window->PostLogLine(m_level, std::move(m_line));
    } catch (...) {
        // A line the window cannot take is dropped: logging must not end the process.
    }
    m_line.reset();
    m_sink->m_lock.Unlock();
}

CLogFilePtr& CLogFilePtr::AppendText(const char* text)
{
    if (m_line && text)
        m_line->append(text);
    return *this;
}

CLogFilePtr& CLogFilePtr::AppendString(const CString& text)
{
    if (m_line)
        m_line->append(text);
    return *this;
}

CLogFilePtr& CLogFilePtr::AppendFloat(float value)
{
    if (m_line)
        m_line->append(FormatReal(value, kFloatDecimals, false, DecimalPoint, true, false));
    return *this;
}

CLogFilePtr& CLogFilePtr::AppendDouble(double value)
{
    if (m_line)
        m_line->append(FormatReal(value, kDoubleDecimals, false, DecimalPoint, true, false));
    return *this;
}

CLogFilePtr& CLogFilePtr::AppendInt(std::int32_t value)
{
    if (m_line)
        m_line->append(std::to_string(value));
    return *this;
}

CLogFilePtr& CLogFilePtr::AppendUnsigned(std::uint64_t value)
{
    if (m_line)
        m_line->append(std::to_string(static_cast<std::uint32_t>(value)));
    return *this;
}

CLogFilePtr& CLogFilePtr::AppendIntAt(const std::int32_t* value)
{
    if (value)
        AppendInt(*value);
    return *this;
}

namespace {
// Log lines may tell what a user works on: nobody else reads them.
constexpr mode_t kLogFileMode = 0600;
constexpr mode_t kLogFolderMode = 0700;

// Every missing folder of path, made one by one so each gets the mode.
bool MakeFolders(const std::filesystem::path& folder)
{
    std::filesystem::path partial;
    for (const std::filesystem::path& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), kLogFolderMode) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// Holds an exclusive lock on a descriptor for a scope.
class CScopedFileLock
{
public:
    explicit CScopedFileLock(int fd) : m_fd(fd)
    {
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~CScopedFileLock() { ::flock(m_fd, LOCK_UN); }
    CScopedFileLock(const CScopedFileLock&) = delete;
    CScopedFileLock& operator=(const CScopedFileLock&) = delete;

private:
    int m_fd;
};
}  // namespace

CRotatingLogFile::CRotatingLogFile(CString path, std::uint64_t sizeLimit, int keptFiles)
    : m_path(std::move(path)), m_sizeLimit(sizeLimit), m_keptFiles(keptFiles)
{
}

CRotatingLogFile::~CRotatingLogFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

bool CRotatingLogFile::Open()
{
    if (m_fd >= 0)
        return true;
    std::filesystem::path folder = std::filesystem::path(m_path).parent_path();
    if (folder.empty())
        folder = ".";
    if (!MakeFolders(folder))
        return false;
    m_folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folderFd < 0)
        return false;
    return OpenFile();
}

bool CRotatingLogFile::OpenFile()
{
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kLogFileMode);
    if (fd < 0)
        return false;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    return true;
}

void CRotatingLogFile::Write(std::string_view line)
{
    if (m_fd < 0)
        return;
    const CScopedFileLock lock(m_folderFd);
    // Another process may have rotated the file since this one last wrote:
    // the path then names a newer file than the descriptor.
    struct stat open;
    struct stat named;
    if (::fstat(m_fd, &open) != 0)
        return;
    if (::stat(m_path.c_str(), &named) != 0 || named.st_ino != open.st_ino ||
        named.st_dev != open.st_dev) {
        if (!OpenFile() || ::fstat(m_fd, &open) != 0)
            return;
    }
    const auto size = static_cast<std::uint64_t>(open.st_size);
    if (size > 0 && size + line.size() > m_sizeLimit) {
        Rotate();
        if (!OpenFile())
            return;
    }
    WriteAll(m_fd, line.data(), line.size());
}

void CRotatingLogFile::Rotate()
{
    const auto old = [&](int index) { return m_path + "." + std::to_string(index); };
    ::unlink(old(m_keptFiles).c_str());
    for (int index = m_keptFiles - 1; index >= 1; --index)
        ::rename(old(index).c_str(), old(index + 1).c_str());
    if (m_keptFiles > 0)
        ::rename(m_path.c_str(), old(1).c_str());
    else
        ::unlink(m_path.c_str());
}
