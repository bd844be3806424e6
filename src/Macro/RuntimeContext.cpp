#include "Macro/RuntimeContext.h"

#include "Core/Exceptions.h"
#include "Macro/MacroSymbol.h"

CMacroRuntimeContext::CMacroRuntimeContext(CMacroEnvironment& environment)
    : m_environment(environment), m_frames(1)
{
}

CMacroRuntimeContext::~CMacroRuntimeContext()
{
    m_frames.clear();
    m_stack.Recycle(0, m_stack.EntryCount());
    m_marks.clear();
}

void CMacroRuntimeContext::PushMark()
{
    m_marks.push_back({m_stack.EntryCount(), m_stack.Base()});
    m_stack.SetBase(m_stack.EntryCount());
}

bool CMacroRuntimeContext::PopMark()
{
    if (m_marks.empty())
        return false;
    const SStackMark mark = m_marks.back();
    CMacroFrame& frame = m_frames.front();
    for (std::int64_t i = mark.height; i < m_stack.EntryCount(); ++i)
        if (CMacroSymbol* symbol = m_stack.Entry(i).symbol)
            frame.erase(symbol);
    m_stack.Recycle(mark.height, m_stack.EntryCount());
    m_stack.SetBase(mark.savedBase);
    m_marks.pop_back();
    return true;
}

bool CMacroRuntimeContext::DeclareLocal(CMacroSymbol* symbol)
{
    const std::int64_t index = m_stack.Base() + m_stack.PushDeclared(symbol);
    m_frames.front()[symbol].push_back(index);
    return true;
}

MList* CMacroRuntimeContext::GetVariableList(CMacroSymbol* symbol)
{
    if (symbol->kind == MACRO_SYMBOL_LOCAL || symbol->kind == MACRO_SYMBOL_PARAMETER) {
        const CMacroFrame& frame = m_frames.front();
        const auto binding = frame.find(symbol);
        if (binding != frame.end() && !binding->second.empty())
            return m_stack.Entry(binding->second.front()).list;
    }
    ThrowMacroRuntimeException(nullptr, 0);
}

void CMacroRuntimeContext::PushFrame()
{
    m_frames.emplace_front();
}

void CMacroRuntimeContext::PopFrame()
{
    if (m_frames.size() > 1)
        m_frames.pop_front();
}
