#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Kavrel/KVFile.h"
#include "Kavrel/KVFileProperties.h"
#include "Kavrel/KVRecordPtr.h"

// The reader of a native database file (".dtb", ".hdb"), mapped whole and
// read in place. The first phase (Load, under one process-wide lock) makes
// one named, coloured, uncommitted entity per directory item it knows, a
// source entity with the file's unit scale and one colour definition per
// colour index, and keeps each entity's record as spans of the mapping,
// every span checked to lie inside the file. The second phase (InputEntity)
// lets each entity read its record, commits it, and makes the trimmed
// surfaces that "pctrim" items ask for. A failure of either phase leaves
// nothing it made of the failed part in the store. It must outlive the
// entities' reads. One thread.
class CKVFileReader : public CKVFile
{
public:
    explicit CKVFileReader(const CString& path);
    ~CKVFileReader() override;

    bool CheckHeader() override;
    // False for an invalid header, a directory that is not of 14-word
    // entries, a span outside the file or an entity that cannot be made.
    bool Load(CEntityDatabase& database, EntityList& keys) override;
    // Raises on every failure; the entity then is gone from the store.
    bool InputEntity(CEntityKey key, CEntityDatabase& database, EntityList& extra) override;
    std::unique_ptr<CInputFileProperties> TakeProperties() override;

    // The name is cased as the file's names are (see the header's case
    // flag); subscript 0x20202020 is 0. Null when absent.
    CEntityKey FindItem(const CString& name, std::int32_t subscript) const;
    CEntityKey FindPctrim(std::int32_t subscript) const;
    // Made and committed on first use of the index.
    CEntityKey GetColourEntity(CEntityDatabase& database, std::uint8_t index);

    // The header of the last Load (defaults before one).
    const CKVFileHeader& Header() const;
    const CKVFileProperties* Properties() const { return m_properties.get(); }

private:
    bool ReadKVDatabase(CEntityDatabase& database, EntityList& keys);
    // The record of entry i: its entry, then its body and trailer; none when
    // a span lies outside the file.
    std::optional<CKVRecordPtr> BuildRecord(std::size_t i, const KVDirectoryEntry& entry,
                                            std::int32_t recordType);
    void UpdateCaseFlag(const KVDirectoryEntry& entry, bool first);
    void Forget(CEntityKey key);

    std::unique_ptr<CKVFileProperties> m_properties;
    std::map<CEntityKey, CKVRecordPtr> m_records;
    std::map<std::pair<CString, std::int32_t>, CEntityKey> m_names;
    std::map<std::uint8_t, CEntityKey> m_colours;
    std::vector<CEntityKey> m_made;  // of the first phase, for its failure
};

// The maker that the loader's step and probe open files with.
std::unique_ptr<CKVFile> MakeKVFileReader(const CString& path);

// The entity type number of a record type, 0 for none.
std::int32_t MapKVRecordType(std::int32_t recordType, std::int32_t versionFlag);

// Body and trailer words of a record.
struct SKVRecordLength
{
    std::int64_t body = 0;
    std::int64_t trailer = 0;
};
// a and b are the entry's counts plus one (0 when not positive). The NURB
// records size themselves from their body's first words, given in
// firstWords (three for type 21, five for 22; none otherwise).
SKVRecordLength KVRecordLength(std::int32_t recordType, std::int64_t a, std::int64_t b,
                               std::int32_t versionFlag, const std::int32_t* firstWords);

CString GetKVItemName(const KVDirectoryEntry& entry);

// A committed 1100 entity over surface and boundary, with the surface's
// source, flag and attributes.
CEntityKey CreateKVTrimmedSurface(CEntityDatabase& database, CEntityKey surfaceKey,
                                  CEntityKey boundaryKey);
