/*
 * Decodes and checks the 37-word header of a native database file, and turns it and the per-type
 * entity counts into rows of text for display. The reader fills both: Read supplies the header,
 * while the case flag and type counts come later from the directory walk. The row methods only
 * format what is stored at that moment, so they show defaults and no types before a load.
 */
#include "Kavrel/KVFileProperties.h"

#include <algorithm>

#include "Core/MessageTable.h"
#include "Database/DatabaseFactory.h"
#include "Kavrel/KVRecordPtr.h"
#include "Kavrel/KavrelMessages.h"

namespace {
constexpr std::int32_t kHeaderWords = 37;

bool IsKnownVersion(std::int32_t version)
{
    return version == 8996 || version == 9994 || version == 9995 || version == 9996;
}

CString Integer(std::int32_t value)
{
    return std::to_string(value);
}
}  // namespace

// Counts and offsets are stored before the checks run, so a refused header can leave new values in
// them.
bool CKVFileHeader::Read(const char* data, std::uint64_t size, std::uint64_t fileSize)
{
    if (!data || size < kBytes)
        return false;
    std::int32_t w[kHeaderWords];
    for (std::int32_t i = 0; i < kHeaderWords; ++i)
        w[i] = KVWordAt(data + 4 * i);
    const std::int32_t version = w[0];
    items = w[1];
    synonyms = w[2];
    variables = w[3];
    systemItems = w[4];
    symbols = w[5];
    headers = w[6];
    strings = w[7];
    reals = w[8];
    // Word pointers are 1-based: pointer p stands for byte (p - 1) * 4, taken
    // as an unsigned 32-bit offset.
    for (int s = 0; s < 6; ++s)
        sectionOffsets[s] =
            static_cast<std::int32_t>((static_cast<std::uint32_t>(w[10 + s]) - 1u) * 4u);
    const std::int32_t units = w[18];
    sourceFileName = TrimmedKVName(data + 80, 16);
    keptWords1[0] = w[24];
    keptWords1[1] = w[25];
    wordsPerEntry = w[26];
    for (int k = 0; k < 5; ++k)
        keptWords2[k] = w[27 + k];
    nameLists = w[32];
    // The subtraction is unsigned so that a pointer of 0 wraps to 4294967292 instead of
    // overflowing; pointer 38 gives byte 148.
    nameListOffset = static_cast<std::int32_t>((static_cast<std::uint32_t>(w[33]) - 1u) * 4u);
    keptWord3 = w[34];
    viewWindows = w[35];
    viewWindowOffset = static_cast<std::int32_t>((static_cast<std::uint32_t>(w[36]) - 1u) * 4u);

    if (!IsKnownVersion(version))
        return false;
    for (const std::int32_t count :
         {items, variables, systemItems, symbols, headers, strings, reals})
        if (count < 0)
            return false;
    // Section 0 is the header itself, so its pointer has to lead to byte 0, as pointer 1 does.
    if (sectionOffsets[0] != 0)
        return false;
    // Offsets from 2 GB up are negative in the signed field, hence the comparison as unsigned
    // values.
    for (int s = 1; s < 6; ++s)
        if (static_cast<std::uint32_t>(sectionOffsets[s]) >= fileSize)
            return false;
    // Scale treats each code other than 25 as millimetres, so other codes have to be stopped here.
    if (units != 1 && units != 25)
        return false;
    versionFlag = version;
    unitsCode = units;
    // The case of the names is not in the header; the directory walk settles it.
    caseFlag = 0;
    return true;
}

bool CKVFileProperties::ShowProperties()
{
    return true;
}

std::vector<CKVFileProperties::SRow> CKVFileProperties::HeaderPageRows() const
{
    const CKVFileHeader& h = header;
    const std::pair<int, std::int32_t> counts[] = {
        {kMsgKVVersionFlag, h.versionFlag},
        {kMsgKVItems, h.items},
        {kMsgKVSynonyms, h.synonyms},
        {kMsgKVVariables, h.variables},
        {kMsgKVSystemItems, h.systemItems},
        {kMsgKVSymbols, h.symbols},
        {kMsgKVHeaders, h.headers},
        {kMsgKVStrings, h.strings},
        {kMsgKVReals, h.reals},
        {kMsgKVNameLists, h.nameLists},
        {kMsgKVViewWindows, h.viewWindows},
    };
    std::vector<SRow> rows;
    for (const auto& [label, value] : counts)
        rows.emplace_back(MessageText(label), Integer(value));
    rows.emplace_back(MessageText(kMsgKVOriginalFileName), h.sourceFileName);
    return rows;
}

std::vector<CKVFileProperties::SRow> CKVFileProperties::DirectoryPageRows() const
{
    std::vector<SRow> rows;
    // The map yields type numbers in ascending order, and the stable sort keeps that order among
    // equal names.
    for (const auto& [type, count] : typeCounts)
        rows.emplace_back(GetEntityTypeName(type), Integer(count));
    // The page's list keeps its rows in the order of their names.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SRow& a, const SRow& b) { return a.first < b.first; });
    return rows;
}

CKVFileProperties::SRow CKVFileProperties::Columns()
{
    return {MessageText(kMsgKVFieldColumn), MessageText(kMsgKVValueColumn)};
}

CString CKVFileProperties::Caption()
{
    return MessageText(kMsgKVPropertiesCaption);
}
