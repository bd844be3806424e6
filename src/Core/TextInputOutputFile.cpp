#include "Core/TextInputOutputFile.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Core/ThreadDatabase.h"

CInputOutputFile::CInputOutputFile(const CString& fileName)
    : m_collectErrors(true), m_verboseMessages(true)
{
    MapFile(fileName);
}

void CInputOutputFile::ReportError(int id, CountedPtr<CError> error)
{
    if (error->Severity() == kLogError)
        ++m_errorCounts[id];
    CLogFilePtr(error->Severity(), GetThreadLogContext()).AppendString(error->Text());
    m_errors.push_back(std::move(error));
}

void CInputOutputFile::AddMessage(int severity, int id, std::va_list args)
{
    if (!m_collectErrors)
        return;
    CString text;
    LoadMessageTextV(text, id, args);
    ReportError(id, CountedPtr<CError>(new CError(severity, std::move(text))));
}

void CInputOutputFile::AddErrorText(int id, CString text)
{
    if (m_collectErrors)
        ReportError(id, CountedPtr<CError>(new CError(kLogError, std::move(text))));
}

void CInputOutputFile::AddWarning(int id, ...)
{
    std::va_list args;
    va_start(args, id);
    AddMessage(kLogWarning, id, args);
    va_end(args);
}

void CInputOutputFile::AddError(int id, ...)
{
    std::va_list args;
    va_start(args, id);
    AddMessage(kLogError, id, args);
    va_end(args);
}

void CTextInputOutputFile::AddTextMessage(int severity, const char* position, int id,
                                          std::va_list args)
{
    if (!CollectsErrors())
        return;
    CString text;
    LoadMessageTextV(text, id, args);
    const std::uint64_t offset =
        position && View() ? static_cast<std::uint64_t>(position - View()) : 0;
    ReportError(id, CountedPtr<CError>(new CTextError(severity, std::move(text), offset)));
}

unsigned long long CTextInputOutputFile::LineAt(const char* position) const
{
    const char* const first = View();
    const char* const last = std::clamp(position, first, first + Size());
    return static_cast<unsigned long long>(1 + std::count(first, last, '\n'));
}

void CTextInputOutputFile::AddTextError(const char* position, int id, ...)
{
    std::va_list args;
    va_start(args, id);
    AddTextMessage(kLogError, position, id, args);
    va_end(args);
}

void CTextInputOutputFile::AddTextWarning(const char* position, int id, ...)
{
    if (!VerboseMessages())
        return;
    std::va_list args;
    va_start(args, id);
    AddTextMessage(kLogWarning, position, id, args);
    va_end(args);
}

CInputRecordPtr::CInputRecordPtr(const CInputRecord& record) : CInputRecord(record)
{
    Rewind();
}

void CInputRecordPtr::Rewind()
{
    m_range = 0;
    m_cursor = m_ranges.empty() ? nullptr : m_ranges.front().first;
}

void CInputRecordPtr::AddSpan(const char* first, const char* last)
{
    m_ranges.push_back({first, last});
    Rewind();
}

void CInputRecordPtr::Skip(std::size_t count)
{
    while (m_cursor && count > 0) {
        const auto left = static_cast<std::size_t>(m_ranges[m_range].last - m_cursor) + 1;
        if (count < left) {
            m_cursor += count;
            return;
        }
        count -= left;
        ++m_range;
        m_cursor = m_range < m_ranges.size() ? m_ranges[m_range].first : nullptr;
    }
}

bool CInputRecordPtr::ReadByte(std::uint8_t& byte)
{
    if (!m_cursor || m_cursor > m_ranges[m_range].last)
        return false;
    byte = static_cast<std::uint8_t>(*m_cursor);
    Skip(1);
    return true;
}

bool CInputRecordPtr::ReadInt32(std::int32_t& value)
{
    if (!m_cursor || m_ranges[m_range].last - m_cursor < 3)
        return false;
    std::uint8_t bytes[4];
    std::memcpy(bytes, m_cursor, 4);
    value = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
        static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
    Skip(4);
    return true;
}

std::uint64_t CInputRecordPtr::BytesLeft() const
{
    if (!m_cursor)
        return 0;
    std::uint64_t left = static_cast<std::uint64_t>(m_ranges[m_range].last - m_cursor) + 1;
    for (std::size_t r = m_range + 1; r < m_ranges.size(); ++r)
        left += static_cast<std::uint64_t>(m_ranges[r].last - m_ranges[r].first) + 1;
    return left;
}

std::uint64_t CInputRecordPtr::BytesLeftInRange() const
{
    return m_cursor ? static_cast<std::uint64_t>(m_ranges[m_range].last - m_cursor) + 1 : 0;
}

bool CInputRecordPtr::ReadBytes(void* out, std::size_t count)
{
    if (count == 0)
        return true;
    if (!m_cursor)
        return false;
    // The common case, a value inside the current range, needs no walk.
    const auto inRange = static_cast<std::size_t>(m_ranges[m_range].last - m_cursor) + 1;
    if (count < inRange) {
        std::memcpy(out, m_cursor, count);
        m_cursor += count;
        return true;
    }
    if (BytesLeft() < count)
        return false;
    auto* bytes = static_cast<char*>(out);
    while (count > 0) {
        const auto left = static_cast<std::size_t>(m_ranges[m_range].last - m_cursor) + 1;
        const std::size_t take = std::min(left, count);
        std::memcpy(bytes, m_cursor, take);
        bytes += take;
        count -= take;
        Skip(take);
    }
    return true;
}

const char CTextRecordPtr::kEndMarker = 0;

void CTextRecordPtr::Rewind()
{
    m_range = 0;
    m_cursor = m_ranges.empty() ? &kEndMarker : m_ranges.front().first;
}

void CTextRecordPtr::AddSpan(const char* first, const char* last)
{
    m_ranges.push_back({first, last});
    Rewind();
}

void CTextRecordPtr::Advance()
{
    if (AtEnd())
        return;
    if (m_cursor < m_ranges[m_range].last) {
        ++m_cursor;
        return;
    }
    // Empty ranges are passed over, so the cursor never rests outside one.
    while (++m_range < m_ranges.size())
        if (m_ranges[m_range].first <= m_ranges[m_range].last) {
            m_cursor = m_ranges[m_range].first;
            return;
        }
    m_cursor = &kEndMarker;
}

const char* CTextRecordPtr::Position() const
{
    if (!AtEnd())
        return m_cursor;
    return m_ranges.empty() ? nullptr : m_ranges.back().last + 1;
}

void CTextRecordPtr::SkipBlanks()
{
    while (Current() == ' ')
        Advance();
}

bool CTextRecordPtr::IsExponent(char c) const
{
    return c == 'D' || c == 'E' || c == 'd' || c == 'e';
}

bool CTextRecordPtr::GetChar(char& c)
{
    if (AtEnd() || IsDelimiter(Current()))
        return false;
    c = Current();
    Advance();
    return true;
}

bool CTextRecordPtr::FailAtEnd(int id)
{
    m_file->AddTextError(Position(), id);
    return false;
}

bool CTextRecordPtr::FailHere(int id)
{
    m_file->AddTextError(Position(), id);
    return false;
}

namespace {
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
}  // namespace

bool CTextRecordPtr::GetInteger(std::int32_t& value)
{
    SkipBlanks();
    value = 0;
    if (IsDelimiter(Current()))
        return true;
    std::int64_t magnitude = 0;
    bool negative = false;
    bool signSeen = false;
    for (;;) {
        const char c = Current();
        if (IsDigit(c)) {
            magnitude = magnitude * 10 + (c - '0');
            // The largest magnitude a negative number may have.
            if (magnitude > std::int64_t{INT_MAX} + 1)
                return FailHere(kMsgIntegerInvalidCharacter);
        } else if ((c == '+' || c == '-') && magnitude == 0 && !signSeen) {
            signSeen = true;
            negative = c == '-';
        } else {
            if (AtEnd())
                return FailAtEnd(kMsgIntegerEndOfFile);
            SkipBlanks();
            if (AtEnd())
                return FailAtEnd(kMsgIntegerEndOfFile);
            if (IsDelimiter(Current()))
                break;
            return FailHere(kMsgIntegerInvalidCharacter);
        }
        Advance();
        if (IsDelimiter(Current()))
            break;
    }
    if (!negative && magnitude > INT_MAX)
        return FailHere(kMsgIntegerInvalidCharacter);
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

bool CTextRecordPtr::GetReal(double& value)
{
    SkipBlanks();
    value = 0.0;
    if (IsDelimiter(Current()))
        return true;
    double integerPart = 0.0;
    bool negative = false;
    bool first = true;
    // The integer part: ends at ".", an exponent letter or the field's end.
    for (;;) {
        const char c = Current();
        if (IsDigit(c)) {
            integerPart = integerPart * 10.0 + (c - '0');
        } else if ((c == '+' || c == '-') && first) {
            negative = c == '-';
        } else if (c == '.' || IsExponent(c)) {
            break;
        } else {
            if (AtEnd())
                return FailAtEnd(kMsgRealEndOfFile);
            SkipBlanks();
            if (AtEnd())
                return FailAtEnd(kMsgRealEndOfFile);
            if (!IsDelimiter(Current()))
                return FailHere(kMsgRealInvalidCharacter);
            value = negative ? -integerPart : integerPart;
            return true;
        }
        first = false;
        Advance();
        if (IsDelimiter(Current())) {
            value = negative ? -integerPart : integerPart;
            return true;
        }
    }
    double fraction = 0.0;
    int fractionDigits = 0;
    bool done = false;
    if (Current() == '.') {
        Advance();
        done = IsDelimiter(Current());
        while (!done && !IsExponent(Current())) {
            const char c = Current();
            if (IsDigit(c)) {
                // Digits beyond what a double can scale change nothing.
                if (fractionDigits < 300) {
                    fraction = fraction * 10.0 + (c - '0');
                    ++fractionDigits;
                }
                Advance();
                done = IsDelimiter(Current());
                continue;
            }
            if (AtEnd())
                return FailAtEnd(kMsgRealEndOfFile);
            // Blanks after the digits pad the field; they do not end the number badly.
            if (c == ' ') {
                SkipBlanks();
                if (AtEnd())
                    return FailAtEnd(kMsgRealEndOfFile);
                if (IsDelimiter(Current())) {
                    done = true;
                    break;
                }
            }
            return FailHere(kMsgRealInvalidCharacter);
        }
    }
    value = integerPart + fraction / PowerOfTen(fractionDigits);
    if (negative)
        value = -value;
    if (done || !IsExponent(Current()))
        return true;
    Advance();
    std::int32_t exponent = 0;
    if (!GetInteger(exponent))
        return false;
    value *= PowerOfTen(exponent);
    return true;
}
