#pragma once
#include "Platform/CString.h"

// The subkeys under the kernel key, built once at load by joining pieces and
// read-only afterwards, so any thread may read them.
struct SRegistryKeys
{
    SRegistryKeys();

    CString versionPrefix;          // 9\   (every key but postProcessors starts with it)
    CString settings;               // 9\Settings
    CString debugSettings;          // 9\Settings\Debug
    CString planDefaults;           // 9\Settings\PlanDefaults
    CString toolDatabase;           // 9\ToolDatabase
    CString catalogues;             // 9\ToolDatabase\Catalogues
    CString dialogData;             // 9\DialogData
    CString dialogPositionAndSize;  // 9\DialogData\DialogPositionAndSize
    CString cutterAnimationDlg;     // 9\DialogData\CutterAnimationDlg
    CString cutterPage;             // 9\DialogData\CutterPage
    CString processManagerDlg;      // 9\DialogData\ProcessManagerDlg
    CString postProcessors;         // PostProcessors
    CString tipWindow;              // 9\DialogData\Window\Tip
    CString mainWindow;             // 9\Window
    CString axesOptions;            // 9\Options\Axes
    CString mouseOptions;           // 9\Options\Mouse
    CString generalOptions;         // 9\Options\General
    CString graphicsOptions;        // 9\Options\Graphics
    CString colourOptions;          // 9\Options\Colors
    CString entityDefaultColours;   // 9\Options\Colors\Entity Default Colors
    CString entityColourFormat;     // ...\Entity Default Colors\%d, a format for a colour number
};

// Built by the load sequence; the release pushed then frees it.
void BuildRegistryKeys();
// The keys built at load (built here when asked for before load).
const SRegistryKeys& RegistryKeys();
// The subkey of one entity colour: entityColourFormat with the number.
CString EntityColourKey(int number);
