/*
 * Reads typed values one after another from a statement's spans. Each read ends in EndValue, which
 * leaves the position at the next value, so callers must read in the order of the record.
 */
#include "VDA/VDARecordPtr.h"

#include "IGES/IGESRecordPtr.h"
#include "VDA/VDAFile.h"

CString VDALatin1ToUtf8(const char* first, const char* end)
{
    CString text;
    text.reserve(static_cast<std::size_t>(end - first));
    for (const char* p = first; p < end; ++p)
        AppendLatin1(text, *p);
    return text;
}

// Takes one comma only, so "1,,3" keeps its empty middle value.
void CVDARecordPtr::EndValue()
{
    SkipBlanks();
    if (!AtEnd() && Current() == ',')
        Advance();
}

std::int32_t CVDARecordPtr::ReadInteger()
{
    std::int32_t value = 0;
    if (!GetInteger(value))
        throw CVDARecordException();
    EndValue();
    return value;
}

double CVDARecordPtr::ReadReal()
{
    double value = 0;
    if (!GetReal(value))
        throw CVDARecordException();
    EndValue();
    return value;
}

CString CVDARecordPtr::ReadName()
{
    SkipBlanks();
    // A name of any length is kept whole: the elements' names are too.
    CString bytes;
    // "=" ends a name but is left unread, as EndValue passes only blanks and a comma.
    while (!AtEnd() && !IsDelimiter(Current()) && Current() != '=') {
        const auto byte = static_cast<unsigned char>(Current());
        if (byte < 0x20 || byte == 0x7F)
            throw CVDARecordException();
        bytes += Current();
        Advance();
    }
    EndValue();
    // Converted like the statement names, so both compare equal in KeyOfName.
    return VDALatin1ToUtf8(bytes.data(), bytes.data() + bytes.size());
}

CEntityKey CVDARecordPtr::ReadReference()
{
    const CString name = ReadName();
    const auto* file = dynamic_cast<const CVDAFile*>(File());
    return file ? file->KeyOfName(name) : kNoEntity;
}

// Both range ends are inclusive, hence the + 1. With ",," left, three values pass and four raise
// the exception. A count of zero or less needs nothing.
void CVDARecordPtr::RequireValues(std::int64_t count) const
{
    if (count <= 0)
        return;
    std::uint64_t left = 0;
    const char* position = Position();
    bool reached = false;
    for (const CInputRecord::SRange& range : Ranges()) {
        if (!reached && position >= range.first && position <= range.last) {
            reached = true;
            left += static_cast<std::uint64_t>(range.last - position + 1);
        } else if (reached) {
            left += static_cast<std::uint64_t>(range.last - range.first + 1);
        }
    }
    // The last value needs no comma after it.
    if (static_cast<std::uint64_t>(count) > left + 1)
        throw CVDARecordException();
}
