#pragma once
#include <cstdint>

#include "Core/EntityKey.h"
#include "Core/Exceptions.h"
#include "Core/TextInputOutputFile.h"
#include "Platform/CString.h"

class CIGESFile;

// A parameter that could not be read, or a record that goes on after its
// last parameter: fails the one entity being read.
class CIGESRecordException : public CTextRecordException
{
public:
    CIGESRecordException(std::string file, int line) : CTextRecordException(std::move(file), line)
    {
    }
};

[[noreturn]] void ThrowIGESRecordException(const char* file, int line);
// The same from the place of the call, for the checks whose place no
// message text fixes.
[[noreturn]] void ThrowIGESRecordException(SCallPlace place = SCallPlace());

// The cursor over one assembled IGES record: the Global section or one
// entity's parameter data, with the file's two delimiters. The Read readers
// skip blanks, read one field and step over the parameter delimiter that
// ends it; the record delimiter stays where it is.
class CIGESRecordPtr : public CTextRecordPtr
{
public:
    // The file's delimiters; file also resolves pointers and takes messages.
    explicit CIGESRecordPtr(CIGESFile* file);

    bool IsDelimiter(char c) const override
    {
        return c == m_parameterDelimiter || c == m_recordDelimiter;
    }
    char ParameterDelimiter() const { return m_parameterDelimiter; }
    char RecordDelimiter() const { return m_recordDelimiter; }
    void SetParameterDelimiter(char c) { m_parameterDelimiter = c; }
    void SetRecordDelimiter(char c) { m_recordDelimiter = c; }
    // The directory number of the entity whose record this is, for messages.
    void SetEntityNumber(std::int32_t number) { m_entityNumber = number; }
    std::int32_t EntityNumber() const { return m_entityNumber; }

    std::int32_t ReadInteger();
    double ReadReal();
    // A Hollerith string; an empty field gives the empty string. Bytes above
    // 127 are taken as Latin-1 and stored as UTF-8.
    CString ReadString();
    // The key the directory map holds for the number read, 0 for 0, negative
    // and unknown numbers. The type pointed to is not checked here.
    CEntityKey ReadPointer();
    // A count of items of itemFields fields each that follow in the record:
    // a negative count, or one that more fields than the record has left
    // could not hold, is reported with 5064 and fails the entity, so that no
    // count from the file sizes a vector beyond the file.
    std::int32_t ReadCount(std::int32_t itemFields = 1);
    // The same test for a count already read, or one computed from counts.
    void RequireCount(std::int64_t count, std::int64_t itemFields = 1);
    // Reports a count or size that the entity cannot use with 5064 and fails
    // the entity.
    [[noreturn]] void RejectCount(std::int64_t count);
    // After blanks, whether the cursor stands on the record delimiter.
    bool AtRecordDelimiter();
    void StepOverParameterDelimiter();
    // The bytes from the cursor to the record's end.
    std::uint64_t BytesLeft() const;

    // The Hollerith primitives. The length ends after its "H"; counts that
    // overflow fail with 5024; a string cut off by the record end with 5035.
    bool GetStringLength(std::int32_t& length);
    bool GetString(CString& text);
    // An empty field keeps c; else a one-character Hollerith string naming a
    // printable character that cannot start or continue a number.
    bool GetDelimiter(char& c);

    CIGESFile* IGESFile() const { return m_igesFile; }

private:
    CIGESFile* m_igesFile;
    char m_parameterDelimiter;
    char m_recordDelimiter;
    std::int32_t m_entityNumber = 0;
};

// Appends one byte of a file's text to a string, a byte above 127 as the
// Latin-1 character it stands for, encoded as UTF-8.
void AppendLatin1(CString& text, char byte);
