#include "plans/Framework/PlanExecutioner.h"

#include "Core/MemoryStatus.h"
#include "Core/ThreadDatabase.h"
#include "Core/ThreadHeap.h"
#include "Platform/Event.h"

CPlanExecutioner::CPlanExecutioner(CEvent* stopEvent, CPlanScheduler* queue, CEntityDatabase* database)
    : m_stopEvent(stopEvent), m_queue(queue), m_database(database)
{
}

CPlanExecutioner::~CPlanExecutioner()
{
    Finish();
}

void CPlanExecutioner::StartThread(const CString& name)
{
    m_thread = std::thread([this, name] {
        SetThreadName(kCurrentThread, name);
        SetThreadDatabase(m_database);
        Run();
        DestroyThreadHeap();
        SetThreadDatabase(nullptr);
    });
}

void CPlanExecutioner::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CPlanExecutioner::Finish()
{
    if (!m_thread.joinable())
        return;
    m_done = true;
    m_stopEvent->SetEvent();
    m_queue->WorkEvent().SetEvent();
    Join();
}

CMultiPlanExecutioner::~CMultiPlanExecutioner()
{
    Finish();
}

void CMultiPlanExecutioner::Run()
{
    for (;;) {
        m_queue->WorkEvent().Lock();
        if (m_stopEvent->IsSignalled())
            break;
        if (const std::optional<SQueuedPlan> plan = m_queue->TakeReadyPlan())
            m_queue->RunPlan(*plan);
    }
    m_done = true;
}

CSinglePlanExecutioner::CSinglePlanExecutioner(CEntityDatabase* database, CPlanScheduler* queue,
                                               SQueuedPlan plan, CEvent* stopEvent)
    : CPlanExecutioner(stopEvent, queue, database), m_plan(std::move(plan))
{
    m_plan.entry->SetState(kPlanRunning);
}

CSinglePlanExecutioner::~CSinglePlanExecutioner()
{
    Finish();
}

void CSinglePlanExecutioner::Run()
{
    m_queue->RunPlan(m_plan);
    m_done = true;
}
