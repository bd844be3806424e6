#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "Core/Exceptions.h"
#include "Platform/CString.h"

struct SystemFunctionEntry;

// Raised by a built-in that a plan parameter may not call.
class CRefusedBuiltinException : public CPlanAbortException
{
public:
    explicit CRefusedBuiltinException(std::string name);
    bool GetErrorMessage(char* buffer, std::size_t capacity,
                         unsigned* helpContext = nullptr) const override;

    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
};

// The built-in table for plan parameter programs: every built-in of the
// library, except that those which write or delete files, start programs,
// change settings or folders, run text as code or show dialogs raise
// CRefusedBuiltinException instead. Parameter texts arrive from archives,
// settings profiles and macros, so what they may reach stays inside the
// engine. A last row adds "DDV_Fail", through which validators report: it
// writes the message as an error line of the run's database. Built on first
// use; constant afterwards.
const SystemFunctionEntry* ParameterProgramBuiltins();
std::size_t ParameterProgramBuiltinCount();
// Whether the named built-in is refused to parameter programs.
bool IsRefusedToParameters(const CString& name);

// The unit kind of the parameter whose check runs on this thread while a
// scope lives; kNoValidatedUnit outside every scope. The distance validators
// show their bounds in the length unit only for a distance parameter: a
// percentage checked by them keeps its bounds as written.
inline constexpr std::int32_t kNoValidatedUnit = -1;
std::int32_t ValidatedParameterUnitKind();

class CValidatedUnitScope
{
public:
    explicit CValidatedUnitScope(std::int32_t unitKind);
    ~CValidatedUnitScope();
    CValidatedUnitScope(const CValidatedUnitScope&) = delete;
    CValidatedUnitScope& operator=(const CValidatedUnitScope&) = delete;

private:
    std::int32_t m_outer;
};

// While a capture lives, the messages that validators report on this thread
// through "DDV_Fail" are also kept, the last one winning, so that a page
// refusing its data can say why. The log line is written as ever.
class CValidationMessageCapture
{
public:
    CValidationMessageCapture();
    ~CValidationMessageCapture();
    CValidationMessageCapture(const CValidationMessageCapture&) = delete;
    CValidationMessageCapture& operator=(const CValidationMessageCapture&) = delete;

    const CString& Message() const { return m_message; }
    void Clear() { m_message.clear(); }

private:
    friend void KeepValidationMessage(const CString& message);
    CValidationMessageCapture* m_outer;
    CString m_message;
};
void KeepValidationMessage(const CString& message);
