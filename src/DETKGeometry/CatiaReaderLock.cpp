/*
 * Owns the one critical section that BuildCatiaReaderLock creates and CatiaReaderLock hands out by
 * reference.
 */
#include "DETKGeometry/CatiaReaderLock.h"

#include "Core/ReleaseList.h"

namespace {
CLoadedGlobal<CCriticalSection> g_lock;
}  // namespace

void BuildCatiaReaderLock()
{
    g_lock.Build();
}

CCriticalSection& CatiaReaderLock()
{
    return g_lock.Get();
}
