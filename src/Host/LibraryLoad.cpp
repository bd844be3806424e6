#include "Host/LibraryLoad.h"

#include <span>
#include <stdexcept>

#include "Builtins/BuiltinFamilies.h"
#include "Core/ChangeWatchers.h"
#include "Core/CrashReport.h"
#include "Core/LiveWorkUnit.h"
#include "Core/Messages.h"
#include "Core/ReleaseList.h"
#include "DETKGeometry/CatiaReaderLock.h"
#include "Dialogs/DocumentFilters.h"
#include "Dialogs/FrameStrings.h"
#include "Dialogs/FrameWindowEntity.h"
#include "Dialogs/UxThemeHelper.h"
#include "Dialogs/WindowMessages.h"
#include "Host/KavrelApp.h"
#include "Host/LanguageResource.h"
#include "Core/RegistryKeys.h"
#include "Host/SplashWindow.h"
#include "Kavrel/NativeReaderGlobals.h"
#include "Machining/Drilling/DrillingDataPlan.h"
#include "Machining/RestFinishing/RestFinishingConstants.h"
#include "Machining/StockModel/PackDirection.h"
#include "Machining/Tools/ToolCatalogueGlobals.h"
#include "ParasolidGeometry/KernelLoaderGlobals.h"
#include "PostProcessing/AptWords.h"
#include "Tessellation/Triangulator/TriangulatorConstants.h"
#include "plans/DataExchange/DataExchangeGlobals.h"
#include "plans/Framework/ParameterFactory.h"
#include "plans/Framework/PlanMacroWriter.h"
#include "plans/Framework/PlanWords.h"

namespace {
bool g_loaded = false;

// Loading the library builds its globals; unloading releases them.
struct SLibraryModule
{
    SLibraryModule() { LoadLibraryGlobals(); }
    ~SLibraryModule() { UnloadLibraryGlobals(); }
};

const SLibraryModule kModule;

// The built-in table and the plan macro writer's kinds are bound once for the
// program's life, so the handlers of every built-in family and the writers of
// the kinds above the plan framework are handed over on the first load only,
// before anything can build an environment or write a macro.
void RegisterMacroTables()
{
    static const bool registered = [] {
        for (const std::span<const SSystemFunctionBinding> family : {
                 CodeExecutionBuiltinBindings(),
                 CollectionBuiltinBindings(),
                 CreatePlanBuiltinBindings(),
                 DialogBuiltinBindings(),
                 DrillingBuiltinBindings(),
                 EntityBuiltinBindings(),
                 FilePathBuiltinBindings(),
                 FiveAxisOptionBuiltinBindings(),
                 ListBuiltinBindings(),
                 LogBuiltinBindings(),
                 LoggingBuiltinBindings(),
                 MathsBuiltinBindings(),
                 ParameterEvaluationBuiltinBindings(),
                 ParameterValidatorBindings(),
                 PlanQueryBuiltinBindings(),
                 PointBuiltinBindings(),
                 PostRotationBuiltinBindings(),
                 PostSettingsBuiltinBindings(),
                 ProbeToolBuiltinBindings(),
                 ProjectSettingsBuiltinBindings(),
                 RotationDisplayBuiltinBindings(),
                 SplineFeedBuiltinBindings(),
                 StringBuiltinBindings(),
                 TapeFileBuiltinBindings(),
             })
            RegisterSystemFunctions(family);
        RegisterPlanMacroEntityWriter(kTypeFrameWindow, WriteFrameWindowMacro);
        RegisterPlanMacroEntityWriter(kTypeDrillingDataPlan, WriteDrillingDataPlanMacro);
        return true;
    }();
    (void)registered;
}
}  // namespace

void LoadLibraryGlobals()
{
    if (g_loaded)
        return;
    // Texts are needed from the application object on, before every file of
    // the library has registered its own.
    RegisterCoreMessages();
    RegisterMacroTables();
    // The circle constants, the thread-heap and database slots and the
    // decimal point are constants and thread-local objects of their files,
    // ready before any code runs.
    BuildLanguageResourceHolder();
    BuildApplicationObject();
    CSingleton<CGeometryChangeWatcher>::BuildGlobals();
    BuildRegistryKeys();
    BuildCatiaReaderLock();
    DetachedWorkUnitTiming();
    InstallCrashReportFilter();
    LibraryReleaseList().Push(RestoreCrashReportFilter);
    BuildDataExchangeGlobals();
    CSingleton<CParameterFactory>::BuildGlobals();
    BuildPlanWords();
    BuildToolCatalogueGlobals();
    BuildRestFinishingConstants();
    BuildTriangulatorConstants();
    BuildPackedPlusZ();
    BuildNativeReaderGlobals();
    CSingleton<CUxThemeHelper>::BuildGlobals();
    BuildDocumentFilterTables();
    BuildRegisteredWindowMessages();
    BuildSplashWindowPointer();
    BuildFrameStrings();
    BuildKernelLoaderGlobals();
    BuildAptWords();
    BuildVeldraLoaderLock();
    g_loaded = true;
    // A library whose application object refuses to start does not load.
    if (!TheApp()->InitInstance())
        throw std::runtime_error("the application object did not initialise");
}

void UnloadLibraryGlobals()
{
    if (!g_loaded)
        return;
    if (CKavrelApp* app = TheApp())
        app->ExitInstance();
    LibraryReleaseList().Run();
    g_loaded = false;
}

bool AreLibraryGlobalsLoaded()
{
    return g_loaded;
}
