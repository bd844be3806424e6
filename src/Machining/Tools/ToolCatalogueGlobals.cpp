#include "Machining/Tools/ToolCatalogueGlobals.h"

#include "Core/ReleaseList.h"

namespace {
CLoadedGlobal<SToolCatalogueGlobals> g_globals;
}  // namespace

void BuildToolCatalogueGlobals()
{
    g_globals.Build();
}

SToolCatalogueGlobals& ToolCatalogueGlobals()
{
    return g_globals.Get();
}
