/*
 * Keeps one process-wide library pointer, null until installed and never deleted here.
 */
#include "DETKGeometry/DetkLibrary.h"

#include <atomic>

namespace {
std::atomic<IDetkLibrary*> g_library{nullptr};
}

IDetkLibrary* InstalledDetkLibrary()
{
    return g_library.load();
}

void InstallDetkLibrary(IDetkLibrary* library)
{
    g_library.store(library);
}
