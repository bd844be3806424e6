#pragma once
#include <cstdint>
#include <vector>

#include "Platform/CString.h"

// One filter of a file dialog: a string-table id, its text (empty until
// first needed) and the file kind it stands for.
struct SDocumentFilter
{
    std::uint32_t stringId = 0;
    CString text;
    std::uint32_t kind = 0;
};

// One file type of the file dialogs: its id and its filters. A custom type
// (an id of 2^24 and above, so the top byte of flags is set) takes its
// entries' own texts, any other the string-table texts of their ids.
struct CDocumentFilterSet
{
    std::uint32_t flags = 0;  // the file-type id
    std::vector<SDocumentFilter> entries;
};

// The first custom file-type id; the eight custom types are this times 1, 2,
// 4, 8, 16, 32, 48 and 64.
inline constexpr std::uint32_t kCustomFileType = 1u << 24;

// The file-type table of the file dialogs, built at load in its fixed order
// (ids 0 to 5, 7, 9, 10, 8, 11 to 19, then the eight custom types, each with
// one empty entry that callers fill at run time); its release is pushed then.
void BuildDocumentFilterTables();
inline constexpr int kDocumentFilterTables = 27;

// The file type at a position of the table, 1 to kDocumentFilterTables.
const CDocumentFilterSet& GetDocumentFilterSet(int position);
// The file type of an id; an empty record for an id the table lacks.
const CDocumentFilterSet& FindFileTypeRecord(std::uint32_t id);
// Stores the description of a custom type, entry code 0; false, storing
// nothing, for an id that has no custom record. The texts are program-wide
// and unlocked: the file dialogs run on the user-interface thread alone.
bool SetCustomFileTypeText(std::uint32_t id, const CString& description);

// Fills an entry's text from its id when it is still empty.
void LoadFilterText(SDocumentFilter& filter);
