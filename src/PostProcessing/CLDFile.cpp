#include "PostProcessing/CLDFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdarg>
#include <new>
#include <sys/mman.h>
#include <charconv>
#include <cmath>
#include <string_view>

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Core/ThreadDatabase.h"
#include "Macro/BuiltinFailure.h"
#include "PostProcessing/AnsiCodePage.h"
#include "PostProcessing/PostProcessingMessages.h"
#include "Platform/FileException.h"

namespace {
// Format 1: the byte count is (fields << 26) + (10 << 24).
constexpr std::uint32_t kFormat1Marker = 10u << 24;
constexpr int kFieldCountShift = 26;
// Sequence number, record type, subtype.
constexpr std::int32_t kHeaderFields = 3;
constexpr std::size_t kHeaderBytes = 4 + 2 + 4 * kHeaderFields;
// No record of any format is shorter: format 0 has no trailer.
constexpr std::size_t kShortestRecordBytes = kHeaderBytes;
constexpr std::size_t kHugePageRecordBytes = std::size_t{8} << 20;
constexpr std::int32_t kMotionType = 5000;
constexpr std::int32_t kContinuationSubtype = 6;

struct SRecordKind
{
    std::int32_t type;
    std::int32_t subtype;
    std::int32_t kind;
    std::int32_t continuation;
};

constexpr SRecordKind kRecordKinds[] = {
    {-2000, 20, 3, 0},   {2000, 1, 2, 0},     {2000, 2, 2, 0},     {2000, 3, 2, 0},
    {2000, 17, 2, 0},    {2000, 1007, 2, 0},  {2000, 1010, 2, 0},  {2000, 1012, 2, 0},
    {2000, 1016, 2, 0},  {2000, 1022, 2, 0},  {2000, 1027, 2, 0},  {2000, 1037, 2, 0},
    {2000, 1044, 2, 0},  {2000, 1045, 2, 0},  {2000, 1046, 2, 0},  {2000, 1054, 2, 0},
    {2000, 1083, 2, 0},  {2000, 5, 16, 0},    {2000, 1009, 11, 0}, {2000, 1030, 12, 0},
    {2000, 1031, 13, 0}, {2000, 1055, 14, 0}, {2000, 1056, 15, 0}, {3000, 2, 6, 0},
    {5000, 3, 4, 0},     {5000, 5, 8, 9},     {5000, 6, 9, 0},     {9000, 2, 19, 0},
    {9000, 9, 17, 0},    {14000, 0, 18, 0},   {15000, 3, 7, 0},
};

const SRecordKind* FindRecordKind(std::int32_t type, std::int32_t subtype)
{
    // Files hold long runs of one kind, motion records above all.
    thread_local const SRecordKind* last = &kRecordKinds[0];
    if (last->type == type && last->subtype == subtype)
        return last;
    for (const SRecordKind& entry : kRecordKinds)
        if (entry.type == type && entry.subtype == subtype)
            return last = &entry;
    return nullptr;
}

const SRecordKind* FindRecordKindOfKind(std::int32_t kind)
{
    for (const SRecordKind& entry : kRecordKinds)
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}

std::uint32_t LoadWord(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The leading byte count a format gives a record of f fields.
std::uint32_t LeadingCount(std::int32_t format, std::int32_t fields)
{
    const std::uint32_t f = static_cast<std::uint32_t>(fields);
    switch (format) {
    case 0:
        return 4 * f + 0x30004u;
    case 1:
        return (f << kFieldCountShift) + kFormat1Marker;
    default:
        return 4 * f + 2;
    }
}

// The payload length a leading count announces, by the format's own rule.
std::int64_t PayloadLength(std::int32_t format, std::uint32_t count)
{
    switch (format) {
    case 0:
        return static_cast<std::int64_t>(count) - 0x30002;
    case 1:
        return static_cast<std::int64_t>(static_cast<std::int8_t>(count >> 24)) - 8;
    default:
        return count;
    }
}

void AppendLittleEndian(std::string& bytes, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t RealWord(double value)
{
    return std::bit_cast<std::uint32_t>(static_cast<float>(value));
}

bool HasRealMark(std::string_view field)
{
    return field.find_first_of(".DdEe") != std::string_view::npos;
}

// A decimal integer over the range of a signed or an unsigned word.
bool ParseIntegerWord(std::string_view field, std::uint32_t& word)
{
    std::int64_t value = 0;
    const char* first = field.data() + (field.starts_with('+') ? 1 : 0);
    const char* last = field.data() + field.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || value < INT32_MIN || value > UINT32_MAX)
        return false;
    word = static_cast<std::uint32_t>(value);
    return true;
}

std::uint32_t FieldWord(std::string_view field)
{
    std::uint32_t word = 0;
    double value = 0;
    if (HasRealMark(field) ? ParseRealExact(field, value) && std::isfinite(value)
                           : ParseIntegerWord(field, word))
        return HasRealMark(field) ? RealWord(value) : word;
    ThrowBuiltinFailure(kMsgCLDFieldNotNumber, CString(field).c_str());
}
}  // namespace

void CCLDFile::WriteRecord(const std::vector<Word>& data)
{
    const std::size_t fields = data.size() + 1;
    if (fields > static_cast<std::size_t>(kMaxFields))
        ThrowBuiltinFailure(kMsgCLDRecordTooLong, kMaxFields);
    const std::uint32_t byteCount = LeadingCount(1, static_cast<std::int32_t>(fields));
    std::string bytes;
    bytes.reserve(10 + 4 * data.size() + 4);
    AppendLittleEndian(bytes, byteCount, 4);
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(fields), 2);
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(m_recordCounter), 4);
    for (const Word word : data)
        AppendLittleEndian(bytes, word, 4);
    AppendLittleEndian(bytes, byteCount, 4);
    WriteBytes(bytes.data(), bytes.size());
    ++m_recordCounter;
}

bool CCLDFile::WriteTextRecord(const CString& text)
{
    std::vector<Word> data;
    std::size_t start = 0;
    while (start < text.size()) {
        start = text.find_first_not_of(' ', start);
        if (start == CString::npos)
            break;
        std::size_t end = text.find(' ', start);
        if (end == CString::npos)
            end = text.size();
        data.push_back(FieldWord(std::string_view(text).substr(start, end - start)));
        start = end;
    }
    WriteRecord(data);
    return true;
}

// The first record carries the type, the subtype and the reserved words; a
// reader joins the continuations' points to it, so they carry points alone.
bool CCLDFile::WriteMotionRecord(std::int32_t type, std::int32_t subtype, std::int32_t reserved1,
                                 std::int32_t reserved2, const std::vector<Cxyz<double>>& points,
                                 const std::vector<Cxyz<double>>& axes)
{
    const bool withAxes = axes.size() == points.size();
    const std::size_t wordsPerPoint = withAxes ? 6 : 3;
    std::vector<Word> data = {static_cast<Word>(type), static_cast<Word>(subtype),
                              static_cast<Word>(reserved1), static_cast<Word>(reserved2)};
    std::size_t next = 0;
    do {
        const std::size_t room = (kMaxFields - 1 - data.size()) / wordsPerPoint;
        for (const std::size_t last = std::min(points.size(), next + room); next < last; ++next) {
            for (const double value : {points[next].x, points[next].y, points[next].z})
                data.push_back(RealWord(value));
            if (withAxes)
                for (const double value : {axes[next].x, axes[next].y, axes[next].z})
                    data.push_back(RealWord(value));
        }
        WriteRecord(data);
        data = {static_cast<Word>(kMotionType), static_cast<Word>(kContinuationSubtype)};
    } while (next < points.size());
    return true;
}

bool CCLDFile::Close()
{
    m_recordCounter = 1;
    if (m_cursor) {
        m_cursor = nullptr;
        return true;
    }
    return CloseFile();
}

CString PackCLDString(const CString& text)
{
    const std::string bytes = ToAnsiCodePage(text);
    CString packed;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4 && i + k < bytes.size(); ++k)
            word |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + k])) << (8 * k);
        if (!packed.empty())
            packed += ' ';
        packed += std::to_string(word);
    }
    return packed;
}

float VaxReal(std::uint32_t word)
{
    const std::uint32_t high = word & 0xFFFF;  // b0 b1: sign, exponent, fraction top
    const std::uint32_t exponent = (high >> 7) & 0xFF;
    if (exponent == 0)
        return 0.0f;
    // 0.1f times 2^(e - 128) is 1.f times 2^(e - 129); ldexp keeps the few
    // smallest exponents, for which the byte rule would wrap, right too.
    const std::uint32_t fraction = (high & 0x7F) << 16 | word >> 16;
    const double magnitude =
        std::ldexp(1.0 + fraction / 8388608.0, static_cast<int>(exponent) - 129);
    return static_cast<float>((high & 0x8000) ? -magnitude : magnitude);
}

std::size_t CCLDRecordPtr::WordCount() const
{
    std::size_t bytes = static_cast<std::size_t>(m_first.end - m_first.begin);
    for (const SCLDSpan& span : m_more)
        bytes += static_cast<std::size_t>(span.end - span.begin);
    return bytes / 4;
}

CCLDRecordList::~CCLDRecordList()
{
    clear();
}

void CCLDRecordList::Reserve(std::size_t records)
{
    if (m_records || records == 0)
        return;
    const std::size_t bytes = records * sizeof(CCLDRecordPtr);
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    // Large files fault their records in 2 MB at a time, not 4 KB.
    if (bytes >= kHugePageRecordBytes)
        ::madvise(block, bytes, MADV_HUGEPAGE);
    m_records = static_cast<CCLDRecordPtr*>(block);
    m_capacity = records;
    m_bytes = bytes;
}

CCLDRecordPtr& CCLDRecordList::emplace_back()
{
    if (m_size == m_capacity)
        throw std::bad_alloc();
    return *new (m_records + m_size++) CCLDRecordPtr();
}

void CCLDRecordList::clear()
{
    for (std::size_t i = 0; i < m_size; ++i)
        m_records[i].~CCLDRecordPtr();
    if (m_records)
        ::munmap(m_records, m_bytes);
    m_records = nullptr;
    m_size = m_capacity = m_bytes = 0;
}

CCLDWordReader::CCLDWordReader(const CCLDRecordPtr& record)
    : m_record(record), m_position(record.Span(0).begin)
{
}

bool CCLDWordReader::ReadWord(std::uint32_t& word)
{
    while (m_span < m_record.SpanCount()) {
        const SCLDSpan& span = m_record.Span(m_span);
        if (span.end - m_position >= 4) {
            word = LoadWord(m_position);
            m_position += 4;
            return true;
        }
        if (++m_span < m_record.SpanCount())
            m_position = m_record.Span(m_span).begin;
    }
    return false;
}

bool CCLDWordReader::ReadInt(std::int32_t& value)
{
    std::uint32_t word = 0;
    if (!ReadWord(word))
        return false;
    value = static_cast<std::int32_t>(word);
    return true;
}

bool CCLDWordReader::ReadReal(float& value)
{
    std::uint32_t word = 0;
    if (!ReadWord(word))
        return false;
    value = m_record.File().Format() == 0 ? VaxReal(word) : std::bit_cast<float>(word);
    return true;
}

CCLDFile::CCLDFile(const CString& path) : m_readPath(path)
{
    m_collectErrors = true;
    try {
        if (!m_mapping.MapFile(path))
            return;
    } catch (const CFileException&) {
        // A file that cannot be opened reads as one without records.
        return;
    }
    m_begin = reinterpret_cast<const std::uint8_t*>(m_mapping.View());
    m_cursor = m_begin;
    m_end = m_begin + m_mapping.Size();
}

CCLDFile::~CCLDFile()
{
    Unmap();
}

void CCLDFile::Unmap()
{
    m_records.clear();
    m_mapping.Close();
    m_begin = m_cursor = m_end = nullptr;
}

void CCLDFile::Report(std::int32_t severity, int messageId, ...)
{
    if (!m_collectErrors)
        return;
    std::va_list args;
    va_start(args, messageId);
    CString text;
    LoadMessageTextV(text, messageId, args);
    va_end(args);
    CLogFilePtr(severity == 3 ? kLogError : kLogWarning, GetThreadLogContext()).AppendString(text);
    m_reports.push_back({severity, std::move(text)});
}

bool CCLDFile::ReadRecordHeader(std::int32_t& kind, std::int32_t& wordCount)
{
    const std::uint8_t* at = m_cursor;
    // A file that simply ends is told by the missing end record alone.
    if (!at || at == m_end)
        return false;
    if (m_end - at < static_cast<std::ptrdiff_t>(kHeaderBytes)) {
        Report(3, kMsgCLDRecordHeader, m_recordCounter);
        return false;
    }
    const std::uint32_t leading = LoadWord(at);
    const std::int32_t fields = static_cast<std::int16_t>(at[4] | at[5] << 8);
    const std::int32_t sequence = static_cast<std::int32_t>(LoadWord(at + 6));
    const std::int32_t type = static_cast<std::int32_t>(LoadWord(at + 10));
    const std::int32_t subtype = static_cast<std::int32_t>(LoadWord(at + 14));
    // A record holds its sequence number, type and subtype; a shorter one
    // would make the next header start inside this one.
    if (fields < kHeaderFields) {
        Report(3, kMsgCLDFieldCount, m_recordCounter, fields);
        return false;
    }
    if (leading != LeadingCount(m_format, fields) ||
        PayloadLength(m_format, leading) > static_cast<std::int64_t>(m_mapping.Size())) {
        Report(3, kMsgCLDLeadingCount, m_recordCounter, static_cast<std::int32_t>(leading), fields);
        return false;
    }
    const SRecordKind* entry = FindRecordKind(type, subtype);
    if (!entry && type >= 0) {
        Report(3, kMsgCLDRecordType, m_recordCounter, type, subtype);
        return false;
    }
    if (sequence < m_recordCounter)
        Report(2, kMsgCLDSequenceNumber, m_recordCounter, sequence, m_recordCounter);
    m_recordCounter = sequence;
    const std::uint8_t* data = at + kHeaderBytes;
    const std::size_t dataBytes = 4 * static_cast<std::size_t>(fields - kHeaderFields);
    if (static_cast<std::size_t>(m_end - data) < dataBytes)
        return false;
    if (m_format != 0) {
        const std::uint8_t* trailer = data + dataBytes;
        const bool present = m_end - trailer >= 4;
        const std::uint32_t trailing = present ? LoadWord(trailer) : 0;
        if (!present || trailing != leading) {
            Report(3, kMsgCLDTrailingCount, m_recordCounter, static_cast<std::int32_t>(leading),
                   static_cast<std::int32_t>(trailing), fields - kHeaderFields);
            m_cursor = data;
            return false;
        }
    }
    kind = entry ? entry->kind : kCLDKindAccepted;
    wordCount = fields - kHeaderFields;
    m_cursor = data;
    return true;
}

bool CCLDFile::DetectFormat()
{
    const bool collect = m_collectErrors;
    m_collectErrors = false;
    bool found = false;
    for (const std::int32_t format : {1, 2, 0}) {
        m_format = format;
        m_cursor = m_begin;
        m_recordCounter = 1;
        std::int32_t kind = 0;
        std::int32_t words = 0;
        if (ReadRecordHeader(kind, words)) {
            found = true;
            break;
        }
    }
    m_cursor = m_begin;
    m_recordCounter = 1;
    m_collectErrors = collect;
    if (!found)
        m_format = 1;
    return found;
}

bool CCLDFile::ReadRecord()
{
    std::int32_t kind = 0;
    std::int32_t words = 0;
    if (!ReadRecordHeader(kind, words))
        return false;
    const std::size_t trailer = m_format != 0 ? 4 : 0;
    m_records.Reserve(static_cast<std::size_t>(m_mapping.Size()) / kShortestRecordBytes + 1);
    CCLDRecordPtr& record = m_records.emplace_back();
    record.m_file = this;
    record.m_kind = kind;
    record.m_number = m_recordCounter;
    record.m_firstWordCount = words;
    record.m_first = {m_cursor, m_cursor + 4 * static_cast<std::size_t>(words)};
    m_cursor = record.m_first.end + trailer;
    const SRecordKind* own = FindRecordKindOfKind(kind);
    const std::int32_t continuation = own ? own->continuation : 0;
    const SRecordKind* next = continuation ? FindRecordKindOfKind(continuation) : nullptr;
    // Only a record of the continuation's type and subtype is read ahead:
    // any other is no continuation, whatever else its header holds.
    while (next && m_end - m_cursor >= static_cast<std::ptrdiff_t>(kHeaderBytes) &&
           static_cast<std::int32_t>(LoadWord(m_cursor + 10)) == next->type &&
           static_cast<std::int32_t>(LoadWord(m_cursor + 14)) == next->subtype) {
        // A look ahead only: the record it finds is read, and reported, as
        // a record of its own when it does not continue this one.
        const std::uint8_t* back = m_cursor;
        const std::int32_t counter = m_recordCounter;
        const bool collect = m_collectErrors;
        m_collectErrors = false;
        std::int32_t nextKind = 0;
        std::int32_t nextWords = 0;
        const bool read = ReadRecordHeader(nextKind, nextWords);
        m_collectErrors = collect;
        if (!read) {
            m_cursor = back;
            m_recordCounter = counter;
            break;
        }
        if (m_recordCounter < counter)
            Report(2, kMsgCLDSequenceNumber, counter, m_recordCounter, counter);
        // The continuation's own type and subtype are not data of the record.
        const std::uint8_t* begin = m_cursor;
        record.m_more.push_back({begin, begin + 4 * static_cast<std::size_t>(nextWords)});
        m_cursor = record.m_more.back().end + trailer;
    }
    return true;
}

void CCLDFile::ReadRecords()
{
    m_collectErrors = true;
    m_cursor = m_begin;
    m_recordCounter = 1;
    while (ReadRecord() && m_records.back().Kind() != kCLDKindEnd) {
    }
    if (m_records.empty() || m_records.back().Kind() != kCLDKindEnd)
        Report(3, kMsgCLDUnexpectedEnd, m_recordCounter);
}
