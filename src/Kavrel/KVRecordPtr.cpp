#include "Kavrel/KVRecordPtr.h"

#include <bit>
#include <cstring>

#include "Kavrel/KVFileReader.h"

void ThrowKVRecordException(const char* file, int line)
{
    throw CKVRecordException(file, line);
}

std::int32_t KVWordAt(const char* bytes)
{
    std::uint8_t b[4];
    std::memcpy(b, bytes, 4);
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
        static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
}

CString TrimmedKVName(const char* bytes, std::size_t count)
{
    CString name(bytes, count);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

KVDirectoryEntry KVDirectoryEntry::Parse(const char* bytes)
{
    KVDirectoryEntry entry;
    entry.recordStart = KVWordAt(bytes);
    entry.itemWord = KVWordAt(bytes + 4);
    entry.recordType = KVWordAt(bytes + 8);
    entry.itemCode = KVWordAt(bytes + 12);
    entry.firstCount = KVWordAt(bytes + 24);
    entry.secondCount = KVWordAt(bytes + 28);
    std::memcpy(entry.name, bytes + 32, sizeof entry.name);
    entry.subscript = KVWordAt(bytes + 44);
    entry.transformationFlag = KVWordAt(bytes + 48);
    entry.topLevel = static_cast<std::uint8_t>(bytes[52]);
    entry.colourIndex = static_cast<std::uint8_t>(bytes[54]);
    return entry;
}

CKVRecordPtr::CKVRecordPtr(CKVFileReader* reader, const char* first, const char* end)
    : m_reader(reader)
{
    if (end > first)
        AddSpan(first, end - 1);
}

CKVRecordPtr::CKVRecordPtr(CKVFileReader* reader, const CInputRecord& record)
    : CInputRecordPtr(record), m_reader(reader)
{
}

CKVRecordPtr CKVRecordPtr::Restarted() const
{
    return CKVRecordPtr(m_reader, static_cast<const CInputRecord&>(*this));
}

KVDirectoryEntry CKVRecordPtr::ReadDirectoryEntry()
{
    if (BytesLeftInRange() < KVDirectoryEntry::kBytes)
        ThrowKVRecordException();
    const KVDirectoryEntry entry = KVDirectoryEntry::Parse(Position());
    Skip(KVDirectoryEntry::kBytes);
    return entry;
}

std::int32_t CKVRecordPtr::ReadInteger()
{
    std::int32_t value = 0;
    if (!ReadInt32(value))
        ThrowKVRecordException();
    return value;
}

float CKVRecordPtr::ReadFloat()
{
    std::int32_t bits = 0;
    if (!ReadInt32(bits))
        ThrowKVRecordException();
    return std::bit_cast<float>(bits);
}

double CKVRecordPtr::ReadReal()
{
    return ReadFloat();
}

CString CKVRecordPtr::ReadName()
{
    char bytes[12];
    for (char& byte : bytes) {
        std::uint8_t b = 0;
        if (!ReadByte(b))
            ThrowKVRecordException();
        byte = static_cast<char>(b);
    }
    return TrimmedKVName(bytes, sizeof bytes);
}

void CKVRecordPtr::RequireWords(std::int64_t count, const char* file, int line) const
{
    if (count < 0 || static_cast<std::uint64_t>(count) > BytesLeft() / 4)
        ThrowKVRecordException(file, line);
}
