#include "Core/LogFile.h"

#include <utility>

LogSink::LogSink(CString name, std::int32_t mode, ILogWindow* window)
    : m_name(std::move(name)), m_mode(mode), m_window(window)
{
}

LogSink::~LogSink()
{
    m_window = nullptr;
}
