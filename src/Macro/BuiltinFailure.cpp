#include "Macro/BuiltinFailure.h"

#include <algorithm>
#include <cstdarg>
#include <filesystem>
#include <system_error>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/EntityDatabase.h"
#include "Macro/MacroMessages.h"
#include "Macro/MacroSymbol.h"
#include "Macro/RuntimeContext.h"
#include "Platform/Exception.h"

namespace {
class CMacroBuiltinFailure : public CMacroRuntimeException
{
public:
    explicit CMacroBuiltinFailure(CString text, const char* name = nullptr, int line = 0)
        : CMacroRuntimeException(name, line), m_text(std::move(text))
    {
    }
    bool GetErrorMessage(char* buffer, std::size_t capacity,
                         unsigned* helpContext = nullptr) const override
    {
        if (helpContext)
            *helpContext = 0;
        CopyTextToBuffer(Placed(m_text), buffer, capacity);
        return true;
    }

private:
    CString m_text;
};
}  // namespace

void ThrowBuiltinFailure(int messageId, ...)
{
    std::va_list args;
    va_start(args, messageId);
    CString text;
    LoadMessageTextV(text, messageId, args);
    va_end(args);
    throw CMacroBuiltinFailure(std::move(text));
}

void RaiseNoValue(const CMacroSymbol* variable)
{
    if (variable)
        ThrowBuiltinFailure(kMsgVariableHoldsNoValue, variable->name.c_str());
    ThrowMacroRuntimeException(nullptr, 0);
}

void RaiseNotOneValue(const MList* list, const CMacroSymbol* variable)
{
    RaiseNoValue(list && list->IsEmpty() ? variable : nullptr);
}

namespace {
CMacroBuiltinFailure FailureAtCall(const char* sourceName, int line, int messageId,
                                   std::va_list args)
{
    CString reason;
    LoadMessageTextV(reason, messageId, args);
    CString text = MessageText(kMsgMacroRuntimeError, sourceName ? sourceName : "", line);
    text += ' ';
    text += reason;
    return CMacroBuiltinFailure(std::move(text), sourceName, line);
}
}  // namespace

void ThrowBuiltinFailureAtCall(const char* sourceName, int line, int messageId, ...)
{
    std::va_list args;
    va_start(args, messageId);
    CMacroBuiltinFailure failure = FailureAtCall(sourceName, line, messageId, args);
    va_end(args);
    throw failure;
}

void ThrowBuiltinFailureAtUserCall(const char* sourceName, int line, int messageId, ...)
{
    std::va_list args;
    va_start(args, messageId);
    CMacroBuiltinFailure failure = FailureAtCall(sourceName, line, messageId, args);
    va_end(args);
    failure.PlaceAtCall();
    throw failure;
}

CString ResolveMacroFilePath(const CString& path)
{
    if (path.empty())
        return path;
    CString native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(native, error);
    return error ? native : absolute.lexically_normal().string();
}

void LogFileAccess(const CMacroRuntimeContext& context, const char* what, const CString& path)
{
    CLogFilePtr(kLogInformation, context.Database()).AppendText(what).AppendString(path);
}
