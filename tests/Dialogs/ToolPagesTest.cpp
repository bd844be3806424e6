/*
 * Drives machining dialogs and their tool pages from code: a test sets parameter texts, calls the
 * dialog or page handlers, and reads back texts, built plans or the numbers behind the cutter
 * picture. Tests that need a tool catalogue share one SToolEnvironment, built on the first call of
 * Environment(), so tools recorded by one test stay visible to later ones. Questions go to a
 * process-wide service that CScriptedAnswers occupies for its own lifetime. Parameter texts are
 * compared as written, so strings keep their quotes and lists their type prefix. The closing tests
 * check view fitting and holder clearance on the picture and cutter classes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/NumberText.h"
#include "Core/ProgramSettings.h"
#include "Core/RegistryKeys.h"
#include "Database/EntityDatabase.h"
#include "Dialogs/MachiningBaseDlg.h"
#include "Dialogs/MachiningPassesGeneralPage.h"
#include "Dialogs/PatternPassesDlg.h"
#include "Dialogs/ToolPageTemplates.h"
#include "Machining/Tools/CutterOutline.h"
#include "Machining/Tools/ToolDatabaseManager.h"
#include "Machining/Tools/ToolParameters.h"
#include "Tessellation/TessCollections.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/UserInterfaceService.h"
#include "Support/LogCapture.h"
#include "Support/MaterialFileSetting.h"
#include "Support/ScratchFolder.h"

namespace {
constexpr std::int32_t kParamTolerance = 6813;
constexpr std::int32_t kParamMachStepover = 6873;
constexpr std::int32_t kParamCuspHeightEnabled = 7845;
constexpr std::int32_t kParamShaftProfileEnable = 7327;

// Builds the flat lists used for body, holder and shaft profiles, which hold diameter and height
// in turn: 10, 0, 10, 40 is a cylinder 10 wide and 40 high.
RealList Reals(std::initializer_list<double> values)
{
    RealList list;
    for (const double value : values)
        list.Add(value);
    return list;
}

// Settings, temporary files and a catalogue "Shop" of their own for the
// whole run: the catalogue manager is built once per process.
struct SToolEnvironment
{
    SToolEnvironment()
    {
        CProgramSettings::Instance().SetTemporaryFilesFolder(temp.Path() + "/");
        StoreMaterialFile(files / "shop.materials");
        CToolDatabaseManager& manager = CToolDatabaseManager::Instance();
        // Another test may have built the manager before these settings.
        manager.EnsureRecentCatalogue();
        manager.AddCatalogue("Shop", files / "Shop.tdb");
        CToolDatabaseInterface& shop = *manager.FindCatalogue("Shop");
        tool.DatabaseForTool = "Shop";
        // The id is taken before AddTool so that the tool already names the entry it is about to
        // become. SLinkedDialog later applies this same definition, which gives the dialog a link
        // that leads back to the entry.
        tool.DatabaseIDForTool = shop.GetNextId();
        tool.ToolName = "Shop T1";
        tool.ToolToolNumber = 3;
        tool.ToolHolderThickness = 1;
        tool.Cutter.CutterName = "EM10";
        tool.Cutter.ToolCutterDiameter = 10;
        // The reference value of the catalogue question test: its changed cases type 2 over this
        // 1.
        tool.Cutter.ToolCornerRadius = 1;
        tool.Cutter.ToolFluteLength = 25;
        tool.Cutter.ToolBodyDefinition = Reals({10, 0, 10, 40});
        tool.Cutter.ToolToolType = kToolTypeToroidal;
        tool.Holder.ToolHolderName = "HSK";
        tool.Holder.ToolHolderDefinition = Reals({30, 0, 30, 50});
        shop.AddTool(tool);
    }
    // Asked from the manager on each call and returned without quotes; a test that uses it as a
    // parameter text adds them itself.
    CString RecentName() const { return CToolDatabaseManager::Instance().GetRecentCatalogueName(); }
    CToolDatabaseInterface& Recent() const
    {
        return *CToolDatabaseManager::Instance().FindCatalogue(RecentName());
    }

    // Declared first, so it is in place before the constructor body writes any setting, and it is
    // destroyed last, after both folders.
    CSettingsSandbox settings;
    CScratchFolder temp;
    CScratchFolder files;
    CToolDefinition tool;
};

// Built by the first test that needs it and kept to the end of the run: the
// manager it fills lives as long as the process.
SToolEnvironment* g_environment = nullptr;

// Some tests call this as a bare statement, purely to have the "Shop" catalogue registered before
// a dialog looks it up. Later calls return the same object with everything added to the catalogues
// since.
SToolEnvironment& Environment()
{
    if (!g_environment)
        g_environment = new SToolEnvironment;
    return *g_environment;
}

class CToolEnvironmentCleanup final : public ::testing::Environment
{
public:
    // Runs once after the last test. The pointer is null when no test asked for the environment,
    // and deleting null does nothing.
    void TearDown() override
    {
        delete g_environment;
        g_environment = nullptr;
    }
};
// The initialiser registers the cleanup during static initialisation, before the tests run.
// GoogleTest takes ownership of the object, so it is not deleted here; the variable exists only to
// hold the initialiser.
[[maybe_unused]] ::testing::Environment* const g_cleanup =
    ::testing::AddGlobalTestEnvironment(new CToolEnvironmentCleanup);

// Answers the questions in order, No once the script runs out, and keeps
// what was asked.
class CScriptedAnswers final : public IUserInterfaceService
{
public:
    explicit CScriptedAnswers(std::vector<int> answers) : m_answers(std::move(answers))
    {
        SetUserInterfaceService(this);
    }
    ~CScriptedAnswers() override { SetUserInterfaceService(nullptr); }

    int MessageBox(const CEntityDatabase*, const CString& text, int style) override
    {
        // Recorded before the answer is looked up, so a question beyond the end of the script
        // still counts in the asked list.
        asked.push_back(text);
        styles.push_back(style);
        if (m_answers.empty())
            return kMessageBoxNo;
        // Copied out, because erasing the first element would leave a reference to it invalid.
        const int answer = m_answers.front();
        m_answers.erase(m_answers.begin());
        return answer;
    }
    std::optional<CString> InputText(const CEntityDatabase*, const CString&, const CString&,
                                     const CString&) override
    {
        return std::nullopt;
    }

    std::vector<CString> asked;
    std::vector<int> styles;

private:
    std::vector<int> m_answers;
};

// Stops at count or at the end of the list, whichever comes first, and keeps the order in which
// the pages are shown.
std::vector<CString> Captions(const std::vector<CPlanBasePage*>& pages, std::size_t count)
{
    std::vector<CString> captions;
    for (std::size_t i = 0; i < pages.size() && i < count; ++i)
        captions.push_back(pages[i]->GetCaption());
    return captions;
}

// Reads the text stored in the plan in the database, not the one held by a dialog, so it shows
// what BuildPlan really wrote. The id must be a parameter of that plan, since the result of the
// lookup is dereferenced.
CString PlanText(CEntityDatabase& database, CEntityKey key, std::int32_t id)
{
    CEntityHolderR<CPlanBase> plan(&database, key);
    return plan->FindParameter(id)->defaultText;
}

// A raster dialog over the kind's default plan with the shop's tool applied
// as a catalogue writes it.
struct SLinkedDialog
{
    explicit SLinkedDialog(CEntityDatabase& database)
        : dialog(database, database.GetDefaultPlan(kTypeRasterPassesPlan), 0)
    {
        // Also builds the shared environment if no earlier test did. Afterwards the dialog holds
        // the link to "Shop" and the tool's values, such as corner radius 1.
        dialog.ApplyCatalogueTool(Environment().tool);
    }
    CRasterPassesDlg dialog;
};
}  // namespace

TEST(CMachiningBaseDlg, ACatalogueValueTypedAnewUntiesOnlyItsOwnLinks)
{
    Environment();
    struct Case
    {
        std::int32_t id;
        const char* text;
        // Which links the edit must empty. The corner radius belongs to the cutter, so both the
        // tool and the cutter link go; the name belongs to the tool alone, so the cutter link
        // stays.
        bool toolCleared, cutterCleared;
    };
    const Case cases[] = {
        {ToolParam::ToolCornerRadius, "2", true, true},
        {ToolParam::ToolName, "\"Mine\"", true, false},
        // Written by no catalogue in this dialog: nothing is untied.
        {kParamTolerance, "0.02", false, false},
        {kParamMachStepover, "3", false, false},
    };
    CEntityDatabase database;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SLinkedDialog linked(database);
        CMachiningBaseDlg& dialog = linked.dialog;
        ASSERT_EQ(dialog.FindParameterText(ToolParam::DatabaseForTool), "\"Shop\"");
        // The cutter and holder links as a catalogue entry with its own
        // cutter and holder entries gives them.
        dialog.InitParameterValue(ToolParam::ToolLibraryCatalogue, "\"Shop\"");
        dialog.InitParameterValue(ToolParam::DatabasesForHolder, "[s: \"Shop\"]");
        dialog.SetParameterValue(c.id, c.text);
        EXPECT_EQ(dialog.FindParameterText(ToolParam::DatabaseForTool),
                  c.toolCleared ? "\"\"" : "\"Shop\"");
        // A cleared link has two halves: the catalogue name becomes an empty string and the id
        // becomes -1. Comparing the test for -1 with the flag also proves that the id survives
        // where nothing is untied.
        EXPECT_EQ(dialog.FindParameterText(ToolParam::DatabaseIDForTool) == "-1", c.toolCleared);
        EXPECT_EQ(dialog.FindParameterText(ToolParam::ToolLibraryCatalogue) == "\"\"",
                  c.cutterCleared);
        EXPECT_EQ(dialog.FindParameterText(ToolParam::DatabasesForHolder), "[s: \"Shop\"]");

        // Receives the key of the built plan, through which the checks below confirm that both the
        // untied link and the typed text were stored.
        CEntityKey key = kNoEntity;
        dialog.BuildPlan(key, false, false);
        EXPECT_EQ(PlanText(database, key, ToolParam::DatabaseForTool),
                  dialog.FindParameterText(ToolParam::DatabaseForTool));
        EXPECT_EQ(PlanText(database, key, c.id), c.text);
    }
}

TEST(CMachiningBaseDlg, OpeningAPlanWhoseCatalogueEntryChangedAsksOnceWithNoPreselected)
{
    Environment();
    struct Case
    {
        const char* name;
        const char* catalogue;  // null: the recent tools' name
        const char* id;         // null: the shop tool's
        bool changed;
        std::vector<int> answers;
        std::size_t asked;
        const char* cornerRadius;  // what the plan holds afterwards
        // Null means that the link must still be the one the case started with.
        const char* toolLink;
        const char* cutterLink;
    };
    // A question needs a link to a catalogue other than the recent tools, an entry that can be
    // found there, and a value that differs from it. The last four cases each break one of these,
    // and then neither the values nor the link may change, even when the link leads nowhere.
    const Case cases[] = {
        {"yes takes the entry",
         "\"Shop\"",
         nullptr,
         true,
         {kMessageBoxYes},
         1,
         "1",
         "\"Shop\"",
         "\"\""},
        {"no drops the tool link only",
         "\"Shop\"",
         nullptr,
         true,
         {kMessageBoxNo},
         1,
         "2",
         "\"\"",
         "\"\""},
        {"unchanged entry", "\"Shop\"", nullptr, false, {}, 0, "1", "\"Shop\"", "\"\""},
        {"recent tools", nullptr, nullptr, true, {}, 0, "2", nullptr, "\"\""},
        {"missing catalogue", "\"Nowhere\"", nullptr, true, {}, 0, "2", "\"Nowhere\"", "\"\""},
        {"missing entry", "\"Shop\"", "999", true, {}, 0, "2", "\"Shop\"", "\"\""},
    };
    CEntityDatabase database;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SLinkedDialog linked(database);
        CMachiningBaseDlg& dialog = linked.dialog;
        const CString catalogue =
            c.catalogue ? CString(c.catalogue) : "\"" + Environment().RecentName() + "\"";
        dialog.InitParameterValue(ToolParam::DatabaseForTool, catalogue);
        if (c.id)
            dialog.InitParameterValue(ToolParam::DatabaseIDForTool, c.id);
        // The entry has 1, so typing 2 is the whole difference between the plan and the catalogue.
        if (c.changed)
            dialog.InitParameterValue(ToolParam::ToolCornerRadius, "2");
        // The cutter and holder links point nowhere: only the tool can ask.
        dialog.InitParameterValue(ToolParam::ToolLibraryCatalogue, "\"\"");
        dialog.InitParameterValue(ToolParam::ToolLibraryToolTipID, "-1");
        dialog.InitParameterValue(ToolParam::DatabasesForHolder, "[s: ]");
        dialog.InitParameterValue(ToolParam::DatabaseIDsForHolder, "[i: ]");
        // Taken after the setup and before the dialog opens, so that any later difference comes
        // from OnInitDialog.
        const auto before = dialog.TypedTexts();

        // Must exist before OnInitDialog, because the question is asked inside that call.
        CScriptedAnswers answers(c.answers);
        dialog.OnInitDialog();
        ASSERT_EQ(answers.asked.size(), c.asked);
        if (c.asked == 1) {
            EXPECT_EQ(answers.asked[0], "Would you like to update the tool to the new definition "
                                        "in the tool database?");
            EXPECT_EQ(answers.styles[0], 0x124);
        }
        EXPECT_EQ(dialog.FindParameterText(ToolParam::ToolCornerRadius), c.cornerRadius);
        EXPECT_EQ(dialog.FindParameterText(ToolParam::DatabaseForTool),
                  c.toolLink ? CString(c.toolLink) : catalogue);
        EXPECT_EQ(dialog.FindParameterText(ToolParam::ToolLibraryCatalogue), c.cutterLink);
        // With no question asked, opening the dialog must not touch the tool at all; the raw typed
        // texts are compared so that a silent rewrite would show.
        if (c.asked == 0) {
            for (const std::int32_t id :
                 {ToolParam::ToolCornerRadius, ToolParam::DatabaseForTool, ToolParam::ToolName})
                EXPECT_EQ(dialog.TypedTexts().at(static_cast<std::uint32_t>(id)),
                          before.at(static_cast<std::uint32_t>(id)))
                    << id;
        }
    }
}

TEST(CMachiningBaseDlg, NobodyAnsweringLogsTheQuestionAndKeepsThePlansTool)
{
    Environment();
    SCapturedLogDatabase captured;
    // Declared after the captured database and before the dialog, so it is undone after the dialog
    // is gone and while the database still exists.
    CScopedThreadDatabase scope(&captured.database);
    SLinkedDialog linked(captured.database);
    CMachiningBaseDlg& dialog = linked.dialog;
    dialog.InitParameterValue(ToolParam::ToolCornerRadius, "2");
    dialog.OnInitDialog();
    // No scripted service is installed here, and the outcome matches an answer of No: the typed 2
    // stays and only the link to the catalogue is emptied.
    EXPECT_EQ(dialog.FindParameterText(ToolParam::ToolCornerRadius), "2");
    EXPECT_EQ(dialog.FindParameterText(ToolParam::DatabaseForTool), "\"\"");
    bool logged = false;
    // Looks for a part of the line, so any text the log puts around the message does not matter.
    for (const std::string& line : captured.window.Texts())
        logged = logged || line.find("Message box: Would you like to update the tool to the new "
                                     "definition in the tool database?") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(CMachiningBaseDlg, BodyOperationsRewriteTheBodyOnlyWhenTheValueIsNew)
{
    struct Case
    {
        const char* name;
        bool shank;  // else the body length
        double value;
        // The texts expected after the call. An empty list is the stricter case: the complete set
        // of typed texts must equal the one taken before.
        std::vector<std::pair<std::int32_t, const char*>> written;
    };
    // The starting body ends at diameter 8 and height 40 over flutes of 25, so the current shank
    // is 8 and the current length 25 + 40 = 65. A new shank of 10 replaces the stepped profile by
    // one cylinder of the same height 40; a length of 20 is raised to the 25 of the flutes.
    const Case cases[] = {
        {"shank 10",
         true,
         10,
         {{ToolParam::ToolBodyDefinition, "[r: 10, 0, 10, 40]"},
          {ToolParam::ToolShankDiameter, "10"}}},
        {"length below the flutes", false, 20, {{ToolParam::ToolBodyLength, "25"}}},
        {"current shank", true, 8, {}},
        {"current length", false, 65, {}},
    };
    CEntityDatabase database;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMachiningBaseDlg dialog(database, database.GetDefaultPlan(kTypeRasterPassesPlan),
                                 kMachiningDlgPasses, kToolKindMillingCutter);
        dialog.InitParameterValue(ToolParam::ToolBodyDefinition, "[r: 6, 0, 6, 20, 8, 20, 8, 40]");
        dialog.InitParameterValue(ToolParam::ToolFluteLength, "25");
        const auto before = dialog.TypedTexts();
        if (c.shank)
            dialog.SetShankDiameter(c.value);
        else
            dialog.SetBodyLength(c.value);
        for (const auto& [id, text] : c.written)
            EXPECT_EQ(dialog.FindParameterText(id), text) << id;
        if (c.written.empty()) {
            EXPECT_EQ(dialog.TypedTexts(), before);
        }
    }
}

TEST(CMachiningBaseDlg, StandardPagesFollowTheFlagsAndTheToolKind)
{
    struct Case
    {
        std::uint32_t flags;
        std::int32_t kind;
        std::vector<CString> captions;
    };
    // The flags are bits: 12 lacks the bit of value 2 that 14 has, and its case has no Advanced
    // page; 15 is 14 with the view-only bit of value 1 added.
    const Case cases[] = {
        {14, 1, {"Tool", "Tool::Cutter", "Tool::Holder", "Tool::Cutter::Advanced"}},
        {12, 2, {"Tool", "Tool::Gouge Protection", "Tool::Drill", "Tool::Holder"}},
        {14,
         3,
         {"Tool", "Tool::Gouge Protection", "Tool::Reamer", "Tool::Holder",
          "Tool::Reamer::Advanced"}},
        // View-only: neither the gouge-protection nor the technology page.
        {15, 2, {"Tool", "Tool::Drill", "Tool::Holder"}},
    };
    CEntityDatabase database;
    for (const Case& c : cases) {
        // Packs both inputs into one number for the failure message: flags 14 with kind 3 reads
        // 143.
        SCOPED_TRACE(c.flags * 10 + static_cast<std::uint32_t>(c.kind));
        CMachiningBaseDlg dialog(database, database.GetDefaultPlan(kTypeRasterPassesPlan), c.flags,
                                 c.kind);
        dialog.AddStandardPages();
        std::vector<CPlanBasePage*> pages = dialog.ShownPages();
        // The inputs page is shown as well but is not among the standard pages listed in the
        // table, so it is taken out before comparing.
        std::erase(pages, &dialog.InputsPage());
        // The limit of 8 is above the longest expected list of five, so an unexpected extra page
        // still makes the comparison fail.
        EXPECT_EQ(Captions(pages, 8), c.captions);
    }
}

TEST(CMachiningBaseDlg, OnlyAnEditingDialogRecordsItsToolAmongTheRecentOnes)
{
    Environment();
    CEntityDatabase database;
    // The second value adds the view-only bit. Each run types its own diameter, so a tool recorded
    // by one cannot pass for the other's.
    for (const std::uint32_t flags : {kMachiningDlgPasses, kMachiningDlgPasses | 1u}) {
        SCOPED_TRACE(flags);
        CMachiningBaseDlg dialog(database, database.GetDefaultPlan(kTypeRasterPassesPlan), flags,
                                 kToolKindMillingCutter);
        dialog.AddStandardPages();
        // A diameter no other test records.
        dialog.InitParameterValue(ToolParam::ToolCutterDiameter, flags == 14 ? "7.25" : "7.5");
        // The next free id serves as a marker: if it has moved once the dialog closes, a tool was
        // added, and that tool is found under the old value.
        const std::int32_t next = Environment().Recent().GetNextId();
        EXPECT_EQ(dialog.DoModal(), 1);
        const bool recorded = Environment().Recent().GetNextId() != next;
        EXPECT_EQ(recorded, flags == kMachiningDlgPasses);
        if (recorded) {
            const CToolDefinition stored = Environment().Recent().FindTool(next);
            EXPECT_EQ(stored.Cutter.ToolCutterDiameter, 7.25);
            EXPECT_FALSE(stored.Cutter.HasCuttingData) << "MRUUseAdvanced is 0";
        }
    }
}

TEST(CToolPage, TheRequiredLengthRowShowsOnlyForAShaftProfileWithAToolRecorded)
{
    CEntityDatabase database;
    // A plan with the shaft profile enabled and a collection that records the
    // tool of its profile.
    CEntityKey planKey = kNoEntity;
    {
        // The builder lives in a block of its own, so it is gone before its plan is opened again
        // through a holder.
        CRasterPassesDlg builder(database, database.GetDefaultPlan(kTypeRasterPassesPlan), 0);
        builder.SetParameterValue(kParamShaftProfileEnable, "true");
        builder.BuildPlan(planKey, true, false);
    }
    CEntityKey collectionKey = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(&database, planKey);
        // The collection is found as the first output of the built plan. Leaving the block
        // releases the read holder before the cases open the collection for writing.
        ASSERT_FALSE(plan->Outputs().empty());
        collectionKey = plan->Outputs().front().key;
    }
    struct Case
    {
        const char* name;
        const char* enabled;
        std::int32_t mode;
        bool shown;
    };
    // The first two cases each fail one of the two conditions while the other holds, so neither
    // condition alone can bring up the row.
    const Case cases[] = {
        {"no shaft profile", "false", CTessBoundaryCollection::kModeToolRecorded, false},
        {"no tool recorded", "true", CTessBoundaryCollection::kModeNone, false},
        {"tool recorded", "true", CTessBoundaryCollection::kModeToolRecorded, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The write holder closes at the end of this block, before the dialog over the same
            // plan is created.
            CEntityHolderW<CEntityCollection> entity;
            entity.Attach(&database, collectionKey);
            auto& collection = dynamic_cast<CTessBoundaryCollection&>(*entity);
            collection.toolMode = c.mode;
            // The recorded tool has flutes of 20 and a body of 10, so its body top, where the
            // holder begins, lies at 30.
            collection.toolGeometry.Init(1, 10, 0, 5, 20, Reals({10, 0, 10, 10}), RealList(), 0, 0,
                                         0);
            // The model comes within 12 mm of the axis 15 mm above the body.
            collection.shaftProfile = Reals({24, 15});
        }
        CRasterPassesDlg dialog(database, planKey, 0);
        // Overrides the enabled value stored in the plan, so one built plan serves all three
        // cases.
        dialog.InitParameterValue(kParamShaftProfileEnable, c.enabled);
        dialog.InitParameterValue(ToolParam::ToolHolderDefinition, "[r: 30, 0, 30, 50]");
        dialog.InitParameterValue(ToolParam::ToolHolderThickness, "0");
        dialog.OnInitDialog();
        const CCutterImageCtrl& picture = dialog.ToolPage().Picture();
        EXPECT_EQ(dialog.ToolPage().IsRequiredLengthShown(), c.shown);
        EXPECT_EQ(picture.IsRequiredLengthKnown(), c.shown);
        if (c.shown) {
            // The holder, 30 wide from the body's top at 30, must clear the
            // point at radius 12 and height 45: 15 mm more body.
            EXPECT_DOUBLE_EQ(picture.RequiredBodyLength(), 45);
            EXPECT_FALSE(picture.RequiredOutline().empty());
            EXPECT_EQ(dialog.ToolPage().OwnText(kCtrlRequiredBodyLength), "45");
        }
    }
}

TEST(CToolPage, RecentToolsOfferTheNewestOfTheKindAndApplyTheChosenGeometry)
{
    Environment();
    CToolDatabaseInterface& recent = Environment().Recent();
    CToolDefinition flat;
    flat.Cutter.ToolCutterDiameter = 4;
    flat.Cutter.ToolFluteLength = 10;
    flat.Cutter.ToolBodyDefinition = Reals({4, 0, 4, 30});
    flat.Cutter.ToolToolType = kToolTypeEndMill;
    flat.ToolName = "Flat";
    std::vector<std::int32_t> ballIds;
    // Two more tools than the limit of 20 set below, with diameters from 2 to 4.625 so that each
    // is a different tool. The radius follows the diameter to keep each one a ball.
    for (int i = 0; i < 22; ++i) {
        CToolDefinition ball = flat;
        ball.ToolName = "Ball";
        ball.Cutter.ToolCutterDiameter = 2 + 0.125 * i;
        ball.Cutter.ToolCornerRadius = ball.Cutter.ToolCutterDiameter / 2;
        ball.Cutter.ToolToolType = kToolTypeBallNose;
        ballIds.push_back(recent.GetNextId());
        recent.AddTool(ball);
    }
    // Added last, so the flat cutter is the newest of all. It must be missing from the first
    // dialog's list and lead the second one's.
    const std::int32_t flatId = recent.GetNextId();
    recent.AddTool(flat);
    CProgramSettings::Instance().WriteInt(RegistryKeys().cutterPage, "MaxMRUCutters", 20);

    CEntityDatabase database;
    {
        CMachiningBaseDlg rest(database, database.GetDefaultPlan(kTypeRestFinishingPassesPlan),
                               kMachiningDlgPasses, kToolKindMillingCutter);
        rest.AddStandardPages();
        rest.OnInitDialog();
        const auto& entries = rest.ToolPage().RecentTools();
        // The prompt and 20 tools. Entry 1 is ballIds[21] and entry 20 is ballIds[2], so the two
        // oldest balls drop out. ASSERT also keeps the index in the loop below within the list of
        // ids.
        ASSERT_EQ(entries.size(), 21u);
        EXPECT_EQ(entries[0].first, "Please select...");
        EXPECT_EQ(entries[0].second, -1);
        for (std::size_t i = 1; i < entries.size(); ++i)
            EXPECT_EQ(entries[i].second, ballIds[ballIds.size() - i]) << i;
        EXPECT_EQ(rest.ToolPage().RecentSelection(), 0) << "nothing is applied";
    }

    CRasterPassesDlg dialog(database, database.GetDefaultPlan(kTypeRasterPassesPlan), 0);
    dialog.OnInitDialog();
    // Read before the selection, because choosing a recent tool must bring its geometry but not
    // its name "Flat".
    const CString name = dialog.FindParameterText(ToolParam::ToolName);
    const auto& entries = dialog.ToolPage().RecentTools();
    ASSERT_GE(entries.size(), 2u);
    ASSERT_EQ(entries[1].second, flatId) << "every kind, newest first";
    dialog.ToolPage().SelectRecentTool(1);
    EXPECT_EQ(dialog.FindParameterText(ToolParam::ToolCutterDiameter), "4");
    EXPECT_EQ(dialog.FindParameterText(ToolParam::ToolBodyDefinition), "[r: 4, 0, 4, 30]");
    EXPECT_EQ(dialog.FindParameterText(ToolParam::ToolName), name);
    // A tool taken from the recent ones leaves no catalogue link behind.
    EXPECT_EQ(dialog.FindParameterText(ToolParam::DatabaseForTool), "\"\"");
    // Flutes of 10 plus a body of 30.
    EXPECT_EQ(dialog.ToolPage().BodyLength(), 40);
}

TEST(CToolPage, TypedBodyValuesReachThePlanAndBadOnesHoldThePage)
{
    CEntityDatabase database;
    CRasterPassesDlg dialog(database, database.GetDefaultPlan(kTypeRasterPassesPlan), 0);
    dialog.InitParameterValue(ToolParam::ToolBodyDefinition, "[r: 6, 0, 6, 20, 8, 20, 8, 40]");
    dialog.InitParameterValue(ToolParam::ToolFluteLength, "25");
    dialog.OnInitDialog();
    CToolPage& page = dialog.ToolPage();
    // The page's own controls show derived values: 25 of flutes plus 40 of body gives 65, and the
    // last diameter of the profile gives 8.
    EXPECT_EQ(page.OwnText(kCtrlBodyLength), "65");
    EXPECT_EQ(page.OwnText(kCtrlShankDiameter), "8");

    page.EditBodyLength("12");
    EXPECT_FALSE(page.OnApply(dialog));
    EXPECT_EQ(page.ExchangeMessage(), "Please enter a number greater than or equal to 25");
    // The refused length of 12 is never corrected, yet the next message is about the shank and the
    // final apply succeeds, so a refused value must not go on holding the page.
    page.EditShankDiameter("0");
    EXPECT_FALSE(page.OnApply(dialog));
    EXPECT_EQ(page.ExchangeMessage(), "Please enter a number greater than 0");

    page.EditShankDiameter("10");
    EXPECT_TRUE(page.OnApply(dialog));
    // The step from 6 to 8 is gone: a new shank diameter makes the body a single cylinder and
    // keeps its height of 40.
    EXPECT_EQ(dialog.FindParameterText(ToolParam::ToolBodyDefinition), "[r: 10, 0, 10, 40]");
}

TEST(CToolTechnologyPage, FeedAndSpeedFollowTheToothLoadAndOnlyShow)
{
    struct Case
    {
        const char* speed;
        std::int32_t unit;
        double feed, cutting;
        const char* feedText;
        const char* speedText;
    };
    // The feed is 3000 turns * 4 teeth * 0.05 = 600. The cutting speed is pi * 10 * 3000, rounded
    // to 94248. In the second case the texts are divided by 25.4: 600 gives 23.622, and the
    // already rounded 94248 gives 3710.5512. A standing spindle gives zeros.
    const Case cases[] = {
        {"3000", 0, 600, 94248, "600", "94248"},
        {"3000", 1, 600, 94248, "23.622", "3710.5512"},
        {"0", 0, 0, 0, "0", "0"},
    };
    CEntityDatabase database;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.speed) + " " + std::to_string(c.unit));
        CRasterPassesDlg dialog(database, database.GetDefaultPlan(kTypeRasterPassesPlan), 0);
        dialog.InitParameterValue(ToolParam::ToolSpindleSpeed, c.speed);
        dialog.InitParameterValue(ToolParam::ToolNumberOfTeeth, "4");
        dialog.InitParameterValue(ToolParam::ToolCuttingFeedrate, "0.05");
        dialog.InitParameterValue(ToolParam::ToolCutterDiameter, "10");
        dialog.InitParameterValue(ToolParam::ToolCornerRadius, "0");
        // Its default follows the spindle speed, and its own validator wants
        // more than 0: a value of its own keeps it out of the case.
        dialog.InitParameterValue(ToolParam::ToolRampDown, "100");
        dialog.OnInitDialog();
        CToolTechnologyPage& page = dialog.TechnologyPage();
        page.UpdateControls(true);
        EXPECT_EQ(page.CuttingFeedrate(), c.feed);
        EXPECT_EQ(page.CuttingSpeed(), c.cutting);
        // A global that affects how the texts are written, not the values checked above. It is set
        // back to 0 right after the two reads, and EXPECT, unlike ASSERT, never returns early and
        // skips that.
        LengthUnitIndex = c.unit;
        EXPECT_EQ(page.FeedrateText(), c.feedText);
        EXPECT_EQ(page.CuttingSpeedText(), c.speedText);
        LengthUnitIndex = 0;
        EXPECT_TRUE(page.OnApply(dialog)) << "the computed values hold nobody on the page";
    }
}

TEST(CMachiningPassesGeneralPage, CuspHeightOnAndOffGivesBackTheStepoverLastSeen)
{
    CEntityDatabase database;
    CRasterPassesDlg dialog(database, database.GetDefaultPlan(kTypeRasterPassesPlan), 0);
    dialog.OnInitDialog();
    CMachiningPassesGeneralPage* page = nullptr;
    // The page is found by its type among the shown pages, so the test does not depend on its
    // position.
    for (CPlanBasePage* shown : dialog.ShownPages())
        if (auto* general = dynamic_cast<CMachiningPassesGeneralPage*>(shown))
            page = general;
    ASSERT_NE(page, nullptr);
    const CString initial = dialog.FindParameterText(kParamMachStepover);

    dialog.SetParameterValue(kParamMachStepover, "3");
    // This call is what lets the page see the 3. Without it there would be nothing to give back,
    // since enabling the cusp height resets the parameter itself to its default.
    page->UpdateControls(false);
    dialog.SetParameterValue(kParamCuspHeightEnabled, "true");
    page->UpdateControls(false);
    EXPECT_EQ(dialog.FindParameterText(kParamMachStepover), initial) << "reset to its default";
    dialog.SetParameterValue(kParamCuspHeightEnabled, "false");
    // The page acts on a changed flag only when it is updated, so each change of the flag is
    // followed by such a call.
    page->UpdateControls(false);
    EXPECT_EQ(dialog.FindParameterText(kParamMachStepover), "3");
}

TEST(CCutterImageCtrl, AFlatCutterOfNoHeightStillGetsAFiniteView)
{
    CEntityDatabase database;
    CMachiningBaseDlg dialog(database, database.GetDefaultPlan(kTypeRasterPassesPlan),
                             kMachiningDlgPasses, kToolKindMillingCutter);
    dialog.InitParameterValue(ToolParam::ToolCutterDiameter, "10");
    dialog.InitParameterValue(ToolParam::ToolCornerRadius, "0");
    dialog.InitParameterValue(ToolParam::ToolFluteLength, "0");
    // An empty list means no body; with flutes of 0 and no corner radius the cutter is a flat disc
    // without any height.
    dialog.InitParameterValue(ToolParam::ToolBodyDefinition, "[r: ]");
    CCutterImageCtrl picture(dialog.GetEvaluator());
    picture.SetDrawingArea(200, 100, 2);
    picture.SetupView();
    const SCutterExtents& extents = picture.Extents();
    // Both extents must be 10: the missing height is widened to match the diameter, so the zoom
    // has no zero extent to work with.
    EXPECT_EQ(extents.largestRadius - extents.leastRadius, 10);
    EXPECT_EQ(extents.largestHeight - extents.leastHeight, 10);
    EXPECT_TRUE(std::isfinite(picture.Zoom()));
    EXPECT_DOUBLE_EQ(picture.Zoom(), 50 / 10.5);
    // The components are exact in binary, so the arrays can be compared directly, and the extra
    // parentheses protect the commas from the macro.
    EXPECT_EQ(picture.Rotation(), (std::array<double, 4>{-0.5, -0.5, -0.5, 0.5}));
    EXPECT_DOUBLE_EQ(picture.StepRight(), 10);
    EXPECT_DOUBLE_EQ(picture.Pan()[0], 1);
}

TEST(CCutter, RequiredBodyLengthRaisesTheHolderOverTheProfilePoints)
{
    CutterOutline outline;
    std::uint64_t cutting = 0;
    // Flutes of 20 and a body of 10 put the holder's lower face at 30, the same value that is
    // passed below as the present body length.
    BuildCutterOutline(outline, cutting, 5, 0, 0, 20, Reals({10, 0, 10, 10}),
                       Reals({30, 0, 30, 50}));
    CCutter cutter;
    cutter.InitFromOutline(outline, cutting);
    struct Case
    {
        // The values live as long as the table, because the braces initialise this member
        // directly. A Case copied out of the table would still point at the table's values.
        std::initializer_list<double> profile;
        double expected;
    };
    // A profile point counts only if it is narrower than the holder's 30. Its height is measured
    // from the present body length, so the last case needs max(30 + 5, 30 + 12) = 42, and with
    // nothing to clear the length stays 30.
    const Case cases[] = {
        {{}, 30},
        {{40, 10}, 30},         // wider than the holder: nothing to clear
        {{24, 15}, 45},         // holder bottom at 30 must rise above 45
        {{24, 5, 20, 12}, 42},  // the higher point decides
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CCutter::RequiredBodyLength(cutter, Reals(c.profile), 30), c.expected);
}
