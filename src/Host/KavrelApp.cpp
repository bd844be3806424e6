#include "Host/KavrelApp.h"

#include "Core/ApplicationTitle.h"
#include "Core/MemoryStatus.h"
#include "Core/NumberText.h"
#include "Core/ReleaseList.h"
#include "Core/ThreadHeap.h"
#include "Host/RegistryKeys.h"
#include "Host/RegistrySettings.h"
#include "Platform/Debugger.h"

namespace {
CLoadedGlobal<CProgramDLLApp> g_app;
constexpr const char* kDistanceUnits = "DistanceUnits";
}  // namespace

CKavrelApp::CKavrelApp() : m_appName(GetApplicationTitle())
{
    SetThreadName(kCurrentThread, "U_Intrfce");
    OutputDebugText(m_appName + " kernel library loaded\n");
}

CKavrelApp::~CKavrelApp()
{
    DestroyThreadHeap();
}

bool CKavrelApp::InitInstance()
{
    return true;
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
