#include "Macro/SystemFunctionTable.h"

#include <array>
#include <atomic>
#include <cassert>
#include <map>
#include <utility>

#include "Core/Exceptions.h"
#include "Core/MessageTable.h"
#include "Macro/BuiltinMessages.h"
#include "Platform/Exception.h"

namespace {
// A built-in whose handler is not written yet was called. It is a macro
// run-time error like any other, so callers that catch those catch it too,
// but its text names the built-in.
class CMacroBuiltinPendingException : public CMacroRuntimeException
{
public:
    explicit CMacroBuiltinPendingException(const CString& name)
        : CMacroRuntimeException(name.c_str(), 0)
    {
    }
    bool GetErrorMessage(char* buffer, std::size_t capacity,
                         unsigned* helpContext = nullptr) const override
    {
        if (helpContext)
            *helpContext = 0;
        CopyTextToBuffer(MessageText(kMsgBuiltinNotAvailable, Name()), buffer, capacity);
        return true;
    }
};

std::map<CString, SSystemFunctionBinding>& Registry()
{
    static std::map<CString, SSystemFunctionBinding> registry;
    return registry;
}

// The stand-in of row Row: one function per row, so that it can name its
// built-in without knowing which call reached it.
// Set once the table is bound: a registration after that would be lost.
std::atomic<bool> g_tableBound{false};

template <std::size_t Row> void PendingHandler(CMacroRuntimeContext&, MList*)
{
    throw CMacroBuiltinPendingException(SystemFunctionName(SystemFunctionDeclarations[Row]));
}

template <std::size_t... Rows>
constexpr std::array<SystemFunctionHandler, sizeof...(Rows)>
MakePendingHandlers(std::index_sequence<Rows...>)
{
    return {&PendingHandler<Rows>...};
}

constexpr std::array<SystemFunctionHandler, kSystemFunctionCount> kPendingHandlers =
    MakePendingHandlers(std::make_index_sequence<kSystemFunctionCount>());

std::array<SystemFunctionEntry, kSystemFunctionCount> BindTable()
{
    std::array<SystemFunctionEntry, kSystemFunctionCount> table{};
    const auto& registry = Registry();
    for (std::size_t row = 0; row < kSystemFunctionCount; ++row) {
        const char* declaration = SystemFunctionDeclarations[row];
        const auto bound = registry.find(SystemFunctionName(declaration));
        if (bound == registry.end())
            table[row] = {declaration, kPendingHandlers[row], nullptr};
        else
            table[row] = {declaration, bound->second.handler, bound->second.check};
    }
    g_tableBound = true;
    return table;
}
}  // namespace

void RegisterSystemFunctions(std::span<const SSystemFunctionBinding> bindings)
{
    assert(!g_tableBound.load());
    auto& registry = Registry();
    for (const SSystemFunctionBinding& binding : bindings) {
        assert(binding.handler);
        [[maybe_unused]] const bool first = registry.emplace(binding.name, binding).second;
        assert(first);
    }
}

const SystemFunctionEntry* SystemFunctionTable()
{
    static const std::array<SystemFunctionEntry, kSystemFunctionCount> table = BindTable();
    return table.data();
}

CString SystemFunctionName(const char* declaration)
{
    const CString text = declaration;
    const std::size_t open = text.find('(');
    if (open == CString::npos)
        return CString();
    std::size_t end = open;
    while (end > 0 && text[end - 1] == ' ')
        --end;
    if (end == 0)
        return CString();
    const std::size_t space = text.rfind(' ', end - 1);
    const std::size_t start = space == CString::npos ? 0 : space + 1;
    return text.substr(start, end - start);
}

std::vector<CString> UndeclaredSystemFunctionBindings()
{
    std::vector<CString> undeclared;
    for (const auto& [name, binding] : Registry()) {
        bool declared = false;
        for (const char* declaration : SystemFunctionDeclarations)
            declared = declared || SystemFunctionName(declaration) == name;
        if (!declared)
            undeclared.push_back(name);
    }
    return undeclared;
}

bool IsPendingSystemFunction(SystemFunctionHandler handler)
{
    for (const SystemFunctionHandler pending : kPendingHandlers)
        if (pending == handler)
            return true;
    return false;
}
