#pragma once
#include <cstdint>

#include "Core/EntityKey.h"
#include "Core/Exceptions.h"
#include "Core/TextInputOutputFile.h"

// A field of a VDA-FS record that could not be read, reported from the
// place it is raised.
class CVDARecordException : public CTextRecordException
{
public:
    explicit CVDARecordException(const char* file = __builtin_FILE(), int line = __builtin_LINE())
        : CTextRecordException(SourceText(file), line)
    {
    }
};

// Names and header texts are Latin-1 bytes; the program keeps UTF-8.
CString VDALatin1ToUtf8(const char* first, const char* end);

// The parameters of one VDA-FS statement: one span per card, in the mapped
// file, with the reading position. Values end at a blank, a comma or the end
// of the record, so an empty value or a missing last value reads as zero.
// It must not outlive its file.
class CVDARecordPtr : public CTextRecordPtr
{
public:
    explicit CVDARecordPtr(CTextInputOutputFile* file) : CTextRecordPtr(file) {}

    bool IsDelimiter(char c) const override { return c == '\0' || c == ' ' || c == ','; }

    // Each reads one value, then the blanks and at most one comma after it;
    // a value that cannot be read raises the record exception (the integer
    // and the real after their message).
    std::int32_t ReadInteger();
    double ReadReal();
    // Up to a delimiter or "="; may be empty. A control character fails.
    CString ReadName();
    // A name, as the key of the element of that name in the record's file;
    // the null key when no element bears it (or the file names none).
    CEntityKey ReadReference();
    // Raises the record exception when count values, each at least a comma,
    // cannot stand in what is left: no count from the file sizes a list
    // beyond its record.
    void RequireValues(std::int64_t count) const;

private:
    void EndValue();
};
