#pragma once
#include <memory>

class LogSink;

// The database context of one host session. It owns the optional log sink
// that log lines of its threads go to; a context without a sink drops them.
// Placeholder: only the log sink exists yet; the store, paging file, factory
// access, project settings and plan queue arrive with the database object.
class CEntityDatabase
{
public:
    CEntityDatabase();
    ~CEntityDatabase();
    CEntityDatabase(const CEntityDatabase&) = delete;
    CEntityDatabase& operator=(const CEntityDatabase&) = delete;

    LogSink* GetLogSink() const { return m_logSink.get(); }
    void SetLogSink(std::unique_ptr<LogSink> sink);

private:
    std::unique_ptr<LogSink> m_logSink;
};
