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

// The filters of one kind of file dialog. When the top byte of flags is 0
// the entries' string ids give their texts, otherwise their own texts.
struct CDocumentFilterSet
{
    std::uint32_t flags = 0;
    std::vector<SDocumentFilter> entries;
};

// The filter tables of the file dialogs, built at load in their fixed order
// (the first holds the entity archive filter alone, the last eight empty
// records that are filled at run time); their release is pushed then.
void BuildDocumentFilterTables();
inline constexpr int kDocumentFilterTables = 20;

// The filter set of a dialog kind, 1 to kDocumentFilterTables: the table of
// that number. Built at load, owned by the file-dialog layer.
// Placeholder: the dialog kinds of the file dialogs are not named yet.
const CDocumentFilterSet& GetDocumentFilterSet(int dialogKind);

// Fills an entry's text from its id when it is still empty.
void LoadFilterText(SDocumentFilter& filter);
