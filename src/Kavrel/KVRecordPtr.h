#pragma once
#include <cstddef>
#include <cstdint>

#include "Core/Exceptions.h"
#include "Core/TextInputOutputFile.h"

class CKVFileReader;

// A native database record that ended before the value read from it,
// reported from the place it is raised.
class CKVRecordException : public CExceptionSourceLocation
{
public:
    explicit CKVRecordException(const char* file = __builtin_FILE(), int line = __builtin_LINE())
        : CExceptionSourceLocation(SourceText(file), line, 0)
    {
    }
};

[[noreturn]] void ThrowKVRecordException(const char* file = __builtin_FILE(),
                                         int line = __builtin_LINE());

// One 14-word directory entry of a native database file, as it stands.
struct KVDirectoryEntry
{
    static constexpr std::size_t kBytes = 56;
    // Four blanks in the subscript word: subscript 0.
    static constexpr std::int32_t kBlankSubscript = 0x20202020;

    // Word pointer relative to the data area.
    std::int32_t recordStart = 0;
    // Version 8996: the item number; later versions: a surface's trim subscript.
    std::int32_t itemWord = 0;
    std::int32_t recordType = 0;
    std::int32_t itemCode = 0;  // versions 9994-9996
    std::int32_t firstCount = 0;
    std::int32_t secondCount = 0;
    char name[12] = {};
    std::int32_t subscript = 0;  // as stored: see Subscript()
    std::int32_t transformationFlag = 0;
    std::uint8_t topLevel = 0;
    std::uint8_t colourIndex = 0;

    static KVDirectoryEntry Parse(const char* bytes);
    std::int32_t Subscript() const { return subscript == kBlankSubscript ? 0 : subscript; }
};

// Little-endian 32-bit word at bytes.
std::int32_t KVWordAt(const char* bytes);
// The twelve name bytes right-trimmed of blanks, each byte one character.
CString TrimmedKVName(const char* bytes, std::size_t count);

// The cursor over one record of a native database file: its directory
// entry, then its body and trailer, spans of the mapping. Reads that pass the
// end of the current span raise CKVRecordException. It must not outlive its
// reader. One thread.
class CKVRecordPtr : public CInputRecordPtr
{
public:
    CKVRecordPtr() = default;
    CKVRecordPtr(CKVFileReader* reader, const char* first, const char* end);

    // The same spans with the position at the start of the first.
    CKVRecordPtr Restarted() const;

    KVDirectoryEntry ReadDirectoryEntry();
    std::int32_t ReadInteger();
    double ReadReal();
    float ReadFloat();
    CString ReadName();
    void SkipWords(std::size_t count) { Skip(count * 4); }
    // Whole words from the position to the end of its span.
    std::size_t WordsLeftInSpan() const { return static_cast<std::size_t>(BytesLeftInRange() / 4); }
    // Raises the record exception unless count words are left in the whole
    // record: a count read from the file sizes nothing the file cannot hold.
    // The exception names the place of the call.
    void RequireWords(std::int64_t count, const char* file = __builtin_FILE(),
                      int line = __builtin_LINE()) const;

    CKVFileReader* Reader() const { return m_reader; }

private:
    CKVRecordPtr(CKVFileReader* reader, const CInputRecord& record);

    CKVFileReader* m_reader = nullptr;
};
