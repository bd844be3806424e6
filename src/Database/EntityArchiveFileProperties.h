#pragma once
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Database/ProjectSettings.h"
#include "Database/InputFileProperties.h"
#include "Platform/CString.h"
#include "Platform/OleDateTime.h"

// The header record of a database archive: who wrote it, when, and the
// project settings of the database it came from.
struct EntityArchiveHeader
{
    // New headers: UTF-16 strings, written now on this computer.
    EntityArchiveHeader();

    bool unicodeStrings = true;  // false: 8-bit strings in the archive
    COleDateTime creationTime;   // local time
    CString workstationName;     // at most 15 characters
    CString versionText = "1,0,0,0";
    std::uint32_t hostValue = 0;  // the host's, stored and read back unchanged
    CProjectSettings projectSettings;
};

// Where the record of one entity lies in an archive. Offset or length not
// positive (as signed numbers): the entity is not in the file.
struct EntityArchiveDirectoryEntry
{
    std::int32_t index = 0;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::uint32_t type = 0;
    std::uint32_t crc = 0;
};

// What a database archive holds: its header record and its directory. The
// archive file fills it; the database keeps it once the archive is loaded.
// Used by one thread at a time.
class EntityArchiveFileProperties : public CInputFileProperties
{
public:
    explicit EntityArchiveFileProperties(CString path);

    // The number of records of each entity type, by ascending type number.
    std::map<std::uint32_t, std::int32_t> CountRecordsPerType() const;
    // The rows of the contents page: the type's display name and its count.
    std::vector<std::pair<CString, CString>> ContentRows() const;
    // The creation time in the locale's long form; empty for a null date,
    // "Invalid DateTime" for an invalid one.
    CString CreationTimeText() const;

    EntityArchiveHeader header;
    std::map<std::int32_t, EntityArchiveDirectoryEntry> directory;
    // The records a load left out, damaged or of a kind this build does not
    // know: a database saved again over its file would lose them.
    std::size_t skippedRecords = 0;
};

// The computer's name as archives record it, at most 15 characters; empty
// when the system does not tell.
CString GetWorkstationName();
// Now, in local time, as an automation date.
COleDateTime CurrentLocalDateTime();
