#include "IGES/IGESRecordPtr.h"

#include <algorithm>
#include <climits>

#include "IGES/IGESFile.h"
#include "IGES/IGESMessages.h"

namespace {
constexpr const char* kRecordPtrSource = "IGES\\IGESRecordPtr";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
}  // namespace

void ThrowIGESRecordException(const char* file, int line)
{
    throw CIGESRecordException(file, line);
}

void ThrowIGESRecordException(SCallPlace place)
{
    throw CIGESRecordException(SourceText(place.file), place.line);
}

void AppendLatin1(CString& text, char byte)
{
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x80) {
        text.push_back(byte);
        return;
    }
    text.push_back(static_cast<char>(0xC0 | code >> 6));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
}

CIGESRecordPtr::CIGESRecordPtr(CIGESFile* file)
    : CTextRecordPtr(file), m_igesFile(file), m_parameterDelimiter(file->ParameterDelimiter()),
      m_recordDelimiter(file->RecordDelimiter())
{
}

void CIGESRecordPtr::StepOverParameterDelimiter()
{
    if (!AtEnd() && Current() == m_parameterDelimiter)
        Advance();
}

std::int32_t CIGESRecordPtr::ReadInteger()
{
    std::int32_t value = 0;
    if (!GetInteger(value))
        ThrowIGESRecordException(kRecordPtrSource, 125);
    StepOverParameterDelimiter();
    return value;
}

double CIGESRecordPtr::ReadReal()
{
    double value = 0;
    if (!GetReal(value))
        ThrowIGESRecordException(kRecordPtrSource, 149);
    StepOverParameterDelimiter();
    return value;
}

CString CIGESRecordPtr::ReadString()
{
    CString text;
    if (!GetString(text))
        ThrowIGESRecordException(kRecordPtrSource, 161);
    SkipBlanks();
    StepOverParameterDelimiter();
    return text;
}

CEntityKey CIGESRecordPtr::ReadPointer()
{
    const std::int32_t number = ReadInteger();
    return number > 0 ? m_igesFile->LookupDirectoryNumber(number) : kNoEntity;
}

std::uint64_t CIGESRecordPtr::BytesLeft() const
{
    if (AtEnd())
        return 0;
    const std::vector<CInputRecord::SRange>& ranges = Ranges();
    const char* here = Position();
    std::uint64_t left = 0;
    bool counting = false;
    for (const CInputRecord::SRange& range : ranges) {
        if (!counting && here >= range.first && here <= range.last) {
            counting = true;
            left += static_cast<std::uint64_t>(range.last - here) + 1;
        } else if (counting) {
            left += static_cast<std::uint64_t>(range.last - range.first) + 1;
        }
    }
    return left;
}

std::int32_t CIGESRecordPtr::ReadCount(std::int32_t itemFields)
{
    const std::int32_t count = ReadInteger();
    RequireCount(count, itemFields);
    return count;
}

void CIGESRecordPtr::RequireCount(std::int64_t count, std::int64_t itemFields)
{
    // Every field takes at least its delimiter.
    if (count < 0 || (count > 0 && itemFields > 0 &&
                      static_cast<std::uint64_t>(count) >
                          (BytesLeft() + 1) / static_cast<std::uint64_t>(itemFields)))
        RejectCount(count);
}

void CIGESRecordPtr::RejectCount(std::int64_t count)
{
    // Counts beyond 32 bits are reported as the 32-bit value the message can show.
    const auto shown = static_cast<std::int32_t>(std::clamp<std::int64_t>(count, INT_MIN, INT_MAX));
    File()->AddTextError(Position(), kMsgIGESInvalidCount, m_entityNumber, shown);
    ThrowIGESRecordException(kRecordPtrSource, 173);
}

bool CIGESRecordPtr::AtRecordDelimiter()
{
    SkipBlanks();
    return !AtEnd() && Current() == m_recordDelimiter;
}

bool CIGESRecordPtr::GetStringLength(std::int32_t& length)
{
    SkipBlanks();
    length = 0;
    if (IsDelimiter(Current()))
        return true;
    bool plusSeen = false;
    bool digitSeen = false;
    for (;;) {
        const char c = Current();
        if (IsDigit(c)) {
            if (length > (INT_MAX - (c - '0')) / 10) {
                File()->AddTextError(Position(), kMsgIGESStringLengthInvalid);
                return false;
            }
            length = length * 10 + (c - '0');
            digitSeen = true;
        } else if (c == '+' && !plusSeen && !digitSeen) {
            plusSeen = true;
        } else if (c == 'H') {
            Advance();
            return true;
        } else {
            File()->AddTextError(Position(),
                                 AtEnd() ? kMsgIGESStringEndOfFile : kMsgIGESStringLengthInvalid);
            return false;
        }
        Advance();
    }
}

bool CIGESRecordPtr::GetString(CString& text)
{
    std::int32_t length = 0;
    if (!GetStringLength(length))
        return false;
    if (length <= 0)
        return true;
    CString read;
    for (std::int32_t i = 0; i < length; ++i) {
        if (AtEnd()) {
            File()->AddTextError(Position(), kMsgIGESStringEndOfFile);
            return false;
        }
        AppendLatin1(read, Current());
        Advance();
    }
    text = std::move(read);
    return true;
}

bool CIGESRecordPtr::GetDelimiter(char& c)
{
    std::int32_t length = 0;
    const char* position = Position();
    if (!GetStringLength(length))
        return false;
    if (length == 0)
        return true;
    const char candidate = Current();
    const auto code = static_cast<unsigned char>(candidate);
    const bool printable = code > 32 && code < 127;
    const bool numeric = IsDigit(candidate) || candidate == '+' || candidate == '-' ||
                         candidate == '.' || candidate == 'D' || candidate == 'E' ||
                         candidate == 'H';
    if (length != 1 || AtEnd() || !printable || numeric) {
        File()->AddTextError(position, kMsgIGESInvalidDelimiter);
        return false;
    }
    c = candidate;
    Advance();
    return true;
}
