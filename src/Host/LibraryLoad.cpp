/*
 * Builds the library's globals when the library is loaded and releases them when it goes. A
 * namespace-scope object calls LoadLibraryGlobals from its constructor and UnloadLibraryGlobals
 * from its destructor, so no caller has to start the sequence. Loading hands over the entity
 * classes, message texts and macro tables first, then builds the application object and the
 * globals after it, installs the evaluator tables and hooks, and starts the application object
 * last. The hand-overs in the first group happen once however often loading is repeated, while the
 * later steps run on each load. Unloading stops the application object and then runs the shared
 * release list.
 */
#include "Host/LibraryLoad.h"

#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "Builtins/BuiltinFamilies.h"
#include "Core/ChangeWatchers.h"
#include "Core/CrashReport.h"
#include "Core/LiveWorkUnit.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/ProgramSettings.h"
#include "Core/ReleaseList.h"
#include "DETKGeometry/DETKEntityTypes.h"
#include "DETKGeometry/DETKEvaluators.h"
#include "DETKGeometry/DETKMessages.h"
#include "MarlstoneGeometry/MarlstoneEntityTypes.h"
#include "MarlstoneGeometry/MarlstoneEvaluators.h"
#include "MarlstoneGeometry/MarlstoneMessages.h"
#include "ParasolidGeometry/ParasolidEntityTypes.h"
#include "ParasolidGeometry/ParasolidEvaluators.h"
#include "Kavrel/KavrelEntityTypes.h"
#include "Kavrel/KavrelEvaluators.h"
#include "Kavrel/KavrelMessages.h"
#include "Kavrel/KVFileReader.h"
#include "VDA/VDAEntityTypes.h"
#include "VDA/VDAFile.h"
#include "VDA/VDAMessages.h"
#include "VDAGeometry/VDAEvaluators.h"
#include "Database/DatabaseFactory.h"
#include "Database/DatabaseServices.h"
#include "Dialogs/DialogsEntityTypes.h"
#include "IGES/IGESEntityTypes.h"
#include "IGES/IGESTrimmingQueries.h"
#include "IGES/IGESEvaluators.h"
#include "plans/Drilling/DrillingEntityTypes.h"
#include "Machining/Fibre/SpanSideProfileContacts.h"
#include "Machining/Linker/LinkerEntityTypes.h"
#include "Machining/StockModel/StockModelEntityTypes.h"
#include "Machining/StockModel/StockModelEvaluators.h"
#include "Machining/ToolBoxSet/HorizStockModel.h"
#include "Machining/ToolBoxSet/LoopInteriorMeasure.h"
#include "Machining/ToolBoxSet/ToolBoxSetFragMeasures.h"
#include "Machining/BoxSet/BoxSetGougeChecks.h"
#include "Machining/Toolpath/ToolpathEntityTypes.h"
#include "PostProcessing/PostProcessingEntityTypes.h"
#include "Tessellation/TessEntityTypes.h"
#include "Tessellation/Triangulator/ShellFaceSource.h"
#include "Tessellation/TessCollections.h"
#include "plans/Boundary/AreaDetectionMessages.h"
#include "plans/Boundary/BoundaryPlanEntityTypes.h"
#include "plans/DataExchange/DataExchangeEntityTypes.h"
#include "plans/Framework/PlanFrameworkEntityTypes.h"
#include "plans/Framework/PlanFrameworkServices.h"
#include "plans/Framework/Machining/MachiningBaseMessages.h"
#include "plans/MachiningParameters/MachiningParametersEntityTypes.h"
#include "plans/Linking/GeneralLinkerPlan.h"
#include "plans/Linking/LinkingEvaluators.h"
#include "plans/Linking/LinkingEntityTypes.h"
#include "plans/ZLevel/ZLevelEntityTypes.h"
#include "plans/Pattern/PatternEntityTypes.h"
#include "plans/FiveAxis/FiveAxisEntityTypes.h"
#include "plans/StockModel/StockModelPlanEntityTypes.h"
#include "plans/StockModel/StockModelPlanEvaluators.h"
#include "Machining/StockModel/StockModelMessages.h"
#include "plans/RestFinishing/RestFinishingEntityTypes.h"
#include "plans/Stepover/StepoverPlanEntityTypes.h"
#include "plans/Stepover/StepoverPlanEvaluators.h"
#include "plans/Stepover/StepoverMessages.h"
#include "plans/Drilling/DrillingCycleEntityTypes.h"
#include "plans/Drilling/DrillingCycleMessages.h"
#include "Dialogs/Drilling/DrillingDialogMessages.h"
#include "plans/Utility/UtilityPlanEntityTypes.h"
#include "plans/Utility/ToolpathUtilityMessages.h"
#include "Dialogs/DocumentFilters.h"
#include "Dialogs/FrameWindowEntity.h"
#include "Display/DisplayEvaluators.h"
#include "Display/EvaFullTriangulatedSurface.h"
#include "Display/InspectionResultsPlanView.h"
#include "Display/MemberPointVisits.h"
#include "Evaluator/EvaluatorRegistrations.h"
#include "Evaluator/TrimmingCurveSource.h"
#include "Host/KavrelApp.h"
#include "Core/RegistryKeys.h"
#include "Machining/BoxSet/EvaDrawSurfaceCollection.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "plans/Drilling/DrillingDataPlan.h"
#include "plans/Drilling/DrillingEvaluators.h"
#include "Machining/Linker/LinkerEvaluators.h"
#include "Machining/Linker/LinkerMessages.h"
#include "Machining/Linker/LinkerSettings.h"
#include "Machining/ToolBoxSet/ToolBoxSetEvaluators.h"
#include "Display/ToolpathEvaluators.h"
#include "PostProcessing/KPOSTInterface.h"
#include "PostProcessing/PostProcessingEvaluators.h"
#include "plans/Boundary/BoundaryEvaluators.h"
#include "plans/DataExchange/DataExchangeEvaluators.h"
#include "plans/DataExchange/FileKinds.h"
#include "plans/Framework/UserInterfaceService.h"
#include "plans/DataExchange/InspectionResultsPlan.h"
#include "plans/Framework/FrameworkEvaluators.h"
#include "plans/Framework/ParameterFactory.h"
#include "plans/Framework/PlanMacroWriter.h"
#include "plans/Framework/PlanWords.h"
#include "Geometry/GeometryMessages.h"
#include "Database/DatabaseMessages.h"
#include "Database/EntityTypeTable.h"
#include "Macro/MacroMessages.h"
#include "Macro/BuiltinMessages.h"
#include "Evaluator/EvaluatorMessages.h"
#include "IGES/IGESMessages.h"
#include "MeshFiles/MeshFilesMessages.h"
#include "Tessellation/TessellationMessages.h"
#include "Tessellation/Triangulator/TriangulatorMessages.h"
#include "plans/Framework/FrameworkMessages.h"
#include "Machining/Drilling/DrillingMessages.h"
#include "Machining/FragOrder/FragOrderMessages.h"
#include "Machining/Tools/ToolsMessages.h"
#include "Machining/Toolpath/PipeThinMessages.h"
#include "plans/DataExchange/DataExchangeMessages.h"
#include "Builtins/PlanBuiltinMessages.h"
#include "Builtins/PostBuiltinMessages.h"
#include "Dialogs/DialogsMessages.h"
#include "Host/HostMessages.h"
#include "PostProcessing/PostProcessingMessages.h"
#include "plans/Utility/MachiningUtilityMessages.h"
#include "plans/Utility/UtilityEvaluators.h"
#include "plans/ZLevel/ZLevelEvaluators.h"
#include "plans/ZLevel/ZLevelMessages.h"
#include "plans/Pattern/PatternEvaluators.h"
#include "plans/Pattern/PatternMessages.h"
#include "plans/FiveAxis/FiveAxisEvaluators.h"
#include "plans/FiveAxis/FiveAxisMessages.h"
#include "plans/RestFinishing/RestFinishingEvaluators.h"
#include "plans/RestFinishing/RestFinishingMessages.h"
#include "plans/Tessellation/TessellationPlanEntityTypes.h"
#include "MarlstoneGeometry/MarlstoneEntityTypes.h"
#include "plans/Tessellation/TessellationPlanEvaluators.h"
#include "plans/Tessellation/TessellationPlanMessages.h"

namespace {
// True from the end of the build steps until the release list has run. It has a constant
// initialiser, so it already holds false when the constructor of kModule below reads it through
// LoadLibraryGlobals.
bool g_loaded = false;

// Every folder's message texts, lowest layer first. The table outlives an
// unload, so a later load finds them there and registers nothing again.
void RegisterLibraryMessageTexts()
{
    // The initialiser of a function-local static runs on the first call only, which is what makes
    // the registration happen once. If it throws, the static stays uninitialised and the next call
    // would run the whole list again from the top. The value itself carries nothing.
    static const bool registered = [] {
        // The order of this list is the order of registration, so a new folder's texts belong at
        // the place of its layer. A span only views its table; the texts stay where their folder
        // keeps them.
        for (const std::span<const SMessageText> texts : {CoreMessageTexts(),
                                                          DocumentFilterTexts(),
                                                          GeometryMessageTexts(),
                                                          DatabaseMessageTexts(),
                                                          EntityTypeNameTexts(),
                                                          PlanDefaultTexts(),
                                                          MacroMessageTexts(),
                                                          BuiltinMessageTexts(),
                                                          EvaluatorMessageTexts(),
                                                          IGESMessageTexts(),
                                                          DETKMessageTexts(),
                                                          MeshFilesMessageTexts(),
                                                          TessellationMessageTexts(),
                                                          TriangulatorMessageTexts(),
                                                          FrameworkMessageTexts(),
                                                          DrillingMessageTexts(),
                                                          ToolsMessageTexts(),
                                                          DataExchangeMessageTexts(),
                                                          PostProcessingMessageTexts(),
                                                          PlanBuiltinMessageTexts(),
                                                          PostBuiltinMessageTexts(),
                                                          DialogsMessageTexts(),
                                                          HostMessageTexts(),
                                                          PipeThinMessageTexts(),
                                                          MachiningBaseMessageTexts(),
                                                          ZLevelMessageTexts(),
                                                          FragOrderMessageTexts(),
                                                          PatternMessageTexts(),
                                                          FiveAxisMessageTexts(),
                                                          DrillingCycleMessageTexts(),
                                                          DrillingDialogMessageTexts(),
                                                          LinkerMessageTexts(),
                                                          TessellationPlanMessageTexts(),
                                                          StockModelMessageTexts(),
                                                          RestFinishingMessageTexts(),
                                                          StepoverMessageTexts(),
                                                          AreaDetectionMessageTexts(),
                                                          ToolpathUtilityMessageTexts(),
                                                          VDAMessageTexts(),
                                                          KavrelMessageTexts(),
                                                          MarlstoneMessageTexts()})
            RegisterMessageTexts(texts);
        // The utility texts go in after the whole list above, and so come last.
        RegisterMessageTexts(UtilityMessageTexts());
        return true;
    }();
    (void)registered;
}

// The file plans' messages go to the person at the screen through the host's
// service, which must not hold the plan's worker.
void ShowFileMessage(const CEntityDatabase* database, const CString& text)
{
    // The icon is combined with the button choice into the one style argument of the message box,
    // hence the bitwise or below.
    constexpr int kIconWarning = 0x30;
    UserInterfaceService().MessageBox(database, text, kMessageBoxOkOnly | kIconWarning);
}

// Asks the KPOST interface for its post-processors and gives the name of the first. An empty
// optional stands for both a query that failed and a query that found none, so the caller can't
// tell the two apart. The program settings receive this function as a source during the load and
// call it through the pointer.
std::optional<CString> FirstKPOSTPostProcessor()
{
    // Filled by GetPostProcessors and local to this call, so each call asks the interface afresh
    // and nothing is remembered between calls.
    std::vector<CKPOSTInterface::CKPOSTPostProcessor> list;
    CKPOSTInterface kpost;
    // The emptiness test must stay ahead of front(), which is undefined on an empty vector. A
    // query that succeeds with no entries therefore ends here too.
    if (!kpost.GetPostProcessors(list) || list.empty())
        return std::nullopt;
    // The name becomes the optional's own CString before the list and the interface object are
    // destroyed on return.
    return list.front().GetName();
}

// Loading the library builds its globals; unloading releases them.
struct SLibraryModule
{
    // Runs during the static initialisation of the library, so everything reached from
    // LoadLibraryGlobals must be usable that early, without counting on namespace-scope objects of
    // other files that need code to run for their construction.
    SLibraryModule() { LoadLibraryGlobals(); }
    // Runs with the destruction of the static objects. If UnloadLibraryGlobals was already called
    // by hand, g_loaded is false and this second call returns at once.
    ~SLibraryModule() { UnloadLibraryGlobals(); }
};

// The one instance, whose lifetime drives loading and unloading. It stands after g_loaded in this
// file, and the functions it reaches further down need no initialisation of their own. Making a
// second instance would do nothing on construction, but its destruction would release the globals
// while the first still stood.
const SLibraryModule kModule;

// The built-in table and the plan macro writer's kinds are bound once for the
// program's life, so the handlers of every built-in family and the writers of
// the kinds above the plan framework are handed over on the first load only,
// before anything can build an environment or write a macro.
void RegisterMacroTables()
{
    // As with the message texts, the static's initialiser gives the run-once behaviour, and a load
    // that follows an unload passes straight through.
    static const bool registered = [] {
        // Each entry is one family's table of bindings, and RegisterSystemFunctions is called once
        // for each family. A family left out of this list doesn't reach the built-in table from
        // here, even if its handlers are linked in.
        for (const std::span<const SSystemFunctionBinding> family : {
                 CodeExecutionBuiltinBindings(),
                 CollectionBuiltinBindings(),
                 CreatePlanBuiltinBindings(),
                 CuttingDataBuiltinBindings(),
                 DialogBuiltinBindings(),
                 DrillingBuiltinBindings(),
                 EntityBuiltinBindings(),
                 ExtentBuiltinBindings(),
                 FilePathBuiltinBindings(),
                 FiveAxisOptionBuiltinBindings(),
                 ListBuiltinBindings(),
                 LogBuiltinBindings(),
                 LoggingBuiltinBindings(),
                 MachiningEstimateBuiltinBindings(),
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
                 ToolAxisBuiltinBindings(),
                 ToolBuiltinBindings(),
             })
            RegisterSystemFunctions(family);
        // Each writer is tied to an entity type number, so the number and the function in a call
        // must belong to the same kind. A mismatched pair would still compile.
        RegisterPlanMacroEntityWriter(kTypeFrameWindowEntity, WriteFrameWindowMacro);
        RegisterPlanMacroEntityWriter(kTypeDrillingDataPlan, WriteDrillingDataPlanMacro);
        return true;
    }();
    (void)registered;
}

// The evaluator classes each folder owns; the factory enters them when it
// is first built, so only the tables' places are taken here.
void InstallEvaluatorTables()
{
    // This has no run-once guard, unlike the registrations: it is repeated on each load. The
    // tables go over in one call, so a new folder's creators must be added to this list and not
    // installed by a second call elsewhere without checking how the two combine.
    InstallEvaluatorCreators({
        GenericEvaluatorCreators(),
        IGESEvaluatorCreators(),
        VDAEvaluatorCreators(),
        DETKEvaluatorCreators(),
        ToolpathEvaluatorCreators(),
        DisplayEvaluatorCreators(),
        FullTriangulatedSurfaceEvaluatorCreators(),
        BoxSetEvaluatorCreators(),
        FrameworkEvaluatorCreators(),
        DrillingEvaluatorCreators(),
        StockModelEvaluatorCreators(),
        LinkerEvaluatorCreators(),
        ToolBoxSetEvaluatorCreators(),
        PostProcessingEvaluatorCreators(),
        BoundaryEvaluatorCreators(),
        DataExchangeEvaluatorCreators(),
        UtilityEvaluatorCreators(),
        ZLevelEvaluatorCreators(),
        PatternEvaluatorCreators(),
        FiveAxisEvaluatorCreators(),
        StockModelPlanEvaluatorCreators(),
        RestFinishingEvaluatorCreators(),
        StepoverPlanEvaluatorCreators(),
        DrillingCycleEvaluatorCreators(),
        LinkingEvaluatorCreators(),
        TessellationPlanEvaluatorCreators(),
        KavrelEvaluatorCreators(),
        MarlstoneEvaluatorCreators(),
        ParasolidEvaluatorCreators(),
    });
    // The hooks from here down give other folders a function or object to call without including
    // the folder that supplies it; this file includes both sides. Most calls pass only an address,
    // so the supplied function doesn't run during the load.
    InstallTrimmingCurveSource(&IGESTrimmingModelCurves);
    InstallShellFaceSource(&FaceIsInShell);
    InstallMemberPointVisitor(&VisitMemberPoints);
    // Here the function is called at once and its result is installed, unlike the neighbours that
    // pass the function itself.
    InstallInspectionResultsPlans(InspectionResultsPlanAccess());
    // The address taken is that of the object the call returns by reference, not of the function.
    // That object has to live as long as the hook can be used.
    InstallSideProfileContacts(&SpanSideProfileContacts());
    InstallCutterDrop(&MakeCutterDrop);
    InstallLoopInteriorMeasure(&MakeToolBoxSetLoopInteriorMeasure);
    // Two makers travel in one call, the measures first and the over-frags maker second.
    InstallFragSetMeasures(&MakeToolBoxSetFragMeasures, &MakeToolBoxSetOverFrags);
    InstallGougeTestMaker(&MakeBoxSetGougeTest);
    InstallVDAFileMaker(&MakeVDAFile);
    InstallHorizStockModelCreator(&MakeHorizStockModel);
    InstallPassesKindReader(&GetPassesKind);
    // Routes the file plans' messages to ShowFileMessage above, so from here on they appear as a
    // warning box with a single OK button.
    InstallUserMessageBox(&ShowFileMessage);
    InstallKVFileMaker(&MakeKVFileReader);
}

// Every entity class reaches the type table, and the database its services,
// before anything can make a database or an entity. Once per process: the
// table outlives an unload, and a second hand-over would be refused.
void RegisterEntityClasses()
{
    // A plain flag instead of the static initialiser used for the texts and macros. It relies on
    // loading being done by one thread, as the header requires.
    static bool registered = false;
    if (registered)
        return;
    // Raised before the hand-over, so a call that is left by an exception part way isn't followed
    // by a second attempt that would offer the first tables again.
    registered = true;
    CDatabaseFactory& factory = CDatabaseFactory::Instance();
    // The vector returned by the call is kept alive by the loop until its end. Each span in it
    // goes to the factory separately, in the order FolderEntityCreators lists them.
    for (const std::span<const SEntityCreatorRow> creators : FolderEntityCreators())
        factory.RegisterCreators(creators);
    factory.SetPlaceholderCreator(&CreateIGESPlaceholder);
    InstallDatabaseServices(PlanFrameworkServices());
}
}  // namespace

// Builds a new vector on each call, holding views of the folders' tables and not copies, so those
// tables must outlive whoever keeps the result. A folder that gains its first entity class has to
// be added here, because RegisterEntityClasses takes its tables from this list alone.
std::vector<std::span<const SEntityCreatorRow>> FolderEntityCreators()
{
    return {IGESEntityCreators(),
            DETKEntityCreators(),
            MarlstoneEntityCreators(),
            ParasolidEntityCreators(),
            KavrelEntityCreators(),
            VDAEntityCreators(),
            TessEntityCreators(),
            ToolpathEntityCreators(),
            PlanFrameworkEntityCreators(),
            StockModelEntityCreators(),
            DrillingEntityCreators(),
            LinkerEntityCreators(),
            PostProcessingEntityCreators(),
            BoundaryPlanEntityCreators(),
            DataExchangeEntityCreators(),
            UtilityPlanEntityCreators(),
            MachiningParametersEntityCreators(),
            DialogsEntityCreators(),
            LinkingEntityCreators(),
            ZLevelEntityCreators(),
            PatternEntityCreators(),
            FiveAxisEntityCreators(),
            StockModelPlanEntityCreators(),
            RestFinishingEntityCreators(),
            StepoverPlanEntityCreators(),
            DrillingCycleEntityCreators(),
            TessellationPlanEntityCreators()};
}

void LoadLibraryGlobals()
{
    // Makes a repeated call harmless to the sequence: without it a second call would push the
    // releases below again, and unload would run them twice.
    if (g_loaded)
        return;
    // Must come before the application object, whose start-up at the end of this function may
    // already need entity types and the database services.
    RegisterEntityClasses();
    // Texts are needed from the application object on.
    RegisterLibraryMessageTexts();
    // Placed ahead of the application object for the same reason: the handlers have to be bound
    // before an environment can be built.
    RegisterMacroTables();
    // The circle constants, the thread-heap and database slots and the
    // decimal point are constants and thread-local objects of their files,
    // ready before any code runs.
    BuildApplicationObject();
    CSingleton<CGeometryChangeWatcher>::BuildGlobals();
    BuildRegistryKeys();
    DetachedWorkUnitTiming();
    // The filter and its release form a pair. The release is pushed straight after the
    // installation, so its place in the list matches the moment the filter went in.
    InstallCrashReportFilter();
    LibraryReleaseList().Push(RestoreCrashReportFilter);
    CSingleton<CParameterFactory>::BuildGlobals();
    BuildPlanWords();
    BuildDocumentFilterTables();
    CProgramSettings::SetFirstPostProcessorSource(FirstKPOSTPostProcessor);
    // Takes the function pointer back at unload, so the settings don't keep an address inside a
    // library that is going away. The list runs backwards: this entry was pushed after
    // RestoreCrashReportFilter and so runs before it, which leaves the crash filter in place while
    // the source is cleared.
    LibraryReleaseList().Push([] { CProgramSettings::SetFirstPostProcessorSource(nullptr); });
    // Has to precede InitInstance, since the evaluator factory enters these tables when it is
    // first built.
    InstallEvaluatorTables();
    // Set before InitInstance, so code reached from there already sees AreLibraryGlobalsLoaded()
    // return true, and a nested call of LoadLibraryGlobals returns at once instead of starting
    // over.
    g_loaded = true;
    // A library whose application object refuses to start does not load.
    if (!TheApp()->InitInstance())
        throw std::runtime_error("the application object did not initialise");
}

void UnloadLibraryGlobals()
{
    // An unload without a completed build, or a second unload, has nothing to release and ends
    // here.
    if (!g_loaded)
        return;
    // The application object leaves first, while the globals it may use still stand. When there is
    // no such object this step is skipped and the release list still runs.
    if (CKavrelApp* app = TheApp())
        app->ExitInstance();
    LibraryReleaseList().Run();
    // Cleared last, so the library counts as loaded for as long as releases are running. A later
    // LoadLibraryGlobals then builds the globals again but skips the three run-once registrations.
    g_loaded = false;
}

bool AreLibraryGlobalsLoaded()
{
    // Tells how far the sequence has come, not whether InitInstance succeeded.
    return g_loaded;
}
