/*
 * Holds one atomic function pointer, so storing and loading it on different threads cannot tear.
 */
#include "Evaluator/TrimmingCurveSource.h"

#include <atomic>

namespace {
std::atomic<TrimmingCurveSource> g_source{nullptr};
}  // namespace

void InstallTrimmingCurveSource(TrimmingCurveSource source)
{
    g_source.store(source);
}

TrimmingCurveSource InstalledTrimmingCurveSource()
{
    return g_source.load();
}
