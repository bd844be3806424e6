#pragma once
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Database/InputFileProperties.h"
#include "Platform/CString.h"

// The header of a native database file, the first 37 words, with the
// section pointers as byte offsets. Defaults until a header is read whole.
struct CKVFileHeader
{
    static constexpr std::size_t kBytes = 148;

    std::int32_t versionFlag = 9996;
    // Names of the file: 0 all lower case, 2 all upper case, 1 mixed.
    std::int32_t caseFlag = 0;
    std::int32_t items = 0;
    std::int32_t synonyms = 0;
    std::int32_t variables = 0;
    std::int32_t systemItems = 0;
    std::int32_t symbols = 0;
    std::int32_t headers = 0;
    std::int32_t strings = 0;
    std::int32_t reals = 0;
    // Byte offsets of sections 0 (the header), 1, the directory, 3, 4 and the
    // data area.
    std::int32_t sectionOffsets[6] = {};
    std::int32_t unitsCode = 1;
    CString sourceFileName;
    std::int32_t keptWords1[2] = {};
    std::int32_t wordsPerEntry = 0;
    std::int32_t keptWords2[5] = {};
    std::int32_t nameLists = 0;
    std::int32_t nameListOffset = 0;
    std::int32_t keptWord3 = 0;
    std::int32_t viewWindows = 0;
    std::int32_t viewWindowOffset = 0;

    // Reads the 37 words at data (size bytes from there to the file's end;
    // fileSize the whole file's) and checks them; false for a short or
    // invalid header, which then leaves the version, units and case as they
    // were.
    bool Read(const char* data, std::uint64_t size, std::uint64_t fileSize);

    std::int32_t DirectoryOffset() const { return sectionOffsets[2]; }
    std::int32_t DataOffset() const { return sectionOffsets[5]; }
    // Millimetres per file unit.
    float Scale() const { return unitsCode == 25 ? 25.4f : 1.0f; }
};

// What a native database file says about itself, and how many entities of
// each type its load made. Its pages are given as rows of text (name, value).
class CKVFileProperties : public CInputFileProperties
{
public:
    using SRow = std::pair<CString, CString>;

    explicit CKVFileProperties(CString path) : CInputFileProperties(std::move(path)) {}

    // The sheet is not shown on this platform: always true.
    bool ShowProperties() override;

    // The twelve header fields in page order.
    std::vector<SRow> HeaderPageRows() const;
    // Type name and count, in the order of the names.
    std::vector<SRow> DirectoryPageRows() const;
    static SRow Columns();
    static CString Caption();

    CKVFileHeader header;
    std::map<std::int32_t, std::int32_t> typeCounts;
};
