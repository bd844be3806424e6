#include "Macro/RuntimeContext.h"

#include <typeinfo>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Paths.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroFileLookup.h"
#include "Macro/MacroFunction.h"
#include "Macro/MacroMessages.h"
#include "Macro/MacroResource.h"
#include "Macro/MacroSlotBody.h"
#include "Macro/MacroSymbol.h"
#include "Templates/TypedDtbObjectPtr.h"

void CGlobalListStore::Put(std::int32_t id, std::unique_ptr<MList> list)
{
    if (id < 0)
        return;
    const auto index = static_cast<std::size_t>(id);
    if (index >= m_lists.size())
        m_lists.resize(index + 1);
    m_lists[index] = std::move(list);
}

bool IsDerivedListOfCode(const MList* list, std::uint32_t code)
{
    switch (code) {
    case MACRO_TYPE_BOOL:
        return AsBoolList(list) != nullptr;
    case MACRO_TYPE_INT:
        return AsIntList(list) != nullptr;
    case MACRO_TYPE_REAL:
        return AsRealList(list) != nullptr;
    case MACRO_TYPE_ENTITY:
        return AsEntityList(list) != nullptr;
    case MACRO_TYPE_STRING:
        return AsStringList(list) != nullptr;
    case MACRO_TYPE_POINT:
        return AsPointList(list) != nullptr;
    default:
        return false;
    }
}

CMacroRuntimeContext::CMacroRuntimeContext(CMacroEnvironment& environment,
                                           CEntityDatabase* database, std::int32_t distanceUnits)
    : CMacroRuntimeContext(environment, database, distanceUnits, kSkipInitialisers)
{
    RunInitialisers();
}

CMacroRuntimeContext::CMacroRuntimeContext(CMacroEnvironment& environment,
                                           CEntityDatabase* database, std::int32_t distanceUnits,
                                           SSkipInitialisers)
    : m_environment(environment), m_database(database), m_distanceUnits(distanceUnits)
{
    DeclareGlobals();
}

CMacroRuntimeContext::~CMacroRuntimeContext()
{
    // A resource that cannot be had or closed must not end the program here:
    // its error becomes an error line, and the other resources still close.
    for (;;) {
        try {
            ReleaseResources();
            break;
        } catch (const CException& error) {
            CLogFilePtr(kLogError, m_database).AppendString(ExceptionText(error));
        }
    }
    m_visited.clear();
    m_planEvaluators.clear();
    m_resources.Clear();
    m_marks.clear();
    m_globals.Clear();
    m_globalIds.clear();
}

// Globals are created unsorted whatever their declared flags.
void CMacroRuntimeContext::DeclareGlobals()
{
    for (const auto& [name, symbol] : m_environment.Symbols()) {
        if (symbol.kind != MACRO_SYMBOL_GLOBAL)
            continue;
        m_globalIds[name] = symbol.id;
        MList* list = m_stack.Take(symbol.type.code, false);
        m_globals.Put(symbol.id, std::unique_ptr<MList>(list));
    }
}

void CMacroRuntimeContext::RunInitialisers()
{
    for (const CNodeListPtr& block : m_environment.Initialisers())
        for (const CMacroNodePtr& statement : *block) {
            CMacroMarkScope mark(*this);
            statement->Evaluate(*this);
        }
}

bool CMacroRuntimeContext::CallFunction(const CString& name, MList* result,
                                        std::initializer_list<MList*> arguments)
{
    CMacroFunction* function = m_environment.FindFunctionByName(name);
    if (!function)
        return false;
    return CallFunctionObject(function, result, arguments);
}

bool CMacroRuntimeContext::CallFunctionLocalized(const CString& pattern, MList* result,
                                                 std::initializer_list<MList*> arguments)
{
    const std::vector<CString> names = LocalizedNames(pattern, UserDefaultLocale());
    const auto& ids = m_environment.FunctionIds();
    CString name = names.back();
    for (const CString& candidate : names)
        if (ids.count(candidate)) {
            name = candidate;
            break;
        }
    return CallFunction(name, result, arguments);
}

bool CMacroRuntimeContext::FitsSignature(const CMacroFunction& function, const MList* result,
                                         std::span<MList* const> arguments) const
{
    const CMacroParameterList& parameters = function.Parameters();
    if (parameters.size() != arguments.size())
        return false;
    std::size_t i = 0;
    for (const MList* argument : arguments)
        if (!IsListOfCode(argument, parameters[i++]->type.code))
            return false;
    const std::uint32_t returnCode = function.Symbol().type.code;
    return returnCode == MACRO_TYPE_VOID || !result || IsListOfCode(result, returnCode);
}

bool CMacroRuntimeContext::CallFunctionObject(CMacroFunction* function, MList* result,
                                              std::initializer_list<MList*> arguments)
{
    return CallFunctionObject(function, result,
                              std::span<MList* const>(arguments.begin(), arguments.size()));
}

bool CMacroRuntimeContext::CallFunctionObject(CMacroFunction* function, MList* result,
                                              std::span<MList* const> arguments)
{
    const bool isVoid = function->Symbol().type.code == MACRO_TYPE_VOID;
    if (!isVoid && !result)
        return false;
    if (!FitsSignature(*function, result, arguments)) {
        const CMacroSymbol& symbol = function->Symbol();
        m_environment.ErrorAt(MessageText(kMsgPrototypeMismatch, symbol.name.c_str()),
                              symbol.sourceName, symbol.sourceLine);
        return false;
    }
    if (m_callDepth == 0) {
        m_userSource = function->Symbol().sourceName;
        m_userSiteName = nullptr;
    }
    try {
        // A body on slots takes the arguments straight into its slots: no
        // entries, frame or parameter copies on the stack. Arguments its
        // slots cannot hold leave the call to the stack.
        if (const CMacroSlotBody* body = function->SlotBody(); body && function->IsCompiled())
            if (body->RunNativeCall(*this, function->Symbol().name.c_str(), arguments.data(),
                                    arguments.size(), isVoid ? nullptr : result))
                return true;
        CMacroMarkScope call(*this);
        if (!isVoid)
            m_stack.PushList(result, false);
        for (MList* argument : arguments)
            m_stack.PushList(argument, false);
        Invoke(*function);
    } catch (const CMacroTerminateException&) {
        return false;
    }
    return true;
}

void CMacroRuntimeContext::ThrowCallsTooDeep(const char* functionName)
{
    const CMacroFunction* function =
        functionName ? m_environment.FindFunctionByName(functionName) : nullptr;
    const char* sourceName = function ? function->Symbol().sourceName : nullptr;
    const std::int32_t line = function ? function->Symbol().sourceLine : 0;
    m_environment.ErrorAt(
        MessageText(kMsgCallsTooDeep, kMaxCallDepth, functionName ? functionName : "?"), sourceName,
        line);
    ThrowMacroRuntimeException(sourceName ? sourceName : functionName, line);
}

namespace {
// Removes what Invoke pushed, on every way out.
class CInvocation
{
public:
    CInvocation(CMacroRuntimeContext& context, std::vector<std::int64_t>& resultIndices)
        : m_context(context), m_resultIndices(resultIndices)
    {
    }
    ~CInvocation()
    {
        if (m_resultPushed)
            m_resultIndices.pop_back();
        if (m_marked)
            m_context.CloseBlock(m_height, m_savedBase);
        if (m_framed)
            m_context.PopFrame(m_hiddenFrame);
    }
    CInvocation(const CInvocation&) = delete;
    CInvocation& operator=(const CInvocation&) = delete;

    bool m_framed = false;
    std::int64_t m_hiddenFrame = 0;  // the caller's frame, while m_framed
    bool m_marked = false;
    bool m_resultPushed = false;
    // The call's mark, kept here rather than in the context's list of marks:
    // a call opens and closes one, and a list would grow and shrink with it.
    std::int64_t m_height = 0;
    std::int64_t m_savedBase = 0;

private:
    CMacroRuntimeContext& m_context;
    std::vector<std::int64_t>& m_resultIndices;
};
}  // namespace

void CMacroRuntimeContext::Invoke(CMacroFunction& function)
{
    CheckCancelled();
    // A stored text can make functions call each other without end (plan
    // parameters that refer to one another); past the limit the run fails
    // as a run-time error instead of overflowing the stack.
    if (m_callDepth >= kMaxCallDepth)
        ThrowCallsTooDeep(function.Symbol().name.c_str());
    ++m_callDepth;
    struct SDepth
    {
        std::int32_t& depth;
        ~SDepth() { --depth; }
    } depth{m_callDepth};
    const std::vector<CMacroFunction::SParameterSlot>& parameters = function.ParameterSlots();
    const auto count = static_cast<std::int64_t>(parameters.size());
    const std::int64_t entries = m_stack.EntryCount();
    CMacroSystemFunction* native = function.Native();
    // A built-in reads its arguments by their place and names no variable:
    // where it may use them as they are, its block starts at the first
    // argument, with no parameter entries, frame or result index. Its result
    // lies below the arguments, where the parameter entries would have put it.
    if (native && native->ArgumentsServeInPlace(m_stack, entries - count)) {
        const CMacroMarkScope call(*this, entries - count);
        const std::int64_t index = entries - count - 1;
        MList* result = nullptr;
        if (function.Symbol().type.code != MACRO_TYPE_VOID && index >= 0)
            result = m_stack.Entry(index).list;
        native->CallHandler(*this, result);
        return;
    }
    CInvocation invocation(*this, m_stack.ResultIndices());
    // A built-in's parameters need no frame to find them, only their entries.
    if (!native) {
        invocation.m_hiddenFrame = PushFrame();
        invocation.m_framed = true;
    }
    invocation.m_height = entries;
    invocation.m_savedBase = m_stack.Base();
    m_stack.SetBase(entries);
    invocation.m_marked = true;
    m_stack.ResultIndices().push_back(entries - count - 1);
    invocation.m_resultPushed = true;
    for (std::int64_t i = 0; i < count; ++i) {
        const CMacroFunction::SParameterSlot& parameter = parameters[static_cast<std::size_t>(i)];
        const CMacroStackEntry argumentEntry = m_stack.Entry(entries - count + i);
        MList* argument = argumentEntry.list;
        // A literal's own list bound to a reference the function may write
        // would change the literal for later evaluations: it gets a copy.
        const bool shared = parameter.reference && (!argumentEntry.constant || parameter.constant);
        if (shared) {
            if (argumentEntry.constant)
                m_stack.PushConstant(argument);
            else
                m_stack.PushList(argument, false);
        } else if (!m_stack.PushHandedOver(entries - count + i, parameter.code)) {
            // A computed argument would go back to its pool when the call
            // ends: then its list is handed to the parameter in place of a
            // copy. Nothing reads the argument entries while the call runs.
            MList* copy = m_stack.PushTaken(parameter.code);
            if (!copy)
                ThrowMacroRuntimeException(nullptr, 0);
            CMacroStackEntry& copyEntry = m_stack.Entry(m_stack.EntryCount() - 1);
            CMacroStackEntry& source = m_stack.Entry(entries - count + i);
            if (CMacroValueStack::Exchangeable(source, copyEntry))
                std::swap(copyEntry.list, source.list);
            else
                copy->Assign(*argument);
        }
        if (native)
            continue;
        // The entry names its parameter, as a local's does: that binds it.
        m_stack.Entry(m_stack.EntryCount() - 1).symbol = parameter.symbol;
    }
    if (native)
        native->Execute(*this);
    else
        function.ExecuteInCall(*this);
}

void CMacroRuntimeContext::ThrowCancelled()
{
    throw CMacroTerminateException();
}

// The entry names its symbol: that binds it in the current frame.
bool CMacroRuntimeContext::DeclareLocal(CMacroSymbol* symbol)
{
    m_stack.PushDeclared(symbol);
    return true;
}

const CMacroStackEntry* CMacroRuntimeContext::FindBinding(CMacroSymbol* symbol,
                                                          std::atomic<std::int64_t>& hint)
{
    // Its callers have tried the hint already.
    const CMacroStackEntry* entry = FrameBinding(symbol);
    if (entry)
        hint.store(entry - &m_stack.Entry(m_frameStart), std::memory_order_relaxed);
    return entry;
}

MList* CMacroRuntimeContext::FindVariableList(CMacroSymbol* symbol, std::atomic<std::int64_t>& hint)
{
    if (const CMacroStackEntry* entry = FindBinding(symbol, hint))
        return entry->list;
    return GetUnboundVariableList(symbol);
}

MList* CMacroRuntimeContext::FindVariableList(CMacroSymbol* symbol, std::atomic<std::int64_t>& hint,
                                              bool& constant)
{
    if (const CMacroStackEntry* entry = FindBinding(symbol, hint)) {
        constant = entry->constant;
        return entry->list;
    }
    constant = false;
    return GetUnboundVariableList(symbol);
}

MList* CMacroRuntimeContext::GetUnboundVariableList(CMacroSymbol* symbol)
{
    if (symbol->kind == MACRO_SYMBOL_GLOBAL)
        return GetGlobalList(symbol->id);
    ThrowMacroRuntimeException(nullptr, 0);
}

MList* CMacroRuntimeContext::GetGlobalList(std::int32_t id)
{
    if (MList* list = m_globals.Find(id))
        return list;
    ThrowMacroRuntimeException(nullptr, 0);
}

MList* CMacroRuntimeContext::FindGlobal(const CString& name) const
{
    const auto id = m_globalIds.find(name);
    return id == m_globalIds.end() ? nullptr : m_globals.Find(id->second);
}

void CMacroRuntimeContext::ReleaseResources()
{
    EndResources(true);
}

void CMacroRuntimeContext::DiscardResources()
{
    EndResources(false);
}

void CMacroRuntimeContext::EndResources(bool keep)
{
    m_frameStart = 0;
    m_stack.Recycle(0, m_stack.EntryCount());
    m_stack.SetBase(0);
    m_marks.clear();
    // Files a macro left open are flushed and cut here, also after a run-time
    // error, unless the run failed: a post's partial program must not take
    // the place of the whole one. Each key leaves the list before its entity
    // is closed, so a close that raises cannot be tried again without end.
    while (!m_resources.IsEmpty()) {
        const CEntityKey key = m_resources.Elements().front();
        m_resources.RemoveSorted(key);
        if (!m_database)
            continue;
        CTypedDtbObjectPtrW<CMacroResource> resource;
        resource.Attach(m_database, key);
        if (keep)
            resource->Close();
        else
            resource->Discard();
    }
}

std::unique_ptr<CMacroRunPlan>& CMacroRuntimeContext::PlanEvaluatorSlot(CEntityKey key)
{
    return m_planEvaluators[key];
}

bool CMacroRuntimeContext::RememberVisited(CEntityKey key, const EntityList& list)
{
    return m_visited.emplace(key, list).second;
}

const EntityList* CMacroRuntimeContext::FindVisited(CEntityKey key) const
{
    const auto found = m_visited.find(key);
    return found == m_visited.end() ? nullptr : &found->second;
}
