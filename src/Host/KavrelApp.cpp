#include "Host/KavrelApp.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

#include "Core/ApplicationTitle.h"
#include "Core/FaultTranslator.h"
#include "Core/MemoryStatus.h"
#include "Core/NumberText.h"
#include "Core/ReleaseList.h"
#include "Core/ThreadHeap.h"
#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Platform/Debugger.h"

namespace {
CLoadedGlobal<CProgramDLLApp> g_app;
constexpr const char* kDistanceUnits = "DistanceUnits";
}  // namespace

CKLVApp::CKLVApp(CString appName) : m_appName(std::move(appName))
{
    SetThreadName(kCurrentThread, "U_Intrfce");
    // Hardware faults become exceptions only inside the guards of the exported
    // calls and the worker threads; the crash report filter of the load
    // sequence covers the rest of the process.
    m_previousNewHandler = std::set_new_handler(OutOfMemoryNewHandler);
    OutputDebugText("Kavrel v9.0.060 from VLD\n");
}

CKLVApp::~CKLVApp()
{
    // The handler lives in this library: a host that goes on after unloading
    // it must not be left calling into unmapped code.
    if (std::get_new_handler() == OutOfMemoryNewHandler)
        std::set_new_handler(m_previousNewHandler);
}

bool CKLVApp::InitInstance()
{
    return true;
}

int CKLVApp::ExitInstance()
{
    return 0;
}

CGLBaseApp::~CGLBaseApp() = default;

namespace {
// The system's mouse: no window system is asked, so the views' usual
// three-button mouse is assumed.
constexpr int kSystemMouseButtons = 3;
constexpr int kMouseTypeTwoButtons = 1;
constexpr int kMouseTypeThreeButtons = 2;

struct SMouseBinding
{
    std::int32_t key;
    std::int32_t threeButtons;
    std::int32_t twoButtons;
};

// The actions of the combinations that have one; the middle button's Shift
// and Ctrl rows swap for a SolidWorks mouse in three-button mode.
constexpr std::int32_t kMiddleShift = CGLBaseApp::kMiddleButton | CGLBaseApp::kShift;
constexpr std::int32_t kMiddleCtrl = CGLBaseApp::kMiddleButton | CGLBaseApp::kCtrl;
constexpr SMouseBinding kMouseBindings[] = {
    {0x0001, 1, 1},       {0x0009, 2, 2},   {0x000D, 3, 3}, {0x1001, 21, 21},
    {0x1005, 24, 24},     {0x1009, 23, 23}, {0x0010, 6, 0}, {kMiddleShift, 10, 0},
    {kMiddleCtrl, 14, 0}, {0x001C, 5, 0},   {0x0002, 9, 6}, {0x0006, 13, 10},
    {0x000A, 15, 14},     {0x000E, 16, 5},  {0x0020, 5, 0}, {0x0040, 4, 0},
};
}  // namespace

void CGLBaseApp::LoadMouseSettings()
{
    LoadMouseSettings(kSystemMouseButtons);
}

void CGLBaseApp::LoadMouseSettings(int systemMouseButtons)
{
    const CRegistrySettings& settings = CGLBaseAppSettings::Instance();
    const CString& key = RegistryKeys().mouseOptions;
    m_solidWorksMouse = settings.ReadInt(key, "SolidWorksMouse", 0) != 0;
    const std::int32_t type = settings.ReadInt(key, "MouseType", 0);
    m_twoButtonMouse =
        type == kMouseTypeTwoButtons || (type != kMouseTypeThreeButtons && systemMouseButtons < 3);
    m_mouseBindings.clear();
    for (const std::int32_t button :
         {kLeftButton, kRightButton, kMiddleButton, kFirstExtraButton, kSecondExtraButton})
        for (const std::int32_t modifiers : {0, kShift, kCtrl, kAlt, kAlt | kShift, kAlt | kCtrl,
                                             kAlt | kCtrl | kShift, kCtrl | kShift})
            m_mouseBindings[button | modifiers] = 0;
    for (const SMouseBinding& binding : kMouseBindings)
        m_mouseBindings[binding.key] = m_twoButtonMouse ? binding.twoButtons : binding.threeButtons;
    if (m_solidWorksMouse && !m_twoButtonMouse)
        std::swap(m_mouseBindings[kMiddleShift], m_mouseBindings[kMiddleCtrl]);
}

namespace {
bool SameSwitch(const CString& parameter, std::string_view name)
{
    return parameter.size() == name.size() &&
           std::equal(parameter.begin(), parameter.end(), name.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}
}  // namespace

void CProgramCommandLineInfo::ParseParam(const CString& parameter, bool isFlag, bool isLast)
{
    if (isFlag && SameSwitch(parameter, "DebugOutput"))
        debugOutput = true;
    else if (isFlag && SameSwitch(parameter, "NoSplash"))
        noSplash = true;
    else if (isFlag && SameSwitch(parameter, "MakeInitialToolDBs"))
        makeInitialToolDatabases = true;
    else if (isFlag && SameSwitch(parameter, "ToolDatabaseEditor"))
        toolDatabaseEditor = true;
    else if (isFlag && SameSwitch(parameter, "Language"))
        languagePending = true;
    else if (debugOutput)
        debugOutput = false;
    else if (languagePending) {
        language = parameter;
        languagePending = false;
    } else if (!isFlag && shellCommand == EShellCommand::kFileNew && !fileName.empty() &&
               secondFileName.empty())
        secondFileName = parameter;
    else if (isFlag)
        ParseFrameworkFlag(parameter);
    else
        ParseFrameworkPlain(parameter);
    ParseLast(isLast);
}

void CProgramCommandLineInfo::ParseFrameworkFlag(const CString& flag)
{
    if (flag == "pt")
        shellCommand = EShellCommand::kFilePrintTo;
    else if (flag == "p")
        shellCommand = EShellCommand::kFilePrint;
    else if (SameSwitch(flag, "Register") || SameSwitch(flag, "Regserver"))
        shellCommand = EShellCommand::kAppRegister;
    else if (SameSwitch(flag, "Unregister") || SameSwitch(flag, "Unregserver"))
        shellCommand = EShellCommand::kAppUnregister;
    else if (flag == "dde")
        shellCommand = EShellCommand::kFileDDE;
    else if (SameSwitch(flag, "Embedding")) {
        runEmbedded = true;
        showSplash = false;
    } else if (SameSwitch(flag, "Automation")) {
        runAutomated = true;
        showSplash = false;
    }
}

void CProgramCommandLineInfo::ParseFrameworkPlain(const CString& parameter)
{
    const bool printTo = shellCommand == EShellCommand::kFilePrintTo;
    if (fileName.empty())
        fileName = parameter;
    else if (printTo && printerName.empty())
        printerName = parameter;
    else if (printTo && driverName.empty())
        driverName = parameter;
    else if (printTo && portName.empty())
        portName = parameter;
}

void CProgramCommandLineInfo::ParseLast(bool isLast)
{
    if (!isLast)
        return;
    if (shellCommand == EShellCommand::kFileNew && !fileName.empty())
        shellCommand = EShellCommand::kFileOpen;
    showSplash = !runEmbedded && !runAutomated;
}

CKavrelApp::CKavrelApp() : CGLBaseApp(GetApplicationTitle()) {}

CKavrelApp::~CKavrelApp()
{
    DestroyThreadHeap();
    m_databaseTemplate = nullptr;
}

int CKavrelApp::ExitInstance()
{
    const std::int32_t unit = LengthUnitIndex.load();
    const CRegistrySettings& settings = CRegistrySettings::Instance();
    // Only a change is written: the unit the library always starts with needs
    // no entry, and an unload rewrites no settings file for nothing.
    if (settings.ReadInt(RegistryKeys().settings, kDistanceUnits, 0) != unit)
        settings.WriteInt(RegistryKeys().settings, kDistanceUnits, unit);
    return 0;
}

void BuildApplicationObject()
{
    g_app.Build();
}

CKavrelApp* TheApp()
{
    return g_app.Pointer();
}

CMultiDocTemplate* DatabaseDocTemplate()
{
    const CKavrelApp* app = TheApp();
    return app ? app->GetDatabaseTemplate() : nullptr;
}
