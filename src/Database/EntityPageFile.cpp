#include "Database/EntityPageFile.h"

#include <cerrno>
#include <unistd.h>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityBase.h"
#include "Core/ProgramSettings.h"
#include "Platform/FileException.h"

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
    if (!m_file.IsOpen())
        RaiseFileError(m_openError ? m_openError : EBADF);
}

EntityArchive& EntityPageFile::Write(const void* data, std::size_t byteCount)
{
    ThrowIfClosed();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < byteCount) {
        const ssize_t written = ::pwrite(m_file.Descriptor(), bytes + done, byteCount - done,
                                         static_cast<off_t>(m_position + done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            RaiseFileError(written < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(written);
    }
    m_position += byteCount;
    m_size = std::max(m_size, m_position);
    return *this;
}

EntityArchive& EntityPageFile::Read(void* data, std::size_t byteCount)
{
    ThrowIfClosed();
    if (byteCount > BytesLeft())
        ThrowEntityArchiveException(kMsgArchiveTooShort);
    auto* bytes = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < byteCount) {
        const ssize_t got = ::pread(m_file.Descriptor(), bytes + done, byteCount - done,
                                    static_cast<off_t>(m_position + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            RaiseFileError(errno);
        if (got == 0)
            ThrowEntityArchiveException(kMsgArchiveTooShort);
        done += static_cast<std::size_t>(got);
    }
    m_position += byteCount;
    return *this;
}

std::uint64_t EntityPageFile::BytesLeft()
{
    return m_position < m_size ? m_size - m_position : 0;
}

bool EntityPageFile::WriteEntityRecord(CEntityBase& entity, bool)
{
    CSpinLockGuard pageLock(m_pageLock);
    if (!IsWriting()) {
        m_position = m_size;
        SetWriting(true);
    }
    const std::uint64_t offset = m_position;
    try {
        WriteValue(static_cast<std::uint32_t>(entity.GetTypeNumber()));
        entity.Save(*this);
    } catch (...) {
        // The partial record stays behind as a dead one; the next record goes
        // after it.
        m_position = m_size;
        throw;
    }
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
    std::uint32_t typeNumber = 0;
    ReadValue(typeNumber);
    std::unique_ptr<CEntityBase> entity =
        CDatabaseFactory::Instance().Create(static_cast<std::int32_t>(typeNumber));
    if (!entity)
        return nullptr;
    entity->SetKey(key);
    entity->SetDatabase(GetDatabase());
    entity->Load(*this);
    return entity;
}

bool EntityPageFile::HasRecord(CEntityKey key)
{
    CSpinLockGuard pageLock(m_pageLock);
    return m_directory.count(key) != 0;
}
