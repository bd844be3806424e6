#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Database/InputFileProperties.h"

// What a VDA-FS file says about itself: its header cards and how many element
// statements of each type it holds ("TMAT" under 124). The pages of its
// property sheet are given as rows of text.
class VDAFileProperties : public CInputFileProperties
{
public:
    using SRow = std::pair<CString, CString>;

    explicit VDAFileProperties(CString path) : CInputFileProperties(std::move(path)) {}

    // Emptied by each file pass before it reads.
    void Clear();

    // The fifteen labelled header texts, then the further cards in file order.
    std::vector<SRow> HeaderPageRows() const;
    // Type name and count, in the order of the names.
    std::vector<SRow> DirectoryPageRows() const;
    static SRow FieldColumns();
    static CString Caption();

    // Index i of 1 to 20: columns 21 to 72 of header card i, as they stand.
    std::array<CString, 21> headerTexts;
    // Header cards 21 on: columns 1 to 19 and 21 to 72, trailing blanks gone.
    std::vector<SRow> furtherCards;
    std::map<std::int32_t, std::int32_t> typeCounts;
    // Elements whose input failed: left out of what the file gave.
    std::int32_t refusedElements = 0;
};
