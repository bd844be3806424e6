#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/CString.h"
#include "Platform/Exception.h"

// The error family. Every failure of the engine is one of these; each class
// renders its own text from the message table. They hold no shared state and
// may be raised and rendered on any thread.

// An internal check failed at a source file and line; the message id says which.
class CExceptionSourceLocation : public CException
{
public:
    CExceptionSourceLocation(std::string file, int line, int messageId);
    bool GetErrorMessage(char* buffer, std::size_t capacity,
                         unsigned* helpContext = nullptr) const override;

    const std::string& File() const { return m_file; }
    int Line() const { return m_line; }
    int MessageId() const { return m_messageId; }
    // The parameter whose record the failed read was opening, where the
    // thrower knows it (0 otherwise): a missing record then blames the input
    // that parameter is or reads, not one guessed from the plan's inputs.
    std::int32_t ReadParameter() const { return m_readParameter; }
    void SetReadParameter(std::int32_t id) { m_readParameter = id; }

private:
    std::string m_file;
    int m_line;
    int m_messageId;
    std::int32_t m_readParameter = 0;
};

// A macro program failed while running; name and line locate the statement.
class CMacroRuntimeException : public CException
{
public:
    // name may be null. It is copied: the source names of a macro run go with
    // its environment, which is gone by the time the caller reads the error.
    CMacroRuntimeException(const char* name, int line);
    bool GetErrorMessage(char* buffer, std::size_t capacity,
                         unsigned* helpContext = nullptr) const override;

    const char* Name() const { return m_hasName ? m_name.c_str() : nullptr; }
    int Line() const { return m_line; }

    // As the error passes a call on its way out: an error raised with no
    // place takes the call's, and a user function's callers are told after
    // it, innermost first, so that the user sees the chain that led there.
    void Locate(const char* name, int line);
    void AddCaller(const char* name, int line);
    // The error is placed at the call that it leaves first, the user's call
    // of the helper that raised it: that call is not told again as a caller.
    void PlaceAtCall() { m_placedAtCall = m_hasName; }

protected:
    // The text with the place the error took on its way out before it, when
    // it had none, and the callers after it.
    CString Placed(const CString& text) const;

private:
    bool m_hasName;
    bool m_placedLater = false;
    bool m_placedAtCall = false;
    std::string m_name;
    int m_line;
    std::vector<std::pair<std::string, int>> m_callers;
};

// Reading an archive or catalogue file failed.
class CEntityArchiveException : public CException
{
public:
    explicit CEntityArchiveException(int messageId);
    bool GetErrorMessage(char* buffer, std::size_t capacity,
                         unsigned* helpContext = nullptr) const override;

    int MessageId() const { return m_messageId; }

private:
    int m_messageId;
};

// An entity's stored class version is 1, which the readers no longer accept.
// It has no text: GetErrorMessage leaves the buffer alone and answers false.
class CDeprecatedEntityException : public CException
{
public:
    bool GetErrorMessage(char* buffer, std::size_t capacity,
                         unsigned* helpContext = nullptr) const override;
};

// The plan was stopped through its progress record.
class CPlanTerminationException : public CException
{
public:
    bool GetErrorMessage(char* buffer, std::size_t capacity,
                         unsigned* helpContext = nullptr) const override;
};

// A plan cannot start or go on for a reason the user can act on.
class CPlanAbortException : public CException
{
public:
    explicit CPlanAbortException(int messageId);
    bool GetErrorMessage(char* buffer, std::size_t capacity,
                         unsigned* helpContext = nullptr) const override;

    int MessageId() const { return m_messageId; }

private:
    int m_messageId;
};

// The system's record of a hardware or system exception, as the fault
// translator copies it.
struct SExceptionRecord
{
    static constexpr int kMaxParameters = 15;

    std::uint32_t code = 0;
    std::uint32_t flags = 0;
    std::uintptr_t chainedRecord = 0;
    std::uintptr_t instructionAddress = 0;
    std::uint32_t parameterCount = 0;
    std::uintptr_t parameters[kMaxParameters] = {};
};

inline constexpr std::uint32_t kExceptionAccessViolation = 0xC0000005;
inline constexpr std::uint32_t kExceptionFltDivideByZero = 0xC000008E;
inline constexpr std::uint32_t kExceptionFltInvalidOperation = 0xC0000090;
inline constexpr std::uint32_t kExceptionFltOverflow = 0xC0000091;
inline constexpr std::uint32_t kExceptionIntDivideByZero = 0xC0000094;
inline constexpr std::uint32_t kExceptionIntOverflow = 0xC0000095;
inline constexpr std::uint32_t kExceptionIllegalInstruction = 0xC000001D;
inline constexpr std::uint32_t kExceptionStackOverflow = 0xC00000FD;
inline constexpr std::uint32_t kExceptionInPageError = 0xC0000006;

// A hardware or system exception translated into the family.
class CStructuredException : public CException
{
public:
    CStructuredException(std::uint32_t code, const SExceptionRecord& record);
    bool GetErrorMessage(char* buffer, std::size_t capacity,
                         unsigned* helpContext = nullptr) const override;

    std::uint32_t Code() const { return m_code; }
    const SExceptionRecord& Record() const { return m_record; }

private:
    std::uint32_t m_code;
    SExceptionRecord m_record;
};

struct SStructuredExceptionName
{
    std::uint32_t code;
    int messageId;
    const char* name;
};

// The row of the structured-exception name table for a code, or null.
const SStructuredExceptionName* FindStructuredExceptionName(std::uint32_t code);

// A problem an input file reports. Shared through counted holders.
class CError
{
public:
    CError(int severity, CString text) : m_severity(severity), m_text(std::move(text)) {}
    virtual ~CError() = default;

    int Severity() const { return m_severity; }  // log level word: 2 warning, 3 error
    const CString& Text() const { return m_text; }

private:
    int m_severity;
    CString m_text;
};

[[noreturn]] void ThrowSourceLocationException(const char* file, int line, int messageId);
// The same from the place it is called: its source path as SourceText gives
// it, and its line. For the checks whose place no message text fixes.
// (The compilers' builtins, not std::source_location: the fuzz build's clang
// and its standard library do not agree on the latter.)
[[noreturn]] void ThrowSourceLocationException(int messageId, const char* file = __builtin_FILE(),
                                               int line = __builtin_LINE());
// The place of a call when left to its defaults: the caller's source file
// and line. For helpers that raise on their caller's behalf beside a form
// that takes the place a message text fixes.
struct SCallPlace
{
    explicit SCallPlace(const char* file = __builtin_FILE(), int line = __builtin_LINE())
        : file(file), line(line)
    {
    }
    const char* file;
    int line;
};
// A source file's path as the messages name it: below the tree's top folder
// (src, tests, bench or apps), without its extension, folders parted by
// backslashes; "Machining\BoxSet\DropCutter" for
// src/Machining/BoxSet/DropCutter.cpp, whichever folder the tree was built
// from. The file's own name when the path holds no top folder.
std::string SourceText(std::string_view path);
[[noreturn]] void ThrowMacroRuntimeException(const char* name, int line);
[[noreturn]] void ThrowEntityArchiveException(int messageId);
[[noreturn]] void ThrowDeprecatedEntityException();

// The text of an exception as the run driver logs it: GetErrorMessage into a
// buffer of capacity bytes; the empty text when the exception has none.
// Without a capacity the text is whole, however long: a failure's place
// and reason come first, and what to change comes last.
inline constexpr std::size_t kErrorTextCapacity = 256;
CString ExceptionText(const CException& exception, std::size_t capacity = 0);
