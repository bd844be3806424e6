/*
 * Carries the application object from library load to unload and runs the stand-alone start-up on
 * it. InitInstance parses the arguments, loads the settings, makes the document templates and
 * opens the named files, in that order, because each step reads members the earlier ones filled.
 * The library edition overrides InitInstance, so its templates stay null and DatabaseDocTemplate
 * answers null there. The distance unit is kept in process-wide values that SetDistanceUnit
 * changes together and ExitInstance compares with the stored setting.
 */
#include "Host/KavrelApp.h"

#include <algorithm>
#include <iterator>
#include <langinfo.h>
#include <optional>
#include <cctype>
#include <string_view>
#include <utility>

#include "Core/ApplicationTitle.h"
#include "Core/FaultTranslator.h"
#include "Core/MemoryStatus.h"
#include "Core/DecimalSettings.h"
#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Database/EntityDatabase.h"
#include "Dialogs/GraphicsFrameModel.h"
#include "Core/NumberText.h"
#include "Core/ReleaseList.h"
#include "Core/ThreadHeap.h"
#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Core/ProgramSettings.h"
#include "Core/MessageTable.h"
#include "Dialogs/OptionsPages.h"
#include "Host/HostMessages.h"
#include "Machining/Tools/ToolDatabaseManager.h"
#include "Platform/Debugger.h"
#include "plans/Framework/UserInterfaceService.h"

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

// A handler that someone else installed since the constructor ran is left in place; only this
// library's own is replaced by the one found at construction.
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

// One row gives a binding key its action number for each kind of mouse; 0 is the value of a
// combination without an action.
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
// Keys are sums of button and modifier bits: 0x000D is left 0x0001 with Shift 0x0004 and Ctrl
// 0x0008, action 3 on either mouse. With two buttons the right button takes over the middle
// button's actions: 0x0002 gives 9 with three buttons but 6 with two, the action 0x0010 has
// otherwise.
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
    // A stored type of 1 or 2 decides alone; with another value, such as the default 0, the button
    // count does. The overload without an argument passes 3, so there only a stored 1 selects the
    // two-button table.
    m_twoButtonMouse =
        type == kMouseTypeTwoButtons || (type != kMouseTypeThreeButtons && systemMouseButtons < 3);
    m_mouseBindings.clear();
    // Five buttons times eight modifier sets give the 40 keys. Each starts at 0, so a combination
    // missing from the table is still present in the map, and nothing survives from an earlier
    // load.
    for (const std::int32_t button :
         {kLeftButton, kRightButton, kMiddleButton, kFirstExtraButton, kSecondExtraButton})
        for (const std::int32_t modifiers : {0, kShift, kCtrl, kAlt, kAlt | kShift, kAlt | kCtrl,
                                             kAlt | kCtrl | kShift, kCtrl | kShift})
            m_mouseBindings[button | modifiers] = 0;
    for (const SMouseBinding& binding : kMouseBindings)
        m_mouseBindings[binding.key] = m_twoButtonMouse ? binding.twoButtons : binding.threeButtons;
    // After the swap Shift with the middle button gives 14 and Ctrl gives 10. In two-button mode
    // both rows are 0, so there is nothing to exchange.
    if (m_solidWorksMouse && !m_twoButtonMouse)
        std::swap(m_mouseBindings[kMiddleShift], m_mouseBindings[kMiddleCtrl]);
}

namespace {
bool SameSwitch(const CString& parameter, std::string_view name)
{
    // The lengths are compared first because std::equal takes no end for the name and would read
    // past a shorter one. The casts keep negative char values out of tolower, which is undefined
    // for them.
    return parameter.size() == name.size() &&
           std::equal(parameter.begin(), parameter.end(), name.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}
}  // namespace

// The first matching branch takes the parameter, so the program's own switches win over a pending
// language key: "/Language /NoSplash DEU" still stores DEU. A second plain parameter counts as the
// macro file only while the command is kFileNew; after "/pt" it falls through to the printer
// fields instead.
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
    // Runs whichever branch took the parameter, so a command line ending in a switch still gets
    // its shell command settled.
    ParseLast(isLast);
}

void CProgramCommandLineInfo::ParseFrameworkFlag(const CString& flag)
{
    // "pt", "p" and "dde" must match in lower case; the longer switches match in any case.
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
    // Each parameter fills the first free field, and one that finds none is dropped. After "/pt",
    // the parameters a b c d become file, printer, driver and port.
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
    // The change to kFileOpen waits for the last parameter because ParseParam recognises the
    // second file by the command still being kFileNew. Print and other commands set by a switch
    // are kept.
    if (shellCommand == EShellCommand::kFileNew && !fileName.empty())
        shellCommand = EShellCommand::kFileOpen;
    // Overwrites the earlier value, which is why InitInstance applies "NoSplash" only after
    // parsing has ended.
    showSplash = !runEmbedded && !runAutomated;
}

CKavrelApp::CKavrelApp()
    : CGLBaseApp(GetApplicationTitle()), m_recentFiles("Recent File List", "File%d", 9, 40)
{
}

CKavrelApp::~CKavrelApp()
{
    // The registered list is a plain pointer to this member and would dangle once the object is
    // gone. A list registered by someone else is left alone.
    if (GetRecentFileList() == &m_recentFiles)
        SetRecentFileList(nullptr);
    // The documents close before the heap of this thread goes.
    m_databaseTemplate.reset();
    m_parameterSpaceTemplate.reset();
    m_geometryTemplate.reset();
    DestroyThreadHeap();
}

namespace {
constexpr const char* kLanguageKeys[] = {"CHS", "CHT", "DEU", "ENG", "ESP", "FRA",
                                         "ITA", "JPN", "KOR", "PTB", "TRK", "RUS"};
constexpr std::int32_t kMillimetres = 0;
constexpr std::int32_t kInches = 1;

// The unit of the locale's measurement system, none when it cannot be read.
std::optional<std::int32_t> LocaleDistanceUnit()
{
#ifdef _NL_MEASUREMENT_MEASUREMENT
    const char* measurement = nl_langinfo(_NL_MEASUREMENT_MEASUREMENT);
    // The answer is a raw byte, not text: 1 means metric, and any other non-zero value is taken as
    // inches. A zero byte counts as unreadable.
    if (measurement && *measurement)
        return *measurement == 1 ? kMillimetres : kInches;
#endif
    return std::nullopt;
}

void SetDistanceUnit(std::int32_t unit)
{
    // The unit and both decimal counts must change together. An inch is 25.4 mm, so inches get
    // more places: 6 and 4 against 4 and 3.
    LengthUnitIndex = unit;
    DecimalPlaces = unit == kInches ? 6 : 4;
    ReducedDecimalPlaces = unit == kInches ? 4 : 3;
}
}  // namespace

bool CheckLanguageKey(const CString& key)
{
    // The comparison is exact, so "DEU" passes and "deu" does not.
    return key.empty() || std::any_of(std::begin(kLanguageKeys), std::end(kLanguageKeys),
                                      [&](const char* known) { return key == known; });
}

void CKavrelApp::LoadMouseAndUnitSettings()
{
    LoadMouseSettings();
    std::int32_t unit = LengthUnitIndex.load();
    if (const std::optional<std::int32_t> locale = LocaleDistanceUnit()) {
        unit = *locale;
        SetDistanceUnit(unit);
    }
    // A stored unit wins over the locale's, and the locale's over the current one. The unit found
    // so far is the default of the read, so a missing entry changes nothing; a stored value other
    // than 0 or 1, say 7, is ignored.
    const std::int32_t stored =
        CRegistrySettings::Instance().ReadInt(RegistryKeys().settings, kDistanceUnits, unit);
    if (stored == kMillimetres || stored == kInches)
        SetDistanceUnit(stored);
}

// False does not always mean failure: making the tool databases and the tool database editor both
// end the program this way after doing their work.
bool CKavrelApp::InitInstance()
{
    if (!CGLBaseApp::InitInstance())
        return false;
    // Every platform this edition runs on is past the system the start-up
    // once checked for, and the profile's key is fixed: nothing to ask.
    for (std::size_t i = 0; i < m_arguments.size(); ++i)
        m_commandLine.ParseParam(m_arguments[i].first, m_arguments[i].second,
                                 i + 1 == m_arguments.size());
    // Without arguments the loop never reports a last parameter, so an empty one is passed to
    // settle the command line.
    if (m_arguments.empty())
        m_commandLine.ParseParam({}, false, true);
    if (m_commandLine.makeInitialToolDatabases) {
        CToolDatabaseManager::Instance().MakeInitialToolDatabases();
        return false;
    }
    if (m_commandLine.noSplash)
        m_commandLine.showSplash = false;
    if (!CheckLanguageKey(m_commandLine.language)) {
        UserInterfaceService().MessageBox(
            nullptr, MessageText(kMsgInvalidLanguageKey, m_commandLine.language.c_str()), 0);
        return false;
    }
    using EShellCommand = CProgramCommandLineInfo::EShellCommand;
    // No file was named, so the start-up goes on without a new document.
    if (m_commandLine.shellCommand == EShellCommand::kFileNew)
        m_commandLine.shellCommand = EShellCommand::kFileNothing;
    m_splashEnabled = m_commandLine.showSplash;
    m_recentFiles.ReadList();
    SetRecentFileList(&m_recentFiles);
    LoadMouseAndUnitSettings();
    CProgramSettings::Instance().LoadEntityColours();
    if (m_commandLine.toolDatabaseEditor) {
        // The sheet loads its pages' settings; showing it is the window
        // binding's.
        COptionsSheet editor(true);
        return false;
    }
    m_geometryTemplate = std::make_unique<CHBMultiDocTemplate>(kGeometryTemplateResource);
    m_parameterSpaceTemplate =
        std::make_unique<CHBMultiDocTemplate>(kParameterSpaceTemplateResource);
    m_databaseTemplate = std::make_unique<CHBMultiDocTemplate>(kDatabaseTemplateResource);
    // The callback holds this object's pointer; the template is a member reset in the destructor,
    // so it does not outlive the object through this owner.
    m_databaseTemplate->SetHideApplication([this] { m_mainFrameShown = false; });
    // Only the database template is registered with the manager; OpenDocumentFile hands the
    // geometry template over separately.
    m_docManager.AddDocTemplate(*m_databaseTemplate);
    // An embedded or automated run succeeds here with its templates made, but opens no file and
    // leaves the main frame hidden.
    if (m_commandLine.runEmbedded || m_commandLine.runAutomated)
        return true;
    if (!OpenCommandLineFiles())
        return false;
    m_mainFrameShown = true;
    return true;
}

bool CKavrelApp::OpenCommandLineFiles()
{
    using EShellCommand = CProgramCommandLineInfo::EShellCommand;
    switch (m_commandLine.shellCommand) {
    case EShellCommand::kFileNothing:
        return true;
    case EShellCommand::kFileOpen:
        break;
    default:
        // Printing, DDE and the shell registration need the window system.
        return false;
    }
    CDocument* document = OpenDocumentFile(m_commandLine.fileName);
    // Without a document the start-up fails; without a second file the opened document is enough.
    if (!document || m_commandLine.secondFileName.empty())
        return document != nullptr;
    // The second file is a macro, run where the first one's document shows.
    for (auto frame = document->Frames().rbegin(); frame != document->Frames().rend(); ++frame)
        if (auto* graphics = dynamic_cast<CGraphicsFrame*>(frame->get())) {
            // A macro that fails leaves the opened document as it is: its
            // error goes to the document's log, as a run from a frame does.
            CEntityDatabase& database = graphics->Model().GetDatabase();
            // The frames are walked from the last to the first, and the macro runs only in the
            // first graphics frame met. Only a CException is caught; other exceptions leave this
            // method.
            try {
                graphics->RunMacroFile(m_commandLine.secondFileName, graphics->GetMacroTargets());
            } catch (const CException& exception) {
                CLogFilePtr(kLogError, &database).AppendString(ExceptionText(exception));
            }
            return true;
        }
    // No graphics frame was found: the macro is skipped and the opened document still counts as
    // success.
    return true;
}

CDocument* CKavrelApp::OpenDocumentFile(const CString& path)
{
    const SOpeningTemplates templates{&m_docManager, m_databaseTemplate.get(),
                                      m_geometryTemplate.get()};
    return OpenDocumentWithLoader(templates, path, false);
}

int CKavrelApp::ExitInstance()
{
    // That run ended before the unit settings were loaded, so the current unit says nothing about
    // the user's choice and must not replace it.
    if (m_commandLine.makeInitialToolDatabases)
        return 0;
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
    // The null check covers calls before load and after unload, when there is no application
    // object.
    const CKavrelApp* app = TheApp();
    return app ? app->GetDatabaseTemplate() : nullptr;
}
