#include "Core/LogFile.h"

#include <string>
#include <utility>

#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/NumberText.h"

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
}  // namespace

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
