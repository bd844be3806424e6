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
