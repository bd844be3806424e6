#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Core/LogFile.h"
#include "Core/ThreadDatabase.h"
#include "Database/EntityDatabase.h"

// A window that keeps every log line posted to it, in the order they arrive.
class CCollectingLogWindow : public ILogWindow
{
public:
    struct SLine
    {
        std::int32_t level;
        std::string text;
    };

    void PostLogLine(std::int32_t level, std::unique_ptr<CString> line) override
    {
        std::lock_guard guard(m_mutex);
        m_lines.push_back({level, *line});
    }

    std::vector<SLine> Lines()
    {
        std::lock_guard guard(m_mutex);
        return m_lines;
    }

    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (const SLine& line : Lines())
            texts.push_back(line.text);
        return texts;
    }

private:
    std::mutex m_mutex;
    std::vector<SLine> m_lines;
};

// A database context whose sink is in window mode and posts to a collecting
// window.
struct SCapturedLogDatabase
{
    SCapturedLogDatabase()
    {
        database.SetLogSink(std::make_unique<LogSink>("test", LogSink::kWindowMode, &window));
    }

    CCollectingLogWindow window;
    CEntityDatabase database;  // after the window: its sink posts there until it goes
};

// Makes a database context the calling thread's for the scope.
class CScopedThreadDatabase
{
public:
    explicit CScopedThreadDatabase(CEntityDatabase* database) : m_previous(GetThreadDatabase())
    {
        SetThreadDatabase(database);
    }
    ~CScopedThreadDatabase() { SetThreadDatabase(m_previous); }
    CScopedThreadDatabase(const CScopedThreadDatabase&) = delete;
    CScopedThreadDatabase& operator=(const CScopedThreadDatabase&) = delete;

private:
    CEntityDatabase* m_previous;
};
