#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "Core/EntityKey.h"
#include "Core/TextInputOutputFile.h"
#include "Core/ValueList.h"
#include "Database/EntityBase.h"

class CEntityDatabase;
class CGeometryBase;
class CInputFileProperties;
class CVDARecordPtr;
class VDAFileProperties;

// The type numbers the keyword table gives statements that make no entity.
inline constexpr std::int32_t kVDAKeywordHeader = 8503;
inline constexpr std::int32_t kVDAKeywordEnd = 8504;
inline constexpr std::int32_t kVDAKeywordBeginSet = 8505;
inline constexpr std::int32_t kVDAKeywordEndSet = 8506;

// The VDA-FS side of the format classes; holds nothing.
class CVDA : public CEntityTypeNumber
{
};

// A VDA-FS 2.0 file of 80-column cards, mapped for reading, as the loader
// drives it: the header as the format check, the file pass that makes one
// empty named entity per element statement and keeps its parameter cards as
// a record, then each element's input from its record, names resolving to
// the keys of the file pass. Reading never goes past the mapping. One thread.
class CVDAFile : public CTextInputOutputFile, public CVDA
{
public:
    // Closed, reading nothing: for readers that stand in for the file.
    CVDAFile();
    // Maps the file; one that cannot be mapped reads as empty.
    explicit CVDAFile(const CString& path);
    ~CVDAFile() override;

    // The header statement and cards at the start: the format check.
    virtual bool ReadHeader();
    // The file pass: makes the entities of the elements, their keys in the
    // file's order. When it fails (5306, 5305 or 5307), what it made is
    // deleted again.
    virtual bool Read(CEntityDatabase& database, EntityList& keys);
    // The entity of key reads its element's record (its VDA-FS input);
    // further entities it makes go to extra. A bad record raises
    // CVDARecordException.
    virtual bool InputRecord(CGeometryBase& entity, CEntityKey key, EntityList& extra);
    virtual std::unique_ptr<CInputFileProperties> TakeProperties();

    // The key of the first element of the name; the null key for none.
    virtual CEntityKey KeyOfName(const CString& name) const;
    // The record of an element; null for a key the file pass did not make.
    CVDARecordPtr* RecordOf(CEntityKey key) const;
    // Null once taken.
    const VDAFileProperties* Properties() const { return m_properties.get(); }
    std::int32_t LastSequenceNumber() const { return m_lastSequence; }
    // The statement name of the element of key; empty for none.
    CString NameOf(CEntityKey key) const;

private:
    std::int32_t Column(const char* p) const;
    char At(const char* p) const { return p < m_end ? *p : '\0'; }
    void SkipBetweenCards();
    bool ReadStatementName();
    bool ExpectCharacter(char expected);
    bool LookupKeyword();
    void ReadSequenceNumber();
    bool ReadStatementHead();
    bool ReadHeaderAt();
    bool ReadElements(CEntityDatabase& database, EntityList& keys);
    void GatherParameters(CVDARecordPtr& record);
    bool ReadTrailer();
    void EraseElements(CEntityDatabase& database, EntityList& keys);

    const char* m_begin = nullptr;
    const char* m_end = nullptr;
    const char* m_pos = nullptr;
    std::int32_t m_lastSequence = -1;
    const char* m_cardStart = nullptr;
    std::int32_t m_elementType = 0;
    CString m_statementName;
    std::unique_ptr<VDAFileProperties> m_properties;
    std::map<CString, CEntityKey> m_names;
    std::map<CEntityKey, std::shared_ptr<CVDARecordPtr>> m_records;
    std::vector<CEntityKey> m_made;  // by the last file pass
};

// The reader of a path; none until the library installs the file reader.
// Any thread.
using VDAFileMaker = std::unique_ptr<CVDAFile> (*)(const CString& path);
void InstallVDAFileMaker(VDAFileMaker maker);
std::unique_ptr<CVDAFile> OpenVDAFile(const CString& path);
// The maker of the library: the file reader of this folder.
std::unique_ptr<CVDAFile> MakeVDAFile(const CString& path);
