#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "Platform/CString.h"
#include "Platform/CriticalSection.h"

// Receives the finished lines of a sink in window mode, in the order they
// end. Stands in for the window that the lines are posted to as message
// 0x8063 with the level word and the line. Called on the thread that ends the
// line, with the sink's lock held.
class ILogWindow
{
public:
    virtual ~ILogWindow() = default;
    // Takes ownership of the line; level is the line's level word.
    virtual void PostLogLine(std::int32_t level, std::unique_ptr<CString> line) = 0;
};

// Where a database context's log lines go. Owned by the context. Its lock
// serialises lines across threads; the lines themselves belong to the
// CLogFilePtr objects that build them.
class LogSink
{
public:
    static constexpr std::int32_t kWindowMode = 1;

    LogSink(CString name, std::int32_t mode, ILogWindow* window);
    ~LogSink();
    LogSink(const LogSink&) = delete;
    LogSink& operator=(const LogSink&) = delete;

    const CString& Name() const { return m_name; }
    std::int32_t Mode() const { return m_mode; }
    ILogWindow* Window() const { return m_window; }

private:
    friend class CLogFilePtr;

    CString m_name;
    CCriticalSection m_lock;  // held from the opening of a line to its end
    std::int32_t m_mode;      // kWindowMode, or anything else to discard lines
    ILogWindow* m_window;     // not owned; must outlive window mode
};

// What log lines are written for: a context that may hand out a sink (the
// database context of a session, which owns its sink).
class ILogContext
{
public:
    virtual ~ILogContext() = default;
    virtual LogSink* GetLogSink() const = 0;  // null when lines are dropped
};

// Level words of log lines: a level in the low bits, optionally with a
// category flag that travels with the line and does not change its prefix.
inline constexpr std::int32_t kLogInformation = 1;
inline constexpr std::int32_t kLogWarning = 2;
inline constexpr std::int32_t kLogError = 3;
inline constexpr std::int32_t kLogKernelCategory = 0x4000000;  // geometry and machining kernels
inline constexpr std::int32_t kLogReportCategory = 0x8000000;  // statistics and reports

// One log line on the sink of a context: opened with a level,
// appended to, and finished (delivered or dropped) when the object ends.
// Without a context or sink every operation does nothing and takes no lock.
// The sink's lock is held for the object's life, so a line of another thread
// waits; on one thread lines may nest, each keeping its own text and each
// delivered when it ends.
class CLogFilePtr
{
public:
    CLogFilePtr(std::int32_t level, const ILogContext* context);
    virtual ~CLogFilePtr();
    CLogFilePtr(const CLogFilePtr&) = delete;
    CLogFilePtr& operator=(const CLogFilePtr&) = delete;

    CLogFilePtr& AppendText(const char* text);  // null is ignored
    CLogFilePtr& AppendString(const CString& text);
    CLogFilePtr& AppendFloat(float value);    // 6 decimals, trailing zeros dropped
    CLogFilePtr& AppendDouble(double value);  // 15 decimals, trailing zeros dropped
    CLogFilePtr& AppendInt(std::int32_t value);
    CLogFilePtr& AppendUnsigned(std::uint64_t value);     // its low 32 bits
    CLogFilePtr& AppendIntAt(const std::int32_t* value);  // null is ignored

private:
    LogSink* m_sink;
    std::unique_ptr<CString> m_line;  // null without a sink
    std::int32_t m_level;
};

// Notes the first error line this thread logs from now on, forgetting one
// noted before: a run that then fails with a text naming no cause (a
// generic failure, a macro's runtime error) can tell the error that did.
void StartNotingThreadError();
// The first error line noted since StartNotingThreadError, without its
// level word; empty where none was logged, or where the last error logged
// holds the text endedWith, which then told the cause itself. Ends the
// noting.
CString TakeThreadError(const CString& endedWith = {});

// An append-only log file that every process of the user may share. Each
// line is one write; a line that would take the file past its size limit
// first moves it to "<path>.1" (and "<path>.1" to "<path>.2", and so on,
// dropping the oldest), so at most keptFiles old files stay beside it. The
// file is made readable by the user only, and so is each folder it needs.
// Writes of all processes are serialised by a lock on the file's folder, so
// two of them never rotate the same file. One object per writer; lines of
// one object come from one thread at a time.
class CRotatingLogFile
{
public:
    static constexpr std::uint64_t kDefaultSizeLimit = 10 * 1024 * 1024;  // bytes
    static constexpr int kDefaultKeptFiles = 3;

    explicit CRotatingLogFile(CString path, std::uint64_t sizeLimit = kDefaultSizeLimit,
                              int keptFiles = kDefaultKeptFiles);
    ~CRotatingLogFile();
    CRotatingLogFile(const CRotatingLogFile&) = delete;
    CRotatingLogFile& operator=(const CRotatingLogFile&) = delete;

    // Makes the missing folders and opens the file for appending; false,
    // with errno set, when that fails. Until then every write is dropped.
    bool Open();
    bool IsOpen() const { return m_fd >= 0; }
    // A line that cannot be written is dropped: logging must not fail a run.
    void Write(std::string_view line);
    const CString& Path() const { return m_path; }

private:
    bool OpenFile();
    void Rotate();

    CString m_path;
    std::uint64_t m_sizeLimit;
    int m_keptFiles;
    int m_fd = -1;
    int m_folderFd = -1;  // holds the lock
};

// The debug trace hook: takes printf-style texts and does nothing with them.
[[gnu::format(printf, 1, 2)]] inline void DebugTrace(const char*, ...) {}
