#pragma once
#include <atomic>
#include <thread>

#include "Platform/CString.h"
#include "plans/Framework/PlanScheduler.h"

class CEntityDatabase;
class CEvent;

// Base of the plan threads of a database. The thread ends when its run
// returns; the destructor sets the stop event and joins it.
class CPlanExecutioner
{
public:
    CPlanExecutioner(CEvent* stopEvent, CPlanScheduler* queue, CEntityDatabase* database);
    virtual ~CPlanExecutioner();
    CPlanExecutioner(const CPlanExecutioner&) = delete;
    CPlanExecutioner& operator=(const CPlanExecutioner&) = delete;

    void StartThread(const CString& name);
    // Waits for the thread to end; no effect without one.
    void Join();
    bool IsDone() const { return m_done; }

protected:
    virtual void Run() = 0;
    // Sets the done flag and the stop event and joins the thread; every
    // derived destructor calls it, so Run never outlives its object.
    void Finish();

    CEvent* m_stopEvent;
    CPlanScheduler* m_queue;
    CEntityDatabase* m_database;
    std::atomic<bool> m_done{false};

private:
    std::thread m_thread;
};

// The queue worker: runs ready plans in queue order until the stop event.
class CMultiPlanExecutioner : public CPlanExecutioner
{
public:
    using CPlanExecutioner::CPlanExecutioner;
    ~CMultiPlanExecutioner() override;

protected:
    void Run() override;
};

// Runs one queued plan at once on a thread of its own.
class CSinglePlanExecutioner : public CPlanExecutioner
{
public:
    // Marks the entry running.
    CSinglePlanExecutioner(CEntityDatabase* database, CPlanScheduler* queue, SQueuedPlan plan,
                           CEvent* stopEvent);
    ~CSinglePlanExecutioner() override;

protected:
    void Run() override;

private:
    SQueuedPlan m_plan;
};
