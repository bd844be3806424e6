#pragma once
#include "Database/SpinLock.h"
#include "Platform/Event.h"

class CEntityDatabase;

// The plan queue of one database, built and deleted with it. Any thread may
// pause and resume it; its state is guarded by its spin lock.
// Placeholder: only pausing exists; the entries, submission, running and cancelling are missing.
class CPlanScheduler
{
public:
    explicit CPlanScheduler(CEntityDatabase* database);
    CPlanScheduler(const CPlanScheduler&) = delete;
    CPlanScheduler& operator=(const CPlanScheduler&) = delete;

    // Records the flag; pausing clears the work event so that no worker looks
    // for a plan, resuming signals it.
    void SetPaused(bool paused);
    bool IsPaused();

    SpinLockWord& Lock() { return m_lock; }
    CEvent& WorkEvent() { return m_workEvent; }

private:
    SpinLockWord m_lock{0};
    bool m_paused = false;
    CEvent m_workEvent{false, true};  // manual reset: set while a worker should look
    CEntityDatabase* m_database;
};
