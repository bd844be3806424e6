#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "Platform/CString.h"

// Catalogue-level records of cutters, holders and tools.
// Placeholder: only the empty records exist yet; reading and writing catalogues arrive with the
// tool catalogues.

struct CCutterDefinition
{
    CString name;
    std::vector<double> reals;
    CString text;
};

struct CHolderDefinition
{
    CString name;
    std::vector<double> reals;
    std::vector<CString> strings;
    std::vector<std::int32_t> integers;
    std::map<CString, std::int32_t> ids;
};

// What the tool database manager answers for a name it does not hold.
struct CToolDefinition
{
    CString name;
    CString database;
    std::int32_t number = -1;
    std::int32_t flags[2] = {1, 0};
    CCutterDefinition cutter;
    CHolderDefinition holder;
};

struct CatalogueRecord
{
    CString first;
    CString second;
    std::vector<double> reals;
};
