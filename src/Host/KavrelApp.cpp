#include "Host/KavrelApp.h"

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
