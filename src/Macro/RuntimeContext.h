#pragma once
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/Exceptions.h"
#include "Core/ValueList.h"
#include "Core/EntityKey.h"
#include "Macro/MacroSymbol.h"
#include "Macro/MacroValues.h"
#include "Macro/ValueStack.h"
#include "Platform/CString.h"

class CEntityDatabase;
class CMacroEnvironment;
class CMacroFunction;
struct CMacroSymbol;

// The lists of the global variables of one run, by global id; owns them.
class CGlobalListStore
{
public:
    virtual ~CGlobalListStore() = default;
    void Put(std::int32_t id, std::unique_ptr<MList> list);
    // Null when absent.
    MList* Find(std::int32_t id) const
    {
        const auto index = static_cast<std::size_t>(id);
        return id >= 0 && index < m_lists.size() ? m_lists[index].get() : nullptr;
    }
    void Clear() { m_lists.clear(); }

private:
    // By id: the ids of an environment's globals run from 1 without gaps.
    std::vector<std::unique_ptr<MList>> m_lists;
};

// What a run keeps of one plan between built-in calls (its evaluator): made
// by the layer that knows plans on first use, owned by the run and destroyed
// with it, before its resources close.
class CMacroRunPlan
{
public:
    virtual ~CMacroRunPlan() = default;
};

// One run of macro code compiled into an environment: the value stack, the
// frames that map local symbols to stack entries, the globals, the marks that
// delimit blocks and the per-run services built-ins use. One thread at a
// time; the environment and the database must outlive it. Destroying it
// closes the resource entities still listed; one that cannot be closed
// becomes an error line of the database's log.
class CMacroRuntimeContext
{
public:
    struct SSkipInitialisers
    {
    };
    static constexpr SSkipInitialisers kSkipInitialisers{};
    // Macro function calls nested deeper than this raise a run-time error.
    static constexpr std::int32_t kMaxCallDepth = 1000;

    // Declares the globals and runs the file-level initialisers.
    explicit CMacroRuntimeContext(CMacroEnvironment& environment,
                                  CEntityDatabase* database = nullptr,
                                  std::int32_t distanceUnits = 0);
    // Declares the globals only; the caller runs the initialisers when it needs them.
    CMacroRuntimeContext(CMacroEnvironment& environment, CEntityDatabase* database,
                         std::int32_t distanceUnits, SSkipInitialisers);
    CMacroRuntimeContext(const CMacroRuntimeContext&) = delete;
    CMacroRuntimeContext& operator=(const CMacroRuntimeContext&) = delete;
    ~CMacroRuntimeContext();

    void RunInitialisers();

    // Calls from native code: true when the function was found, fits the
    // lists given and ran to its end. result may be null for a void function.
    // One list per parameter, each of the parameter's list class; a function
    // whose signature does not fit is reported and not run.
    bool CallFunction(const CString& name, MList* result, std::initializer_list<MList*> arguments);
    // As CallFunction, with the name a pattern whose "%s" is filled with the
    // user's language: its three-letter name, else that of the language in
    // its default country, else the empty text, the first that names a
    // function of the environment.
    bool CallFunctionLocalized(const CString& pattern, MList* result,
                               std::initializer_list<MList*> arguments);
    // Whether the function takes these arguments and gives this result: a
    // list of another class than the parameter's would be written as if it
    // were one, so such a call is refused before anything runs.
    bool FitsSignature(const CMacroFunction& function, const MList* result,
                       std::span<MList* const> arguments) const;
    bool CallFunctionObject(CMacroFunction* function, MList* result,
                            std::initializer_list<MList*> arguments);
    // The same with an argument list whose length the caller decides.
    bool CallFunctionObject(CMacroFunction* function, MList* result,
                            std::span<MList* const> arguments);
    // For the call node, which has pushed the result entry and the arguments;
    // false for a symbol without a function.
    bool CallSymbolFunction(const CMacroSymbol& symbol)
    {
        if (!symbol.function)
            return false;
        Invoke(*symbol.function);
        return true;
    }

    // Opens a block: the base moves to the top of the stack.
    void PushMark()
    {
        m_marks.push_back({m_stack.EntryCount(), m_stack.Base()});
        m_stack.SetBase(m_stack.EntryCount());
    }
    // Closes the current block: its entries go, with their variables' bindings.
    bool PopMark()
    {
        if (m_marks.empty())
            return false;
        const SStackMark mark = m_marks.back();
        CloseBlock(mark.height, mark.savedBase);
        m_marks.pop_back();
        return true;
    }
    // What closing a mark does, for a mark kept by its scope: the entries
    // from height up go, with their bindings, and the base is restored.
    // A binding is its entry naming its symbol, so popping the entries is
    // all that unbinds them. Never throws, since it runs while errors unwind.
    void CloseBlock(std::int64_t height, std::int64_t savedBase) noexcept
    {
        if (height < m_stack.EntryCount())
            m_stack.Recycle(height, m_stack.EntryCount());
        m_stack.SetBase(savedBase);
    }
    // A fresh, empty, owned list for a local variable, bound in the current frame.
    bool DeclareLocal(CMacroSymbol* symbol);
    // The list of a local, parameter or global variable; a variable without
    // storage is the run-time error without location.
    MList* GetVariableList(CMacroSymbol* symbol)
    {
        if (const CMacroStackEntry* entry = FrameBinding(symbol))
            return entry->list;
        return GetUnboundVariableList(symbol);
    }
    // The same, and whether the list is a literal's own value that a
    // constant reference parameter was bound to (it must not be written).
    MList* GetVariableList(CMacroSymbol* symbol, bool& constant)
    {
        constant = false;
        if (const CMacroStackEntry* entry = FrameBinding(symbol)) {
            constant = entry->constant;
            return entry->list;
        }
        return GetUnboundVariableList(symbol);
    }
    // The same two for the nodes that name a variable, each with a hint of
    // its own: the entry that held the variable the last time.
    // Only the hinted entry is looked at inline: it holds on every pass of a
    // loop, and a lookup small enough to inline saves a call per operand.
    [[gnu::always_inline]] MList* GetVariableList(CMacroSymbol* symbol,
                                                  std::atomic<std::int64_t>& hint)
    {
        if (const CMacroStackEntry* entry = HintedBinding(symbol, hint))
            return entry->list;
        return FindVariableList(symbol, hint);
    }
    MList* GetVariableList(CMacroSymbol* symbol, std::atomic<std::int64_t>& hint, bool& constant)
    {
        if (const CMacroStackEntry* entry = HintedBinding(symbol, hint)) {
            constant = entry->constant;
            return entry->list;
        }
        return FindVariableList(symbol, hint, constant);
    }
    // The entry that holds a local or parameter of the current frame, or
    // null for any other variable.
    CMacroStackEntry* VariableEntry(CMacroSymbol* symbol, std::atomic<std::int64_t>& hint)
    {
        const CMacroStackEntry* entry = HintedBinding(symbol, hint);
        if (!entry)
            entry = FindBinding(symbol, hint);
        return const_cast<CMacroStackEntry*>(entry);
    }
    MList* GetGlobalList(std::int32_t id);
    // The list of the run's global variable of that name, or null.
    MList* FindGlobal(const CString& name) const;
    // A function activation of its own, from the top of the stack up; the
    // answer is the frame it hides, for PopFrame to restore. Activations nest
    // with the calls that make them, so the C++ stack keeps what they hide.
    std::int64_t PushFrame()
    {
        const std::int64_t hidden = m_frameStart;
        m_frameStart = m_stack.EntryCount();
        return hidden;
    }
    void PopFrame(std::int64_t hidden) noexcept { m_frameStart = hidden; }

    // The host's stop request, read at every loop pass and call: once it is
    // set, the run ends and the call that started it answers false. Not owned.
    void SetCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }
    void CheckCancelled() const
    {
        if (m_cancel && m_cancel->load(std::memory_order_relaxed))
            ThrowCancelled();
    }

    // What a call checks before its function runs, for code that runs a
    // function without Invoke: the host's stop request and the depth limit,
    // whose error names the function. LeaveCall ends what EnterCall counted.
    void EnterCall(const char* functionName)
    {
        CheckCancelled();
        if (m_callDepth >= kMaxCallDepth)
            ThrowCallsTooDeep(functionName);
        ++m_callDepth;
    }
    // Tells that the calls went too deep on calling the function, and where
    // it is defined, and ends the run with the run-time error there.
    [[noreturn]] void ThrowCallsTooDeep(const char* functionName);
    void LeaveCall() noexcept { --m_callDepth; }

    // Where the call being made stands in the macro source: set by each call
    // just before its function runs, so a built-in reads its own call's
    // place before it evaluates anything else. The name may be null.
    void SetCallSite(const char* sourceName, std::int32_t line)
    {
        m_callSiteName = sourceName;
        m_callSiteLine = line;
        if (sourceName && sourceName == m_userSource) {
            m_userSiteName = sourceName;
            m_userSiteLine = line;
            m_userSiteDepth = m_callDepth;
        }
    }
    const char* CallSiteName() const { return m_callSiteName; }
    std::int32_t CallSiteLine() const { return m_callSiteLine; }
    // The call in the source of the function the run began with that led to
    // the call being made: a helper of an included file called by the user's
    // macro places what it reports at the user's line. It is the call's own
    // place where that call is in the user's source, and null where no call
    // of the running chain is (a call-back from an include).
    const char* UserCallSiteName() const
    {
        return m_userSiteDepth <= m_callDepth ? m_userSiteName : nullptr;
    }
    std::int32_t UserCallSiteLine() const { return m_userSiteLine; }

    // The calling frame of a running built-in: argument k (0-based) is the
    // list at base + k. The single-value accessors apply the singlet rule: a
    // list that does not hold exactly one value of the type is the run-time
    // error without location.
    // Inline: a built-in reads each of its arguments through them.
    MList* GetArgument(std::int64_t k)
    {
        const std::int64_t index = m_stack.Base() + k;
        if (k < 0 || index >= m_stack.EntryCount())
            ThrowMacroRuntimeException(nullptr, 0);
        return m_stack.Entry(index).list;
    }
    bool GetBoolArgument(std::int64_t k) { return SingleValue<BoolList>(GetArgument(k)); }
    std::int32_t GetIntArgument(std::int64_t k) { return SingleValue<IntList>(GetArgument(k)); }
    double GetRealArgument(std::int64_t k) { return SingleValue<RealList>(GetArgument(k)); }
    CString GetStringArgument(std::int64_t k) { return SingleValue<StringList>(GetArgument(k)); }
    Cxyz<double> GetPointArgument(std::int64_t k) { return SingleValue<PointList>(GetArgument(k)); }
    CEntityKey GetEntityArgument(std::int64_t k) { return SingleValue<EntityList>(GetArgument(k)); }

    // Validation failures of the validators: the text goes to the macro
    // function "DDV_Fail" the environment's owner compiled into it, if any;
    // how that call ends is not examined.
    void ReportValidationFailure(const CString& text);
    // The message with the value (15 places, zeros trimmed) as its "%1".
    void ReportValidationFailureReal(int messageId, double value);
    // The prompt for a number outside [minimum, maximum].
    void ReportRangeFailure(double minimum, double maximum);
    // The message with a as "%1" and b as "%2".
    void ReportValidationFailureInts(int messageId, std::int32_t a, std::int32_t b);

    // Compiles the expression code as the body of a temporary function of the
    // type word's type, runs it with result as its value and removes the
    // function again on every way out. True when the code compiled and ran.
    // The code must be exactly one expression: anything that would end the
    // function early and define more is refused, reported as a compile error.
    // Nested uses each get a temporary function of their own.
    bool ExecuteCode(MList* result, const CString& code, const CString& typeWord);

    // Empties the stack, frames and marks, then closes every resource entity
    // still listed, each under a write reference; a key without a resource
    // entity raises (5718 or 5726) after leaving the list.
    void ReleaseResources();
    // The same for a run that failed: each resource still listed is
    // discarded, so that a program cut short replaces no file.
    void DiscardResources();
    // Runs the work, then releases the resources if it answered true and
    // discards them if it answered false or raised.
    template <class Work> bool RunThenEndResources(Work&& work)
    {
        bool succeeded = false;
        try {
            succeeded = work();
        } catch (...) {
            DiscardResources();
            throw;
        }
        if (succeeded)
            ReleaseResources();
        else
            DiscardResources();
        return succeeded;
    }
    void AddResource(CEntityKey key) { m_resources.Add(key); }
    void RemoveResource(CEntityKey key) { m_resources.RemoveSorted(key); }
    // The slot of a plan's evaluator, empty until its first use fills it.
    std::unique_ptr<CMacroRunPlan>& PlanEvaluatorSlot(CEntityKey key);
    // True when the key was new; the list is copied.
    bool RememberVisited(CEntityKey key, const EntityList& list);
    // The list remembered for the key, or null; it lives as long as the run.
    const EntityList* FindVisited(CEntityKey key) const;

    CMacroEnvironment& Environment() const { return m_environment; }
    CEntityDatabase* Database() const { return m_database; }
    std::int32_t DistanceUnits() const { return m_distanceUnits; }
    const EntityList& Resources() const { return m_resources; }
    CMacroValueStack& Stack() { return m_stack; }

private:
    struct SStackMark
    {
        std::int64_t height;     // entry count when the mark was pushed
        std::int64_t savedBase;  // the base before the mark
    };

    // The entry bound to a local or parameter in the current frame, or
    // null: the first entry from the frame's start that names the symbol.
    // Only locals and parameters name their entries, and a symbol is bound
    // at most once in a frame, so the entries are the frame's bindings, in
    // the order they were made, and nothing else need record them.
    const CMacroStackEntry* FrameBinding(const CMacroSymbol* symbol)
    {
        if (symbol->kind != MACRO_SYMBOL_LOCAL && symbol->kind != MACRO_SYMBOL_PARAMETER)
            return nullptr;
        for (std::int64_t i = m_frameStart; i < m_stack.EntryCount(); ++i) {
            const CMacroStackEntry& entry = m_stack.Entry(i);
            if (entry.symbol == symbol)
                return &entry;
        }
        return nullptr;
    }
    // The entry bound to a local or parameter in the current frame, or null.
    // An entry that names its symbol is bound to it from its push to its
    // pop, and a symbol is bound at most once in a frame: a block declares
    // its locals once per entry, and only a call, with a frame of its own,
    // can enter a block again while it runs. So an entry of the current
    // frame that names the symbol is the binding a scan would find.
    // Only locals and parameters name their entries, so a hint that holds
    // needs no look at the symbol's kind.
    // The hint counts from the frame's first entry: a function's parameters
    // and locals stand at the same places in every activation, whatever
    // the height it was called at.
    [[gnu::always_inline]] const CMacroStackEntry*
    HintedBinding(CMacroSymbol* symbol, const std::atomic<std::int64_t>& hint)
    {
        const std::int64_t slot = hint.load(std::memory_order_relaxed);
        const std::int64_t at = m_frameStart + slot;
        if (slot >= 0 && at < m_stack.EntryCount()) {
            const CMacroStackEntry& entry = m_stack.Entry(at);
            if (entry.symbol == symbol)
                return &entry;
        }
        return nullptr;
    }
    // The lookups past a hint that failed: the frame's bindings, then the
    // globals; the hint is set to the binding found.
    const CMacroStackEntry* FindBinding(CMacroSymbol* symbol, std::atomic<std::int64_t>& hint);
    MList* FindVariableList(CMacroSymbol* symbol, std::atomic<std::int64_t>& hint);
    MList* FindVariableList(CMacroSymbol* symbol, std::atomic<std::int64_t>& hint, bool& constant);
    // Globals, and the error of a variable without storage.
    MList* GetUnboundVariableList(CMacroSymbol* symbol);
    [[noreturn]] static void ThrowCancelled();
    void DeclareGlobals();
    // Releases the resources, closing them when keep is true and
    // discarding them otherwise.
    void EndResources(bool keep);
    void Invoke(CMacroFunction& function);

    CMacroEnvironment& m_environment;
    // The entry count when the current frame was pushed: every entry from
    // there up belongs to the running activation. Code outside calls has the
    // frame from entry 0.
    std::int64_t m_frameStart = 0;
    CMacroValueStack m_stack;
    std::map<CString, std::int32_t> m_globalIds;
    CGlobalListStore m_globals;
    std::vector<SStackMark> m_marks;  // the back is current
    CEntityDatabase* m_database;
    std::int32_t m_distanceUnits;
    EntityList m_resources{true};
    std::map<CEntityKey, std::unique_ptr<CMacroRunPlan>> m_planEvaluators;
    std::map<CEntityKey, EntityList> m_visited;
    const std::atomic<bool>* m_cancel = nullptr;
    std::int32_t m_executeDepth = 0;       // ExecuteCode calls running
    std::int32_t m_callDepth = 0;          // macro function calls running
    const char* m_callSiteName = nullptr;  // owned by the environment's sources
    std::int32_t m_callSiteLine = 0;
    const char* m_userSource = nullptr;  // of the function the run began with
    const char* m_userSiteName = nullptr;
    std::int32_t m_userSiteLine = 0;
    std::int32_t m_userSiteDepth = 0;
};

// Pushes a mark for a scope and pops it on every way out, also when a
// run-time error passes. The scope keeps the mark itself: scopes nest with
// the C++ stack, and opening and closing one are a few loads and stores.
class CMacroMarkScope
{
public:
    explicit CMacroMarkScope(CMacroRuntimeContext& context)
        : CMacroMarkScope(context, context.Stack().EntryCount())
    {
    }
    // The mark of a built-in's call whose block starts at its first
    // argument, base, below the top: what it pushes goes when it closes,
    // and the arguments stay for the caller to pop.
    CMacroMarkScope(CMacroRuntimeContext& context, std::int64_t base)
        : m_context(context), m_height(context.Stack().EntryCount()),
          m_savedBase(context.Stack().Base())
    {
        context.Stack().SetBase(base);
    }
    ~CMacroMarkScope() { m_context.CloseBlock(m_height, m_savedBase); }
    CMacroMarkScope(const CMacroMarkScope&) = delete;
    CMacroMarkScope& operator=(const CMacroMarkScope&) = delete;

private:
    CMacroRuntimeContext& m_context;
    std::int64_t m_height;     // entry count when the mark was pushed
    std::int64_t m_savedBase;  // the base before the mark
};

// The mark of a statement or of a node that reads its operands from where
// they are, not at base + i: the entries pushed inside it go when it closes,
// with their bindings, but the base is left alone. Only the nodes that read
// operands by their place, and the calls, need the base moved, and they
// push full marks of their own first.
class CMacroHeightScope
{
public:
    // Both inlined: every statement and operator opens one.
    [[gnu::always_inline]] explicit CMacroHeightScope(CMacroRuntimeContext& context)
        : m_context(context), m_height(context.Stack().EntryCount())
    {
    }
    [[gnu::always_inline]] ~CMacroHeightScope()
    {
        if (m_context.Stack().EntryCount() > m_height)
            m_context.CloseBlock(m_height, m_context.Stack().Base());
    }
    CMacroHeightScope(const CMacroHeightScope&) = delete;
    CMacroHeightScope& operator=(const CMacroHeightScope&) = delete;

private:
    CMacroRuntimeContext& m_context;
    std::int64_t m_height;  // entry count when the scope opened
};

// IsListOfCode by a walk of the class tree, for a list of a derived class.
bool IsDerivedListOfCode(const MList* list, std::uint32_t code);

// Whether the list is of the class that holds values of the type code. Within
// the library a list class has one type_info object: a list of exactly the
// class, as every list of a run is, answers inline without a walk of the
// class tree.
inline bool IsListOfCode(const MList* list, std::uint32_t code)
{
    if (list && &typeid(*list) == ListClassOfCode(code))
        return true;
    return IsDerivedListOfCode(list, code);
}
