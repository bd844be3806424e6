#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Database/ArchiveRecordCodec.h"
#include "Database/EntityArchive.h"
#include "Database/EntityArchiveFileProperties.h"
#include "Database/ListedOrHashed.h"
#include "Core/EntityKey.h"
#include "Platform/CString.h"

class CEntityBase;

// The database archive (".hba"): a fixed header, the header record with the
// project settings, one zlib stream per entity and a directory of the records,
// each part guarded by its CRC. References are stored as record indices, so a
// graph of entities, cycles included, survives, and an archive loads into a
// database that already holds entities. A reader holds the file's bytes in
// memory and trusts none of them: every offset, length and count is checked
// against what is there. One thread uses an archive.
class EntityArchiveFile : public EntityArchive
{
public:
    static constexpr std::uint32_t kArchiveVersion = 5;
    static constexpr std::uint32_t kHeaderVersion = 6;
    static constexpr std::uint32_t kDirectoryVersion = 2;
    // Positions are 32-bit in the format and must stay below 2^31.
    static constexpr std::uint64_t kMaxArchiveBytes = 0x7FFFFFFF;
    // References nest one record in another; a chain this deep is damage or a
    // loop of the writer, never a project, and would exhaust the stack.
    static constexpr std::size_t kMaxReferenceDepth = 512;
    // The level a project is saved at unless its archiver is told otherwise:
    // the records hold mostly coordinates, which the slower levels shrink
    // little more and take several times as long over.
    static constexpr int kDefaultCompressionLevel = 1;

    // A reader of the archive at path; database may be null to probe a file.
    EntityArchiveFile(CEntityDatabase* database, CString path);
    // A writer into the open descriptor, whose content it overwrites and cuts
    // at the end of the archive. The descriptor stays the caller's.
    EntityArchiveFile(CEntityDatabase* database, int descriptor, CString path,
                      int compressionLevel);
    ~EntityArchiveFile() override;  // Close when open

    // Reader: checks the fixed header, the header record and the directory.
    // Writer: writes the fixed header and the header record. False when the
    // file is no archive (of the other product with otherProduct), is damaged
    // or cannot be read or written; OpenFailure then holds the reason.
    bool Open(bool otherProduct = false);
    // Writer: finishes the directory; reader: releases the streams.
    void Close();
    // The reason of a failed Open, to raise where a caller needs it; null
    // after a successful one.
    std::exception_ptr OpenFailure() const { return m_openFailure; }
    // Whether Open failed because the file does not start with the magic.
    bool FailedOnMagic() const { return m_failedOnMagic; }
    // The version the file's header gives; 0 before it is read.
    std::uint32_t FileVersion() const { return m_archiveVersion; }

    // The entity of a record index, read and created on first request, with
    // what it references; the null key when it is not in the file or could
    // not be read. Raises 5710 for an index not in the directory, 5709 for a
    // record past the end of the file.
    CEntityKey LoadEntity(std::int32_t index);
    // For archives of the other product written by a newer version: leaves
    // out the entity types that this program cannot read.
    void CheckOtherProductVersion();
    // Records whose entity could not be made or read so far.
    std::size_t SkippedRecords() const { return m_skippedRecords; }

    // A writer may be held below the format's limit of kMaxArchiveBytes.
    void SetSizeLimit(std::uint64_t bytes) { m_sizeLimit = std::min(bytes, kMaxArchiveBytes); }

    EntityArchiveFileProperties* GetProperties() const { return m_properties.get(); }
    // Hands the properties over; the archive no longer has any.
    std::unique_ptr<EntityArchiveFileProperties> DetachProperties();

    // The version of the writing software from the header's version text
    // ("%d.%d.%d"); false when the text holds no three numbers.
    bool GetVersion(int& major, int& minor, int& build) override;
    // Writes the entity after every entity it references that is not written
    // yet. False for the null key and a key already started.
    bool WriteEntity(CEntityKey key, bool followReferences) override;
    // Sizes the writer's tables for a save of these keys; the entities they
    // reference still go in as well.
    void ExpectKeys(const std::vector<CEntityKey>& keys);
    EntityArchive& WriteString(const CString& text) override;
    EntityArchive& WriteKey(CEntityKey key) override;
    EntityArchive& ReadString(CString& text) override;
    EntityArchive& ReadKey(CEntityKey& key) override;
    // Inside a record only: the file's keys are 32-bit indices.
    bool ViewUnreadRecord(SUnreadRecord& record) override;
    bool UsesLongCounts() override { return !IsWriting() && m_archiveVersion >= 5; }
    EntityArchive& Write(const void* data, std::size_t byteCount) override;
    EntityArchive& Read(void* data, std::size_t byteCount) override;
    std::uint64_t BytesLeft() override;

private:
    struct SInflateLevel;

    bool OpenReader(bool otherProduct);
    bool OpenWriter();
    void ReadHeaderRecord();
    void ReadDirectory();
    void WriteHeaderRecord();
    void WriteDirectory();
    // Fails Open with the message's text as the reason.
    bool Refuse(int messageId);

    void WriteRaw(const void* data, std::size_t byteCount);
    void WriteRawAt(std::uint64_t position, std::uint32_t value);
    // Puts the buffered bytes into the file.
    void FlushPending();
    void ReadRaw(void* data, std::size_t byteCount);
    // The file's bytes [offset, offset + length), valid until the next call;
    // null when the file no longer holds them. Raises CFileException when
    // the file cannot be read.
    const std::uint8_t* FileBytes(std::uint64_t offset, std::size_t length);
    void CloseReadFile();
    bool SaveEntity(CEntityKey key);
    void WriteRecord(std::int32_t index, CEntityBase& entity);
    // The attributes key stored after an entity: null for its type's shared one.
    CEntityKey StoredAttributesKey(CEntityBase& entity);
    bool LoadIntoEntity(CEntityKey key, std::uint32_t recordedType);
    // Inflates a whole record into the next level; false when its stream is
    // broken or ends early.
    bool InflateRecord(SInflateLevel& level, const std::uint8_t* bytes, std::size_t size);
    void LogError(const CString& text) const;

    bool m_open = false;
    bool m_otherProduct = false;
    CString m_path;
    std::unique_ptr<EntityArchiveFileProperties> m_properties;
    std::exception_ptr m_openFailure;
    bool m_failedOnMagic = false;

    // Reading.
    // The file is read through a window that moves on with the reading:
    // records are read in file order as a rule, so a load holds a megabyte
    // of the file rather than all of it, and that megabyte stays in cache.
    int m_readDescriptor = -1;
    std::uint64_t m_fileSize = 0;  // when it was opened
    std::vector<std::uint8_t> m_window;
    std::uint64_t m_windowStart = 0;
    std::size_t m_windowLength = 0;
    std::uint64_t m_readPosition = 0;  // of raw reads
    std::uint64_t m_rawEnd = 0;        // raw reads stay below it
    std::uint32_t m_archiveVersion = 0;
    CArchiveRecordInflater m_inflater;
    std::vector<std::unique_ptr<SInflateLevel>> m_levels;  // one per record being read
    std::size_t m_depth = 0;                               // levels in use
    // The keys of the records loaded so far, looked up for every record and
    // reference.
    CListedOrHashed<std::int32_t, CEntityKey> m_keyOfIndex;
    std::size_t m_skippedRecords = 0;

    // Writing.
    int m_descriptor = -1;
    int m_compressionLevel = 0;
    std::uint64_t m_position = 0;
    std::uint64_t m_sizeLimit = kMaxArchiveBytes;
    std::unique_ptr<CArchiveRecordDeflater> m_deflater;
    // Entities write a record in many small pieces: the record is gathered
    // whole and compressed at once, and the output of several records goes
    // to the file together, since a call costs far more than one piece.
    std::vector<std::uint8_t> m_staged;   // the record being written
    std::vector<std::uint8_t> m_pending;  // bytes that end at m_position, not in the file yet
    std::uint64_t m_writebackStart = 0;   // the file from here on is not yet on its way to disk
    bool m_inRecord = false;              // bytes go to m_staged
    // Per key met while saving: its index once it has one (references to a
    // key that could not be read are stored as null, index 0), and whether
    // its record was begun.
    struct SSavedKey
    {
        std::optional<std::int32_t> index;
        bool begun = false;
    };
    CListedOrHashed<CEntityKey, SSavedKey> m_saved;
    std::int32_t m_nextIndex = 1;
    bool m_dryPass = false;
    std::size_t m_saveDepth = 0;
    std::vector<std::uint32_t> m_crcStack;
};

// Saves the entities of keys, and everything they reference, as an archive at
// path. A file already there is replaced only once the whole archive is
// written; on any failure it stays as it was and the error is raised.
void SaveEntityArchive(CEntityDatabase& database, const CString& path,
                       const std::vector<CEntityKey>& keys,
                       int compressionLevel = EntityArchiveFile::kDefaultCompressionLevel);
// Loads every entity of the archive at path (of either product) into the
// database and answers the keys of those that are no attributes, in record
// order. The database keeps the archive's properties. An archive that cannot
// be opened raises its reason; records that cannot be read are left out and
// counted on the database's log. progress is told (i, n) after each of the n
// directory entries.
using ArchiveProgress = std::function<void(std::size_t done, std::size_t count)>;
std::vector<CEntityKey> LoadEntityArchive(CEntityDatabase& database, const CString& path,
                                          const ArchiveProgress& progress = {});
// Why a file that starts as an archive of this program does not open: cut
// short, or changed since it was saved. Its owner then needs to hear that it
// is damaged, not that it is of another kind. Empty for a file that opens or
// does not start as one.
CString ArchiveDamage(const CString& path);
