#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "Database/InputFileProperties.h"
#include "Platform/CString.h"

struct SDetkHeader;

// The header of a CATIA file as the reader keeps it.
struct DETKFileHeader
{
    // Replaces every field from the library's header; a null header changes
    // nothing.
    void Fill(const SDetkHeader* header);

    std::int32_t descriptionCount = 0;
    std::vector<CString> descriptions;
    CString implementationLevel, name, timeStamp;
    std::int32_t authorCount = 0;
    std::vector<CString> authors;
    std::int32_t organisationCount = 0;
    std::vector<CString> organisations;
    CString preprocessorVersion, originatingSystem, authorization;
    std::int32_t schemaIdentifierCount = 0;
    std::vector<CString> schemaIdentifiers;
    CString lengthUnit, angleUnit;
    double lengthConversion = 0, angleConversion = 0;
    std::int32_t lengthUnitCode = 2;  // 2 millimetres, 1 inches
    CString fileVersion;
};

// A CATIA file's properties: its path and header, shown as label and value
// rows.
class DETKFileProperties : public CInputFileProperties
{
public:
    explicit DETKFileProperties(CString path) : CInputFileProperties(std::move(path)) {}

    using SRow = std::pair<CString, CString>;
    // The rows in the order they are shown; a list shows its label on its first
    // row only, and an empty list shows no row.
    std::vector<SRow> Rows() const;
    static CString Caption();

    DETKFileHeader header;
};
