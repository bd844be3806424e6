#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Core/CountedPtr.h"
#include "Core/Exceptions.h"
#include "Core/FileMapping.h"

// Ids of the free-format field readers' messages; every text format reports
// them. Their texts are registered with the reader messages at load.
inline constexpr int kMsgIntegerInvalidCharacter = 5022;
inline constexpr int kMsgRealInvalidCharacter = 5023;
inline constexpr int kMsgRealEndOfFile = 5033;
inline constexpr int kMsgIntegerEndOfFile = 5034;

// A problem met while reading a text file, with the byte offset from the
// start of the view where it was met (0 when it has no position).
class CTextError : public CError
{
public:
    CTextError(int severity, CString text, std::uint64_t offset)
        : CError(severity, std::move(text)), m_offset(offset)
    {
    }
    std::uint64_t Offset() const { return m_offset; }

private:
    std::uint64_t m_offset;
};

// An input file mapped for reading, with the list of the problems met in it.
// Every message is also one log line of the calling thread's database.
class CInputOutputFile : public CMemoryMappedFile
{
public:
    CInputOutputFile() = default;
    // Maps the file (MapFile), collecting errors and verbose messages on.
    explicit CInputOutputFile(const CString& fileName);

    void AddWarning(int id, ...);
    void AddError(int id, ...);
    // An error whose text is made already, counted under its id.
    void AddErrorText(int id, CString text);

    const std::vector<CountedPtr<CError>>& Errors() const { return m_errors; }
    // How many errors (not warnings) of each message id were collected.
    const std::map<int, std::int32_t>& ErrorCountsById() const { return m_errorCounts; }
    bool CollectsErrors() const { return m_collectErrors; }
    void SetCollectErrors(bool collect) { m_collectErrors = collect; }
    bool VerboseMessages() const { return m_verboseMessages; }
    void SetVerboseMessages(bool verbose) { m_verboseMessages = verbose; }

protected:
    void ReportError(int id, CountedPtr<CError> error);
    void AddMessage(int severity, int id, std::va_list args);

private:
    std::vector<CountedPtr<CError>> m_errors;
    std::map<int, std::int32_t> m_errorCounts;
    bool m_collectErrors = false;
    bool m_verboseMessages = false;
};

// A text file of records: adds the messages positioned at a byte of the view.
class CTextInputOutputFile : public CInputOutputFile
{
public:
    // Closed, collecting nothing, until opened for writing.
    CTextInputOutputFile() = default;
    // Maps the file for reading, as CInputOutputFile does.
    explicit CTextInputOutputFile(const CString& fileName) : CInputOutputFile(fileName) {}

    // position may be null for a message without one.
    void AddTextError(const char* position, int id, ...);
    // Only with verbose messages on.
    void AddTextWarning(const char* position, int id, ...);
    // The line of the file the byte at a position of its mapping stands on,
    // counted from 1.
    unsigned long long LineAt(const char* position) const;

private:
    void AddTextMessage(int severity, const char* position, int id, std::va_list args);
};

// A record of a mapped file: a list of inclusive byte ranges of its view.
class CInputRecord
{
public:
    struct SRange
    {
        const char* first;
        const char* last;  // inclusive
    };

    const std::vector<SRange>& Ranges() const { return m_ranges; }

protected:
    std::vector<SRange> m_ranges;
};

// A binary record with its reading position. It must not outlive its file.
class CInputRecordPtr : public CInputRecord
{
public:
    CInputRecordPtr() = default;
    explicit CInputRecordPtr(const CInputRecord& record);

    // Appends a range and starts again at the first byte of the first.
    void AddSpan(const char* first, const char* last);
    void Skip(std::size_t count);
    bool ReadByte(std::uint8_t& byte);
    // The four bytes must lie in the current range: a value never straddles two.
    bool ReadInt32(std::int32_t& value);
    // Copies count bytes as they stand, across ranges; false, with nothing
    // consumed, when fewer are left.
    bool ReadBytes(void* out, std::size_t count);
    // Bytes from the cursor to the end of the last range.
    std::uint64_t BytesLeft() const;
    // Bytes from the cursor to the end of the range it stands in.
    std::uint64_t BytesLeftInRange() const;
    // The byte the cursor stands on, null at the end.
    const char* Position() const { return m_cursor; }
    bool AtEnd() const { return m_cursor == nullptr; }

private:
    void Rewind();

    std::size_t m_range = 0;
    const char* m_cursor = nullptr;
};

// The exception of a malformed text record; each format derives its own.
class CTextRecordException : public CExceptionSourceLocation
{
public:
    CTextRecordException(std::string file, int line) : CExceptionSourceLocation(file, line, 0) {}
};

// A text record with its reading position. Past the last byte of the last
// range the cursor stands on the end marker, a character 0 that is never a
// delimiter, a blank or a digit. Field readers never consume the delimiter
// that ends their field. It must not outlive its file.
class CTextRecordPtr
{
public:
    explicit CTextRecordPtr(CTextInputOutputFile* file) : m_file(file) {}
    virtual ~CTextRecordPtr() = default;
    CTextRecordPtr(const CTextRecordPtr&) = default;
    CTextRecordPtr& operator=(const CTextRecordPtr&) = default;

    virtual void SkipBlanks();
    virtual bool IsDelimiter(char c) const = 0;
    virtual bool IsExponent(char c) const;

    // Appends a range and starts again at the first byte of the first.
    void AddSpan(const char* first, const char* last);
    void Advance();
    char Current() const { return *m_cursor; }
    bool AtEnd() const { return m_cursor == &kEndMarker; }
    // The byte the cursor stands on, or one past the record's last byte.
    const char* Position() const;
    bool GetChar(char& c);
    // Overflowing the 32-bit range fails with 5022 instead of wrapping.
    bool GetInteger(std::int32_t& value);
    bool GetReal(double& value);

    const std::vector<CInputRecord::SRange>& Ranges() const { return m_ranges; }
    CTextInputOutputFile* File() const { return m_file; }

protected:
    static const char kEndMarker;

private:
    void Rewind();
    bool FailAtEnd(int id);
    bool FailHere(int id);

    CTextInputOutputFile* m_file;
    std::vector<CInputRecord::SRange> m_ranges;
    std::size_t m_range = 0;
    const char* m_cursor = &kEndMarker;
};
