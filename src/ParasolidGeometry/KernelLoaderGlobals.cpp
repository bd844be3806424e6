/*
 * Holds two process-wide objects, the loaders' shared globals and a separate lock, each with its
 * own build step and its own accessor.
 */
#include "ParasolidGeometry/KernelLoaderGlobals.h"

#include <utility>

#include "Core/Paths.h"
#include "Core/ReleaseList.h"
#include "Core/ThreadHeap.h"

namespace {
CLoadedGlobal<SKernelLoaderGlobals> g_globals;
CLoadedGlobal<CCriticalSection> g_veldraLock;
}  // namespace

SKernelLoaderGlobals::SKernelLoaderGlobals()
    : kernelHeap(new CThreadHeap()), schemaFolder(GetExecutableFolder() + "Schema/")
{
}

SKernelLoaderGlobals::~SKernelLoaderGlobals()
{
    // The member is already null when Release runs, so code reached from that call cannot find the
    // old interface here.
    if (IDocumentManagerInterface* manager = std::exchange(documentManager, nullptr))
        manager->Release();
    delete kernelHeap;
}

void BuildKernelLoaderGlobals()
{
    g_globals.Build();
}

SKernelLoaderGlobals& KernelLoaderGlobals()
{
    return g_globals.Get();
}

void BuildVeldraLoaderLock()
{
    g_veldraLock.Build();
}

CCriticalSection& VeldraLoaderLock()
{
    return g_veldraLock.Get();
}
