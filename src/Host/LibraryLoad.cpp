#include "Host/LibraryLoad.h"

#include <span>
#include <stdexcept>

#include "Core/ChangeWatchers.h"
#include "Core/CrashReport.h"
#include "Core/LiveWorkUnit.h"
#include "Core/Messages.h"
#include "Core/ReleaseList.h"
#include "DETKGeometry/CatiaReaderLock.h"
#include "DETKGeometry/DETKEntityTypes.h"
#include "Database/DatabaseFactory.h"
#include "Database/DatabaseServices.h"
#include "Dialogs/DialogsEntityTypes.h"
#include "IGES/IGESEntityTypes.h"
#include "Machining/Drilling/DrillingEntityTypes.h"
#include "Machining/StockModel/StockModelEntityTypes.h"
#include "Machining/Toolpath/ToolpathEntityTypes.h"
#include "PostProcessing/PostProcessingEntityTypes.h"
#include "Tessellation/TessEntityTypes.h"
#include "plans/Boundary/BoundaryPlanEntityTypes.h"
#include "plans/DataExchange/DataExchangeEntityTypes.h"
#include "plans/Framework/PlanFrameworkEntityTypes.h"
#include "plans/Framework/PlanFrameworkServices.h"
#include "plans/Utility/UtilityPlanEntityTypes.h"
#include "Dialogs/DocumentFilters.h"
#include "Dialogs/FrameStrings.h"
#include "Dialogs/UxThemeHelper.h"
#include "Dialogs/WindowMessages.h"
#include "Host/KavrelApp.h"
#include "Host/LanguageResource.h"
#include "Core/RegistryKeys.h"
#include "Host/SplashWindow.h"
#include "Kavrel/NativeReaderGlobals.h"
#include "Machining/RestFinishing/RestFinishingConstants.h"
#include "Machining/StockModel/PackDirection.h"
#include "Machining/Tools/ToolCatalogueGlobals.h"
#include "ParasolidGeometry/KernelLoaderGlobals.h"
#include "PostProcessing/AptWords.h"
#include "Tessellation/Triangulator/TriangulatorConstants.h"
#include "plans/DataExchange/DataExchangeGlobals.h"
#include "plans/Framework/ParameterFactory.h"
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

// Every entity class reaches the type table, and the database its services,
// before anything can make a database or an entity. Once per process: the
// table outlives an unload, and a second hand-over would be refused.
void RegisterEntityClasses()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    CDatabaseFactory& factory = CDatabaseFactory::Instance();
    for (const std::span<const SEntityCreatorRow> creators :
         {IGESEntityCreators(), DETKEntityCreators(), TessEntityCreators(),
          ToolpathEntityCreators(), PlanFrameworkEntityCreators(), StockModelEntityCreators(),
          DrillingEntityCreators(), PostProcessingEntityCreators(), BoundaryPlanEntityCreators(),
          DataExchangeEntityCreators(), UtilityPlanEntityCreators(), DialogsEntityCreators()})
        factory.RegisterCreators(creators);
    factory.SetPlaceholderCreator(&CreateIGESPlaceholder);
    InstallDatabaseServices(PlanFrameworkServices());
}
}  // namespace

void LoadLibraryGlobals()
{
    if (g_loaded)
        return;
    RegisterEntityClasses();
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
