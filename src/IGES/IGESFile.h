#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "Core/CountedPtr.h"
#include "Core/EntityKey.h"
#include "Core/TextInputOutputFile.h"
#include "Core/ValueList.h"
#include "Database/EntityBase.h"
#include "IGES/IGESFileProperties.h"
#include "IGES/IGESRecordPtr.h"

class CEntityDatabase;
class LiveWorkUnit;

// The entities the subfigure instances of one file may visit between them;
// an instance whose expansion would pass what is left fails. Definitions
// that place the next one twice double the copies at every level: 20 levels
// made two million copies in 17 s and 1.8 GB. A large assembly places a few
// thousand parts of a few dozen entities each.
inline constexpr std::size_t kSubfigureVisitsPerFile = 250'000;

// The format base of the IGES file; it holds nothing.
class CIGES : public CEntityTypeNumber
{
};

// An IGES file in the fixed ASCII form opened for reading: mapped once and
// cut into fixed-length records, with the readers of its Start, Global,
// Directory Entry and Parameter Data sections and the maps one load keeps.
// Used by the one thread that loads it.
class CIGESFile : public CTextInputOutputFile, public CIGES
{
public:
    // Results of ReadParameterRecord.
    static constexpr int kRecordRead = 0;
    static constexpr int kRecordFailed = 1;
    static constexpr int kLoadStopped = 2;

    // Not open: a file for readers of records made in memory.
    CIGESFile();
    // Maps the file; the caller tests IsOpen.
    explicit CIGESFile(const CString& path);

    // The file-type test on the first six records; sets the record length.
    // The caller has checked that the file holds at least 480 bytes.
    bool Recognise();
    // Reads the Start, Global and Directory Entry sections, creating one
    // entity per directory entry into created (ascending), then checks every
    // created entity's directory keys.
    bool ReadSections(CEntityDatabase& database, EntityList& created);
    // Tells a file whose last line is not its Terminate section, cut short,
    // by the message given (its %llu the last line); false for a whole file.
    bool ReportMissingTerminateSection(int messageId);
    // Assembles one entity's parameter record and has the entity read it:
    // kRecordRead, kRecordFailed or kLoadStopped. Without the ask flag, wrong
    // sequence numbers are only counted. Exceptions of the entity's reader
    // pass to the caller.
    int ReadParameterRecord(CEntityKey key, CEntityDatabase& database, MSet<CEntityKey>& created,
                            bool& ask, std::int32_t& wrongSequenceNumbers);
    // The line of the file, from 1, that the entity's parameters start at,
    // as its directory entry points; 0 when it points nowhere in the file.
    std::uint64_t ParameterFileLine(CEntityKey key) const;

    // The key of a directory number, reserved in the database when new.
    CEntityKey KeyForDirectoryNumber(std::int32_t number);
    // The key of a directory number, 0 when the map has none.
    CEntityKey LookupDirectoryNumber(std::int32_t number) const;
    // Scans the whole map: for messages only, never per entity.
    std::int32_t FindDirectoryNumber(CEntityKey key) const;
    // The colour entity for a directory colour value, made on first use.
    CEntityKey GetColourKey(CEntityDatabase& database, std::int32_t colour);
    // The custom colour entity of a colour definition entity.
    CEntityKey CustomColourKey(CEntityDatabase& database, CEntityKey definitionKey);

    char ParameterDelimiter() const { return m_properties->global.parameterDelimiter; }
    char RecordDelimiter() const { return m_properties->global.recordDelimiter; }
    const SIGESGlobalRecord& Global() const { return m_properties->global; }
    IGESFileProperties& Properties() { return *m_properties; }
    // Hands the properties over at the end of a load; the file is done then.
    std::unique_ptr<IGESFileProperties> TakeProperties() { return std::move(m_properties); }
    // The custom colour entities made so far.
    EntityList CustomColourKeys() const;
    std::uint32_t RecordLength() const { return m_recordLength; }
    CEntityKey SourceKey() const { return m_sourceKey; }
    float UnitFactor() const { return m_unitFactor; }

    // Reads the 25 Global fields from a cursor over the Global section.
    bool ReadGlobalRecord(SIGESGlobalRecord& global, CIGESRecordPtr& record);

    // While it lives, the file is the one its thread loads into the
    // database: the error lines the entities log themselves (after their
    // directory and parameter checks, through IGESBase::LogMessage) go into
    // its list and its counts by id, as the reader's own do.
    class CLoadingScope
    {
    public:
        CLoadingScope(CIGESFile& file, const CEntityDatabase& database);
        ~CLoadingScope();
        CLoadingScope(const CLoadingScope&) = delete;
        CLoadingScope& operator=(const CLoadingScope&) = delete;

    private:
        CIGESFile* m_previousFile;
        const CEntityDatabase* m_previousDatabase;
    };
    // The file its thread loads into the database, or null.
    static CIGESFile* Loading(const CEntityDatabase* database);

    // The entities the file's subfigure instances may still visit between
    // them as they expand: one budget for the file, so that many instances
    // of a large subfigure cannot expand without bound one at a time.
    std::size_t SubfigureVisitsLeft() const { return m_subfigureVisitsLeft; }
    void SpendSubfigureVisits(std::size_t visits)
    {
        m_subfigureVisitsLeft -= std::min(visits, m_subfigureVisitsLeft);
    }

private:
    struct SParameterLines
    {
        std::int32_t first;
        std::int32_t last;
    };

    const char* RecordAt(std::uint64_t index) const;
    bool InFile(const char* record, std::uint64_t bytes) const;
    bool ReadStartSection(const char*& cursor);
    bool ReadGlobalSection(const char*& cursor);
    bool ReadDirectorySection(const char*& cursor, EntityList& created);
    bool ReadDirectoryEntry(const char* first, std::int32_t number, CEntityKey& key);
    bool ReadSequenceNumber(const char* record, std::int32_t& number);
    bool ReadDirectoryInteger(const char* field, std::int32_t& value);
    void ReadDirectoryText(const char* field, CString& text);
    bool ReadGlobalDate(CIGESRecordPtr& record, CString& text);

    std::unique_ptr<IGESFileProperties> m_properties;
    std::uint32_t m_recordLength = 80;
    const char* m_parameterStart = nullptr;
    CEntityDatabase* m_database = nullptr;  // during ReadSections
    std::map<std::int32_t, CEntityKey> m_directory;
    std::map<CEntityKey, SParameterLines> m_parameters;
    std::map<std::int32_t, CEntityKey> m_predefinedColours;
    std::map<CEntityKey, CEntityKey> m_customColours;
    CEntityKey m_sourceKey = kNoEntity;
    float m_unitFactor = 1.0f;
    std::size_t m_subfigureVisitsLeft = kSubfigureVisitsPerFile;
};

// The IGES load's view of the plan that runs it.
struct SIGESLoadRequest
{
    CString fileName;
    bool verboseMessages = false;
    bool suppressDialogs = false;
    // Where the warning of dropped surfaces goes when dialogs are not
    // suppressed; a log warning line when dialogs are, or when it is unset.
    std::function<void(const CString& text)> warnUser;
};

// Maps the type number of a directory entry to the number its entity is
// made under: the accepted numbers stay, every other becomes 0.
std::int32_t FilterIGESType(std::int32_t typeNumber);
