#include "plans/Framework/ParameterBuiltins.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <iterator>
#include <string_view>
#include <utility>

#include "Core/MessageTable.h"
#include "Macro/Builtins/SystemFunctionTable.h"
#include "plans/Framework/FrameworkMessages.h"

namespace {
// Built-ins with effects outside the engine: files and folders, programs,
// settings, code from text, dialogs.
constexpr std::string_view kRefusedNames[] = {
    "DeleteFile",         "SetTemporaryFilesFolder", "LoggingStart",     "LoggingFull",
    "LoggingFinish",      "LoggingSummarise",        "LoggingGetSystemInfo",
    "MessageBox",         "InputBox",                "InputReal",        "ExecuteB",
    "ExecuteI",           "ExecuteIL",               "ExecuteR",         "ExecuteRL",
    "ExecuteS",           "ExecuteSL",               "ppOpenTapeFile",   "ppCloseTapeFile",
    "ppWriteTapeBlock",   "ppOpenCLDFile",           "ppCloseCLDFile",   "ppWriteCLDBlock",
    "ppWriteCLD5000Block", "ppOutputToolpath",
};

// The function name of a declaration: the identifier before its "(".
std::string DeclaredName(const char* declaration)
{
    const std::string_view text(declaration);
    const std::size_t open = text.find('(');
    if (open == std::string_view::npos)
        return {};
    std::size_t begin = open;
    while (begin > 0 && (std::isalnum(static_cast<unsigned char>(text[begin - 1])) ||
                         text[begin - 1] == '_'))
        --begin;
    return std::string(text.substr(begin, open - begin));
}

template <std::size_t Row>
void RefuseRow(CMacroRuntimeContext&, MList*)
{
    throw CRefusedBuiltinException(DeclaredName(SystemFunctionTable()[Row].declaration));
}

template <std::size_t... Rows>
constexpr std::array<SystemFunctionHandler, sizeof...(Rows)> MakeRefusers(std::index_sequence<Rows...>)
{
    return {&RefuseRow<Rows>...};
}

constexpr auto kRefusers = MakeRefusers(std::make_index_sequence<kSystemFunctionCount>());

struct SParameterBuiltins
{
    SParameterBuiltins()
    {
        for (std::size_t row = 0; row < kSystemFunctionCount; ++row) {
            rows[row] = SystemFunctionTable()[row];
            if (IsRefusedToParameters(DeclaredName(rows[row].declaration)))
                rows[row].handler = kRefusers[row];
        }
    }

    SystemFunctionEntry rows[kSystemFunctionCount];
};
}  // namespace

CRefusedBuiltinException::CRefusedBuiltinException(std::string name)
    : CPlanAbortException(kMsgBuiltinOutsideEngine), m_name(std::move(name))
{
}

bool CRefusedBuiltinException::GetErrorMessage(char* buffer, std::size_t capacity,
                                               unsigned* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    CopyTextToBuffer(MessageText(kMsgBuiltinOutsideEngine, m_name.c_str()), buffer, capacity);
    return true;
}

const SystemFunctionEntry* ParameterProgramBuiltins()
{
    // Copied on first use, after every handler of the library's table is bound.
    static const SParameterBuiltins builtins;
    return builtins.rows;
}

std::size_t ParameterProgramBuiltinCount()
{
    return kSystemFunctionCount;
}

bool IsRefusedToParameters(const CString& name)
{
    return std::find(std::begin(kRefusedNames), std::end(kRefusedNames), name) !=
           std::end(kRefusedNames);
}
