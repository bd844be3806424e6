/*
 * Keeps one global splash pointer, which callers may set by reference and a release callback
 * deletes and nulls.
 */
#include "Host/SplashWindow.h"

#include <utility>

#include "Core/ReleaseList.h"

namespace {
CSplashWindow* g_splash = nullptr;
}  // namespace

void BuildSplashWindowPointer()
{
    g_splash = nullptr;
    LibraryReleaseList().Push([] { delete std::exchange(g_splash, nullptr); });
}

CSplashWindow*& SplashWindow()
{
    return g_splash;
}
