/*
 * Keeps entity records in an append-only temporary file and finds them again through an in-memory
 * directory. Writing a record makes the entity save itself through the archive's Write, which
 * gathers small pieces and puts them out in blocks; reading one creates an object from the stored
 * type number and lets it load itself through Read. Both directions share one position, so the
 * record methods hold the page lock throughout, while Write and Read take no lock themselves.
 */
#include "Database/EntityPageFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityBase.h"
#include "Core/ProgramSettings.h"
#include "Platform/FileException.h"

namespace {
// Serves both as the limit of gathered bytes and as the size of a read block; larger pieces bypass
// the buffers.
constexpr std::size_t kBlockBytes = 256 * 1024;
}  // namespace

EntityPageFile::EntityPageFile(CEntityDatabase* database) : EntityArchive(database, true)
{
    // Only the descriptor is used from here on; without a name in the folder
    // the file cannot outlive the process, however it ends.
    if (!m_file.Create(CProgramSettings::Instance().GetTemporaryFilesFolder(), "VL", ".tmp") ||
        !m_file.Unlink())
        m_openError = errno;
}

EntityPageFile::~EntityPageFile()
{
    m_file.Remove();
    m_directory.clear();
}

bool EntityPageFile::WriteEntity(CEntityKey, bool)
{
    return false;
}

EntityArchive& EntityPageFile::WriteString(const CString& text)
{
    return WriteStringUnits(text);
}

EntityArchive& EntityPageFile::WriteKey(CEntityKey key)
{
    // Only the key's value is stored; the entity it refers to is not written along with it.
    return WriteValue(key);
}

EntityArchive& EntityPageFile::ReadString(CString& text)
{
    return ReadStringUnits(text);
}

EntityArchive& EntityPageFile::ReadKey(CEntityKey& key)
{
    return ReadValue(key);
}

void EntityPageFile::RaiseFileError(int osError) const
{
    throw CFileException(CFileException::CauseOfOsError(osError), osError, m_file.Path());
}

void EntityPageFile::ThrowIfClosed() const
{
    // A creation error is reported with the errno kept from the constructor, by then long
    // overwritten in errno itself.
    if (!m_file.IsOpen())
        RaiseFileError(m_openError ? m_openError : EBADF);
}

void EntityPageFile::PutBytes(const void* data, std::size_t byteCount, std::uint64_t offset)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    // pwrite may take only part of the bytes or be interrupted by a signal, so the loop goes on
    // from what is done. A write that takes nothing is reported as a full disk, which keeps the
    // loop from spinning.
    while (done < byteCount) {
        const ssize_t written = ::pwrite(m_file.Descriptor(), bytes + done, byteCount - done,
                                         static_cast<off_t>(offset + done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            RaiseFileError(written < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(written);
    }
    // Reached only when all bytes are written. The maximum keeps a write inside the file from
    // shrinking the recorded size.
    m_size = std::max(m_size, offset + byteCount);
}

void EntityPageFile::GetBytes(void* data, std::size_t byteCount, std::uint64_t offset)
{
    auto* bytes = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < byteCount) {
        const ssize_t got = ::pread(m_file.Descriptor(), bytes + done, byteCount - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            RaiseFileError(errno);
        // Zero from pread means the end of the file, which here counts as a truncated archive.
        if (got == 0)
            ThrowEntityArchiveException(kMsgArchiveTooShort);
        done += static_cast<std::size_t>(got);
    }
}

void EntityPageFile::FlushRecordBytes()
{
    if (m_gathered.empty())
        return;
    // m_position already counts the gathered bytes, so they begin that much earlier: at position
    // 1000 with 300 gathered, they go to offset 700.
    PutBytes(m_gathered.data(), m_gathered.size(), m_position - m_gathered.size());
    m_gathered.clear();
}

EntityArchive& EntityPageFile::Write(const void* data, std::size_t byteCount)
{
    ThrowIfClosed();
    if (!m_inRecord) {
        // Bytes written in place may be in the block read last.
        m_readBlock.clear();
        PutBytes(data, byteCount, m_position);
        m_position += byteCount;
        return *this;
    }
    // With 200 KiB gathered, a piece of 100 KiB would pass the limit, so the 200 are written first
    // and the 100 start a new gathering. The flush must come before m_position moves, as it
    // derives its offset from it.
    if (m_gathered.size() + byteCount > kBlockBytes) {
        FlushRecordBytes();
        if (byteCount >= kBlockBytes) {
            PutBytes(data, byteCount, m_position);
            m_position += byteCount;
            return *this;
        }
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_gathered.insert(m_gathered.end(), bytes, bytes + byteCount);
    m_position += byteCount;
    return *this;
}

EntityArchive& EntityPageFile::Read(void* data, std::size_t byteCount)
{
    ThrowIfClosed();
    if (byteCount > BytesLeft())
        ThrowEntityArchiveException(kMsgArchiveTooShort);
    if (byteCount == 0)
        return *this;
    // The read must lie wholly inside the block; one that straddles its end loads a new block from
    // the current position.
    const bool inBlock = m_position >= m_readBlockStart &&
                         m_position + byteCount <= m_readBlockStart + m_readBlock.size();
    if (!inBlock && byteCount >= kBlockBytes) {
        GetBytes(data, byteCount, m_position);
        m_position += byteCount;
        return *this;
    }
    if (!inBlock) {
        // BytesLeft is at least byteCount, so the block holds the whole read.
        m_readBlock.resize(std::min<std::uint64_t>(kBlockBytes, BytesLeft()));
        GetBytes(m_readBlock.data(), m_readBlock.size(), m_position);
        m_readBlockStart = m_position;
    }
    std::memcpy(data, m_readBlock.data() + (m_position - m_readBlockStart), byteCount);
    m_position += byteCount;
    return *this;
}

std::uint64_t EntityPageFile::BytesLeft()
{
    // While reading, the limit is the end of the current record. A position at or past the limit
    // gives 0, since the unsigned difference would wrap.
    const std::uint64_t end = IsWriting() ? m_size : std::min(m_readEnd, m_size);
    return m_position < end ? end - m_position : 0;
}

bool EntityPageFile::WriteEntityRecord(CEntityBase& entity, bool)
{
    CSpinLockGuard pageLock(m_pageLock);
    // A preceding read left the position inside some older record, so writing resumes at the end
    // of the file.
    if (!IsWriting()) {
        m_position = m_size;
        SetWriting(true);
    }
    const std::uint64_t offset = m_position;
    m_inRecord = true;
    m_gathered.clear();
    try {
        // The type number leads the record because the reader needs it to create the object before
        // anything can be loaded.
        WriteValue(static_cast<std::uint32_t>(entity.GetTypeNumber()));
        entity.Save(*this);
        FlushRecordBytes();
    } catch (...) {
        // What of the record reached the file stays behind as a dead one; the
        // next record goes after it.
        m_inRecord = false;
        m_gathered.clear();
        m_position = m_size;
        throw;
    }
    m_inRecord = false;
    // Entered only after the last byte is written, so a failed save leaves the key's earlier
    // record in force. A record of 64 bytes begun at 1000 is entered as offset 1000, length 64.
    m_directory[entity.GetKey()] = {offset, static_cast<std::uint32_t>(m_position - offset)};
    return true;
}

std::unique_ptr<CEntityBase> EntityPageFile::ReadEntityRecord(CEntityKey key)
{
    CSpinLockGuard pageLock(m_pageLock);
    SetWriting(false);
    const auto found = m_directory.find(key);
    if (found == m_directory.end())
        return nullptr;
    m_position = found->second.offset;
    // A record's load reads its own bytes and no further: past its end lie
    // other records.
    m_readEnd = found->second.offset + found->second.length;
    m_readBlock.clear();
    std::uint32_t typeNumber = 0;
    ReadValue(typeNumber);
    std::unique_ptr<CEntityBase> entity =
        CDatabaseFactory::Instance().Create(static_cast<std::int32_t>(typeNumber));
    if (!entity)
        return nullptr;
    // The record does not hold the key, so it is set from the argument; key and database are in
    // place before Load runs.
    entity->SetKey(key);
    entity->SetDatabase(GetDatabase());
    entity->Load(*this);
    return entity;
}

bool EntityPageFile::HasRecord(CEntityKey key)
{
    CSpinLockGuard pageLock(m_pageLock);
    // Tells only that a record exists; ReadEntityRecord can still return null when the factory
    // cannot create its type.
    return m_directory.count(key) != 0;
}
