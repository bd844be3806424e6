#pragma once
#include <cstdint>
#include <memory>

#include "Platform/CString.h"
#include "Platform/CriticalSection.h"

// Receives the finished lines of a sink in window mode, in the order they
// end. Stands in for the window that the lines are posted to.
class ILogWindow
{
public:
    virtual ~ILogWindow() = default;
    // Takes ownership of the line; level is the line's level word.
    virtual void PostLogLine(std::int32_t level, std::unique_ptr<CString> line) = 0;
};

// Where a database context's log lines go. Owned by the context.
class LogSink
{
public:
    static constexpr std::int32_t kWindowMode = 1;

    LogSink(CString name, std::int32_t mode, ILogWindow* window);
    ~LogSink();

    const CString& Name() const { return m_name; }
    std::int32_t Mode() const { return m_mode; }
    ILogWindow* Window() const { return m_window; }

private:
    friend class CLogFilePtr;

    CString m_name;
    CCriticalSection m_lock;  // held from the opening of a line to its end
    std::unique_ptr<CString> m_openLine;
    std::int32_t m_mode;      // kWindowMode, or anything else to discard lines
    ILogWindow* m_window;     // not owned; must outlive window mode
    std::int32_t m_level = 0; // level word of the open line
};
