#pragma once
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Database/InputFileProperties.h"
#include "Platform/CString.h"

// The Global section's 25 fields, each empty or 0 until read, and the two
// texts by which the originating-system corrections know the file.
struct SIGESGlobalRecord
{
    char parameterDelimiter = ',';
    char recordDelimiter = ';';
    CString senderProductId;
    CString fileName;  // only stored: never used as a path
    CString systemId;
    CString preprocessorVersion;
    std::int32_t integerBits = 0;
    std::int32_t singleMagnitude = 0;
    std::int32_t singleSignificance = 0;
    std::int32_t doubleMagnitude = 0;
    std::int32_t doubleSignificance = 0;
    CString receiverProductId;
    double modelSpaceScale = 0;
    std::int32_t unitFlag = 0;
    CString unitsName;
    std::int32_t lineWeightGradations = 0;
    double maxLineWeightWidth = 0;
    CString generationDate;
    double minimumResolution = 0;
    double maximumCoordinate = 0;
    CString authorName;
    CString authorOrganization;
    std::int32_t versionFlag = 0;
    std::int32_t draftingStandard = 0;
    CString modelDate;
    // Copies of fields 5 and 6, made as soon as both are read.
    CString originatingSystem;
    CString originatingPreprocessor;
};

// What an IGES file says about itself: its Start lines, its Global record
// and how many entities of each type and on each level its directory holds.
// The pages of its property sheet are given as rows of text.
class IGESFileProperties : public CInputFileProperties
{
public:
    using SRow = std::pair<CString, CString>;

    explicit IGESFileProperties(CString path) : CInputFileProperties(std::move(path)) {}

    // Every Start line followed by a line feed.
    CString StartPageText() const;
    // Global fields 3 to 25, label and value.
    std::vector<SRow> GlobalPageRows() const;
    // Type name and count, in the order of the names ("Null" for 0, empty
    // for numbers without a name).
    std::vector<SRow> DirectoryPageRows() const;
    // Level and count in ascending numeric level order.
    std::vector<SRow> LevelPageRows() const;
    // The column headings of the Global and Directory pages, and of the Levels page.
    static SRow FieldColumns();
    static SRow LevelColumns();
    // The sheet's caption.
    static CString Caption();

    std::vector<CString> startLines;
    SIGESGlobalRecord global;
    std::map<std::int32_t, std::int32_t> typeCounts;
    std::map<std::int32_t, std::int32_t> levelCounts;
    // What the load refused: the entities it dropped for a failure of their
    // own (not those dropped with them), and its error messages by id.
    std::int32_t refusedEntities = 0;
    std::map<int, std::int32_t> errorCountsById;
};
