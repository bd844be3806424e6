#pragma once

class CEntityDatabase;

// Keeps the database's plan scheduler paused while a macro's main function
// runs. Only a guard that found the scheduler running resumes it, so nested
// guards pause and resume once. Belongs to the thread that makes it.
class ScopedSchedulerPause
{
public:
    explicit ScopedSchedulerPause(CEntityDatabase& database);
    ~ScopedSchedulerPause();
    ScopedSchedulerPause(const ScopedSchedulerPause&) = delete;
    ScopedSchedulerPause& operator=(const ScopedSchedulerPause&) = delete;

private:
    CEntityDatabase& m_database;
    bool m_pausedHere = false;
};
