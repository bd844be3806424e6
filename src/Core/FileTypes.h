#pragma once
#include <cstdint>
#include <string_view>

#include "Core/DocumentFilterSet.h"
#include "Platform/CString.h"

// File kinds by extension, through the document filter texts of the string
// table. A filter text has three parts separated by line feeds: the kind's
// name (may be empty), its description for file dialogs and its patterns,
// separated by ";" ("IGES Geometry\nIGES Files (*.igs)\n*.igs;*.ige").
// Everything here is read-only and may be called from any thread.

struct SParsedDocFilter
{
    CString name;
    CString description;
    CString patterns;
    std::int32_t patternCount = 0;  // 1 plus the ";" in patterns; 0 for none
};

SParsedDocFilter ParseDocFilter(std::string_view text);
// The filter text of a set's entry: its string-table text, or its own text
// when the top byte of the set's flags is set.
CString EntryText(const CDocumentFilterSet& filters, const SDocumentFilter& entry);
// Pattern number index with its leading "*" dropped; empty beyond the last.
CString GetFilterPattern(const SParsedDocFilter& filter, std::int32_t index);
// Whether a pattern of the filter, "*" dropped, equals the extension (with
// its dot) ignoring case. The filter is a string-table id (0 matches
// nothing) or its text.
bool FilterMatchesExtension(std::uint32_t filterId, std::string_view extension);
bool FilterMatchesExtension(std::string_view filterText, std::string_view extension);

// The extension a path is classified by, with its dot: an extension that is
// a whole number is a version suffix, and the extension before it counts
// instead ("model.prt.12" gives ".prt", "x.5" the empty text).
CString GetTypeExtension(std::string_view path);
// The file-type code of the first filter of the readers' sequence that
// matches the path's type extension; 0 when none does.
std::int32_t DetectFileType(std::string_view path);
// 1, 2 or 3 for a SolidWorks part, assembly or drawing name, else 0.
int SolidWorksDocumentKind(std::string_view path);

// The first pattern of an entry's filter without "*." ("igs"); empty for an
// index beyond the set or a filter without patterns.
CString GetDefaultExtension(const CDocumentFilterSet& filters, std::size_t index);
// GetDefaultExtension of the first entry of that file-type code.
CString GetDefaultExtensionForType(const CDocumentFilterSet& filters, std::uint32_t code);
