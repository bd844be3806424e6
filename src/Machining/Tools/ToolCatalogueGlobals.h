#pragma once
#include "Machining/Tools/ToolDefinitions.h"
#include "Platform/CString.h"
#include "Platform/CriticalSection.h"

// Globals of the tool catalogues, built at load: the text catalogue's
// separators and record-kind words, the empty records, and the lock that
// serialises all catalogue access.
struct SToolCatalogueGlobals
{
    CString fieldSeparator = ";";
    CString secondSeparator = "/";
    CString recordWords[3] = {"W", "A", "V"};  // "W" lines are one kind, "A" and "V" another
    CatalogueRecord emptyRecords[2];
    CToolDefinition unknownTool;
    CCriticalSection catalogueLock;
};

void BuildToolCatalogueGlobals();
SToolCatalogueGlobals& ToolCatalogueGlobals();
