#pragma once
#include <cstdint>

#include "Core/DocumentFilterSet.h"
#include "Platform/CString.h"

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
