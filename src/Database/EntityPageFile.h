#pragma once
#include <cstdint>
#include <map>
#include <vector>
#include <memory>

#include "Database/EntityArchive.h"
#include "Core/EntityKey.h"
#include "Platform/SpinLock.h"
#include "Platform/UniqueFile.h"

class CEntityBase;

// The database's paging file: a temporary file, made exclusively with mode
// 0600 and its name removed at once, so that it goes with the process however
// that ends, to which the lazy archiver appends the
// record of each committed entity and from which the store reads back the
// entities the pager dropped. Records are only appended; an in-memory
// directory points at the newest record of each key. The file is removed when
// the object goes. Any thread may call it; its lock comes after the store lock.
class EntityPageFile : public EntityArchive
{
public:
    // The file goes in the program's temporary-files folder; a file that
    // cannot be made raises at the first write or read.
    explicit EntityPageFile(CEntityDatabase* database = nullptr);
    ~EntityPageFile() override;

    bool WriteEntity(CEntityKey key, bool followReferences) override;  // false: no references
    EntityArchive& WriteString(const CString& text) override;
    EntityArchive& WriteKey(CEntityKey key) override;
    EntityArchive& ReadString(CString& text) override;
    EntityArchive& ReadKey(CEntityKey& key) override;
    bool UsesLongCounts() override { return true; }
    EntityArchive& Write(const void* data, std::size_t byteCount) override;
    EntityArchive& Read(void* data, std::size_t byteCount) override;
    std::uint64_t BytesLeft() override;

    // Appends the entity's type number and its saved record. A raise leaves
    // the directory as it was.
    virtual bool WriteEntityRecord(CEntityBase& entity, bool flag);
    // A new entity from the newest record of the key, owned by the caller;
    // null when the file holds no record of it or the type has no class.
    virtual std::unique_ptr<CEntityBase> ReadEntityRecord(CEntityKey key);

    const CString& Path() const { return m_file.Path(); }
    bool HasRecord(CEntityKey key);

private:
    struct SRecordPlace
    {
        std::uint64_t offset;
        std::uint32_t length;
    };

    void RaiseFileError(int osError) const;
    void ThrowIfClosed() const;
    void PutBytes(const void* data, std::size_t byteCount, std::uint64_t offset);
    void GetBytes(void* data, std::size_t byteCount, std::uint64_t offset);
    // Puts the gathered bytes of the record being written into the file.
    void FlushRecordBytes();

    SpinLockWord m_pageLock{0};
    std::map<CEntityKey, SRecordPlace> m_directory;
    CUniqueFile m_file;
    std::uint64_t m_position = 0;  // of the next read or write
    std::uint64_t m_size = 0;      // of the file
    // An entity saves and loads itself in many small pieces, each of which
    // was a system call: a record's bytes are gathered before they are
    // written, and read a block at a time.
    bool m_inRecord = false;  // writes are gathered, ending at m_position
    std::vector<std::uint8_t> m_gathered;
    std::vector<std::uint8_t> m_readBlock;  // the file's bytes from m_readBlockStart
    std::uint64_t m_readBlockStart = 0;
    std::uint64_t m_readEnd = 0;  // reads stay below it: the end of the record being read
    int m_openError = 0;          // errno of a failed creation
};
