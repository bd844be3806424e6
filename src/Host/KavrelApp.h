#pragma once
#include "Platform/CString.h"

// The library's application object, built once at load on the loading thread
// and destroyed at unload. In the library edition its initialisation only
// answers true and the stand-alone shell never starts.
// Placeholder: the member lists, mouse bindings and document template of the
// application object are not built yet.
class CKavrelApp
{
public:
    // Takes the application title, names the loading thread "U_Intrfce" and
    // writes the version banner to the debugger's output.
    CKavrelApp();
    virtual ~CKavrelApp();  // frees the calling thread's private heap

    virtual bool InitInstance();
    // At unload, before the release list runs: stores the distance unit as
    // "DistanceUnits" under the settings key of the user's settings.
    virtual int ExitInstance();

    const CString& AppName() const { return m_appName; }

private:
    CString m_appName;
};

class CProgramDLLApp : public CKavrelApp
{
public:
    bool InitInstance() override { return true; }
};

// At load: builds the application object and pushes its destruction.
void BuildApplicationObject();
// The application object; null before load and after unload.
CKavrelApp* TheApp();
