#include "Tessellation/Triangulator/ShellFaceSource.h"

#include <atomic>

#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "IGES/IGESTrimmingEntities.h"

namespace {
std::atomic<ShellFaceSource> g_source{nullptr};
}  // namespace

void InstallShellFaceSource(ShellFaceSource source)
{
    g_source.store(source);
}

ShellFaceSource InstalledShellFaceSource()
{
    return g_source.load();
}

bool IsShellFace(const EvaTrimmedSurface& surface)
{
    const ShellFaceSource source = InstalledShellFaceSource();
    if (!source)
        return false;
    const std::int32_t type =
        surface.GetDatabase().GetEntityStore().GetEntityType(surface.GetEntityKey());
    return type == kTypeIGESFace && source(surface);
}
