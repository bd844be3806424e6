#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/FileMapping.h"
#include "PostProcessing/OutputFile.h"
#include "Platform/CString.h"

class CCLDFile;
class CEntityDatabase;
class EntityList;

// Kinds of CL data records, as the reader answers them.
inline constexpr std::int32_t kCLDKindAccepted = 2;
inline constexpr std::int32_t kCLDKindMotion = 8;
inline constexpr std::int32_t kCLDKindContinuation = 9;
inline constexpr std::int32_t kCLDKindEnd = 18;

// The bytes of the data words of one physical record, inside the mapping.
struct SCLDSpan
{
    const std::uint8_t* begin = nullptr;
    const std::uint8_t* end = nullptr;
};

// One record read: the spans of its data words in the mapped file (the first
// physical record's, then each continuation's), never a copy of them.
// Small, as a file holds millions: its words are read through a
// CCLDWordReader.
class CCLDRecordPtr
{
public:
    std::int32_t Kind() const { return m_kind; }
    // The sequence number of its first physical record.
    std::int32_t RecordNumber() const { return m_number; }
    // The data words of the first physical record alone.
    std::int32_t FirstWordCount() const { return m_firstWordCount; }
    std::size_t WordCount() const;
    std::size_t SpanCount() const { return 1 + m_more.size(); }
    const SCLDSpan& Span(std::size_t index) const { return index ? m_more[index - 1] : m_first; }
    const CCLDFile& File() const { return *m_file; }

private:
    friend class CCLDFile;
    class CEntityDatabase;
    class EntityList;

    const CCLDFile* m_file = nullptr;
    SCLDSpan m_first;
    std::vector<SCLDSpan> m_more;  // empty unless the record was continued
    std::int32_t m_kind = 0;
    std::int32_t m_number = 0;
    std::int32_t m_firstWordCount = 0;
};

// The records of a file in one block of address space reserved for as many
// as the file can hold, touched only as far as records are read, so that
// millions of them cost no copy, no allocation each and never move.
class CCLDRecordList
{
public:
    CCLDRecordList() = default;
    ~CCLDRecordList();
    CCLDRecordList(const CCLDRecordList&) = delete;
    CCLDRecordList& operator=(const CCLDRecordList&) = delete;

    using const_iterator = const CCLDRecordPtr*;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t capacity() const { return m_capacity; }
    const CCLDRecordPtr& operator[](std::size_t index) const { return m_records[index]; }
    const CCLDRecordPtr& back() const { return m_records[m_size - 1]; }
    const_iterator begin() const { return m_records; }
    const_iterator end() const { return m_records + m_size; }

    // Reserves room for the records once; raises std::bad_alloc when the
    // address space cannot be had.
    void Reserve(std::size_t records);
    // Within the reserved room only.
    CCLDRecordPtr& emplace_back();
    void clear();

private:
    CCLDRecordPtr* m_records = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::size_t m_bytes = 0;
};

// Reads a record's data words in order, across its spans; a read fails,
// moving nothing, when fewer than four bytes are left.
class CCLDWordReader
{
public:
    explicit CCLDWordReader(const CCLDRecordPtr& record);

    bool ReadWord(std::uint32_t& word);
    bool ReadInt(std::int32_t& value);
    // A real of the file's format: VAX F_floating in format 0, else IEEE.
    bool ReadReal(float& value);

private:
    const CCLDRecordPtr& m_record;
    std::size_t m_span = 0;
    const std::uint8_t* m_position;
};

// How an import of CL data ended: the format was not found (nothing read),
// every record was read, or faulty records were reported and left out while
// what the others built was kept.
enum class ECLDImport
{
    kFailure,
    kSuccess,
    kPartialSuccess,
};

struct SCLDImportResult
{
    ECLDImport outcome = ECLDImport::kFailure;
    std::size_t faultyRecords = 0;  // the errors reported, when partial
};

// A report of the reader: severity 3 an error, 2 a warning.
struct SCLDReport
{
    std::int32_t severity;
    CString text;
};

// A CL data file: binary records, each a leading byte count, a 16-bit field
// count, a sequence number, the record type and subtype, the data words and
// (but in format 0) the byte count again, little-endian. Written in record
// format 1 with IEEE single reals, whose byte count holds 4 * fields + 10 in
// its top byte, so a record holds at most 29 fields; longer motion records
// go on in 5000/6 continuation records. Read in any of formats 0 (VAX,
// no trailer), 1 and 2 (little-endian counts) from a read-only mapping of
// the whole file. A writer or a reader, each used by one thread.
class CCLDFile : public COutputFile
{
public:
    // The most fields a format-1 record's byte count can carry.
    static constexpr std::int32_t kMaxFields = 29;

    // A writer: nothing open, format 1, record counter 1.
    CCLDFile() = default;
    // A reader: maps the whole file; one that cannot be mapped has no
    // records and no format to find.
    explicit CCLDFile(const CString& path);
    ~CCLDFile() override;

    bool Open(const CString& path) { return Open(path, AllowedOutputFolders(nullptr)); }
    bool Open(const CString& path, const std::vector<std::filesystem::path>& allowed)
    {
        return OpenForWriting(path, allowed);
    }
    // One record of the blank-separated fields of the text: a field with a
    // point or an exponent is a real, a decimal integer (up to 2^32 - 1, as
    // packed text gives) an integer word; any other field, and a text of
    // more fields than a record holds, raises.
    bool WriteTextRecord(const CString& text);
    // The four integers, then each point, followed by its axis vector when
    // there are as many axes as points; points that do not fit go on in
    // 5000/6 records of points alone.
    bool WriteMotionRecord(std::int32_t type, std::int32_t subtype, std::int32_t reserved1,
                           std::int32_t reserved2, const std::vector<Cxyz<double>>& points,
                           const std::vector<Cxyz<double>>& axes);
    // A writer's file takes the target's place; a reader's is left as it is.
    // The next record written is number 1 again.
    bool Close();

    // The probe: the first of formats 1, 2 and 0 that reads the first record
    // header, reporting nothing; false when none does.
    bool DetectFormat();
    // The header at the cursor, checked against the format: its kind and
    // data-word count, the cursor on its first data word.
    bool ReadRecordHeader(std::int32_t& kind, std::int32_t& wordCount);
    // The record at the cursor with its continuations, appended to Records.
    bool ReadRecord();
    // From the start, until the end record or the first that does not read;
    // a list without the end record is reported.
    void ReadRecords();

    // Reads the records and turns them into toolpath collections (type
    // 5104), one per tool, whose keys are appended to the result list.
    // Errors are reported as lines and counted; the import ends at a faulty
    // tool definition or an unreadable move, keeping what was built.
    SCLDImportResult ReadCLDFile(CEntityDatabase& database, EntityList& result);

    std::int32_t RecordCounter() const { return m_recordCounter; }
    std::int32_t Format() const { return m_format; }
    void SetFormat(std::int32_t format) { m_format = format; }
    const CCLDRecordList& Records() const { return m_records; }
    const std::vector<SCLDReport>& Reports() const { return m_reports; }
    // The file a reader maps, as its reports name it.
    const CString& ReadPath() const { return m_readPath; }
    void SetErrorCollection(bool collect) { m_collectErrors = collect; }
    const std::uint8_t* Begin() const { return m_begin; }
    const std::uint8_t* Cursor() const { return m_cursor; }
    const std::uint8_t* End() const { return m_end; }
    void SetCursor(const std::uint8_t* cursor) { m_cursor = cursor; }

private:
    // A 4-byte data word as stored: an integer's or an IEEE single's bytes.
    using Word = std::uint32_t;

    friend class CCLDImport;

    void WriteRecord(const std::vector<Word>& data);
    void Report(std::int32_t severity, int messageId, ...);
    void Unmap();

    std::int32_t m_recordCounter = 1;
    std::int32_t m_format = 1;
    CFileMapping m_mapping;  // a reader's file
    CString m_readPath;
    const std::uint8_t* m_begin = nullptr;
    const std::uint8_t* m_cursor = nullptr;
    const std::uint8_t* m_end = nullptr;
    bool m_collectErrors = false;
    CCLDRecordList m_records;
    std::vector<SCLDReport> m_reports;
};

// The text in the ANSI code page as little-endian 32-bit words, four bytes
// each (the last padded with zeros), written in decimal with one blank
// between them; the empty text gives the empty text.
CString PackCLDString(const CString& text);

// A format-0 real: VAX F_floating bytes b0 b1 b2 b3; a zero exponent is 0.0.
float VaxReal(std::uint32_t word);
