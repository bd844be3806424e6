#include "Kavrel/NativeReaderGlobals.h"

#include "Core/MathConstants.h"
#include "Core/ReleaseList.h"

namespace {
double g_halfPi = 0;
CLoadedGlobal<CCriticalSection> g_lock;
}  // namespace

void BuildNativeReaderGlobals()
{
    g_halfPi = HalfPi;
    g_lock.Build();
}

double NativeReaderHalfPi()
{
    return g_halfPi;
}

CCriticalSection& NativeReaderLock()
{
    return g_lock.Get();
}
