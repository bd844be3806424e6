/*
 * Compiles a plan's macro text in a throwaway environment and judges it by what the compile leaves
 * behind. CheckRestrictedMacroText first declares the plan's own functions there, notes the
 * symbols and the number of initialisers, then compiles the text and compares. CFirstLineSink
 * keeps the message to report when a compile fails or complains.
 */
#include "plans/Framework/RestrictedMacroText.h"

#include <algorithm>
#include <map>
#include <vector>

#include "Core/MessageTable.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/SystemFunctionTable.h"
#include "plans/Framework/FrameworkMessages.h"
#include "plans/Framework/PlanBase.h"

namespace {
class CFirstLineSink : public IMacroMessageSink
{
public:
    void MacroMessage(const CString& line) override
    {
        if (first.empty())
            first = line;
    }

    CString first;
};

bool Named(std::initializer_list<const char*> names, const CString& name)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const char* candidate) { return name == candidate; });
}

bool IsDeclared(std::int32_t kind)
{
    return kind == MACRO_SYMBOL_GLOBAL || kind == MACRO_SYMBOL_PROTOTYPE ||
           kind == MACRO_SYMBOL_FUNCTION;
}
}  // namespace

bool CheckRestrictedMacroText(const CPlanBase& plan, const CString& text,
                              std::initializer_list<const char*> builtins,
                              std::initializer_list<const char*> definable, CString& error)
{
    // Declared before scratch, as the sink is, because the environment is given pointers to both
    // and they have to outlive it. A name in builtins that the table lacks is passed over
    // silently.
    std::vector<SystemFunctionEntry> rows;
    const SystemFunctionEntry* table = SystemFunctionTable();
    for (std::size_t i = 0; i < kSystemFunctionCount; ++i)
        if (Named(builtins, SystemFunctionName(table[i].declaration)))
            rows.push_back(table[i]);
    CFirstLineSink sink;
    CMacroEnvironment scratch(plan.GetDatabase(), &sink, rows.data(), rows.size());
    for (const auto& [id, definition] : plan.Definitions())
        if (!definition.CompileDeclaration(scratch)) {
            error = sink.first;
            return false;
        }

    std::map<CString, std::int32_t> before;
    for (const auto& [name, symbol] : scratch.Symbols())
        if (IsDeclared(symbol.kind))
            before.emplace(name, symbol.kind);
    const std::size_t initialisers = scratch.Initialisers().size();
    if (!scratch.CompileString(text, "")) {
        error = sink.first;
        return false;
    }
    for (const auto& [name, symbol] : scratch.Symbols()) {
        if (!IsDeclared(symbol.kind))
            continue;
        const auto found = before.find(name);
        // A new name must be a function listed in definable; a known one must keep its kind. A
        // parameter function that turns from prototype into function has been given a body and is
        // refused, even if definable names it.
        const bool allowed = found == before.end()
                                 ? Named(definable, name) && symbol.kind == MACRO_SYMBOL_FUNCTION
                                 : found->second == symbol.kind;
        if (!allowed) {
            error = MessageText(kMsgMacroTextDefines, name.c_str());
            return false;
        }
    }
    // The symbols alone do not show code at file level, so the counts are compared: 2 before and 3
    // after is refused.
    if (scratch.Initialisers().size() != initialisers) {
        error = MessageText(kMsgMacroTextDefines, "code that runs at file level");
        return false;
    }
    // A compile can succeed and still send a message; that counts as failure too, also when it
    // came from the plan's definitions.
    if (!sink.first.empty()) {
        error = sink.first;
        return false;
    }
    return true;
}
