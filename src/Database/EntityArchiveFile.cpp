/*
 * Writes and reads the archive file: magic, version and fixed fields, a header, deflated entity
 * records, and a directory that locates them. Saving runs an entity's Save twice: a dry pass in
 * which WriteKey first saves what it references, then a pass that writes its record with file
 * indices in place of keys. Loading mirrors this: ReadKey hands an index to LoadEntity, which
 * loads that record on demand, nested in the one being read. Open comes before either, and a
 * writer is complete once Close has written the directory.
 */
#include "Database/EntityArchiveFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/SafeFileReplace.h"
#include "Core/ThreadDatabase.h"
#include "Database/ArchiveCrc.h"
#include "Database/ArchiveRecordCodec.h"
#include "Database/DatabaseMessages.h"
#include "Database/EntityBase.h"
#include "Database/EntityDatabase.h"
#include "Platform/FileException.h"

namespace {
constexpr char kMagic[] = "HARBECK Archive";                    // 15 characters and the zero
constexpr char kOtherMagic[] = "Trellanor Pathwright Archive";  // 28 characters and the zero
// The 16-byte magic and the 4-byte version come first. The directory's offset is at 20 and its
// length at 24, the header's length at 28 and its checksum at 32, and the header itself starts at
// 36.
constexpr std::uint64_t kDirectoryFieldPosition = 20;
constexpr std::uint64_t kHeaderLengthPosition = 28;
constexpr std::uint32_t kOldestVersion = 4;
// A header version far past ours is bytes that were changed, not a newer
// program's archive.
constexpr std::uint32_t kNewestPlausibleVersion = 1000;
constexpr std::uint32_t kOldestOtherVersion = 3;
// From this version on the directory's entry count takes 8 bytes instead of 4.
constexpr std::uint32_t kLongCountVersion = 5;
// From this version on a record ends with its entity's attributes key, unless it holds an
// attributes entity itself.
constexpr std::uint32_t kAttributesKeyVersion = 4;
constexpr std::uint32_t kOldestHeaderVersion = 2;
constexpr std::uint32_t kDirectoryVersionWithoutIndex = 1;
// Index 4, offset 8, length 8, type 4 and checksum 4 make 28; the older form lacks the index and
// takes 24.
constexpr std::size_t kDirectoryEntryBytes = 28;
constexpr std::size_t kDirectoryEntryBytesWithoutIndex = 24;
constexpr const char* kVersionText = "1,0,0,0";
constexpr std::size_t kMaxLoggedErrorText = 256;  // 255 characters and a terminator

// Deflate never shrinks data by more than this factor; a record that claims to
// inflate further is damaged, and inflating it would only exhaust memory.
constexpr std::uint64_t kMaxInflateRatio = 1032;
// Added to the ratio so that tiny records are not refused: 10 stored bytes may inflate to 10 *
// 1032 + 65536 = 75856.
constexpr std::uint64_t kInflateSlack = 64 * 1024;
constexpr std::size_t kStagedRecordBytes = 64 * 1024;
// A record this large is rare: its room is given back rather than kept.
constexpr std::size_t kKeptStagingBytes = 16 * 1024 * 1024;
constexpr std::size_t kPendingWriteBytes = 256 * 1024;
// What a reader takes of the file at a time, a record larger than it aside.
constexpr std::size_t kReadWindowBytes = 1024 * 1024;
// The file is handed to the disk in pieces of this size while the records
// are still being coded, so that the flush that makes the save durable finds
// little left to write.
constexpr std::uint64_t kWritebackBytes = 8 * 1024 * 1024;

// Types of the other product's newer archives that this program cannot read.
bool IsSkippedOtherProductType(std::uint32_t type)
{
    // Consulted once CheckOtherProductVersion has turned skipping on.
    return (type >= 2500 && type <= 2506) || type == 2508 || type == 2510 ||
           (type >= 5051 && type <= 5053) || type == 5089 || type == 5091 || type == 5092 ||
           type == 5117 || (type >= 5213 && type <= 5220) || type == 5223;
}

// Attributes, hole data, inspection vectors, drilling data, colours and
// editable boundaries are not committed on loading: their owners commit them
// or they need no paging.
bool IsLoadedUncommitted(std::uint32_t type)
{
    return type == kTypeEntityAttributes || type == kTypeHoleDataCollection ||
           type == kTypeInspectionVectorCollection || type == kTypeDrillingDataCollection ||
           type == kTypeSystemColorDefinition || type == kTypeEditableBoundaryCollection;
}

// The 8-bit strings of older archives, taken as Latin-1.
CString FromEightBit(const std::vector<std::uint8_t>& bytes)
{
    CString text;
    for (const std::uint8_t byte : bytes) {
        if (byte < 0x80) {
            text += static_cast<char>(byte);
        } else {
            // Codes from 0x80 up become two UTF-8 bytes: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 |
            // 0x29 = 0xA9.
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

// One level deeper for as long as it lives.
class CNestingLevel
{
public:
    explicit CNestingLevel(std::size_t& depth) : m_depth(++depth) {}
    // Runs during unwinding too, so the depth is right again after a load or save that raised.
    ~CNestingLevel() { --m_depth; }
    CNestingLevel(const CNestingLevel&) = delete;
    CNestingLevel& operator=(const CNestingLevel&) = delete;

private:
    std::size_t& m_depth;
};

// Subtracting after the first comparison cannot wrap, as offset + length could for damaged values.
// With offset 90, length 20 and size 100, 20 exceeds the 10 left and the range is refused.
bool FitsIn(std::uint64_t offset, std::uint64_t length, std::uint64_t size)
{
    return offset <= size && length <= size - offset;
}
}  // namespace

struct EntityArchiveFile::SInflateLevel
{
    // The record's content is its first size bytes; the buffer is kept for
    // the next record at this level, which spares zeroing it each time.
    std::vector<std::uint8_t> data;
    std::size_t size = 0;
    // The next byte to read; never past size, because Read checks before it advances.
    std::size_t position = 0;
};

EntityArchiveFile::EntityArchiveFile(CEntityDatabase* database, CString path)
    : EntityArchive(database, false), m_path(std::move(path)),
      m_properties(std::make_unique<EntityArchiveFileProperties>(m_path))
{
}

// The descriptor stays the caller's: Close writes and truncates through it but does not close it.
// The path serves the properties and error messages.
EntityArchiveFile::EntityArchiveFile(CEntityDatabase* database, int descriptor, CString path,
                                     int compressionLevel)
    : EntityArchive(database, true), m_path(std::move(path)),
      m_properties(std::make_unique<EntityArchiveFileProperties>(m_path)), m_descriptor(descriptor),
      m_compressionLevel(compressionLevel)
{
}

// An exception must not leave a destructor. After an explicit Close this call writes nothing,
// since the archive is no longer open.
EntityArchiveFile::~EntityArchiveFile()
{
    try {
        Close();
    } catch (...) {
        // A writer that cannot finish leaves a file that its caller discards.
    }
}

// Failures do not leave as exceptions: they are kept for OpenFailure and the result is false. That
// covers both what the openers throw and what they refuse.
bool EntityArchiveFile::Open(bool otherProduct)
{
    m_crcStack.clear();
    m_openFailure = nullptr;
    m_otherProduct = otherProduct;
    try {
        return IsWriting() ? OpenWriter() : OpenReader(otherProduct);
    } catch (...) {
        m_openFailure = std::current_exception();
        return false;
    }
}

// Throws and catches at once to get an exception object that a caller can rethrow later, just as
// if it had been thrown in place.
bool EntityArchiveFile::Refuse(int messageId)
{
    try {
        ThrowEntityArchiveException(messageId);
    } catch (...) {
        m_openFailure = std::current_exception();
    }
    return false;
}

// Checks from the outside in: magic, version, header checksum, header, directory checksum,
// directory. Entity records are left alone until LoadEntity asks for them. FailedOnMagic is kept
// apart from other failures because it tells LoadEntityArchive whether to try the other format.
bool EntityArchiveFile::OpenReader(bool otherProduct)
{
    CloseReadFile();
    m_readDescriptor = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (m_readDescriptor < 0 || ::fstat(m_readDescriptor, &st) != 0) {
        // Taken before the file is closed, since closing may change errno.
        const int error = errno;
        CloseReadFile();
        ThrowFileException(error, m_path);
    }
    ::posix_fadvise(m_readDescriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    m_fileSize = static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
    const std::size_t magicBytes = otherProduct ? sizeof kOtherMagic : sizeof kMagic;
    const std::uint8_t* magic = FileBytes(0, magicBytes);
    if (!magic) {
        m_failedOnMagic = true;
        return Refuse(kMsgNotAnEntityArchive);
    }
    // Index 0 is the stored null reference; LoadEntity finds it here without a look at the
    // directory.
    m_keyOfIndex[0] = kNoEntity;
    m_open = true;
    m_readPosition = 0;
    // ReadRaw stops at m_rawEnd. It is narrowed to the header and then to the directory while each
    // is parsed, so neither parser can run on into other bytes.
    m_rawEnd = m_fileSize;
    if (std::memcmp(magic, otherProduct ? kOtherMagic : kMagic, magicBytes) != 0) {
        m_open = false;
        m_failedOnMagic = true;
        return Refuse(kMsgNotAnEntityArchive);
    }
    m_readPosition = magicBytes;
    ReadUInt32(m_archiveVersion);
    if (otherProduct) {
        if (m_archiveVersion == 0 || m_archiveVersion > kArchiveVersion ||
            m_archiveVersion > static_cast<std::uint32_t>(INT_MAX))
            ThrowEntityArchiveException(kMsgArchiveNewerVersion);
        // This leaves versions 1 and 2, which are reported as too old rather than too new.
        if (m_archiveVersion < kOldestOtherVersion)
            return Refuse(kMsgArchiveTooOld);
    } else if (m_archiveVersion < kOldestVersion || m_archiveVersion > kArchiveVersion) {
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    }
    std::uint32_t directoryOffset = 0, directoryLength = 0, headerLength = 0, headerCrc = 0;
    ReadUInt32(directoryOffset)
        .ReadUInt32(directoryLength)
        .ReadUInt32(headerLength)
        .ReadUInt32(headerCrc);

    const std::uint64_t headerStart = m_readPosition;
    const std::uint8_t* header = FitsIn(headerStart, headerLength, m_fileSize)
                                     ? FileBytes(headerStart, headerLength)
                                     : nullptr;
    if (!header)
        ThrowEntityArchiveException(kMsgArchiveTooShort);
    // The checksum covers the raw bytes and is compared before a field is decoded, so altered
    // bytes are reported as such and not as some odd field value.
    if (UpdateArchiveCrc(0, header, headerLength) != headerCrc)
        return Refuse(kMsgArchiveModified);
    m_rawEnd = headerStart + headerLength;
    ReadHeaderRecord();

    // The first 4 bytes are the directory's checksum, which its stored length leaves out. The sum
    // is taken in 64 bits because a 32-bit offset near its maximum would wrap.
    if (!FitsIn(directoryOffset, 4, m_fileSize) ||
        !FitsIn(directoryOffset + 4ull, directoryLength, m_fileSize))
        ThrowEntityArchiveException(kMsgArchiveTooShort);
    m_readPosition = directoryOffset;
    m_rawEnd = m_fileSize;
    std::uint32_t directoryCrc = 0;
    ReadUInt32(directoryCrc);
    const std::uint8_t* directory = FileBytes(m_readPosition, directoryLength);
    if (!directory)
        ThrowEntityArchiveException(kMsgArchiveTooShort);
    if (UpdateArchiveCrc(0, directory, directoryLength) != directoryCrc)
        return Refuse(kMsgArchiveModified);
    m_rawEnd = m_readPosition + directoryLength;
    ReadDirectory();
    const auto& entries = m_properties->directory;
    // The last entry has the largest index. A negative one would turn into a huge size in the
    // cast.
    if (!entries.empty() && entries.rbegin()->first >= 0)
        m_keyOfIndex.ListUpTo(static_cast<std::size_t>(entries.rbegin()->first), entries.size());

    m_readPosition = headerStart + headerLength;
    m_rawEnd = m_fileSize;
    return true;
}

void EntityArchiveFile::ReadHeaderRecord()
{
    EntityArchiveHeader& header = m_properties->header;
    std::uint32_t version = 0;
    std::uint32_t unicode = 0;
    ReadUInt32(version);
    if (version < kOldestHeaderVersion || version > kHeaderVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    ReadUInt32(unicode);
    // Has to be set before the first string is read, because ReadString picks its form by it.
    header.unicodeStrings = unicode != 0;
    ReadDateTime(header.creationTime).ReadString(header.workstationName);
    ReadString(header.versionText).ReadUInt32(header.hostValue);
    header.projectSettings = CProjectSettings();
    if (version == kHeaderVersion)
        header.projectSettings.Load(*this);
    else
        header.projectSettings.LoadFromOlderHeader(*this, version);
}

void EntityArchiveFile::ReadDirectory()
{
    std::uint32_t version = 0;
    ReadUInt32(version);
    if (version != kDirectoryVersion && version != kDirectoryVersionWithoutIndex)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    std::uint64_t count = 0;
    // The width of the count follows the archive's version, not the directory's own.
    if (m_archiveVersion >= kLongCountVersion) {
        ReadValue(count);
    } else {
        std::uint32_t shortCount = 0;
        ReadUInt32(shortCount);
        count = shortCount;
    }
    const bool indexed = version == kDirectoryVersion;
    const std::size_t entryBytes =
        indexed ? kDirectoryEntryBytes : kDirectoryEntryBytesWithoutIndex;
    // The smallest room the entries can take is checked before the loop starts: with 50 bytes left
    // and 24-byte entries, 50 / 24 = 2, so a count of 3 raises.
    if (count > BytesLeft() / entryBytes)
        ThrowEntityArchiveException(kMsgArchiveTooShort);
    for (std::uint64_t i = 0; i < count; ++i) {
        EntityArchiveDirectoryEntry entry;
        // Without stored indices the entries are numbered from 1 in their order, as 0 stands for
        // null.
        entry.index = static_cast<std::int32_t>(i + 1);
        if (indexed)
            ReadValue(entry.index);
        ReadValue(entry.offset)
            .ReadValue(entry.length)
            .ReadUInt32(entry.type)
            .ReadUInt32(entry.crc);
        // The first of an index counts; entries come in ascending order.
        auto& directory = m_properties->directory;
        directory.try_emplace(directory.end(), entry.index, entry);
    }
}

bool EntityArchiveFile::OpenWriter()
{
    if (m_otherProduct)
        return Refuse(kMsgArchiveInternalCheck);
    if (m_descriptor < 0)
        ThrowFileException(EBADF, m_path);
    // Gives the null key its index in advance, so WriteKey stores 0 for it and uses up no number.
    m_saved[kNoEntity].index = 0;
    m_open = true;
    m_position = 0;
    m_writebackStart = 0;
    m_pending.clear();
    m_pending.reserve(kPendingWriteBytes);
    m_staged.reserve(kStagedRecordBytes);
    WriteRaw(kMagic, sizeof kMagic);
    // Version, directory offset, directory length, header length and header checksum. The zeros
    // are patched later: the last two below, the directory's by WriteDirectory.
    const std::uint32_t fixed[] = {kArchiveVersion, 0, 0, 0, 0};
    WriteRaw(fixed, sizeof fixed);
    // WriteRaw updates every checksum on this stack, so pushing 0 starts one at the current
    // position and popping it ends it.
    m_crcStack.push_back(0);
    WriteHeaderRecord();
    const std::uint32_t headerCrc = m_crcStack.back();
    m_crcStack.pop_back();
    // 28 + 8 = 36, the first byte after the fixed fields. A header that ends at 136 is thus stored
    // with length 100.
    const std::uint64_t headerStart = kHeaderLengthPosition + 8;
    WriteRawAt(kHeaderLengthPosition, static_cast<std::uint32_t>(m_position - headerStart));
    WriteRawAt(kHeaderLengthPosition + 4, headerCrc);

    if (!CArchiveRecordDeflater::IsValidLevel(m_compressionLevel)) {
        // Not open: no directory follows, and the caller discards the file.
        m_open = false;
        return Refuse(kMsgArchiveInternalCheck);
    }
    m_deflater = std::make_unique<CArchiveRecordDeflater>(m_compressionLevel);
    return true;
}

void EntityArchiveFile::WriteHeaderRecord()
{
    EntityArchiveHeader& header = m_properties->header;
    header.unicodeStrings = true;
    header.versionText = kVersionText;
    // Without a database the settings already in the properties are written.
    if (CEntityDatabase* database = GetDatabase())
        header.projectSettings = database->GetProjectSettings();
    // The 1 is the flag that ReadHeaderRecord takes for UTF-16 strings. The fields must keep the
    // order that method reads them in.
    WriteUInt32(kHeaderVersion).WriteUInt32(1).WriteDateTime(header.creationTime);
    WriteString(header.workstationName).WriteString(header.versionText);
    WriteUInt32(header.hostValue);
    header.projectSettings.Save(*this);
}

void EntityArchiveFile::Close()
{
    // A reader, or a writer that is not open, has nothing to finish and just releases what it
    // holds.
    if (!m_open || !IsWriting()) {
        m_open = false;
        m_levels.clear();
        m_depth = 0;
        CloseReadFile();
        return;
    }
    // Cleared first, so that when a step below raises, the destructor does not try to finish the
    // file a second time.
    m_open = false;
    // A save that raised midway can leave these flags and the checksum stack set. The directory
    // would then be staged or dropped instead of written.
    m_inRecord = false;
    m_dryPass = false;
    m_deflater.reset();
    m_crcStack.clear();
    WriteDirectory();
    FlushPending();
    // Cuts off whatever the descriptor's file held beyond the archive's end.
    if (::ftruncate(m_descriptor, static_cast<off_t>(m_position)) != 0)
        ThrowFileException(errno, m_path);
}

void EntityArchiveFile::WriteDirectory()
{
    const std::uint64_t directoryOffset = m_position;
    // Holds the place of the directory's checksum. It is written before the checksum is started
    // and is therefore not covered by it.
    WriteUInt32(0);
    m_crcStack.push_back(0);
    WriteUInt32(kDirectoryVersion).WriteCount(m_properties->directory.size());
    // The entries are laid out whole and written at once.
    std::vector<std::uint8_t> entries(m_properties->directory.size() * kDirectoryEntryBytes);
    std::uint8_t* at = entries.data();
    // Copies field by field, so no struct padding gets into the file; the order is the one
    // ReadDirectory reads.
    const auto put = [&](const auto& value) {
        std::memcpy(at, &value, sizeof value);
        at += sizeof value;
    };
    for (const auto& [index, entry] : m_properties->directory) {
        put(entry.index);
        put(entry.offset);
        put(entry.length);
        put(entry.type);
        put(entry.crc);
    }
    WriteRaw(entries.data(), entries.size());
    const std::uint32_t directoryCrc = m_crcStack.back();
    m_crcStack.pop_back();
    WriteRawAt(directoryOffset, directoryCrc);
    WriteRawAt(kDirectoryFieldPosition, static_cast<std::uint32_t>(directoryOffset));
    // The length leaves out the checksum word. A directory at 1000 with two entries ends at 1072,
    // and 1072 - 1000 - 4 = 68, which is version 4, count 8 and 2 * 28.
    WriteRawAt(kDirectoryFieldPosition + 4,
               static_cast<std::uint32_t>(m_position - directoryOffset - 4));
}

// The archive has no properties afterwards. GetVersion and ReadString allow for that, but loading
// or writing a record needs the directory, so this comes last.
std::unique_ptr<EntityArchiveFileProperties> EntityArchiveFile::DetachProperties()
{
    return std::move(m_properties);
}

bool EntityArchiveFile::GetVersion(int& major, int& minor, int& build)
{
    if (!m_properties)
        return false;
    // "4.2.150" gives 4, 2 and 150; a text that does not yield three numbers gives false.
    return std::sscanf(m_properties->header.versionText.c_str(), "%d.%d.%d", &major, &minor,
                       &build) == 3;
}

void EntityArchiveFile::CheckOtherProductVersion()
{
    int major = 0, minor = 0, build = 0;
    // A version text without three numbers names no newer version: nothing skipped.
    if (!GetVersion(major, minor, build))
        return;
    // Both halves must hold: 4.2.141 turns skipping on, 4.2.140 and 4.1.200 do not.
    if ((major >= 5 || (major == 4 && minor >= 2)) && build > 140) {
        SetSkipUnrecognizedTypes(true);
        CEntityDatabase* database = GetThreadDatabase() ? GetThreadDatabase() : GetDatabase();
        CLogFilePtr(kLogWarning, database)
            .AppendString(MessageText(kMsgOtherProductVersion, major, minor));
    }
}

void EntityArchiveFile::ExpectKeys(const std::vector<CEntityKey>& keys)
{
    // max_element of an empty range returns its end, which must not be dereferenced.
    if (!keys.empty())
        m_saved.ListUpTo(*std::max_element(keys.begin(), keys.end()), keys.size());
}

// False for the null key and for a key already saved, perhaps as a reference of an earlier one; a
// caller may pass overlapping keys without writing a record twice. The flag is ignored, since
// references are followed in any case.
bool EntityArchiveFile::WriteEntity(CEntityKey key, bool)
{
    const SSavedKey* saved = m_saved.Find(key);
    if (key == kNoEntity || (saved && saved->begun))
        return false;
    // SaveEntity must be entered in the dry pass and returns in it. The flag is cleared again on
    // both ways out, or later writes would be swallowed.
    m_dryPass = true;
    try {
        SaveEntity(key);
    } catch (...) {
        m_dryPass = false;
        throw;
    }
    m_dryPass = false;
    return true;
}

EntityArchive& EntityArchiveFile::WriteString(const CString& text)
{
    return WriteStringUnits(text);
}

// In the dry pass this saves the entity behind the key and writes nothing. In the second pass it
// writes the index that the dry pass gave the key.
EntityArchive& EntityArchiveFile::WriteKey(CEntityKey key)
{
    if (!m_dryPass) {
        // A key without an index cannot reach here when Save writes the same
        // keys in both passes; should one, it is stored as null.
        const SSavedKey* saved = m_saved.Find(key);
        return WriteValue(static_cast<std::uint32_t>(saved && saved->index ? *saved->index : 0));
    }
    const SSavedKey* saved = m_saved.Find(key);
    if (key != kNoEntity && !(saved && saved->begun)) {
        SaveEntity(key);
    } else {
        // A key being saved further up: its index is taken now.
        SSavedKey& cycled = m_saved[key];
        if (!cycled.index)
            cycled.index = m_nextIndex++;
    }
    return *this;
}

// Saves depth first: references, then attributes, then the entity's own record. The read reference
// is held throughout, so the references of a whole chain are held at once.
bool EntityArchiveFile::SaveEntity(CEntityKey key)
{
    const CNestingLevel depth(m_saveDepth);
    // Each reference followed is a level of recursion; the limit turns a very long chain into an
    // archive error instead of an exhausted call stack.
    if (m_saveDepth > kMaxReferenceDepth)
        ThrowEntityArchiveException(kMsgArchiveInternalCheck);

    // Set before Save runs, so a reference that leads back here ends in WriteKey instead of
    // recursing without end.
    m_saved[key].begun = true;
    CDtbObjectPtrR<CEntityBase> entity = GetDatabase()->AcquireForRead(key, true);
    if (!entity) {
        SSavedKey& unread = m_saved[key];
        if (!unread.index)
            unread.index = 0;  // every reference to it is stored as null
        return false;
    }
    // The dry pass writes what this entity references first.
    entity->Save(*this);
    // The attributes key is no part of Save. It is visited here so that it has an index when
    // WriteRecord stores it.
    if (entity->GetTypeNumber() != kTypeEntityAttributes) {
        const CEntityKey attributes = StoredAttributesKey(*entity);
        if (attributes != kNoEntity)
            WriteKey(attributes);
    }
    m_dryPass = false;
    // A number is used up even when a reference in a cycle gave the key its
    // index already.
    const std::int32_t next = m_nextIndex++;
    // Looked up afresh instead of being kept from above, because the nested saves have added to
    // the table.
    SSavedKey& saved = m_saved[key];
    if (!saved.index)
        saved.index = next;
    WriteRecord(*saved.index, *entity);
    // The entity that references this one is still in its own dry pass.
    m_dryPass = true;
    return true;
}

// Attributes that are merely the default of the entity's type are stored as null, and loading
// leaves the store record alone for null. Both passes ask here, so they agree on the key.
CEntityKey EntityArchiveFile::StoredAttributesKey(CEntityBase& entity)
{
    CEntityDatabase& database = *GetDatabase();
    const CEntityKey attributes = database.GetEntityStore().GetAttributesKey(entity.GetKey());
    return attributes == database.GetTypeAttributes(entity.GetTypeNumber()) ? kNoEntity
                                                                            : attributes;
}

// A record is its index, its type, what Save writes and the attributes key, gathered in memory and
// deflated as one stream. The directory entry is made first, while m_position is still the place
// where the stream will start; length and checksum are filled in at the end.
void EntityArchiveFile::WriteRecord(std::int32_t index, CEntityBase& entity)
{
    const std::uint32_t type = static_cast<std::uint32_t>(entity.GetTypeNumber());
    // Indices are mostly given in the order records are written.
    auto& directory = m_properties->directory;
    EntityArchiveDirectoryEntry& entry =
        directory
            .try_emplace(directory.end(), index,
                         EntityArchiveDirectoryEntry{index, m_position, 0, type, 0})
            ->second;
    m_inRecord = true;
    m_staged.clear();
    // Staged bytes bypass WriteRaw, so this checksum covers the deflated stream alone. LoadEntity
    // can therefore check it before inflating.
    m_crcStack.push_back(0);
    WriteUInt32(static_cast<std::uint32_t>(index)).WriteUInt32(type);
    entity.Save(*this);
    if (entity.GetTypeNumber() != kTypeEntityAttributes)
        WriteKey(StoredAttributesKey(entity));
    m_inRecord = false;
    const std::span<const std::uint8_t> stream =
        m_deflater->Compress(m_staged.data(), m_staged.size());
    if (stream.empty())
        ThrowEntityArchiveException(kMsgArchiveInternalCheck);
    WriteRaw(stream.data(), stream.size());
    entry.length = stream.size();
    // Clearing a vector keeps its room; swapping with an empty one gives it back.
    if (m_staged.capacity() > kKeptStagingBytes)
        std::vector<std::uint8_t>().swap(m_staged);
    entry.crc = m_crcStack.back();
    m_crcStack.pop_back();
}

EntityArchive& EntityArchiveFile::Write(const void* data, std::size_t byteCount)
{
    // The dry pass drops the bytes: there, the keys that Save names are what counts.
    if (byteCount == 0 || m_dryPass)
        return *this;
    if (!m_inRecord) {
        WriteRaw(data, byteCount);
        return *this;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_staged.insert(m_staged.end(), bytes, bytes + byteCount);
    return *this;
}

void EntityArchiveFile::WriteRaw(const void* data, std::size_t byteCount)
{
    if (byteCount == 0)
        return;
    // The inner minimum keeps the subtraction from wrapping once the position is past the limit.
    // With a limit of 100 and a position of 90, 20 bytes raise because 10 are left.
    if (byteCount > m_sizeLimit - std::min(m_position, m_sizeLimit))
        ThrowEntityArchiveException(kMsgArchiveTooLarge);
    // Emptying the buffer first keeps it from growing, except for a single piece larger than the
    // buffer, which goes in alone and is flushed at once below.
    if (m_pending.size() + byteCount > kPendingWriteBytes)
        FlushPending();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_pending.insert(m_pending.end(), bytes, bytes + byteCount);
    for (std::uint32_t& crc : m_crcStack)
        crc = UpdateArchiveCrc(crc, data, byteCount);
    // FlushPending works out where the buffer belongs from m_position, so the two must move
    // together: both before the bytes are added, or both after.
    m_position += byteCount;
    if (m_pending.size() >= kPendingWriteBytes)
        FlushPending();
}

void EntityArchiveFile::FlushPending()
{
    // The buffer holds the last bytes before m_position: at position 1000 with 300 pending, they
    // go to 700.
    const std::uint64_t start = m_position - m_pending.size();
    std::size_t done = 0;
    while (done < m_pending.size()) {
        // May write less than asked, so the loop goes on with the rest. An interrupted call is
        // repeated, and one that writes nothing is reported as a full disk.
        const ssize_t written = ::pwrite(m_descriptor, m_pending.data() + done,
                                         m_pending.size() - done, static_cast<off_t>(start + done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            ThrowFileException(written < 0 ? errno : ENOSPC, m_path);
        done += static_cast<std::size_t>(written);
    }
    m_pending.clear();
    // Only starts the writing; a descriptor that is no file refuses, which
    // costs nothing.
    if (m_position - m_writebackStart >= kWritebackBytes) {
        ::sync_file_range(m_descriptor, static_cast<off_t>(m_writebackStart),
                          static_cast<off_t>(m_position - m_writebackStart), SYNC_FILE_RANGE_WRITE);
        m_writebackStart = m_position;
    }
}

// Overwrites 4 bytes already counted. Neither the position nor a checksum moves, so the value must
// lie outside any checksum still running.
void EntityArchiveFile::WriteRawAt(std::uint64_t position, std::uint32_t value)
{
    // The patched field may still be buffered, and a later flush must not
    // put the old bytes back over it.
    FlushPending();
    for (;;) {
        const ssize_t written =
            ::pwrite(m_descriptor, &value, sizeof value, static_cast<off_t>(position));
        if (written == static_cast<ssize_t>(sizeof value))
            return;
        if (!(written < 0 && errno == EINTR))
            ThrowFileException(written < 0 ? errno : ENOSPC, m_path);
    }
}

EntityArchive& EntityArchiveFile::ReadString(CString& text)
{
    // Older archives store a byte count and 8-bit characters, which is why the length is checked
    // below against bytes, not 2-byte units.
    if (m_properties && m_properties->header.unicodeStrings)
        return ReadStringUnits(text);
    std::uint32_t length = 0;
    ReadUInt32(length);
    if (length > BytesLeft())
        ThrowEntityArchiveException(kMsgArchiveTooShort);
    std::vector<std::uint8_t> bytes(length);
    Read(bytes.data(), bytes.size());
    text = FromEightBit(bytes);
    return *this;
}

// May load the referenced record, and those it references, before it returns. The stream then
// stands just behind the index again, as each record has its own level.
EntityArchive& EntityArchiveFile::ReadKey(CEntityKey& key)
{
    std::uint32_t index = 0xFFFFFFFF;
    ReadUInt32(index);
    key = LoadEntity(static_cast<std::int32_t>(index));
    return *this;
}

EntityArchive& EntityArchiveFile::Read(void* data, std::size_t byteCount)
{
    if (byteCount == 0)
        return *this;
    if (m_depth == 0) {
        // Outside a record the bytes come straight from the file, as for the header and directory.
        ReadRaw(data, byteCount);
        return *this;
    }
    // A record ends where its stream ends: reading on is damage, never stale bytes.
    SInflateLevel& level = *m_levels[m_depth - 1];
    if (byteCount > level.size - level.position)
        ThrowEntityArchiveException(kMsgArchiveTooShort);
    std::memcpy(data, level.data.data() + level.position, byteCount);
    level.position += byteCount;
    return *this;
}

void EntityArchiveFile::ReadRaw(void* data, std::size_t byteCount)
{
    // The first comparison keeps the subtraction from wrapping.
    if (m_readPosition > m_rawEnd || byteCount > m_rawEnd - m_readPosition)
        ThrowEntityArchiveException(kMsgArchiveTooShort);
    const std::uint8_t* bytes = FileBytes(m_readPosition, byteCount);
    if (!bytes)
        ThrowEntityArchiveException(kMsgArchiveTooShort);
    std::memcpy(data, bytes, byteCount);
    m_readPosition += byteCount;
}

// Gives a pointer into the read window, or null when the range runs past the file. The pointer
// holds until a later call moves the window, so its bytes must be used or copied before anything
// else is read.
const std::uint8_t* EntityArchiveFile::FileBytes(std::uint64_t offset, std::size_t length)
{
    // No bytes are held wherever the file reaches, an empty window or not.
    static constexpr std::uint8_t kNoBytes = 0;
    if (length == 0)
        return offset <= m_fileSize ? &kNoBytes : nullptr;
    // A window of 500 bytes at 1000 does not serve 200 bytes at 1400, as 100 are left there; it is
    // refilled from 1400 on.
    if (offset >= m_windowStart && offset - m_windowStart <= m_windowLength &&
        length <= m_windowLength - (offset - m_windowStart))
        return m_window.data() + (offset - m_windowStart);
    if (m_readDescriptor < 0 || offset > m_fileSize || length > m_fileSize - offset)
        return nullptr;
    // What follows is taken too: it is most likely the next record.
    const std::size_t wanted = static_cast<std::size_t>(std::max<std::uint64_t>(
        length, std::min<std::uint64_t>(kReadWindowBytes, m_fileSize - offset)));
    if (m_window.size() < wanted)
        m_window.resize(wanted);
    m_windowStart = offset;
    // Stays 0 until bytes arrive, so the window never claims bytes of its former place.
    m_windowLength = 0;
    while (m_windowLength < wanted) {
        const ssize_t got =
            ::pread(m_readDescriptor, m_window.data() + m_windowLength, wanted - m_windowLength,
                    static_cast<off_t>(offset + m_windowLength));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            m_windowLength = 0;
            ThrowFileException(errno, m_path);
        }
        // The file ended before the size taken at opening; the result depends on whether the
        // requested part arrived.
        if (got == 0)
            break;
        m_windowLength += static_cast<std::size_t>(got);
    }
    return length <= m_windowLength ? m_window.data() : nullptr;
}

void EntityArchiveFile::CloseReadFile()
{
    if (m_readDescriptor >= 0)
        ::close(m_readDescriptor);
    m_readDescriptor = -1;
    // The buffered bytes belong to the file just closed and must not serve the next one.
    m_windowLength = 0;
}

// The view points into the level's buffer and consumes nothing. Nested records use other buffers,
// so it holds until the next record is inflated at this level.
bool EntityArchiveFile::ViewUnreadRecord(SUnreadRecord& record)
{
    if (IsWriting() || m_depth == 0)
        return false;
    const SInflateLevel& level = *m_levels[m_depth - 1];
    record.data = level.data.data() + level.position;
    record.size = level.size - level.position;
    record.keyBytes = sizeof(std::uint32_t);
    record.countBytes = UsesLongCounts() ? sizeof(std::uint64_t) : sizeof(std::uint32_t);
    // The attributes key that follows every entity but an attributes entity.
    record.trailerBytes = m_archiveVersion >= kAttributesKeyVersion ? sizeof(std::uint32_t) : 0;
    return true;
}

std::uint64_t EntityArchiveFile::BytesLeft()
{
    if (IsWriting())
        return EntityArchive::BytesLeft();
    // Between records the end is that of the part being parsed; inside a record it is the end of
    // the inflated data, so a damaged count is measured against its own record.
    if (m_depth == 0)
        return m_readPosition < m_rawEnd ? m_rawEnd - m_readPosition : 0;
    const SInflateLevel& level = *m_levels[m_depth - 1];
    return level.size - level.position;
}

bool EntityArchiveFile::InflateRecord(SInflateLevel& level, const std::uint8_t* bytes,
                                      std::size_t size)
{
    // Reset before inflating, so that a level whose stream fails has nothing to read.
    level.size = 0;
    level.position = 0;
    const std::uint64_t limit = std::min<std::uint64_t>(
        static_cast<std::uint64_t>(size) * kMaxInflateRatio + kInflateSlack, SIZE_MAX);
    return m_inflater.Inflate(bytes, size, static_cast<std::size_t>(limit), level.data, level.size);
}

// Turns a file index into a database key, loading the record at its first mention. An index that
// cannot be located, read from the file or nested deeper raises. A record that is reached but is
// damaged or unusable is counted as skipped and becomes null, so that the rest still loads.
CEntityKey EntityArchiveFile::LoadEntity(std::int32_t index)
{
    if (const CEntityKey* known = m_keyOfIndex.Find(index))
        return *known;
    const auto found = m_properties->directory.find(index);
    if (found == m_properties->directory.end())
        ThrowEntityArchiveException(kMsgArchiveCorrupt);
    const EntityArchiveDirectoryEntry entry = found->second;
    // An entry with no place or no length, or with the top bit set in either, stands for null and
    // is not counted as skipped.
    if (static_cast<std::int64_t>(entry.offset) <= 0 ||
        static_cast<std::int64_t>(entry.length) <= 0) {
        m_keyOfIndex[index] = kNoEntity;
        return kNoEntity;
    }
    if (!FitsIn(entry.offset, entry.length, m_fileSize))
        ThrowEntityArchiveException(kMsgArchiveTooShort);
    if (m_depth >= kMaxReferenceDepth)
        ThrowEntityArchiveException(kMsgArchiveInternalCheck);

    // Inflated before anything else is read: the records it references
    // move the window on.
    const std::size_t size = static_cast<std::size_t>(entry.length);
    const std::uint8_t* bytes = FileBytes(entry.offset, size);
    if (!bytes)
        ThrowEntityArchiveException(kMsgArchiveTooShort);
    if (m_levels.size() <= m_depth)
        m_levels.push_back(std::make_unique<SInflateLevel>());
    // The levels are held by pointer, so this reference stays good when a nested load adds another
    // level.
    SInflateLevel& level = *m_levels[m_depth];
    // From here on Read and BytesLeft work on this record, until the function is left by any path.
    const CNestingLevel inUse(m_depth);

    const auto skip = [&](int messageId) {
        // Remembered as null, so later references neither try the record again nor count it twice.
        // This also replaces a key entered before a failed load.
        m_keyOfIndex[index] = kNoEntity;
        ++m_skippedRecords;
        if (messageId != 0)
            LogError(MessageText(messageId));
        return kNoEntity;
    };
    if (UpdateArchiveCrc(0, bytes, size) != entry.crc)
        return skip(kMsgArchiveModified);
    // Index and type open every record, so fewer than 8 bytes cannot be one.
    if (!InflateRecord(level, bytes, size) || level.size < 2 * sizeof(std::uint32_t))
        return skip(kMsgArchiveTooShort);
    std::uint32_t storedIndex = 0xFFFFFFFF;
    std::uint32_t type = 0;
    ReadUInt32(storedIndex);
    // Catches an intact record that the directory lists under another index.
    if (storedIndex != static_cast<std::uint32_t>(index))
        return skip(kMsgArchiveModified);
    ReadUInt32(type);
    if (SkipsUnrecognizedTypes() && IsSkippedOtherProductType(type))
        return skip(0);
    CEntityDatabase* database = GetDatabase();
    CEntityKey key = kNoEntity;
    if (!database || !database->CreateEntity(type, key))
        return skip(0);
    m_keyOfIndex[index] = key;  // references back to this record resolve while it loads
    if (!LoadIntoEntity(key, type)) {
        if (database->GetEntityStore().EraseEntities({&key, 1}))
            database->SetModified(true);
        return skip(0);
    }
    if (!IsLoadedUncommitted(type))
        database->GetEntityStore().CommitEntity(key);
    return key;
}

bool EntityArchiveFile::LoadIntoEntity(CEntityKey key, std::uint32_t recordedType)
{
    CEntityDatabase& database = *GetDatabase();
    try {
        // The write reference ends with this block, before the caller erases or commits the
        // entity.
        CDtbObjectPtrW<CEntityBase> entity = database.AcquireForWrite(key);
        if (!entity)
            return false;
        // The types differ when the database made another class for the recorded type; that class
        // then reads the old layout itself.
        if (entity->GetTypeNumber() == static_cast<std::int32_t>(recordedType))
            entity->Load(*this);
        else
            entity->ConvertFrom(*this, static_cast<std::int32_t>(recordedType));
        if (m_archiveVersion >= kAttributesKeyVersion && recordedType != kTypeEntityAttributes) {
            CEntityKey attributes = kNoEntity;
            ReadKey(attributes);
            if (attributes != kNoEntity)
                database.GetEntityStore().SetAttributesKey(key, attributes);
        }
        return true;
    } catch (const CDeprecatedEntityException&) {
        // Dropped without a log line of its own, though LoadEntity still counts it as skipped.
        return false;
    } catch (const CException& error) {
        LogError(ExceptionText(error, kMaxLoggedErrorText));
        return false;
    } catch (const std::bad_alloc&) {
        // Running out of memory costs this one record, not the whole load.
        LogError(MessageText(kMsgNotEnoughMemory));
        return false;
    }
}

void EntityArchiveFile::LogError(const CString& text) const
{
    CLogFilePtr(kLogError, GetDatabase()).AppendString(text);
}

void SaveEntityArchive(CEntityDatabase& database, const CString& path,
                       const std::vector<CEntityKey>& keys, int compressionLevel)
{
    // The archive is written to the temporary descriptor. An exception before Commit leaves this
    // function without the replacement having been asked for.
    CSafeFileReplace target(path);
    {
        EntityArchiveFile archive(&database, target.TempDescriptor(), path, compressionLevel);
        if (!archive.Open())
            std::rethrow_exception(archive.OpenFailure());
        archive.ExpectKeys(keys);
        for (const CEntityKey key : keys)
            archive.WriteEntity(key, true);
        // Called here and not left to the destructor, which would swallow a failed write and let
        // an incomplete file be committed.
        archive.Close();
    }
    target.Commit();
    target.Finish();
}

// Describes why an archive cannot be opened. The text is empty when it opens, and when the file
// lacks this format's magic. Opening covers the header and directory, so damage inside an entity
// record is not noticed here.
CString ArchiveDamage(const CString& path)
{
    EntityArchiveFile probe(nullptr, path);
    if (probe.Open() || probe.FailedOnMagic() || !probe.OpenFailure())
        return {};
    try {
        std::rethrow_exception(probe.OpenFailure());
    } catch (const CException& exception) {
        // "newer or corrupt" leaves the user to guess; the header's version
        // says which, for the archive as a whole.
        CString text = ExceptionText(exception);
        if (probe.FileVersion() > EntityArchiveFile::kArchiveVersion &&
            probe.FileVersion() <= kNewestPlausibleVersion)
            text += " " + MessageText(kMsgArchiveOfNewerVersion, probe.FileVersion(),
                                      kOldestVersion, EntityArchiveFile::kArchiveVersion);
        return text;
    } catch (...) {
    }
    return {};
}

// Loads every entry of the directory and returns the keys in ascending index order, leaving out
// attributes entities and entries that gave null. An entry already loaded through a reference just
// yields its key.
std::vector<CEntityKey> LoadEntityArchive(CEntityDatabase& database, const CString& path,
                                          const ArchiveProgress& progress)
{
    auto archive = std::make_unique<EntityArchiveFile>(&database, path);
    if (!archive->Open(false)) {
        // Only a file without this program's magic may be the other product's.
        if (!archive->FailedOnMagic())
            std::rethrow_exception(archive->OpenFailure());
        auto other = std::make_unique<EntityArchiveFile>(&database, path);
        // When neither magic fits, the first attempt's failure is the one reported.
        if (!other->Open(true))
            std::rethrow_exception(other->FailedOnMagic() ? archive->OpenFailure()
                                                          : other->OpenFailure());
        other->CheckOtherProductVersion();
        archive = std::move(other);
    }
    std::vector<CEntityKey> keys;
    std::size_t unreadable = 0;
    std::vector<std::int32_t> indices;
    for (const auto& [index, entry] : archive->GetProperties()->directory)
        indices.push_back(index);
    std::size_t done = 0;
    for (const std::int32_t index : indices) {
        try {
            const CEntityKey key = archive->LoadEntity(index);
            if (key != kNoEntity &&
                database.GetEntityStore().GetEntityType(key) != kTypeEntityAttributes)
                keys.push_back(key);
        } catch (const CEntityArchiveException& error) {
            // An archive error costs this entry alone; other exceptions end the load.
            CLogFilePtr(kLogError, &database).AppendString(ExceptionText(error));
            ++unreadable;
        }
        // Called for failed entries too, so the count reaches the total.
        if (progress)
            progress(++done, indices.size());
    }
    const std::size_t skipped = archive->SkippedRecords() + unreadable;
    if (skipped != 0)
        CLogFilePtr(kLogError, &database)
            .AppendString(MessageText(kMsgArchiveEntitiesSkipped, static_cast<int>(skipped)));
    // Has to come before DetachProperties, which leaves the archive without them.
    archive->GetProperties()->skippedRecords = skipped;
    database.AddInputFileProperties(
        CountedPtr<CInputFileProperties>(archive->DetachProperties().release()));
    return keys;
}
