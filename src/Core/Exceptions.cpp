/*
 * Builds the texts of the engine's exceptions and holds the helpers that throw several of them. A
 * typical renderer looks its wording up in the message table, fills in what the object holds and
 * hands the result to one shared function that fills the caller's buffer. A macro error also
 * collects a place and its callers on its way outwards, so those calls must come innermost first
 * and before the text is asked for. ExceptionText is the reading end: it calls the virtual
 * renderer, with larger buffers if need be.
 */
#include "Core/Exceptions.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "Core/MessageTable.h"
#include "Core/MacroCallerMessages.h"
#include "Core/Messages.h"

namespace {
// Found by linear search on the code, so the order of rows is free. The access violation has its
// own message because its text takes two more inserts, the address touched and the kind of access.
const SStructuredExceptionName kStructuredExceptionNames[] = {
    {0xC0000005, kMsgAccessViolation, "EXCEPTION_ACCESS_VIOLATION"},
    {0x80000002, kMsgStructuredException, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {0x80000003, kMsgStructuredException, "EXCEPTION_BREAKPOINT"},
    {0x80000004, kMsgStructuredException, "EXCEPTION_SINGLE_STEP"},
    {0xC000008C, kMsgStructuredException, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, kMsgStructuredException, "EXCEPTION_FLT_DENORMAL_OPERAND"},
    {0xC000008E, kMsgStructuredException, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, kMsgStructuredException, "EXCEPTION_FLT_INEXACT_RESULT"},
    {0xC0000090, kMsgStructuredException, "EXCEPTION_FLT_INVALID_OPERATION"},
    {0xC0000091, kMsgStructuredException, "EXCEPTION_FLT_OVERFLOW"},
    {0xC0000092, kMsgStructuredException, "EXCEPTION_FLT_STACK_CHECK"},
    {0xC0000093, kMsgStructuredException, "EXCEPTION_FLT_UNDERFLOW"},
    {0xC0000094, kMsgStructuredException, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {0xC0000095, kMsgStructuredException, "EXCEPTION_INT_OVERFLOW"},
    {0xC0000096, kMsgStructuredException, "EXCEPTION_PRIV_INSTRUCTION"},
    {0xC0000006, kMsgStructuredException, "EXCEPTION_IN_PAGE_ERROR"},
    {0xC000001D, kMsgStructuredException, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {0xC0000025, kMsgStructuredException, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {0xC00000FD, kMsgStructuredException, "EXCEPTION_STACK_OVERFLOW"},
    {0xC0000026, kMsgStructuredException, "EXCEPTION_INVALID_DISPOSITION"},
    {0x80000001, kMsgStructuredException, "EXCEPTION_GUARD_PAGE"},
    {0xC0000008, kMsgStructuredException, "EXCEPTION_INVALID_HANDLE"},
};

// Message text of an id, or the empty text when the table lacks it.
const char* TextOrEmpty(int id)
{
    const char* text = CMessageTable::Main().Find(static_cast<std::uint32_t>(id));
    return text ? text : "";
}

// Common end of the renderers: the help context is optional and set to 0, and the text is copied
// even when the result passed in is false.
bool Answer(std::string_view text, char* buffer, std::size_t capacity, unsigned* helpContext,
            bool result)
{
    if (helpContext)
        *helpContext = 0;
    CopyTextToBuffer(text, buffer, capacity);
    return result;
}

// Addresses appear through eight-digit placeholders: only their low 32 bits.
unsigned Low32(std::uintptr_t value)
{
    // For example 0x00007FF612345678 is shown as 12345678.
    return static_cast<unsigned>(value & 0xFFFFFFFFu);
}
}  // namespace

CExceptionSourceLocation::CExceptionSourceLocation(std::string file, int line, int messageId)
    : m_file(std::move(file)), m_line(line), m_messageId(messageId)
{
}

// The text of the stored id becomes an insert of the general location message, so an id the table
// lacks still yields the file and line.
bool CExceptionSourceLocation::GetErrorMessage(char* buffer, std::size_t capacity,
                                               unsigned* helpContext) const
{
    const CString text =
        MessageText(kMsgSourceLocation, TextOrEmpty(m_messageId), m_file.c_str(), m_line);
    return Answer(text, buffer, capacity, helpContext, true);
}

// A null name is remembered apart from an empty one: Name() gives null again, and Locate may fill
// in a place just for the null case.
CMacroRuntimeException::CMacroRuntimeException(const char* name, int line)
    : m_hasName(name != nullptr), m_name(name ? name : ""), m_line(line)
{
}

bool CMacroRuntimeException::GetErrorMessage(char* buffer, std::size_t capacity,
                                             unsigned* helpContext) const
{
    // A place taken on the way out comes with the callers.
    const CString text =
        m_placedLater ? CString() : MessageText(kMsgMacroRuntimeError, m_name.c_str(), m_line);
    return Answer(Placed(text), buffer, capacity, helpContext, true);
}

// The first place wins. Callers may therefore offer their place at each level on the way out, and
// the innermost named one stays.
void CMacroRuntimeException::Locate(const char* name, int line)
{
    if (m_hasName || !name)
        return;
    m_hasName = true;
    m_placedLater = true;
    m_name = name;
    m_line = line;
}

// Ten named callers are kept. The eleventh adds the nameless entry with a count of 1 and the
// twelfth raises it to 2, so that entry's number is a count and not a line.
void CMacroRuntimeException::AddCaller(const char* name, int line)
{
    // A deep recursion would tell thousands: the innermost are the ones
    // that say where, the rest are counted.
    constexpr std::size_t kMostCallers = 10;
    if (!name)
        return;
    // An error placed at the user's call of a helper leaves that call first:
    // it is where the error is told already.
    if (m_placedAtCall && m_callers.empty() && line == m_line && m_name == name)
        return;
    // A recursion passes one call many times over: it is told once.
    if (!m_callers.empty() && m_callers.back().second == line && m_callers.back().first == name)
        return;
    // After them one entry without a name counts the rest.
    if (m_callers.size() <= kMostCallers)
        m_callers.emplace_back(m_callers.size() < kMostCallers ? name : "",
                               m_callers.size() < kMostCallers ? line : 1);
    else
        ++m_callers.back().second;
}

// Joins the late place, the given text and the callers, in that order. The space goes in just when
// both of the first two are present.
CString CMacroRuntimeException::Placed(const CString& text) const
{
    CString placed;
    if (m_placedLater)
        placed = MessageText(kMsgMacroRuntimeError, m_name.c_str(), m_line);
    if (!placed.empty() && !text.empty())
        placed += ' ';
    placed += text;
    for (const auto& [name, line] : m_callers)
        placed += name.empty() ? MessageText(kMsgMacroMoreCallers, line)
                               : MessageText(kMsgMacroCalledFrom, name.c_str(), line);
    return placed;
}

CEntityArchiveException::CEntityArchiveException(int messageId) : m_messageId(messageId) {}

bool CEntityArchiveException::GetErrorMessage(char* buffer, std::size_t capacity,
                                              unsigned* helpContext) const
{
    // A missing text makes the answer false here, where the abort exception answers true with an
    // empty text.
    const char* text = CMessageTable::Main().Find(static_cast<std::uint32_t>(m_messageId));
    return Answer(text ? text : "", buffer, capacity, helpContext, text != nullptr);
}

bool CDeprecatedEntityException::GetErrorMessage(char*, std::size_t, unsigned* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    return false;
}

// Answers true with an empty text: the stop counts as rendered although there is nothing to tell.
bool CPlanTerminationException::GetErrorMessage(char* buffer, std::size_t capacity,
                                                unsigned* helpContext) const
{
    return Answer({}, buffer, capacity, helpContext, true);
}

CPlanAbortException::CPlanAbortException(int messageId) : m_messageId(messageId) {}

bool CPlanAbortException::GetErrorMessage(char* buffer, std::size_t capacity,
                                          unsigned* helpContext) const
{
    return Answer(TextOrEmpty(m_messageId), buffer, capacity, helpContext, true);
}

CStructuredException::CStructuredException(std::uint32_t code, const SExceptionRecord& record)
    : m_code(code), m_record(record)
{
}

bool CStructuredException::GetErrorMessage(char* buffer, std::size_t capacity,
                                           unsigned* helpContext) const
{
    const SStructuredExceptionName* row = FindStructuredExceptionName(m_code);
    const char* name = row ? row->name : "";
    CString text;
    // row cannot be null in this branch as long as the name table keeps its access violation row;
    // removing that row would break the dereference below.
    if (m_code == kExceptionAccessViolation) {
        // The first parameter tells the kind of access, 0 for a read, and the second holds the
        // address that was touched.
        const int verb = m_record.parameters[0] == 0 ? kMsgMemoryRead : kMsgMemoryWritten;
        text = MessageText(row->messageId, m_code, name, Low32(m_record.instructionAddress),
                           Low32(m_record.parameters[1]), TextOrEmpty(verb));
    } else {
        // A code outside the table falls back to the general message with an empty name, and the
        // code itself still shows.
        text = MessageText(row ? row->messageId : kMsgStructuredException, m_code, name,
                           Low32(m_record.instructionAddress));
    }
    return Answer(text, buffer, capacity, helpContext, true);
}

// The row returned belongs to a static table, so the pointer stays valid and must not be freed.
const SStructuredExceptionName* FindStructuredExceptionName(std::uint32_t code)
{
    for (const SStructuredExceptionName& row : kStructuredExceptionNames)
        if (row.code == code)
            return &row;
    return nullptr;
}

void ThrowSourceLocationException(const char* file, int line, int messageId)
{
    throw CExceptionSourceLocation(file ? file : "", line, messageId);
}

// Shortens the path through SourceText, while the overload that takes the file first stores it as
// given.
void ThrowSourceLocationException(int messageId, const char* file, int line)
{
    throw CExceptionSourceLocation(SourceText(file ? file : ""), line, messageId);
}

std::string SourceText(std::string_view path)
{
    // The last top folder counts: the tree itself may sit in a folder of
    // one of those names.
    std::size_t from = 0;
    for (const std::string_view top : {"src/", "tests/", "bench/", "apps/"}) {
        // A match counts at the start of the path or after a slash, so "mysrc/" is passed over.
        // For "/work/src/kit/src/Core/Exceptions.cpp" the second "src/" wins, and the result is
        // "Core\Exceptions".
        for (std::size_t at = path.find(top); at != std::string_view::npos;
             at = path.find(top, at + 1))
            if (at == 0 || path[at - 1] == '/')
                from = std::max(from, at + top.size());
    }
    // Zero can only mean that no top folder was found, since a match moves from past the folder's
    // name.
    if (from == 0) {
        const std::size_t slash = path.rfind('/');
        from = slash == std::string_view::npos ? 0 : slash + 1;
    }
    std::string text(path.substr(from));
    const std::size_t dot = text.rfind('.');
    // The last slash tells whether the dot belongs to the file name: a dot in a folder name, as in
    // "Core.x/File", cuts nothing.
    const std::size_t slash = text.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
        text.resize(dot);
    // Must come after the searches above, which look for forward slashes.
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

void ThrowMacroRuntimeException(const char* name, int line)
{
    throw CMacroRuntimeException(name, line);
}

void ThrowEntityArchiveException(int messageId)
{
    throw CEntityArchiveException(messageId);
}

void ThrowDeprecatedEntityException()
{
    throw CDeprecatedEntityException();
}

// With a capacity given, one pass is made and the text may be cut to fit. Without one, the buffer
// starts at 256 bytes and doubles: a text of 251 bytes is returned at once, one of 252 is rendered
// again into 512. At 2^20 bytes the loop stops and returns what it has.
CString ExceptionText(const CException& exception, std::size_t capacity)
{
    // A text that fills the buffer to within a character may have been cut:
    // a cut steps back over up to three bytes of a character left half.
    constexpr std::size_t kLongestCharacter = 4;
    constexpr std::size_t kMostWholeText = std::size_t{1} << 20;
    const bool whole = capacity == 0;
    std::size_t size = whole ? kErrorTextCapacity : capacity;
    for (;;) {
        std::string buffer(size, '\0');
        if (!exception.GetErrorMessage(buffer.data(), size))
            return {};
        // Drops the zero fill behind the text, so that its real length can be compared with the
        // buffer size.
        buffer.resize(std::char_traits<char>::length(buffer.data()));
        if (!whole || buffer.size() + kLongestCharacter < size || size >= kMostWholeText)
            return buffer;
        size *= 2;
    }
}
