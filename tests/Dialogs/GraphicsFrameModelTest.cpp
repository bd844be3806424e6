/*
 * Drives CGraphicsFrameModel without a real window and checks the plans it creates, its top list,
 * the hints it sends and the backup files it writes. The fixture joins the frame to a recording
 * tree and view, a database with a captured log and a paused scheduler, and scratch folders. Tests
 * usually append a node for a plan first, then ask the frame for a follow-up plan and compare the
 * results by entity key. Backups land in the temporary folder under a name made from the project
 * prefix and the window number, so both must be set before a write.
 */
#include "Dialogs/GraphicsFrameModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cctype>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/LogFile.h"
#include "Core/ProgramSettings.h"
#include "Core/RegistryKeys.h"
#include "Database/EntityDatabase.h"
#include "Dialogs/DialogTestPlans.h"
#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanDlgFactory.h"
#include "Dialogs/RecordingPlanTree.h"
#include "Dialogs/ShellModels.h"
#include "Macro/MacroFileLookup.h"
#include "Macro/RunMacroFile.h"
#include "Machining/Tools/ToolDatabaseManager.h"
#include "Support/LogCapture.h"
#include "Support/MaterialFileSetting.h"
#include "Support/ScratchFolder.h"
#include "Tessellation/EntityCollection.h"
#include "plans/DataExchange/CuttingParametersPlan.h"
#include "plans/DataExchange/DatabaseLoaderPlan.h"
#include "plans/Drilling/CompositeHoleShapePlan.h"
#include "plans/Drilling/DrillingDataPlan.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanScheduler.h"
#include "plans/Framework/UserInterfaceService.h"
#include "plans/Utility/DetectTopPlans.h"

namespace fs = std::filesystem;

namespace {
constexpr std::int32_t kTypeRotationTestPlan = 9947;
constexpr std::int32_t kTypeToolpathTestPlan = 9948;

const fs::path kInsert = fs::path(KAVREL_TEST_DATA) / "../../examples/parts/insert.igs";

// Only the first of the three angles has a non-zero default, which lets the work plane test see
// that the two zeros are left out.
class CRotationTestPlan : public CPlanBase
{
public:
    CRotationTestPlan() : CPlanBase(kTypeRotationTestPlan)
    {
        DeclareAngleParameter(6833, 90, "true", "true", "A.");
        DeclareAngleParameter(6834, 0, "true", "true", "B.");
        DeclareAngleParameter(7427, 0, "true", "true", "C.");
    }
};

// A toolpath plan whose catalogue tool is the one named when it is made.
class CToolpathTestPlan : public CPlanBase
{
public:
    CToolpathTestPlan() : CPlanBase(kTypeToolpathTestPlan)
    {
        DeclareStringParameter(7262, catalogue, "Catalogue.");
        DeclareIntegerParameter(7263, tipId, "true", "true", "Tip.", 0);
    }
    // The factory's creator takes no arguments, so the constructor picks its defaults up from
    // these statics. They must be set before the plan is created.
    static inline CString catalogue;
    static inline std::int32_t tipId = -1;
};

// Records the questions it is asked and answers as an unattended user would.
class CRecordingService final : public IUserInterfaceService
{
public:
    int MessageBox(const CEntityDatabase*, const CString& text, int style) override
    {
        asked.emplace_back(text, style);
        return kMessageBoxNo;
    }
    std::optional<CString> InputText(const CEntityDatabase*, const CString&, const CString&,
                                     const CString&) override
    {
        return std::nullopt;
    }
    std::vector<std::pair<CString, int>> asked;
};

// Holds one frame with window number 1 and everything it needs. The helpers create plans through
// the same dialogs, factory and scheduler that the program code uses, and return keys or plain
// values that tests can compare directly.
class GraphicsFrameCommandsTest : public ::testing::Test
{
protected:
    GraphicsFrameCommandsTest()
    {
        fs::create_directories(temp);
        CProgramSettings::Instance().SetTemporaryFilesFolder(temp + "/");
        SetProject("P1", folder.Path());
        // This flag is static and outlives a single frame, so a test that left it set would change
        // how the next one writes backups.
        CGraphicsFrameModel::SetProjectDirectoryInvalid(false);
        // Submitted plans stay in the queue and do not run, so tests can compare the queue key by
        // key.
        Database().GetPlanScheduler().SetPaused(true);
        frame.SetTree(&tree);
        frame.AddView(&view);
    }
    // One test installs a service that is a local variable of its body. Clearing the global
    // pointer here keeps later tests from calling a destroyed object.
    ~GraphicsFrameCommandsTest() override { SetUserInterfaceService(nullptr); }

    CEntityDatabase& Database() { return captured.database; }
    void SetProject(const char* prefix, const std::string& directory)
    {
        CProjectSettings settings = Database().GetProjectSettings();
        settings.prefix = prefix;
        settings.SetProjectDirectory(directory);
        Database().SetProjectSettings(settings);
    }
    // Starts from the kind's default plan, fills in two parameters, lets the dialog build the plan
    // and submits it. The loader is therefore the first key in the queue of any test that calls
    // this first.
    CEntityKey Loader()
    {
        const std::unique_ptr<CPlanBaseDlg> dialog = CPlanDlgFactory::Instance()->Create(
            &Database(), Database().GetDefaultPlan(kTypeDatabaseLoaderPlan));
        // Parameter values are given as macro text, so the path has to go in as a quoted string
        // while true is a bare word.
        dialog->InitParameterValue(6807, QuoteMacroString(kInsert.string()));
        dialog->InitParameterValue(7440, "true");
        CEntityKey key = kNoEntity;
        dialog->BuildPlan(key, true, false);
        Database().GetPlanScheduler().SubmitPlan(key);
        return key;
    }
    EntityList One(CEntityKey key)
    {
        EntityList list(false);
        list.Add(key);
        return list;
    }
    std::optional<CEntityKey> Tessellate(CEntityKey top, const CString& strategy = {})
    {
        return frame.CreateSurfaceTessellationPlan(One(top), false, true, false, false, false,
                                                   strategy, EntityList(false), 0, IntList(false));
    }
    std::vector<CEntityKey> TopKeys() const
    {
        std::vector<CEntityKey> keys;
        for (const CEntityNode* node : frame.TopList())
            keys.push_back(node->GetKey());
        return keys;
    }
    // Sorted because directory iteration has no specified order. As '.' sorts before '_',
    // P1_Backup0.mco comes ahead of a name starting with P1_Backup0_, and the test of the renamed
    // backup relies on that.
    std::vector<std::string> Backups() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(temp))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Evaluates the parameter and does not read its definition text, so quotes and escapes are
    // resolved and the result compares with the plain string passed in.
    CString StrategyOf(CEntityDatabase& database, CEntityKey plan)
    {
        const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(database, plan);
        CString text;
        evaluator->TryGetStringParameter(kParamStrategy, text);
        return text;
    }

    // The order of these members matters, as they are initialized from top to bottom: the settings
    // sandbox comes before anything that may read settings, temp is built from folder, and frame
    // takes a reference from Database(), which needs captured to exist.
    CSettingsSandboxWithMaterialFile sandbox;
    CScratchFolder folder;
    std::string temp = folder / "temp";
    SCapturedLogDatabase captured;
    CGraphicsFrameModel frame{Database(), 1};
    CRecordingPlanTree tree;
    CRecordingFrameView view;
};

// Follows one chain: the loader is shown, the top entities plan takes its place in the top list,
// then the tessellation takes that plan's place. Hints, tree, queue and process list must all
// agree on this, and at the end the backup is replayed in a second database to prove that it
// describes the whole chain.
TEST_F(GraphicsFrameCommandsTest, DetectTopAndTessellationOfAShownLoaderReplaceItAndWriteABackup)
{
    const CEntityKey loader = Loader();
    frame.AppendNode(*frame.GetOrCreateNode(loader), true);
    ASSERT_TRUE(frame.IsShown(*frame.FindNode(loader)));
    // An older backup of this frame is set aside once, not at every write.
    WriteWholeFile(temp + "/P1_Backup0.mco", "older");

    const std::optional<CEntityKey> top = frame.CreateTopEntitiesPlan(One(loader), false, true);
    ASSERT_TRUE(top);
    EXPECT_EQ(Database().GetEntityStore().GetEntityType(*top), kTypeDetectTopEntitiesPlan);
    EXPECT_EQ(TopKeys(), std::vector<CEntityKey>{*top});
    EXPECT_TRUE(frame.IsShown(*frame.FindNode(*top)));
    EXPECT_FALSE(frame.IsShown(*frame.FindNode(loader)));

    // Quotes and a backslash would end or alter a macro string if they were not escaped. The text
    // is compared after creation and again after the replay, so both ways of writing it are
    // covered.
    const CString strategy = "odd \"quoted\" \\ strategy";
    const std::optional<CEntityKey> tessellation = Tessellate(*top, strategy);
    ASSERT_TRUE(tessellation);
    EXPECT_EQ(TopKeys(), std::vector<CEntityKey>{*tessellation});
    EXPECT_EQ(StrategyOf(Database(), *tessellation), strategy);

    // Hints: each new plan came in with 3 in its parent's place (5).
    const std::vector<std::pair<std::int32_t, CEntityKey>> hints = {
        {kHintNodeAppended, loader},
        {kHintNodeRemoved, loader},
        {kHintNodeAppended, *top},
        {kHintNodeRemoved, *top},
        {kHintNodeAppended, *tessellation}};
    EXPECT_EQ(view.hints, hints);
    // The tree's root follows the top list.
    EXPECT_EQ(tree.ChildKeys(kNoTreeItem), std::vector<CEntityKey>{*tessellation});
    // Both plans are queued.
    const std::vector<CEntityKey> queued = Database().GetPlanScheduler().QueuedPlanKeys();
    EXPECT_EQ(queued, (std::vector<CEntityKey>{loader, *top, *tessellation}));
    // The process list sees the same queue, in its order.
    CPlanQueueProcesses processes(Database());
    CProcessListModel list;
    list.SetSource(&processes);
    list.ResetSource();
    ASSERT_EQ(list.Rows().size(), 3u);
    EXPECT_EQ(list.Rows()[2].key, *tessellation);
    EXPECT_EQ(list.Rows()[2].name, Database().GetPlanScheduler().PlanName(*tessellation));
    EXPECT_EQ(list.Rows()[0].state, "Queued");

    const std::vector<std::string> files = Backups();
    ASSERT_EQ(files.size(), 2u) << ::testing::PrintToString(files);
    EXPECT_EQ(files[0], "P1_Backup0.mco");
    // P1_Backup0_yymmdd_HHMMSS.mco
    const std::string stamp = files[1].substr(0, std::min<std::size_t>(files[1].size(), 28));
    // The length adds up as 11 for P1_Backup0_, 6 for the date, 1 for the underscore, 6 for the
    // time and 4 for .mco, which is 28. That puts the date at indexes 11 to 16, the underscore at
    // 17 and the time at 18 to 23.
    EXPECT_EQ(files[1].size(), 28u) << files[1];
    EXPECT_EQ(files[1].rfind("P1_Backup0_", 0), 0u) << files[1];
    EXPECT_EQ(files[1].substr(files[1].size() - 4), ".mco") << files[1];
    EXPECT_EQ(files[1][17], '_') << files[1];
    for (const std::size_t digit : {11u, 12u, 13u, 14u, 15u, 16u, 18u, 19u, 20u, 21u, 22u, 23u})
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(stamp[digit]))) << files[1];
    EXPECT_EQ(ReadWholeFile(temp + "/" + files[1]), "older");

    // The backup re-creates the plans in a fresh session.
    Database().GetPlanScheduler().SetPaused(false);
    // A separate database starts without the plans above, so whatever the macro returns must have
    // been created from the file alone.
    SCapturedLogDatabase fresh;
    EntityList inputs(false);
    EntityList result(false);
    ASSERT_TRUE(
        RunMacroFile(&fresh.database, temp + "/P1_Backup0.mco", "main", kNoEntity, inputs, result));
    ASSERT_EQ(result.Size(), 1u);
    const CEntityKey recreated = result.Elements().front();
    EXPECT_EQ(fresh.database.GetEntityStore().GetEntityType(recreated),
              kTypeSurfaceTessellationPlan);
    // The label comes back as the text it evaluated to.
    auto recreatedTexts = DefinitionTexts(fresh.database, recreated);
    auto originalTexts = DefinitionTexts(Database(), *tessellation);
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
    // expected text is the strategy in its escaped macro form followed by " [", and what comes
    // after the bracket is left open.
    EXPECT_EQ(
        recreatedTexts[kParamDefaultEntityLabel].rfind("\"odd \\\"quoted\\\" \\\\ strategy [", 0),
        0u)
        << recreatedTexts[kParamDefaultEntityLabel];
    // The original label is still an expression while the replayed one is its value, so the two
    // differ by design. With both removed, the remaining definitions must be equal.
    recreatedTexts.erase(kParamDefaultEntityLabel);
    originalTexts.erase(kParamDefaultEntityLabel);
    EXPECT_EQ(recreatedTexts, originalTexts);
    EXPECT_EQ(StrategyOf(fresh.database, recreated), strategy);
    const auto lines = captured.window.Lines();
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const auto& line) {
        return line.text.find("backup") != std::string::npos;
    }));
}

// Each row writes a backup with its own window number and prefix. Window 0 is refused even with a
// good prefix, and a prefix containing a slash, a backslash or only two dots is refused for window
// 1. The temporary folder is emptied before each row, so a file found there belongs to that row.
TEST_F(GraphicsFrameCommandsTest, BackupIsRefusedForTheOnlyFrameAHostilePrefixAndEditableBoundaries)
{
    const CEntityKey loader = Loader();
    const struct
    {
        std::int32_t window;
        const char* prefix;
        bool written;
    } cases[] = {
        {0, "P1", false},   {1, "../P1", false}, {1, "a/b", false},
        {1, "a\\b", false}, {1, "..", false},    {2, "P1", true},
    };
    for (const auto& c : cases) {
        fs::remove_all(temp);
        fs::create_directories(temp);
        SetProject(c.prefix, folder.Path());
        CGraphicsFrameModel model(Database(), c.window);
        model.AppendNode(*model.GetOrCreateNode(loader), true);
        model.WriteBackup();
        EXPECT_EQ(!Backups().empty(), c.written) << c.window << " " << c.prefix;
        if (c.written) {
            // The number in the name is the window number less one: window 2 gives Backup1, as the
            // fixture's window 1 gives Backup0.
            EXPECT_EQ(Backups(), std::vector<std::string>{"P1_Backup1.mco"});
        }
        // Looks one level above the temporary folder. Joined without a check, temp and "../P1"
        // would give temp/../P1_Backup0.mco, which is this very path.
        EXPECT_FALSE(fs::exists(folder / "P1_Backup0.mco"));
    }
    // A refused prefix is logged.
    bool logged = false;
    const auto lines = captured.window.Lines();
    for (const auto& line : lines)
        logged = logged || line.text.find("project prefix \"../P1\"") != std::string::npos;
    EXPECT_TRUE(logged);

    // An editable boundaries plan alone gives nothing to write.
    fs::remove_all(temp);
    fs::create_directories(temp);
    SetProject("P1", folder.Path());
    CGraphicsFrameModel model(Database(), 1);
    model.AppendNode(*model.GetOrCreateNode(MakeCommittedEntity(Database(), 5160)), false);
    model.WriteBackup();
    EXPECT_TRUE(Backups().empty());
}

// Three writes follow one frame through the states of the project directory. The first asks, gets
// No and writes nothing; the second stays silent because the directory is already marked invalid;
// the third finds the folder and writes without asking.
TEST_F(GraphicsFrameCommandsTest, AMissingProjectDirectoryAsksMessage37AndTheUnattendedAnswerIsNo)
{
    CRecordingService service;
    SetUserInterfaceService(&service);
    const CEntityKey loader = Loader();
    SetProject("P1", folder / "missing");
    frame.AppendNode(*frame.GetOrCreateNode(loader), true);
    frame.WriteBackup();
    ASSERT_EQ(service.asked.size(), 1u);
    EXPECT_EQ(service.asked[0].first, "The current project directory is invalid.\nWould you "
                                      "like to set a new project directory now?");
    EXPECT_TRUE(Backups().empty());
    // Still invalid: the next write neither asks again nor writes.
    frame.WriteBackup();
    EXPECT_EQ(service.asked.size(), 1u);
    // Once the folder exists the flag clears and the backup is written.
    fs::create_directories(folder / "missing");
    frame.WriteBackup();
    EXPECT_EQ(Backups(), std::vector<std::string>{"P1_Backup0.mco"});
}

TEST_F(GraphicsFrameCommandsTest, HoleShapesFindTheirCompositeHolesPlanOrGetANewOne)
{
    // Goes from the plan to its output collection and returns the members, so a plan can be
    // checked for the exact shapes it holds.
    const auto shapesOf = [&](CEntityKey plan) {
        CEntityHolderR<CPlanBase> record(&Database(), plan);
        CEntityHolderR<CEntityCollection> shapes(&Database(),
                                                 record->FindOutputKey(kParamCompositeHoleShape));
        return shapes->GetMembers().Elements();
    };
    const CEntityKey shape = MakeCommittedEntity(Database(), 116);
    const std::optional<CEntityKey> made = frame.FindOrCreateHoleShapePlan(shape);
    ASSERT_TRUE(made);
    EXPECT_EQ(Database().GetEntityStore().GetEntityType(*made), kTypeCompositeHoleShapePlan);
    EXPECT_EQ(shapesOf(*made), std::vector<CEntityKey>{shape});
    // The new plan is queued but does not enter the frame's top list.
    EXPECT_TRUE(frame.TopList().empty());
    EXPECT_EQ(Database().GetPlanScheduler().QueuedPlanKeys(), std::vector<CEntityKey>{*made});

    // A drilling data plan of the frame that names it: found, nothing new.
    const CEntityKey drilling = MakeCommittedEntity(Database(), kTypeDrillingDataPlan);
    {
        // The inner block ends the write holder's life before the frame looks at the plan. The
        // input record is changed in place through the reference, which ties the drilling plan to
        // the hole shape plan made above.
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&Database(), drilling);
        for (CPlanIORecord& input : plan->Inputs())
            if (input.parameterId == static_cast<std::uint32_t>(kParamDrillingHoleShape))
                input.key = *made;
    }
    frame.AppendNode(*frame.GetOrCreateNode(drilling), false);
    EXPECT_EQ(frame.FindOrCreateHoleShapePlan(shape), made);
    EXPECT_EQ(Database().GetPlanScheduler().QueuedPlanKeys().size(), 1u);
    // Another shape gets a plan of its own.
    const CEntityKey other = MakeCommittedEntity(Database(), 116);
    const std::optional<CEntityKey> second = frame.FindOrCreateHoleShapePlan(other);
    ASSERT_TRUE(second);
    // The lookup depends on the shape: a plan for the first shape must not be returned for the
    // second.
    EXPECT_NE(*second, *made);
    EXPECT_EQ(shapesOf(*second), std::vector<CEntityKey>{other});
}

TEST_F(GraphicsFrameCommandsTest, RotationWorkPlaneListsTheNonZeroAngles)
{
    // A static local is initialized once per process, so repeating the test does not register the
    // kind a second time. ToolpathPlan uses the same pattern because several tests call it.
    static const bool registered = CDatabaseFactory::Instance().Register(
        kTypeRotationTestPlan,
        {[]() -> std::unique_ptr<CEntityBase> { return std::make_unique<CRotationTestPlan>(); }, 0,
         0, 9});
    ASSERT_TRUE(registered);
    RealList values(false);
    StringList texts(false);
    ASSERT_TRUE(frame.GetRotationWorkPlane(MakeCommittedEntity(Database(), kTypeRotationTestPlan),
                                           values, texts));
    // The declared angles are 90, 0 and 0. Only the first adds an entry, which takes five values
    // and ends in the angle itself; the texts run in step with the numbers.
    EXPECT_EQ(values.Elements(), (std::vector<double>{0, 1, 0, 0, 90}));
    EXPECT_EQ(texts.Elements(), (std::vector<CString>{"0", "1", "0", "0", "90"}));

    // A plan without these angles and a missing entity both give false, and the list of values
    // stays empty.
    RealList none(false);
    StringList noTexts(false);
    EXPECT_FALSE(frame.GetRotationWorkPlane(Loader(), none, noTexts));
    EXPECT_FALSE(frame.GetRotationWorkPlane(kNoEntity, none, noTexts));
    EXPECT_EQ(none.Size(), 0u);
}
// Sets the statics and then creates the plan, in that order, because the constructor reads them.
// EXPECT is used for the registration since a fatal gtest assertion cannot stand in a function
// that returns a value.
CEntityKey ToolpathPlan(CEntityDatabase& database, const CString& catalogue, std::int32_t tipId)
{
    static const bool registered = CDatabaseFactory::Instance().Register(
        kTypeToolpathTestPlan,
        {[]() -> std::unique_ptr<CEntityBase> { return std::make_unique<CToolpathTestPlan>(); }, 0,
         0, 9});
    EXPECT_TRUE(registered);
    CToolpathTestPlan::catalogue = catalogue;
    CToolpathTestPlan::tipId = tipId;
    return MakeCommittedEntity(database, kTypeToolpathTestPlan);
}

TEST_F(GraphicsFrameCommandsTest, TheCuttingParametersDialogOpensAsTheSettingAndTheToolSay)
{
    CToolDatabaseManager& manager = CToolDatabaseManager::Instance();
    manager.AddCatalogue("FrameCutters", folder / "FrameCutters.tdb");
    CToolDatabaseInterface& catalogue = *manager.FindCatalogue("FrameCutters");
    // The three cutters are copies that differ only in tool type and in whether they have cutting
    // data, so a different answer can come only from those two fields.
    CCutterDefinition withData;
    withData.ToolToolType = kToolTypeBallNose;
    withData.ToolCutterDiameter = 6;
    withData.HasCuttingData = true;
    CCutterDefinition withoutData = withData;
    withoutData.HasCuttingData = false;
    CCutterDefinition untyped = withData;
    untyped.ToolToolType = kToolTypeNone;
    untyped.HasCuttingData = false;
    const std::int32_t dataId = catalogue.AddCutter(withData);
    const std::int32_t bareId = catalogue.AddCutter(withoutData);
    const std::int32_t untypedId = catalogue.AddCutter(untyped);

    // The rows show which condition wins. A tip id of -1 asks even with the setting at 0, and a
    // setting of 1 asks even for a cutter that has its data. With the setting at 0 and a tool
    // named, only a typed cutter without data asks.
    const struct
    {
        int setting;
        const char* catalogue;
        std::int32_t tipId;
        bool wanted;
    } cases[] = {
        {0, "", -1, true},                         // no catalogue tool: always asked
        {0, "FrameCutters", -1, true},             //
        {1, "FrameCutters", dataId, true},         // the setting asks always
        {0, "FrameCutters", dataId, false},        // the catalogue has the cutting data
        {0, "FrameCutters", bareId, true},         // a typed tool without them
        {0, "FrameCutters", untypedId, false},     // no type: nothing to ask for
        {0, "Nowhere", dataId, false},             // a missing catalogue counts as untyped
        {0, "FrameCutters", untypedId + 7, false}  // so does a missing tool
    };
    for (const auto& c : cases) {
        // Written for every row, so the 1 of the third row does not carry over into the fourth,
        // which needs 0 to expect false.
        CProgramSettings::Instance().WriteInt(RegistryKeys().toolDatabase,
                                              "DisplayCuttingParameters", c.setting);
        EXPECT_EQ(
            frame.WantsCuttingParametersDialog(ToolpathPlan(Database(), c.catalogue, c.tipId)),
            c.wanted)
            << c.setting << " " << c.catalogue << " " << c.tipId;
    }
}

TEST_F(GraphicsFrameCommandsTest, ACuttingParametersPlanTakesItsToolpathAndItsRequiredBody)
{
    const CEntityKey toolpath = ToolpathPlan(Database(), "", -1);
    // The list is unsorted, so 6, 0, 6, 30 keeps its order and its repeated 6; a sorted list would
    // lose both before the text is compared.
    RealList shaft(false);
    for (const double value : {6.0, 0.0, 6.0, 30.0})
        shaft.Add(value);
    // Has to be recorded before the plan is created, as the creation copies length, shaft and
    // holder name into the new plan's parameters.
    Database().SetRequiredBody(toolpath, {42.5, shaft, "HSK \"63\""});
    frame.AppendNode(*frame.GetOrCreateNode(toolpath), false);

    const std::optional<CEntityKey> made = frame.CreateCuttingParametersPlan(toolpath, false, true);
    ASSERT_TRUE(made);
    EXPECT_EQ(Database().GetEntityStore().GetEntityType(*made), kTypeCuttingParametersPlan);
    const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(Database(), *made);
    CEntityKey input = kNoEntity;
    EXPECT_TRUE(evaluator->EvaluateEntityKey(6966, input));
    EXPECT_EQ(input, toolpath);
    double length = 0;
    EXPECT_TRUE(evaluator->EvaluateRealParameter(7623, length));
    EXPECT_DOUBLE_EQ(length, 42.5);
    CString text;
    EXPECT_TRUE(evaluator->EvaluateStringParameter(7624, text));
    EXPECT_EQ(text, shaft.ToText());
    EXPECT_TRUE(evaluator->EvaluateStringParameter(7627, text));
    EXPECT_EQ(text, "HSK \"63\"") << "the holder's name reaches the plan unchanged";
    // The toolpath plan was committed but not submitted, so the new plan stands alone in the
    // queue.
    EXPECT_EQ(Database().GetPlanScheduler().QueuedPlanKeys(), std::vector<CEntityKey>{*made});
    ASSERT_NE(frame.FindNode(*made), nullptr);
    EXPECT_TRUE(frame.BackupWritten());

    // Without a required-body record the plan keeps the kind's defaults, and
    // without the parent flag it enters the top list.
    const CEntityKey other = ToolpathPlan(Database(), "", -1);
    const std::optional<CEntityKey> plain = frame.CreateCuttingParametersPlan(other, false, false);
    ASSERT_TRUE(plain);
    const std::unique_ptr<EvaPlan> second = EvaPlan::EvaPlanInteractive(Database(), *plain);
    // length still holds 42.5 from the first plan, so the 0.0 expected next also proves that the
    // evaluation wrote to it.
    EXPECT_TRUE(second->EvaluateRealParameter(7623, length));
    EXPECT_EQ(length, 0.0);
    const std::vector<CEntityKey> top = TopKeys();
    // Searches for the key and does not compare the whole list, because the first toolpath was
    // also appended to this frame.
    EXPECT_NE(std::find(top.begin(), top.end(), *plain), top.end());
}
}  // namespace
