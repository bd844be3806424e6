#pragma once
#include <cstdint>

#include "Core/ValueList.h"
#include "Platform/CString.h"

class CCutterDefinition;
struct CHolderSegment;

// What the tool definitions ask of the loaded tool catalogues: copies of
// catalogue items by catalogue name (exact, case-sensitive) and item number,
// and the evaluation of a holder-stacking expression in the catalogues' own
// macro run. The tool database manager implements it and is installed at
// load; until then every look-up finds nothing. Any thread may call it; the
// implementation serialises its look-ups.
class IToolCatalogueLookup
{
public:
    virtual ~IToolCatalogueLookup() = default;
    // False, output untouched, when the catalogue or the item is missing.
    virtual bool FindHolderSegment(const CString& catalogue, std::int32_t id,
                                   CHolderSegment& segment) = 0;
    virtual bool FindCutter(const CString& catalogue, std::int32_t id,
                            CCutterDefinition& cutter) = 0;
    // False when the expression does not compile or the run is stopped; a
    // run-time error of the expression raises the macro run-time error.
    virtual bool EvaluateRealList(const CString& expression, RealList& result) = 0;
};

// The installed look-up, or one that holds no catalogue.
IToolCatalogueLookup& ToolCatalogues();
// Null puts back the one that holds no catalogue. Not owned.
void InstallToolCatalogues(IToolCatalogueLookup* lookup);
