#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "Macro/ValueStack.h"

class CMacroEnvironment;
struct CMacroSymbol;

// One run of macro code compiled into an environment: the value stack, the
// frames that map local symbols to stack entries and the marks that delimit
// blocks. One thread at a time; the environment must outlive it.
// Placeholder: only the stack, frames and marks that running a function body
// needs exist yet; globals, initialisers, calls by name or id, resources and
// the per-run services of the built-ins are still missing.
class CMacroRuntimeContext
{
public:
    explicit CMacroRuntimeContext(CMacroEnvironment& environment);
    CMacroRuntimeContext(const CMacroRuntimeContext&) = delete;
    CMacroRuntimeContext& operator=(const CMacroRuntimeContext&) = delete;
    ~CMacroRuntimeContext();

    // Opens a block: the base moves to the top of the stack.
    void PushMark();
    // Closes the current block: its entries go, with their variables' bindings.
    bool PopMark();
    // A fresh, empty, owned list for a local variable, bound in the current frame.
    bool DeclareLocal(CMacroSymbol* symbol);
    // The list of a local variable or parameter of the current frame; another
    // symbol is the run-time error without location.
    MList* GetVariableList(CMacroSymbol* symbol);
    // A function activation of its own.
    void PushFrame();
    void PopFrame();

    CMacroEnvironment& Environment() const { return m_environment; }
    CMacroValueStack& Stack() { return m_stack; }

private:
    // Each symbol's entry indices in the order it was declared in the frame.
    using CMacroFrame = std::map<CMacroSymbol*, std::vector<std::int64_t>>;

    struct SStackMark
    {
        std::int64_t height;     // entry count when the mark was pushed
        std::int64_t savedBase;  // the base before the mark
    };

    CMacroEnvironment& m_environment;
    std::deque<CMacroFrame> m_frames;  // the front is current; the last serves code outside calls
    CMacroValueStack m_stack;
    std::vector<SStackMark> m_marks;   // the back is current
};

// Pushes a mark for a scope and pops it on every way out, also when a
// run-time error passes.
class CMacroMarkScope
{
public:
    explicit CMacroMarkScope(CMacroRuntimeContext& context) : m_context(context)
    {
        m_context.PushMark();
    }
    ~CMacroMarkScope() { m_context.PopMark(); }
    CMacroMarkScope(const CMacroMarkScope&) = delete;
    CMacroMarkScope& operator=(const CMacroMarkScope&) = delete;

private:
    CMacroRuntimeContext& m_context;
};
