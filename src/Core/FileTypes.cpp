/*
 * Classifies paths by matching their extension against the patterns in the document filter texts.
 * DetectFileType takes the type extension of a path and walks kFileTypes; for each row the filter
 * text is looked up, split by ParseDocFilter and compared pattern by pattern. The default
 * extensions go the other way, from a filter entry to its first pattern. Nothing is cached, so
 * each query parses the texts again.
 */
#include "Core/FileTypes.h"

#include <algorithm>
#include <strings.h>

#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/NumberText.h"
#include "Core/Paths.h"

namespace {
struct SFileTypeRow
{
    std::uint32_t filterId;
    // Rows with 0 still take part in the search: a match there ends it with the same answer as no
    // match.
    std::int32_t code;
};

// The filters in the order the readers try them, with their file-type codes.
const SFileTypeRow kFileTypes[] = {
    {kMsgFilterEntityArchive, 16},
    {kMsgFilterIges, 1},
    {kMsgFilterVda, 2},
    {kMsgFilterStl, 3},
    {kMsgFilterText, 0},
    {kMsgFilterRichText, 0},
    {kMsgFilterBitmap, 0},
    {kMsgFilterPng, 0},
    {kMsgFilterMacro, 12},
    {kMsgFilterClData, 6},
    {kMsgFilterRaw, 7},
    {kMsgFilterTri, 9},
    {kMsgFilterTtr, 10},
    {kMsgFilterMachiningTriangles, 11},
    {kMsgFilterMetafile, 0},
    {kMsgFilterDatabase, 8},
    {kMsgFilterVrml, 0},
    {kMsgFilterCatiaV4, 13},
    {kMsgFilterCatiaV5, 14},
    {kMsgFilterParasolid, 15},
    {kMsgFilterSolidWorks, 17},
    {kMsgFilterApt, 18},
    {kMsgFilterRegistry, 0},
    {kMsgFilterMarlstone, 19},
    {kMsgFilterVeldra, 20},
    {kMsgFilterStep, 21},
};

}  // namespace

CString EntryText(const CDocumentFilterSet& filters, const SDocumentFilter& entry)
{
    if ((filters.flags >> 24) != 0)
        return entry.text;
    const char* text = CMessageTable::Main().Find(entry.stringId);
    return text ? text : "";
}

SParsedDocFilter ParseDocFilter(std::string_view text)
{
    SParsedDocFilter filter;
    const std::size_t first = text.find('\n');
    const std::size_t last = text.rfind('\n');
    // For "IGES Geometry\nIGES Files (*.igs)\n*.igs;*.ige" the line feeds are at 13 and 32, and
    // the patterns start at 33. With a single line feed, the text after it becomes both
    // description and patterns; with none, the whole text is patterns.
    if (first != std::string_view::npos) {
        filter.name = CString(text.substr(0, first));
        const std::size_t second = text.find('\n', first + 1);
        filter.description =
            CString(text.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                            : second - first - 1));
        filter.patterns = CString(text.substr(last + 1));
    } else {
        filter.patterns = CString(text);
    }
    if (!filter.patterns.empty())
        filter.patternCount = 1 + static_cast<std::int32_t>(std::count(filter.patterns.begin(),
                                                                       filter.patterns.end(), ';'));
    return filter;
}

// Skips index separators, then cuts at the next one: index 1 of "*.igs;*.ige" leaves "*.ige" and
// gives ".ige", index 2 finds no further ";" and gives the empty text.
CString GetFilterPattern(const SParsedDocFilter& filter, std::int32_t index)
{
    std::string_view rest(filter.patterns);
    for (std::int32_t i = 0; i < index; ++i) {
        const std::size_t at = rest.find(';');
        if (at == std::string_view::npos)
            return {};
        rest.remove_prefix(at + 1);
    }
    if (!rest.empty() && rest[0] == '*')
        rest.remove_prefix(1);
    return CString(rest.substr(0, rest.find(';')));
}

bool FilterMatchesExtension(std::uint32_t filterId, std::string_view extension)
{
    if (filterId == 0)
        return false;
    const char* text = CMessageTable::Main().Find(filterId);
    return text && FilterMatchesExtension(std::string_view(text), extension);
}

bool FilterMatchesExtension(std::string_view filterText, std::string_view extension)
{
    const SParsedDocFilter filter = ParseDocFilter(filterText);
    for (std::int32_t i = 0; i < filter.patternCount; ++i) {
        const CString pattern = GetFilterPattern(filter, i);
        // The sizes are compared first because strncasecmp looks at no more than pattern.size()
        // characters, so ".st" would otherwise match ".stl".
        if (pattern.size() == extension.size() &&
            ::strncasecmp(pattern.data(), extension.data(), pattern.size()) == 0)
            return true;
    }
    return false;
}

CString GetTypeExtension(std::string_view path)
{
    const CString extension = GetExtension(path);
    if (extension.empty())
        return {};
    std::int32_t version = 0;
    // For "model.prt.12" the text "12" parses, and the path is cut to "model.prt". Only one suffix
    // is dropped.
    if (!ParseInteger(std::string_view(extension).substr(1), version))
        return extension;
    return GetExtension(path.substr(0, path.rfind('.')));
}

std::int32_t DetectFileType(std::string_view path)
{
    const CString extension = GetTypeExtension(path);
    // An empty extension must stop here: it would equal the empty pattern that "*" alone leaves.
    if (extension.empty())
        return 0;
    for (const SFileTypeRow& row : kFileTypes)
        if (FilterMatchesExtension(row.filterId, extension))
            return row.code;
    return 0;
}

CString GetDefaultExtension(const CDocumentFilterSet& filters, std::size_t index)
{
    if (index >= filters.entries.size())
        return {};
    const SParsedDocFilter filter = ParseDocFilter(EntryText(filters, filters.entries[index]));
    // The pattern's "*" is gone already; drop the dot after it.
    const CString pattern = GetFilterPattern(filter, 0);
    // The test for empty comes first because substr(1) throws on an empty text.
    return pattern.empty() ? CString() : pattern.substr(1);
}

CString GetDefaultExtensionForType(const CDocumentFilterSet& filters, std::uint32_t code)
{
    // The first entry of the code decides, even when its filter gives an empty extension; later
    // ones are not tried.
    for (std::size_t i = 0; i < filters.entries.size(); ++i)
        if (filters.entries[i].kind == code)
            return GetDefaultExtension(filters, i);
    return {};
}

int SolidWorksDocumentKind(std::string_view path)
{
    // Must stay equal to the code in the kMsgFilterSolidWorks row of kFileTypes.
    constexpr std::int32_t kSolidWorks = 17;
    if (DetectFileType(path) != kSolidWorks)
        return 0;
    const CString extension = GetTypeExtension(path);
    if (::strcasecmp(extension.c_str(), ".sldprt") == 0)
        return 1;
    if (::strcasecmp(extension.c_str(), ".sldasm") == 0)
        return 2;
    return ::strcasecmp(extension.c_str(), ".slddrw") == 0 ? 3 : 0;
}
