#include "Host/LibraryLoad.h"

#include <stdexcept>

#include "Core/ChangeWatchers.h"
#include "Core/CrashReport.h"
#include "Core/LiveWorkUnit.h"
#include "Core/Messages.h"
#include "Core/ReleaseList.h"
#include "DETKGeometry/CatiaReaderLock.h"
#include "Dialogs/DocumentFilters.h"
#include "Dialogs/FrameStrings.h"
#include "Dialogs/UxThemeHelper.h"
#include "Dialogs/WindowMessages.h"
#include "Display/DisplayEvaluators.h"
#include "Evaluator/EvaluatorRegistrations.h"
#include "Host/KavrelApp.h"
#include "Host/LanguageResource.h"
#include "Core/RegistryKeys.h"
#include "Host/SplashWindow.h"
#include "Kavrel/NativeReaderGlobals.h"
#include "Machining/Drilling/DrillingEvaluators.h"
#include "Machining/RestFinishing/RestFinishingConstants.h"
#include "Machining/StockModel/PackDirection.h"
#include "Machining/Toolpath/ToolpathEvaluators.h"
#include "Machining/Tools/ToolCatalogueGlobals.h"
#include "ParasolidGeometry/KernelLoaderGlobals.h"
#include "PostProcessing/AptWords.h"
#include "Tessellation/Triangulator/TriangulatorConstants.h"
#include "plans/Boundary/BoundaryEvaluators.h"
#include "plans/DataExchange/DataExchangeEvaluators.h"
#include "plans/DataExchange/DataExchangeGlobals.h"
#include "plans/Framework/FrameworkEvaluators.h"
#include "plans/Framework/ParameterFactory.h"
#include "plans/Framework/PlanWords.h"
#include "plans/Utility/UtilityEvaluators.h"

namespace {
bool g_loaded = false;

// Loading the library builds its globals; unloading releases them.
struct SLibraryModule
{
    SLibraryModule() { LoadLibraryGlobals(); }
    ~SLibraryModule() { UnloadLibraryGlobals(); }
};

const SLibraryModule kModule;

// The evaluator classes each folder owns; the factory enters them when it
// is first built, so only the tables' places are taken here.
void InstallEvaluatorTables()
{
    InstallEvaluatorCreators({
        GenericEvaluatorCreators(),
        ToolpathEvaluatorCreators(),
        DisplayEvaluatorCreators(),
        FrameworkEvaluatorCreators(),
        DrillingEvaluatorCreators(),
        BoundaryEvaluatorCreators(),
        DataExchangeEvaluatorCreators(),
        UtilityEvaluatorCreators(),
    });
}
}  // namespace

void LoadLibraryGlobals()
{
    if (g_loaded)
        return;
    // Texts are needed from the application object on, before every file of
    // the library has registered its own.
    RegisterCoreMessages();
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
    InstallEvaluatorTables();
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
