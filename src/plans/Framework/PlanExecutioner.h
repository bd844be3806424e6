#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "Platform/CString.h"

class CEntityDatabase;
class CEvent;
class CPlanScheduler;
struct CPlanQueueEntry;

// Base of the plan threads of a database. The thread runs Run through
// PlanExecutionerThreadProc: fault translation and the floating-point traps
// on, the database in the thread's context slot, and a private heap that
// every plan run frees. The database owns its executioners and deletes them
// at shutdown; the destructor sets the stop event and joins the thread.
class CPlanExecutioner
{
public:
    CPlanExecutioner(CEvent* stopEvent, CPlanScheduler* scheduler, CEntityDatabase* database);
    virtual ~CPlanExecutioner();
    CPlanExecutioner(const CPlanExecutioner&) = delete;
    CPlanExecutioner& operator=(const CPlanExecutioner&) = delete;

    // False when no thread could be started.
    bool Start(const CString& name);
    // Waits for the thread to end; at once without one.
    void Join();
    bool IsStopped() const { return m_stopped; }

    CEntityDatabase* Database() const { return m_database; }
    CPlanScheduler* Scheduler() const { return m_scheduler; }

protected:
    friend std::uint32_t PlanExecutionerThreadProc(CPlanExecutioner* executioner);
    // The thread's work; its answer is the thread's result.
    virtual std::uint32_t Run() = 0;
    // Sets the stopped flag and the stop event and joins the thread; every
    // derived destructor calls it, so Run never outlives its object.
    void Finish();

    CEvent* m_stopEvent;
    CPlanScheduler* m_scheduler;
    CEntityDatabase* m_database;
    std::atomic<bool> m_stopped{false};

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
    std::uint32_t Run() override;
};

// Runs one queue entry, already marked running and counted, on a thread of
// its own, and ends.
class CSinglePlanExecutioner : public CPlanExecutioner
{
public:
    CSinglePlanExecutioner(CEntityDatabase* database, CPlanScheduler* scheduler,
                           std::shared_ptr<CPlanQueueEntry> entry, CEvent* stopEvent);
    ~CSinglePlanExecutioner() override;

    // When the thread cannot start: the entry is running and counted, so it
    // is finished failed, or the queue would never be all finished.
    void FailUnstarted();

protected:
    std::uint32_t Run() override;

private:
    std::shared_ptr<CPlanQueueEntry> m_entry;
};

// The procedure of every executioner thread.
std::uint32_t PlanExecutionerThreadProc(CPlanExecutioner* executioner);

// The run driver, on the executioner's thread: builds the plan's evaluator,
// validates the parameters, evaluates and commits the plan under a work
// unit, turns every exception into an error line and a failed plan, records
// the memory the run took, frees the thread's private heap and finishes the
// entry in the queue. Nothing escapes it.
void RunPlan(CPlanExecutioner& executioner, CPlanQueueEntry& entry);
