#pragma once
#include <cstdint>
#include <map>
#include <new>

#include "Host/HostExport.h"
#include "Platform/CString.h"

// The document template of the stand-alone shell's database document; the
// library edition never makes one.
class CMultiDocTemplate;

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
// of the graphics views, empty until the stand-alone start-up loads them.
// Placeholder: loading the mouse settings belongs to the stand-alone start-up
// and is not built.
class CGLBaseApp : public CKLVApp
{
public:
    using CKLVApp::CKLVApp;
    ~CGLBaseApp() override;

    bool IsTwoButtonMouse() const { return m_twoButtonMouse; }
    bool IsSolidWorksMouse() const { return m_solidWorksMouse; }
    const std::map<std::int32_t, std::int32_t>& MouseBindings() const { return m_mouseBindings; }

private:
    bool m_twoButtonMouse = false;
    bool m_solidWorksMouse = false;
    std::map<std::int32_t, std::int32_t> m_mouseBindings;  // binding key to action number
};

// The product's application. Its templates exist only once the stand-alone
// start-up made them; the library edition keeps them null.
class CKavrelApp : public CGLBaseApp
{
public:
    CKavrelApp();
    ~CKavrelApp() override;  // frees the calling thread's private heap

    // At unload, before the release list runs: stores the distance unit as
    // "DistanceUnits" under the settings key of the user's settings.
    int ExitInstance() override;

    CMultiDocTemplate* GetDatabaseTemplate() const { return m_databaseTemplate; }

private:
    CMultiDocTemplate* m_databaseTemplate = nullptr;  // not owned
};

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
