#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/Messages.h"
#include "Core/ThreadHeap.h"
#include "Macro/MacroType.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

inline constexpr std::int32_t kTypeSteppingPlan = 9931;
inline constexpr std::int32_t kSuppressFailParameter = 7441;
inline constexpr std::int32_t kNeverValidParameter = 7020;  // any registered id will do

// How a stepping plan's evaluation ends after its steps.
enum class EStepEnd
{
    complete,      // answers true
    answerFalse,   // answers false
    raise,         // raises a family error
    abort,         // raises CPlanAbortException
    divideByZero,  // a floating-point division by zero under the traps
};

// Lets a test step a plan through its progress points: the plan waits before
// each step until the test allows it, and tells each step it has reached.
// Shared by the test and the plan's evaluator on the worker thread.
class CStepGate
{
public:
    // Nothing is held back: every step is allowed at once.
    static std::shared_ptr<CStepGate> Open() { return std::make_shared<CStepGate>(1 << 30); }
    explicit CStepGate(int allowed = 0) : m_allowed(allowed) {}

    void Allow(int steps)
    {
        std::lock_guard lock(m_mutex);
        m_allowed += steps;
        m_changed.notify_all();
    }
    void WaitUntilAllowed(int step)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_allowed > step; });
    }
    void Reach(int step)
    {
        std::lock_guard lock(m_mutex);
        m_reached = step;
        m_changed.notify_all();
    }
    void WaitUntilReached(int step)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_reached >= step; });
    }
    void CountEvaluation()
    {
        std::lock_guard lock(m_mutex);
        ++m_evaluations;
    }
    int Evaluations()
    {
        std::lock_guard lock(m_mutex);
        return m_evaluations;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_allowed;
    int m_reached = 0;
    int m_evaluations = 0;
};

// A plan that reads its inputs and goes through a number of progress steps.
class CSteppingPlan : public CPlanBase
{
public:
    // Names of its own for the two parameters every kind takes from the
    // string table, so that its whole program compiles.
    explicit CSteppingPlan(std::int32_t type = kTypeSteppingPlan) : CPlanBase(type)
    {
        FindParameter(kParamStrategy)->defaultText = "\"Stepping\"";
        FindParameter(kParamDefaultEntityLabel)->defaultText = "Strategy()";
    }

    void CollectInputKeys(MSet<CEntityKey>& keys) override
    {
        for (const CEntityKey key : inputs)
            keys.Add(key);
    }

    std::vector<CEntityKey> inputs;
    int steps = 1;
    EStepEnd end = EStepEnd::complete;
    std::shared_ptr<CStepGate> gate = CStepGate::Open();
    std::size_t heapBytes = 0;  // taken from the thread's private heap once
};

class EvaSteppingPlan : public EvaPlan
{
public:
    EvaSteppingPlan(CEntityDatabase& database, CEntityKey planKey) : EvaPlan(database, planKey)
    {
        CEntityHolderR<CPlanBase> plan(&database, planKey);
        const CSteppingPlan* stepping = dynamic_cast<const CSteppingPlan*>(plan.Get());
        // Plans of the program's own kinds take the shared script.
        const CSteppingPlan& script = stepping ? *stepping : SharedScript();
        m_steps = script.steps;
        m_end = script.end;
        m_gate = script.gate;
        m_heapBytes = script.heapBytes;
    }

    // The script of plans of the program's own kinds (set before they run).
    static CSteppingPlan& SharedScript()
    {
        static CSteppingPlan script;
        return script;
    }

    bool Evaluate(LiveWorkUnit* unit) override
    {
        m_gate->CountEvaluation();
        if (m_heapBytes != 0) {
            CThreadHeap* heap = GetThreadHeap();
            heap->Free(heap->Allocate(m_heapBytes), m_heapBytes);
        }
        for (int step = 0; step < m_steps; ++step) {
            m_gate->WaitUntilAllowed(step);
            unit->SetProgress(static_cast<std::uint64_t>(step),
                              static_cast<std::uint64_t>(m_steps));
            m_gate->Reach(step + 1);
        }
        switch (m_end) {
        case EStepEnd::complete:
            return true;
        case EStepEnd::answerFalse:
            return false;
        case EStepEnd::raise:
            ThrowSourceLocationException("Tests\\SteppingPlan", 12, kMsgGenericAlgorithmFailure);
        case EStepEnd::abort:
            throw CPlanAbortException(kMsgNoBoundaries);
        case EStepEnd::divideByZero: {
            volatile double zero = 0.0;
            volatile double quotient = 1.0 / zero;
            return quotient > 0.0;
        }
        }
        return false;
    }

private:
    int m_steps = 1;
    EStepEnd m_end = EStepEnd::complete;
    std::shared_ptr<CStepGate> m_gate;
    std::size_t m_heapBytes = 0;
};

// Registers a stepping plan kind with the factory and the evaluator
// creators, once per test program and type. A number the program has a class
// for keeps it and runs the shared script.
inline void RegisterSteppingPlan(std::int32_t type)
{
    static std::mutex lock;
    static std::set<std::int32_t> registered;
    std::lock_guard guard(lock);
    if (!registered.insert(type).second)
        return;
    if (type == kTypeSteppingPlan)
        CDatabaseFactory::Instance().Register(type, {[]() -> std::unique_ptr<CEntityBase> {
                                                         return std::make_unique<CSteppingPlan>();
                                                     },
                                                     0, 0, 9});
    CEvaluatorFactory::Instance()->Register(type, &MakePlanEvaluator<EvaSteppingPlan>);
}

struct SSteppingPlanSpec
{
    const char* name;
    std::vector<CEntityKey> inputs{};
    int steps = 1;
    EStepEnd end = EStepEnd::complete;
    std::shared_ptr<CStepGate> gate = CStepGate::Open();
    std::int32_t type = kTypeSteppingPlan;
    std::size_t heapBytes = 0;
    bool suppressFail = false;    // declares SuppressFail true
    bool failValidation = false;  // declares a parameter whose validation fails
};

// Makes a named stepping plan in the database and answers its key.
inline CEntityKey MakeSteppingPlan(CEntityDatabase& database, const SSteppingPlanSpec& spec)
{
    RegisterSteppingPlan(spec.type);
    CEntityKey key = kNoEntity;
    if (spec.type == kTypeSteppingPlan) {
        CEntityHolderW<CSteppingPlan> plan(&database, kTypeSteppingPlan, key);
        plan->inputs = spec.inputs;
        plan->steps = spec.steps;
        plan->end = spec.end;
        plan->gate = spec.gate;
        plan->heapBytes = spec.heapBytes;
        const CMacroType singleBool{MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL};
        if (spec.suppressFail)
            plan->DeclareParameter(kSuppressFailParameter, singleBool, 0, "true", "true", "true",
                                   "", 0);
        if (spec.failValidation)
            plan->DeclareParameter(kNeverValidParameter, singleBool, 0, "true", "false", "true", "",
                                   0);
    } else if (!database.CreateEntity(static_cast<std::uint32_t>(spec.type), key)) {
        ThrowSourceLocationException("Templates\\EntityHolderW", 87, kMsgFailedToCreateEntity);
    }
    CEntityAttributesHolderW attributes;
    attributes.Acquire(&database, key, true);
    attributes->SetName(spec.name);
    return key;
}

// Waits for a condition that another thread brings about; fails the test
// after a minute rather than hang. A plan that tessellates a part runs for
// seconds under the sanitizers, more on a loaded machine: the limit stands
// for a hang, not for a speed.
template <class Condition> bool EventuallyTrue(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
