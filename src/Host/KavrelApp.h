#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "Host/HostExport.h"
#include "Platform/CString.h"

#include "Core/RecentFileList.h"
#include "Host/ProgramDocuments.h"

// The common application base. Its construction is the process-wide set-up
// of the library: it names the loading thread "U_Intrfce", installs the
// out-of-memory handler and writes the version banner to the debugger's
// output. Built and destroyed on the thread that loads and unloads the
// library.
class CKLVApp
{
public:
    explicit CKLVApp(CString appName);
    virtual ~CKLVApp();  // puts the new handler it found back
    CKLVApp(const CKLVApp&) = delete;
    CKLVApp& operator=(const CKLVApp&) = delete;

    virtual bool InitInstance();
    virtual int ExitInstance();

    const CString& AppName() const { return m_appName; }

private:
    CString m_appName;
    std::new_handler m_previousNewHandler;
};

// The graphics application base: the mouse settings and the mouse bindings
// of the graphics views, empty until the stand-alone start-up or the mouse
// options page loads them. One thread (the interface thread).
class CGLBaseApp : public CKLVApp
{
public:
    // A binding key: one button bit ORed with any modifier bits.
    static constexpr std::int32_t kLeftButton = 0x0001;
    static constexpr std::int32_t kRightButton = 0x0002;
    static constexpr std::int32_t kShift = 0x0004;
    static constexpr std::int32_t kCtrl = 0x0008;
    static constexpr std::int32_t kMiddleButton = 0x0010;
    static constexpr std::int32_t kFirstExtraButton = 0x0020;
    static constexpr std::int32_t kSecondExtraButton = 0x0040;
    static constexpr std::int32_t kAlt = 0x1000;

    using CKLVApp::CKLVApp;
    ~CGLBaseApp() override;

    // Reads "SolidWorksMouse" and "MouseType" under the mouse options (a
    // missing value reads 0) and rebuilds the 40 bindings for the buttons
    // the system reports.
    void LoadMouseSettings();
    // The same with the system's mouse button count given; "MouseType" other
    // than 1 or 2 takes the two-button table below three buttons.
    void LoadMouseSettings(int systemMouseButtons);

    bool IsTwoButtonMouse() const { return m_twoButtonMouse; }
    bool IsSolidWorksMouse() const { return m_solidWorksMouse; }
    const std::map<std::int32_t, std::int32_t>& MouseBindings() const { return m_mouseBindings; }

private:
    bool m_twoButtonMouse = false;
    bool m_solidWorksMouse = false;
    std::map<std::int32_t, std::int32_t> m_mouseBindings;  // binding key to action number
};

// The command line of the stand-alone start-up, over the framework's parser:
// its first plain parameter is the file to open, and its own switches
// (without their leading "/" or "-", in any case) are "DebugOutput",
// "NoSplash", "MakeInitialToolDBs", "ToolDatabaseEditor" and "Language"
// followed by the language key. Needs no window.
class CProgramCommandLineInfo
{
public:
    // The framework's shell commands, of which the parser sets two.
    enum class EShellCommand
    {
        kFileNew,
        kFileOpen,
        kFilePrint,
        kFilePrintTo,
        kFileDDE,
        kAppRegister,
        kAppUnregister,
        kFileNothing
    };

    // One parameter of the command line; isLast after the last one.
    void ParseParam(const CString& parameter, bool isFlag, bool isLast);

    // The framework's fields.
    bool showSplash = true;
    bool runEmbedded = false;
    bool runAutomated = false;
    EShellCommand shellCommand = EShellCommand::kFileNew;
    CString fileName;
    CString printerName;
    CString driverName;
    CString portName;

    // The program's own.
    CString secondFileName;  // a macro file run after the first file opened
    bool noSplash = false;
    bool debugOutput = false;  // and no plain parameter followed it
    bool makeInitialToolDatabases = false;
    bool toolDatabaseEditor = false;
    bool languagePending = false;  // "Language" seen, its key still to come
    CString language;

private:
    // The framework's own parsing of a parameter the program does not take.
    void ParseFrameworkFlag(const CString& flag);
    void ParseFrameworkPlain(const CString& parameter);
    void ParseLast(bool isLast);
};

// The product's application. Its templates exist only once the stand-alone
// start-up made them; the library edition keeps them null.
class CKavrelApp : public CGLBaseApp
{
public:
    // One parameter of the command line: its text without a leading "/" or
    // "-", and whether it had one.
    using Argument = std::pair<CString, bool>;

    CKavrelApp();
    ~CKavrelApp() override;  // frees the calling thread's private heap

    // The stand-alone start-up, headless: the command line, the settings, the
    // templates and the files named on the command line opened; false when
    // the program is to end at once.
    bool InitInstance() override;
    // Stores the distance unit as "DistanceUnits" under the settings key of
    // the user's settings, unless the run only made the tool catalogues.
    int ExitInstance() override;

    // The parameters the start-up parses, in order.
    void SetCommandLine(std::vector<Argument> arguments) { m_arguments = std::move(arguments); }
    const CProgramCommandLineInfo& CommandLine() const { return m_commandLine; }
    // The document of the file, opened by its kind; null when none opened.
    CDocument* OpenDocumentFile(const CString& path);

    CMultiDocTemplate* GetDatabaseTemplate() const { return m_databaseTemplate.get(); }
    CMultiDocTemplate* GetGeometryTemplate() const { return m_geometryTemplate.get(); }
    CMultiDocTemplate* GetParameterSpaceTemplate() const { return m_parameterSpaceTemplate.get(); }
    CDocManager& DocManager() { return m_docManager; }
    CRecentFileList& RecentFiles() { return m_recentFiles; }
    bool IsSplashEnabled() const { return m_splashEnabled; }
    // The main frame's state: shown with the show command, or hidden again
    // once every document was asked to close.
    bool IsMainFrameShown() const { return m_mainFrameShown; }

private:
    bool OpenCommandLineFiles();
    void LoadMouseAndUnitSettings();

    std::vector<Argument> m_arguments;
    CProgramCommandLineInfo m_commandLine;
    CRecentFileList m_recentFiles;
    CDocManager m_docManager;
    std::unique_ptr<CHBMultiDocTemplate> m_geometryTemplate;
    std::unique_ptr<CHBMultiDocTemplate> m_parameterSpaceTemplate;
    std::unique_ptr<CHBMultiDocTemplate> m_databaseTemplate;
    bool m_splashEnabled = false;
    bool m_mainFrameShown = false;
};

// Whether the language key is one the program has texts for; the empty key
// takes the system's.
bool CheckLanguageKey(const CString& key);

// The library edition: its initialisation answers true at once, so the
// stand-alone start-up never runs.
class CProgramDLLApp : public CKavrelApp
{
public:
    bool InitInstance() override { return true; }
};

// At load: builds the application object and pushes its destruction.
void BuildApplicationObject();
// The application object; null before load and after unload.
CKavrelApp* TheApp();

// The database document's template of the stand-alone shell: null in the
// library edition.
KAVREL_EXPORT CMultiDocTemplate* DatabaseDocTemplate();
