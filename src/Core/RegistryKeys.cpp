/*
 * Joins the settings subkeys once into a single object and hands out references to it.
 * BuildRegistryKeys makes it in the load sequence, and RegistryKeys makes it when asked earlier.
 * Either way its deletion goes onto the library's release list, and references taken before that
 * runs are invalid afterwards.
 */
#include "Core/RegistryKeys.h"

#include <cstdio>

#include "Core/ReleaseList.h"

namespace {
CLoadedGlobal<SRegistryKeys> g_keys;
}  // namespace

// Members are initialised in the order the struct declares them, so a key must be declared after
// the ones it is joined from.
SRegistryKeys::SRegistryKeys()
    : versionPrefix(CString("9") + "\\"), settings(versionPrefix + "Settings"),
      debugSettings(settings + "\\Debug"), planDefaults(settings + "\\PlanDefaults"),
      toolDatabase(versionPrefix + "ToolDatabase"), catalogues(toolDatabase + "\\Catalogues"),
      dialogData(versionPrefix + "DialogData"),
      dialogPositionAndSize(dialogData + "\\DialogPositionAndSize"),
      cutterAnimationDlg(dialogData + "\\CutterAnimationDlg"),
      cutterPage(dialogData + "\\CutterPage"),
      processManagerDlg(dialogData + "\\ProcessManagerDlg"), postProcessors("PostProcessors"),
      tipWindow(dialogData + "\\Window\\Tip"), mainWindow(versionPrefix + "Window"),
      axesOptions(versionPrefix + "Options\\Axes"), mouseOptions(versionPrefix + "Options\\Mouse"),
      generalOptions(versionPrefix + "Options\\General"),
      graphicsOptions(versionPrefix + "Options\\Graphics"),
      colourOptions(versionPrefix + "Options\\Colors"),
      entityDefaultColours(colourOptions + "\\Entity Default Colors"),
      entityColourFormat(entityDefaultColours + "\\%d")
{
}

void BuildRegistryKeys()
{
    g_keys.Build();
}

// The first call builds without a lock, so it must come before threads share the keys.
const SRegistryKeys& RegistryKeys()
{
    return g_keys.Get();
}

CString EntityColourKey(int number)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, RegistryKeys().entityColourFormat.c_str(), number);
    return buffer;
}
