/*
 * Drives the opening, saving, closing and start-up of documents without a screen. One scripted
 * object answers message boxes and file choices; the fixtures install it, with a temporary folder,
 * in process-wide places and take it out again at the end. Opening a file queues plans in the
 * document's database, so a test usually compares the queued kinds first, then lets the scheduler
 * run, waits, and looks at the results. The last fixture goes the same way through CKavrelApp and
 * its command line.
 */
#include "Host/ProgramDocuments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "Core/MessageTable.h"
#include "Core/ProgramSettings.h"
#include "Core/RecentFileList.h"
#include "Database/EntityArchiveFile.h"
#include "Database/EntityDatabase.h"
#include "Dialogs/FrameWindowEntity.h"
#include "Dialogs/GraphicsFrameModel.h"
#include "Dialogs/KLVFileDialog.h"
#include "Host/HostMessages.h"
#include "Host/KavrelApp.h"
#include "Macro/RunMacroFile.h"
#include "PostProcessing/CLDFile.h"
#include "Support/MaterialFileSetting.h"
#include "Support/ScratchFolder.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TriangulatedSurface.h"
#include "plans/DataExchange/DatabaseArchiverPlan.h"
#include "plans/DataExchange/DatabaseCloserPlan.h"
#include "plans/DataExchange/DatabaseLoaderPlan.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanScheduler.h"
#include "plans/Framework/UserInterfaceService.h"
#include "plans/Tessellation/TessellationPlan.h"
#include "plans/Utility/PlanOfPlans.h"

// The stand-alone edition's documents, driven as its user would drive them:
// every prompt answers what the test tells it, and the plans the opening and
// the closing queue are the engine's own, run in the document's database.
namespace {
namespace fs = std::filesystem;

// Two levels up from the test data lies the source tree, whose example parts and macros are used
// as they are.
const fs::path kSource = fs::path(KAVREL_TEST_DATA) / "../..";
const fs::path kInsert = kSource / "examples/parts/insert.igs";

// The person at the screen: answers each message box from a list (No once
// the list is used up) and keeps what was asked.
class CScriptedUser final : public IUserInterfaceService, public IFileChooser
{
public:
    int MessageBox(const CEntityDatabase*, const CString& text, int style) override
    {
        // Recorded before an answer is looked up, so a prompt that gets the default No is counted
        // too.
        asked.emplace_back(text, style);
        if (answers.empty())
            return kMessageBoxNo;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<CString> InputText(const CEntityDatabase*, const CString&, const CString&,
                                     const CString&) override
    {
        // No value stands for a dialog left without input.
        return std::nullopt;
    }
    int Choose(const SFileChooserRequest& request, std::vector<CString>& paths) override
    {
        // Noted before the early return, so the proposed name is kept even when the choice is
        // cancelled.
        proposed.push_back(request.initialFileName);
        // Without a savePath the user cancels: the result is 0 and paths is left untouched.
        // Otherwise one path is returned with the count 1.
        if (!savePath)
            return 0;
        paths = {*savePath};
        return 1;
    }

    // Used up from the front, one for each message box.
    std::deque<int> answers;
    std::optional<CString> savePath;
    // Text and style of each message box, in the order of asking.
    std::vector<std::pair<CString, int>> asked;
    std::vector<CString> proposed;
};

class ProgramDocumentsTest : public ::testing::Test
{
protected:
    // The process-wide services are given pointers to members of this fixture, so the destructor
    // has to take them out before the members go.
    ProgramDocumentsTest()
        : recent("Recent File List", "File%d", 9, 40), geometry(kGeometryTemplateResource),
          database(kDatabaseTemplateResource)
    {
        SetUserInterfaceService(&user);
        previousChooser = SetFileChooser(&user);
        SetRecentFileList(&recent);
        CProgramSettings::Instance().SetTemporaryFilesFolder(temporary.Path() + "/");
        // Only the database template is registered with the manager; the geometry template is
        // reached through the templates structure alone.
        manager.AddDocTemplate(database);
        templates = {&manager, &database, &geometry};
    }
    ~ProgramDocumentsTest() override
    {
        // Each document's plans end before its database goes.
        for (CDocument* document : database.Documents())
            WaitForPlans(*document);
        // Taken out only after the wait above, so plans that are still running find the services
        // in place.
        SetRecentFileList(nullptr);
        SetFileChooser(previousChooser);
        SetUserInterfaceService(nullptr);
        CProgramSettings::Instance().SetTemporaryFilesFolder("");
    }

    // A failed opening gives null, and dynamic_cast passes null on, so callers can test the result
    // directly.
    CProgramDoc* Open(const fs::path& path)
    {
        return dynamic_cast<CProgramDoc*>(
            OpenDocumentWithLoader(templates, CString(path.string()), false));
    }
    static CEntityDatabase& DatabaseOf(CDocument& document)
    {
        return dynamic_cast<CProgramDoc&>(document).GetDatabase();
    }
    // Lets the queue run and waits until it is empty of unfinished plans. The queue is not paused
    // again afterwards. A true result says that the plans have ended, not that they succeeded;
    // tests that care compare each entry's state with kPlanCompleted.
    static bool WaitForPlans(CDocument& document)
    {
        CPlanScheduler& queue = DatabaseOf(document).GetPlanScheduler();
        queue.SetPaused(false);
        // The limit turns a plan that never ends into a failed assertion instead of a test run
        // that hangs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (!queue.IsAllFinished()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The kinds of the queued plans, in submission order.
    static std::vector<std::int32_t> QueuedKinds(CDocument& document)
    {
        // A queue entry holds only the key of its plan; the kind comes from the entity store.
        // Finished plans keep their entries, so the list can be read before or after the wait.
        CEntityDatabase& db = DatabaseOf(document);
        std::vector<std::int32_t> kinds;
        for (const SPlanEntryState& entry : db.GetPlanScheduler().GetEntryStates())
            kinds.push_back(db.GetEntityStore().GetEntityType(entry.planKey));
        return kinds;
    }
    // Gives the first match in submission order, or kNoEntity when there is none. A kind can be
    // queued more than once, as a CL data file with two toolpaths does.
    static CEntityKey QueuedOfKind(CDocument& document, std::int32_t kind)
    {
        CEntityDatabase& db = DatabaseOf(document);
        for (const SPlanEntryState& entry : db.GetPlanScheduler().GetEntryStates())
            if (db.GetEntityStore().GetEntityType(entry.planKey) == kind)
                return entry.planKey;
        return kNoEntity;
    }

    // First: the settings the test writes go to its own folder.
    CSettingsSandboxWithMaterialFile settings;
    // Members are destroyed in reverse order, so the manager and the templates go before the
    // scripted user, the folders and the settings that their documents use.
    CScratchFolder folder;
    CScratchFolder temporary;
    CScriptedUser user;
    // The chooser that was set before this fixture, put back by the destructor.
    IFileChooser* previousChooser = nullptr;
    CRecentFileList recent;
    CHBMultiDocTemplate geometry;
    CHBMultiDocTemplate database;
    CDocManager manager;
    SOpeningTemplates templates;
};

// The triangles of every face a tessellation plan made, in its order: the
// vertices and the facet words as stored.
using SFaces = std::vector<std::pair<std::vector<Cxyz<float>>, std::vector<std::uint32_t>>>;

// The plan must have finished, since its output collection is read here. The result is made of
// copies and stays valid after the database has gone.
SFaces FacesOf(CEntityDatabase& database, CEntityKey tessellation)
{
    // Declared outside the block so that the hold on the plan ends before the collection is
    // opened.
    CEntityKey output = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan;
        plan.Attach(&database, tessellation);
        output = plan->FindOutputKey(TessellationParam::Tessellations);
    }
    CEntityHolderR<CEntityCollection> collection;
    collection.Attach(&database, output);
    SFaces faces;
    for (const CEntityKey key : collection->GetMembers().Elements()) {
        CEntityHolderR<CTriangulatedSurface> surface(&database, key);
        std::vector<std::uint32_t> words;
        // The words of all groups are joined in order, so the comparison covers the facet words
        // themselves but not where one group ends and the next begins.
        for (const FacetGroup& group : surface->facetGroups)
            words.insert(words.end(), group.indexWords.begin(), group.indexWords.end());
        faces.emplace_back(surface->vertices, std::move(words));
    }
    return faces;
}

TEST_F(ProgramDocumentsTest, AnIGESFileOpensIntoTheLoaderTopEntitiesAndTessellationPlans)
{
    CProgramDoc* document = Open(kInsert);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetTitle(), "insert.igs");
    // The prefix is the file name without its extension.
    EXPECT_EQ(DatabaseOf(*document).GetProjectSettings().prefix, "insert");
    ASSERT_EQ(recent.Count(), 1u);
    EXPECT_EQ(recent[0], kInsert.string());
    const std::vector<std::int32_t> kinds = QueuedKinds(*document);
    EXPECT_EQ(kinds,
              (std::vector<std::int32_t>{kTypeProjectSettingsPlan, kTypeDatabaseLoaderPlan,
                                         kTypeDetectTopEntitiesPlan, kTypeSurfaceTessellationPlan,
                                         kTypeCurveTessellationPlan}));
    // A database frame and one graphics frame, each told it is set up.
    ASSERT_EQ(document->Frames().size(), 2u);
    EXPECT_NE(document->GetDatabaseFrame(), nullptr);
    EXPECT_TRUE(document->HasViewsInSeveralFrames());
    for (const auto& frame : document->Frames()) {
        EXPECT_TRUE(frame->IsVisible());
        ASSERT_FALSE(frame->Messages().empty());
        EXPECT_EQ(frame->Messages().back().message, kMsgFrameInitialised);
        EXPECT_EQ(frame->Messages().back().wParam, document);
    }
    ASSERT_TRUE(WaitForPlans(*document));
    // Looked up by kind because the curves have a tessellation plan of their own in the same
    // queue.
    const CEntityKey tessellation = QueuedOfKind(*document, kTypeSurfaceTessellationPlan);
    for (const SPlanEntryState& entry : DatabaseOf(*document).GetPlanScheduler().GetEntryStates())
        EXPECT_EQ(entry.state, kPlanCompleted) << entry.planKey;

    // The same plans written as a job give the same triangles.
    CEntityDatabase job;
    const fs::path macro = folder / "open.mco";
    std::ofstream(macro) << "include \"" << (kSource / "examples/machine-job.mco").string()
                         << "\"\nentityList main(const entity& ekBoundaryPlan, const entityList& "
                            "elSelectedPlans)\n{\n"
                         << "    entity ekLoader = Plan(5153, [s: ], [e: ], [s: \"FileName\"], "
                            "[s: Quoted(\""
                         << kInsert.string() << "\")]);\n"
                         << "    entity ekTop = Plan(5244, [s: \"Entities\"], [e: ekLoader], [s: "
                            "], [s: ]);\n"
                         << "    return [e: Plan(5156, [s: \"Geometry\"], [e: ekTop], [s: ], "
                            "[s: ])];\n}\n";
    EntityList inputs(false), made(false);
    // Running the macro only creates the plans; the single entity it returns is the tessellation
    // plan, whose triangles are compared below.
    ASSERT_TRUE(RunMacroFile(&job, CString(macro.string()), "main", kNoEntity, inputs, made));
    ASSERT_EQ(made.Size(), 1u);
    job.GetPlanScheduler().SetPaused(false);
    // WaitForPlans takes a document, which this database does not have, so the wait is written
    // out.
    while (!job.GetPlanScheduler().IsAllFinished())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const SFaces expected = FacesOf(job, made.Elements().front());
    // Keeps the comparison below from passing with two empty lists.
    EXPECT_GT(expected.size(), 20u);
    // The vertices are compared as exact floats: both ways have to run the same calculation on the
    // same surfaces.
    EXPECT_EQ(FacesOf(DatabaseOf(*document), tessellation), expected);
}

TEST_F(ProgramDocumentsTest, APathAlreadyOpenIsActivatedAndMakesNoPlan)
{
    CProgramDoc* first = Open(kInsert);
    ASSERT_NE(first, nullptr);
    // Taken after the first opening, so any plan added by the second one shows as a difference.
    const std::size_t queued = QueuedKinds(*first).size();
    const int activations = first->Frames().front()->Activations();
    // The same pointer comes back, which means that the existing document was found and no second
    // one made.
    EXPECT_EQ(Open(kInsert), first);
    EXPECT_EQ(database.Documents().size(), 1u);
    EXPECT_EQ(QueuedKinds(*first).size(), queued);
    EXPECT_EQ(first->Frames().front()->Activations(), activations + 1);
}

TEST_F(ProgramDocumentsTest, AnArchivesProjectSettingsComeBackWithIt)
{
    // A project saved with an engineer of its own.
    const fs::path archive = folder / "project.hba";
    {
        CEntityDatabase saved;
        CProjectSettings settings = saved.GetProjectSettings();
        settings.engineer = "A. Turner";
        settings.comments = "second fixture";
        saved.SetProjectSettings(settings);
        // The archive object works on a descriptor that the test opens and closes itself. O_TRUNC
        // starts from an empty file.
        const int descriptor =
            ::open(archive.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(descriptor, 0);
        {
            // The inner block ends the archive object before its descriptor is closed.
            EntityArchiveFile file(&saved, descriptor, CString(archive.string()), 1);
            ASSERT_TRUE(file.Open());
            file.Close();
        }
        ::close(descriptor);
    }
    CProgramDoc* document = Open(archive);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(DatabaseOf(*document).GetProjectSettings().engineer, "A. Turner");
    EXPECT_EQ(DatabaseOf(*document).GetProjectSettings().comments, "second fixture");
    // An archive brings its project settings and plans with it, so opening it queues the loader
    // alone, where the IGES file above also gets a settings plan, a search for top entities and
    // two tessellations.
    EXPECT_EQ(QueuedKinds(*document), std::vector<std::int32_t>{kTypeDatabaseLoaderPlan});
    ASSERT_EQ(document->Frames().size(), 1u);
}

// A CL data file of the toolpaths given: each a tool definition (radius,
// corner radius) and two moves.
void WriteCLData(const fs::path& path, const std::vector<std::pair<double, double>>& tools)
{
    // A failed ASSERT leaves only this function and not the calling test, which goes on with
    // whatever was written.
    CCLDFile file;
    ASSERT_TRUE(file.Open(CString(path.string()), {path.parent_path()}));
    for (const auto& [radius, corner] : tools) {
        // std::to_string writes six decimals, so the tool {5.0, 0.0} becomes "-2000 20 0 5.000000
        // 0.000000".
        ASSERT_TRUE(file.WriteTextRecord("-2000 20 0 " + std::to_string(radius) + " " +
                                         std::to_string(corner)));
        ASSERT_TRUE(file.WriteMotionRecord(5000, 5, 0, 0, {{0, 0, 5}, {10, 0, 5}}, {}));
    }
    // With no tools the file still gets one motion, so it holds moves but no tool definition to
    // attach them to.
    if (tools.empty()) {
        ASSERT_TRUE(file.WriteMotionRecord(5000, 5, 0, 0, {{0, 0, 5}, {10, 0, 5}}, {}));
    }
    ASSERT_TRUE(file.WriteTextRecord("14000 0"));
    ASSERT_TRUE(file.Close());
}

TEST_F(ProgramDocumentsTest, ACLDataFileMakesTwoPlansForEachOfItsToolpaths)
{
    const fs::path cld = folder / "two-tools.cld";
    WriteCLData(cld, {{5.0, 0.0}, {3.0, 3.0}});
    CProgramDoc* document = Open(cld);
    ASSERT_NE(document, nullptr);
    // One settings plan and one loader serve the whole file, then each toolpath adds a load plan
    // and a cutting parameters plan: 2 + 2 * 2 = 6 entries.
    EXPECT_EQ(QueuedKinds(*document),
              (std::vector<std::int32_t>{kTypeProjectSettingsPlan, kTypeDatabaseLoaderPlan,
                                         kTypeLoadToolpathsPlan, kTypeCuttingParametersPlan,
                                         kTypeLoadToolpathsPlan, kTypeCuttingParametersPlan}));
    ASSERT_TRUE(WaitForPlans(*document));
}

TEST_F(ProgramDocumentsTest, FilesThatOpenNothingCloseTheNewDocument)
{
    struct SCase
    {
        const char* name;
        std::string content;
        int message;  // 0: the loader's own
    };
    const std::vector<SCase> cases = {
        {"missing.igs", "", 0},
        {"notes.xyz", "no model here", 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / c.name;
        // No content means that no file is written, so missing.igs does not exist when it is
        // opened. The other file exists but has an extension and a content that are no model.
        if (!c.content.empty())
            std::ofstream(path) << c.content;
        EXPECT_EQ(Open(path), nullptr);
        // A failed opening must not leave its half-made document in the template's list.
        EXPECT_TRUE(database.Documents().empty());
    }
    // A CL data file whose only tool is no cutter at all.
    const fs::path empty = folder / "no-tool.cld";
    WriteCLData(empty, {});
    // The cases above may have raised prompts of their own; the count below is meant for this file
    // alone.
    user.asked.clear();
    EXPECT_EQ(Open(empty), nullptr);
    EXPECT_TRUE(database.Documents().empty());
    ASSERT_EQ(user.asked.size(), 1u);
    EXPECT_EQ(user.asked[0].first, MessageText(kMsgNoExternalToolpaths));
}

TEST_F(ProgramDocumentsTest, SavingOnCloseQueuesAnArchiverAfterTheQueueAndACloser)
{
    CProgramDoc* document = Open(kInsert);
    ASSERT_NE(document, nullptr);
    CEntityDatabase& db = DatabaseOf(*document);
    // Paused, so that plans are still outstanding when saving on close adds its own after them.
    db.GetPlanScheduler().SetPaused(true);
    const std::size_t before = QueuedKinds(*document).size();
    // Into a folder the project may be saved to: the archiver checks.
    const fs::path archive = temporary / "saved.hba";
    // A single answer is given, for the save question; any further message box would be answered
    // No.
    user.answers = {kMessageBoxYes};
    user.savePath = CString(archive.string());
    // The frames' backup goes whatever the answer.
    const fs::path backup = temporary / "insert_Backup0.mco";
    std::ofstream(backup) << "entityList main() { return [e: ]; }\n";

    ASSERT_EQ(document->SaveOnClose(*document->GetDatabaseFrame()), kMessageBoxYes);
    EXPECT_FALSE(fs::exists(backup));
    ASSERT_EQ(user.asked.size(), 1u);
    EXPECT_EQ(user.asked[0].first, MessageText(kMsgAskToSave, "insert.igs"));
    ASSERT_EQ(user.proposed.size(), 1u);
    // The chooser starts from the project's own path, while the archive goes to the path the user
    // picked.
    EXPECT_EQ(user.proposed[0], db.GetProjectPath());
    for (const auto& frame : document->Frames())
        EXPECT_FALSE(frame->IsVisible());
    // Plan of plans over the queue, the archiver, a plan of plans over the
    // queue with the archiver, the closer.
    std::vector<std::int32_t> added = QueuedKinds(*document);
    // Drops the entries that were there before the closing, leaving only what SaveOnClose has
    // added.
    added.erase(added.begin(), added.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(added, (std::vector<std::int32_t>{kTypePlanOfPlans, kTypeDatabaseArchiverPlan,
                                                kTypePlanOfPlans, kTypeDatabaseCloserPlan}));
    // The key is needed after the wait, to look at the closer's input.
    const CEntityKey closer = QueuedOfKind(*document, kTypeDatabaseCloserPlan);
    ASSERT_TRUE(WaitForPlans(*document));
    for (const SPlanEntryState& entry : db.GetPlanScheduler().GetEntryStates())
        EXPECT_EQ(entry.state, kPlanCompleted)
            << db.GetEntityStore().GetEntityType(entry.planKey) << ": " << entry.failureText;
    EXPECT_TRUE(fs::exists(archive));
    // The closer does not close anything by itself here: it leaves a request in the database,
    // which stays usable for the checks below.
    EXPECT_TRUE(db.IsApplicationCloseRequested());
    {
        CEntityHolderR<CPlanBase> plan;
        plan.Attach(&db, closer);
        // The first input is set, so the closer is tied to other work and does not stand alone in
        // the queue.
        EXPECT_NE(plan->Inputs()[0].key, kNoEntity);
    }
    // The archive opens again.
    EXPECT_NE(Open(archive), nullptr);
}

TEST_F(ProgramDocumentsTest, SavingOnCloseAnswersCancelWhenNoPathIsChosen)
{
    CProgramDoc* document = Open(kInsert);
    ASSERT_NE(document, nullptr);
    const std::size_t before = QueuedKinds(*document).size();
    // The user says Yes to saving, but savePath is unset and the chooser returns 0. The Yes then
    // has to turn into Cancel, with no plan queued and no frame hidden, so that work can go on.
    user.answers = {kMessageBoxYes};
    EXPECT_EQ(document->SaveOnClose(*document->GetDatabaseFrame()), kMessageBoxCancel);
    EXPECT_EQ(QueuedKinds(*document).size(), before);
    for (const auto& frame : document->Frames())
        EXPECT_TRUE(frame->IsVisible());
}

TEST_F(ProgramDocumentsTest, ClosingAllAsksFirstWhilePlansAreOutstanding)
{
    CProgramDoc* document = Open(kInsert);
    ASSERT_NE(document, nullptr);
    // Holds the queue, so that the question about outstanding plans is sure to come up.
    DatabaseOf(*document).GetPlanScheduler().SetPaused(true);
    ASSERT_FALSE(DatabaseOf(*document).GetPlanScheduler().IsAllFinished());
    bool hidden = false;
    database.SetHideApplication([&] { hidden = true; });
    // No to the warning stops the closing as a whole: the result is false, the document stays open
    // and the application is not hidden.
    user.answers = {kMessageBoxNo};
    EXPECT_FALSE(database.SaveAllModified());
    EXPECT_EQ(database.Documents().size(), 1u);
    EXPECT_FALSE(hidden);
    ASSERT_EQ(user.asked.size(), 1u);
    EXPECT_EQ(user.asked[0].first, MessageText(kMsgClosingCancelsProcesses));
    // With the plans finished, the second attempt no longer meets the warning and goes on to the
    // save question.
    ASSERT_TRUE(WaitForPlans(*document));
    // Finished, but modified with its views in two frames: the save prompt,
    // whose No closes it.
    user.answers = {kMessageBoxNo};
    EXPECT_TRUE(database.SaveAllModified());
    EXPECT_TRUE(database.Documents().empty());
    EXPECT_TRUE(hidden);
}

TEST_F(ProgramDocumentsTest, CollectedFrameWindowsLeaveOutTheDatabaseFrame)
{
    CProgramDoc* document = Open(kInsert);
    ASSERT_NE(document, nullptr);
    // A second graphics frame. The document now has three frames, one of them the database frame,
    // so two windows are expected in the collection.
    ASSERT_NE(geometry.CreateNewFrame(*document), nullptr);
    // Passed by reference; the call stores the key of the collection it makes here.
    CEntityKey collection = kNoEntity;
    document->CollectFrameWindows(collection);
    CEntityDatabase& db = DatabaseOf(*document);
    CEntityHolderR<CEntityCollection> windows;
    windows.Attach(&db, collection);
    const std::vector<CEntityKey> members = windows->GetMembers().Elements();
    ASSERT_EQ(members.size(), 2u);
    for (const CEntityKey key : members)
        EXPECT_EQ(db.GetEntityStore().GetEntityType(key), kTypeFrameWindowEntity);
}
}  // namespace

namespace {
// The stand-alone start-up over its command line.
class StandaloneStartUpTest : public ::testing::Test
{
protected:
    // Runs before the test body, so both settings are in place when InitInstance is called.
    StandaloneStartUpTest()
    {
        // The start-up writes its recent tool catalogue and the macro backup
        // of what it opens into the temporary folder.
        CProgramSettings::Instance().SetTemporaryFilesFolder(folder.Path() + "/");
        SetUserInterfaceService(&user);
    }
    ~StandaloneStartUpTest() override
    {
        // The template is null when the start-up ended early, as with an unknown language; there
        // are no documents to wait for then.
        if (CMultiDocTemplate* documents = app.GetDatabaseTemplate())
            for (CDocument* document : documents->Documents()) {
                CPlanScheduler& queue =
                    dynamic_cast<CProgramDoc&>(*document).GetDatabase().GetPlanScheduler();
                // A paused queue would never finish, and the loop below has no other way out.
                queue.SetPaused(false);
                while (!queue.IsAllFinished())
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        SetUserInterfaceService(nullptr);
    }

    CSettingsSandboxWithMaterialFile settings;
    CScriptedUser user;
    CScratchFolder folder;
    // Declared last and so destroyed first, while the user, the folder and the settings still
    // exist.
    CKavrelApp app;
};

TEST_F(StandaloneStartUpTest, WithoutFilesTheTemplatesAreMadeAndNothingOpens)
{
    app.SetCommandLine({{"NoSplash", true}});
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.GetDatabaseTemplate(), nullptr);
    EXPECT_EQ(app.GetDatabaseTemplate()->ResourceId(), kDatabaseTemplateResource);
    EXPECT_EQ(app.GetGeometryTemplate()->ResourceId(), kGeometryTemplateResource);
    EXPECT_EQ(app.GetParameterSpaceTemplate()->ResourceId(), kParameterSpaceTemplateResource);
    // Three templates are made, but the document manager is given only the one for databases.
    EXPECT_EQ(app.DocManager().Templates(),
              std::vector<CMultiDocTemplate*>{app.GetDatabaseTemplate()});
    EXPECT_TRUE(app.GetDatabaseTemplate()->Documents().empty());
    EXPECT_FALSE(app.IsSplashEnabled());
    EXPECT_TRUE(app.IsMainFrameShown());
    // With no file named, the command ends up as kFileNothing, which agrees with the empty list of
    // documents above.
    EXPECT_EQ(app.CommandLine().shellCommand, CProgramCommandLineInfo::EShellCommand::kFileNothing);
}

TEST_F(StandaloneStartUpTest, AnUnknownLanguageEndsTheStartUpNamingTheKey)
{
    app.SetCommandLine({{"language", true}, {"xyz", false}});
    // The start-up ends before the templates are made, so the only traces are one message with the
    // key "xyz" in its text and a null template.
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(user.asked.size(), 1u);
    EXPECT_EQ(user.asked[0].first, MessageText(kMsgInvalidLanguageKey, "xyz"));
    EXPECT_EQ(app.GetDatabaseTemplate(), nullptr);
}

TEST_F(StandaloneStartUpTest, AModelAndAMacroOnTheCommandLineOpenTheModelThenRunTheMacro)
{
    // The macro adds a second Project Settings plan to the opened document.
    const fs::path macro = folder / "after.mco";
    std::ofstream(macro) << "entityList main(const entity& ekBoundaryPlan, const entityList& "
                            "elSelectedPlans)\n{\n    return [e: CreatePlan(5201, [s: ], [e: ], "
                            "[s: ], [s: ], false)];\n}\n";
    // Of two plain parameters the first is the file to open and the second the macro, so their
    // order matters.
    app.SetCommandLine({{CString(kInsert.string()), false}, {CString(macro.string()), false}});
    ASSERT_TRUE(app.InitInstance());
    const std::vector<CDocument*> documents = app.GetDatabaseTemplate()->Documents();
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0]->GetTitle(), "insert.igs");
    CEntityDatabase& db = dynamic_cast<CProgramDoc&>(*documents[0]).GetDatabase();
    std::vector<std::int32_t> kinds;
    for (const SPlanEntryState& entry : db.GetPlanScheduler().GetEntryStates())
        kinds.push_back(db.GetEntityStore().GetEntityType(entry.planKey));
    // Opening the IGES file queues one such plan and the macro creates another in the same
    // database, which makes 2. A macro run in some other database would leave the count at 1.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kTypeProjectSettingsPlan), 2);
    // The model heads the recent files, although the macro was handled after it.
    EXPECT_EQ(app.RecentFiles()[0], kInsert.string());
}
}  // namespace
