/*
 * Builds the shared data exchange globals on first use and keeps them until release, when a
 * cleared flag lets the next call rebuild them.
 */
#include "plans/DataExchange/DataExchangeGlobals.h"

#include <atomic>

#include "Core/ReleaseList.h"

namespace {
SDataExchangeGlobals g_globals;
std::atomic<std::int32_t> g_nextIdentifier{1};
bool g_built = false;
}  // namespace

std::int32_t NextDataExchangeIdentifier()
{
    return g_nextIdentifier++;
}

void BuildDataExchangeGlobals()
{
    if (g_built)
        return;
    // Restarting the counter gives the identifiers 1, 2 and 3 on a rebuild too.
    g_nextIdentifier = 1;
    for (std::int32_t i = 0; i < 10; ++i)
        g_globals.digitPairs[static_cast<std::size_t>(i)] = {i, i};
    for (std::int32_t& identifier : g_globals.identifiers)
        identifier = NextDataExchangeIdentifier();
    g_built = true;
    LibraryReleaseList().Push([] { g_built = false; });
}

const SDataExchangeGlobals& DataExchangeGlobals()
{
    BuildDataExchangeGlobals();
    return g_globals;
}
