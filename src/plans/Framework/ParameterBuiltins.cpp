#include "plans/Framework/ParameterBuiltins.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>
#include <utility>

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Database/EntityDatabase.h"
#include "Macro/RuntimeContext.h"
#include "Macro/SystemFunctionTable.h"
#include "plans/Framework/FrameworkMessages.h"

namespace {
// Built-ins with effects outside the engine: files and folders, programs,
// settings, code from text, dialogs.
constexpr std::string_view kRefusedNames[] = {
    "DeleteFile",
    "SetTemporaryFilesFolder",
    "LoggingStart",
    "LoggingFull",
    "LoggingFinish",
    "LoggingSummarise",
    "LoggingGetSystemInfo",
    "MessageBox",
    "InputBox",
    "InputReal",
    "ExecuteB",
    "ExecuteI",
    "ExecuteIL",
    "ExecuteR",
    "ExecuteRL",
    "ExecuteS",
    "ExecuteSL",
    "ppOpenTapeFile",
    "ppCloseTapeFile",
    "ppWriteTapeBlock",
    "ppOpenCLDFile",
    "ppCloseCLDFile",
    "ppWriteCLDBlock",
    "ppWriteCLD5000Block",
    "ppOutputToolpath",
};

template <std::size_t Row> void RefuseRow(CMacroRuntimeContext&, MList*)
{
    throw CRefusedBuiltinException(SystemFunctionName(SystemFunctionTable()[Row].declaration));
}

template <std::size_t... Rows>
constexpr std::array<SystemFunctionHandler, sizeof...(Rows)>
MakeRefusers(std::index_sequence<Rows...>)
{
    return {&RefuseRow<Rows>...};
}

constexpr auto kRefusers = MakeRefusers(std::make_index_sequence<kSystemFunctionCount>());

// Validators report through "DDV_Fail". The library shows no dialogs, so in
// every evaluator the message becomes an error line of the plan's database.
void FailValidation(CMacroRuntimeContext& context, MList*)
{
    const CString message = context.GetStringArgument(0);
    CLogFilePtr(kLogError, context.Database()).AppendString(message);
    KeepValidationMessage(message);
}

constexpr std::size_t kParameterBuiltinCount = kSystemFunctionCount + 1;

struct SParameterBuiltins
{
    SParameterBuiltins()
    {
        rows[kSystemFunctionCount] = {"void DDV_Fail(const string& strError);", FailValidation,
                                      nullptr};
        const SystemFunctionEntry* table = SystemFunctionTable();
        for (std::size_t row = 0; row < kSystemFunctionCount; ++row) {
            rows[row] = table[row];
            if (IsRefusedToParameters(SystemFunctionName(rows[row].declaration)))
                rows[row].handler = kRefusers[row];
        }
    }

    SystemFunctionEntry rows[kParameterBuiltinCount];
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
    return kParameterBuiltinCount;
}

bool IsRefusedToParameters(const CString& name)
{
    return std::find(std::begin(kRefusedNames), std::end(kRefusedNames), name) !=
           std::end(kRefusedNames);
}

namespace {
thread_local std::int32_t t_validatedUnit = kNoValidatedUnit;
}  // namespace

std::int32_t ValidatedParameterUnitKind()
{
    return t_validatedUnit;
}

CValidatedUnitScope::CValidatedUnitScope(std::int32_t unitKind) : m_outer(t_validatedUnit)
{
    t_validatedUnit = unitKind;
}

CValidatedUnitScope::~CValidatedUnitScope()
{
    t_validatedUnit = m_outer;
}

namespace {
thread_local CValidationMessageCapture* innermostCapture = nullptr;
}  // namespace

CValidationMessageCapture::CValidationMessageCapture() : m_outer(innermostCapture)
{
    innermostCapture = this;
}

CValidationMessageCapture::~CValidationMessageCapture()
{
    innermostCapture = m_outer;
}

void KeepValidationMessage(const CString& message)
{
    if (innermostCapture)
        innermostCapture->m_message = message;
}
