#include "plans/Framework/PlanExecutioner.h"

#include <exception>
#include <new>
#include <system_error>

#include "Core/Exceptions.h"
#include "Core/FaultTranslator.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MemoryStatus.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/ThreadDatabase.h"
#include "Core/ThreadHeap.h"
#include "plans/Framework/PlanEvaluatorHolder.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Platform/Event.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/FrameworkMessages.h"
#include "plans/Framework/PlanScheduler.h"
#include "plans/Framework/PlanToolDefinitions.h"

namespace {
void LogError(const CEntityDatabase* database, const CString& text)
{
    CLogFilePtr(kLogError, database).AppendString(text);
}

// Whether the checks refuse the plan's parameters. Some evaluators read
// parameters while they are built, before the checks run, so a value the
// checks would refuse fails there in whatever derived parameter first breaks
// (a cutter of diameter 0), or in what is made of it ("Bad input data." for
// a taper past 90 degrees); the plain evaluator reads none when built.
bool ParametersRefused(CEntityDatabase& database, CEntityKey planKey)
{
    try {
        return !EvaPlan(database, planKey).ValidateParameters();
    } catch (const CException&) {
        return false;
    }
}
// A record the evaluator could not find: its failure names the inputs that
// hold nothing, which say more than any check of the parameters.
bool IsMissingRecord(const CException& error)
{
    const auto* located = dynamic_cast<const CExceptionSourceLocation*>(&error);
    return located && located->MessageId() == kMsgRecordNotOfExpectedType;
}
}  // namespace

CPlanExecutioner::CPlanExecutioner(CEvent* stopEvent, CPlanScheduler* scheduler,
                                   CEntityDatabase* database)
    : m_stopEvent(stopEvent), m_scheduler(scheduler), m_database(database)
{
}

CPlanExecutioner::~CPlanExecutioner()
{
    Finish();
}

bool CPlanExecutioner::Start(const CString& name)
{
    Join();
    try {
        m_thread = std::thread([this, name] {
            SetThreadName(kCurrentThread, name);
            PlanExecutionerThreadProc(this);
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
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
    m_stopped = true;
    m_stopEvent->SetEvent();
    // The worker sleeps on the work event; the stop event alone would not
    // wake it.
    m_scheduler->WorkEvent().SetEvent();
    Join();
}

std::uint32_t PlanExecutionerThreadProc(CPlanExecutioner* executioner)
{
    // Hardware faults become CStructuredException, the three floating-point
    // traps are on and the out-of-memory handler is installed, for the
    // thread's whole life.
    CFaultGuard guard;
    if (!executioner)
        return 1;
    SetThreadDatabase(executioner->m_database);
    const std::uint32_t result = executioner->Run();
    DestroyThreadHeap();
    SetThreadDatabase(nullptr);
    return result;
}

CMultiPlanExecutioner::~CMultiPlanExecutioner()
{
    Finish();
}

std::uint32_t CMultiPlanExecutioner::Run()
{
    while (!m_stopped) {
        const bool woken = m_scheduler->WorkEvent().Lock();
        if (!woken || m_stopEvent->IsSignalled()) {
            m_stopped = true;
            break;
        }
        if (const std::shared_ptr<CPlanQueueEntry> entry = m_scheduler->GetPlanToProcess())
            RunPlan(*this, *entry);
    }
    return 0;
}

CSinglePlanExecutioner::CSinglePlanExecutioner(CEntityDatabase* database, CPlanScheduler* scheduler,
                                               std::shared_ptr<CPlanQueueEntry> entry,
                                               CEvent* stopEvent)
    : CPlanExecutioner(stopEvent, scheduler, database), m_entry(std::move(entry))
{
}

CSinglePlanExecutioner::~CSinglePlanExecutioner()
{
    Finish();
}

void CSinglePlanExecutioner::FailUnstarted()
{
    if (m_entry)
        m_scheduler->FinishRun(*m_entry, kPlanFailed);
}

std::uint32_t CSinglePlanExecutioner::Run()
{
    if (!m_entry) {
        m_stopped = true;
        return 1;
    }
    m_entry->StartCpuTimer();
    RunPlan(*this, *m_entry);
    m_stopped = true;
    return 0;
}

void RunPlan(CPlanExecutioner& executioner, CPlanQueueEntry& entry)
{
    CEntityDatabase* database = executioner.Database();
    bool success = false;
    // The host is told what the plan failed with, besides the log; the
    // queue knows it first, so that a host reading the log line finds it
    // there and does not tell the failure twice.
    const auto fail = [&](const CString& text, std::int32_t failedRead = 0) {
        executioner.Scheduler()->NoteFailure(entry, text, failedRead);
        LogError(database, text);
    };
    StartNotingThreadError();
    try {
        CPlanEvaluatorHolder<EvaPlan> holder;
        std::unique_ptr<EvaBase> created;
        bool refused = false;
        try {
            created = CreatePlanEvaluator(*database, entry.planKey);
        } catch (const CPlanTerminationException&) {
            throw;
        } catch (const CException& error) {
            if (IsMissingRecord(error))
                throw;
            refused = ParametersRefused(*database, entry.planKey);
            if (!refused)
                throw;
        }
        if (!refused)
            holder.Reset(created);
        const CString inputsProblem = refused ? CString() : holder->InputsProblem();
        const bool valid = !refused && inputsProblem.empty() && holder->ValidateParameters();
        const CString toolProblem = valid ? CatalogueToolLinkProblem(*holder) : CString();
        if (!inputsProblem.empty()) {
            fail(inputsProblem);
        } else if (!toolProblem.empty()) {
            fail(toolProblem);
        } else if (valid) {
            {
                LiveWorkUnit unit(&entry, &entry.timing);
                success = holder->EvaluateAndCommit(&unit);
            }
            if (success && entry.percent != 100) {
                entry.percent = 100;
                entry.confirmedPercent = 100;
            }
        } else {
            fail(MessageText(kMsgValidationFailed));
        }
        holder = CPlanEvaluatorHolder<EvaPlan>();
    } catch (const CPlanTerminationException&) {
        entry.percent = entry.confirmedPercent.load();
        success = true;
    } catch (const CException& exception) {
        // A failure after the evaluation had answered true fails the plan
        // all the same: its outputs may be incomplete.
        const auto* located = dynamic_cast<const CExceptionSourceLocation*>(&exception);
        CString text = ExceptionText(exception);
        // The code names the fault, not the value the user gave that led
        // the plan's arithmetic out of range.
        if (const auto* fault = dynamic_cast<const CStructuredException*>(&exception)) {
            const std::uint32_t code = fault->Code();
            if (code == kExceptionFltOverflow || code == kExceptionFltInvalidOperation ||
                code == kExceptionFltDivideByZero)
                text += "\n" + MessageText(kMsgArithmeticOutOfScale);
        }
        // The plan told its cause in an error line, then stopped with a text
        // of where it stopped ("Bad input data.", a post's runtime error at
        // a line): the plan's own line leads with the cause.
        const CString noted = TakeThreadError(text);
        if (!noted.empty() && text.find(noted) == CString::npos &&
            noted.find(text) == CString::npos)
            text = noted + " " + MessageText(kMsgFailedAfterLoggedError, text.c_str());
        fail(text, located ? located->ReadParameter() : 0);
        success = false;
    } catch (const std::bad_alloc&) {
        fail(MessageText(kMsgNotEnoughMemory));
        success = false;
    } catch (const std::exception& exception) {
        fail(exception.what());
        success = false;
    } catch (...) {
        fail(MessageText(kMsgUnknownException));
        success = false;
    }

    TakeThreadError();
    const CThreadHeap* heap = FindThreadHeap();
    entry.memory = heap ? heap->TotalBytesAllocated() : 0;
    // Every plan run starts with a fresh heap.
    DestroyThreadHeap();

    std::int32_t finalState = kPlanFailed;
    if (success) {
        const std::int32_t current = entry.state;
        finalState =
            current == kPlanRunning || current == kPlanSuspended ? kPlanCompleted : current;
    }
    executioner.Scheduler()->FinishRun(entry, finalState);
}
