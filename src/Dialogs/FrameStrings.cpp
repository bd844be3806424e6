/*
 * Builds the one shared table of frame marks and hands it out by reference.
 */
#include "Dialogs/FrameStrings.h"

#include "Core/ReleaseList.h"

namespace {
CLoadedGlobal<FrameStringTable> g_strings;
}  // namespace

void BuildFrameStrings()
{
    g_strings.Build();
}

const FrameStringTable& FrameStrings()
{
    return g_strings.Get();
}
