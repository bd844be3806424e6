#include "Host/LanguageResource.h"

#include <dlfcn.h>

#include "Core/ReleaseList.h"

namespace {
CLanguageResourceHolder g_holder;
}  // namespace

void BuildLanguageResourceHolder()
{
    // The resources of the library are compiled in; the host's module needs
    // no handle of its own.
    ++g_holder.useCount;
    LibraryReleaseList().Push([] {
        if (--g_holder.useCount == 0 && g_holder.module) {
            ::dlclose(g_holder.module);
            g_holder.module = nullptr;
        }
    });
}

CLanguageResourceHolder& LanguageResourceHolder()
{
    return g_holder;
}
