/*
 * Opens files into project documents, saves and closes those documents, and passes the frames'
 * commands on to their models. OpenDocumentWithLoader looks for a document already open on the
 * path, otherwise has the database template make a new one and hands it to COpening, which builds
 * the loader plan, probes the file's kind and branches on it. Work on the database goes through
 * plans: a dialog builds one, SubmitCountedPlan queues and counts it, and a plan of plans lets a
 * later one wait for those already queued. SaveAllModified closes documents either at once or
 * through the closer plan that SaveOnClose queues. An opening that fails closes its half-made
 * document, so whatever refers to the database must be gone by then.
 */
#include "Host/ProgramDocuments.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/Paths.h"
#include "Core/ProgramSettings.h"
#include "Core/RegistrySettings.h"
#include "Database/EntityArchiveFile.h"
#include "Database/EntityArchiveFileProperties.h"
#include "Database/EntityDatabase.h"
#include "Dialogs/DialogsMessages.h"
#include "Dialogs/FrameWindowEntity.h"
#include "Dialogs/GraphicsFrameModel.h"
#include "Dialogs/KLVFileDialog.h"
#include "Dialogs/OptionsPages.h"
#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanDlgFactory.h"
#include "Dialogs/PlanFileDlg.h"
#include "Host/HostMessages.h"
#include "Macro/MacroFileLookup.h"
#include "Machining/Tools/ToolParameters.h"
#include "PostProcessing/CLDFile.h"
#include "PostProcessing/ExternalProgram.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessToolpathCollections.h"
#include "plans/DataExchange/DatabaseArchiverPlan.h"
#include "plans/DataExchange/DatabaseCloserPlan.h"
#include "plans/DataExchange/DatabaseLoaderPlan.h"
#include "plans/DataExchange/FileKinds.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanScheduler.h"
#include "plans/Framework/UserInterfaceService.h"
#include "plans/Utility/PlanOfPlans.h"

namespace fs = std::filesystem;

namespace {
// The file kinds the opening treats apart.
constexpr std::int32_t kKindUnrecognised = 0;
// A kind not named in this group falls to the default branch of COpening::Open and is opened as
// geometry.
constexpr std::int32_t kKindOtherProductArchive = 4;
constexpr std::int32_t kKindEarlyOtherProductArchive = 5;
constexpr std::int32_t kKindCLData = 6;
constexpr std::int32_t kKindMacro = 12;
constexpr std::int32_t kKindOwnArchive = 16;

// Message-box styles of the prompts here.
constexpr int kYesNo = 0x04;
constexpr int kYesNoCancel = 0x03;
constexpr int kIconQuestion = 0x20;
constexpr int kIconWarning = 0x30;
// The styles are joined with |: yes/no with a warning icon and the second button as default is
// 0x04 | 0x30 | 0x100 = 0x134.
constexpr int kDefaultSecondButton = 0x100;

// Looked up below the root of each hive in turn. The program name that follows is appended to the
// folder the key's value gives.
constexpr const char* kOtherProductKey = "SOFTWARE\\Kelvane\\Trellanor Pathwright\\3.0";
constexpr const char* kOtherProductProgram = "Trellanor Pathwright.exe";

// The caller owns the dialog. It refers to the database, so it must be destroyed before the
// document that owns the database is closed.
std::unique_ptr<CPlanBaseDlg> SingletonDialog(CEntityDatabase& database, std::int32_t kind)
{
    return CPlanDlgFactory::Instance()->Create(&database, database.GetSingletonEntity(kind));
}

// BuildFromDialog and SubmitCountedPlan both end here for a null key, so code after their checks
// can rely on a real one.
[[noreturn]] void ThrowNotCreated()
{
    ThrowSourceLocationException("Templates\\EntityHolderW", 87, kMsgFailedToCreateEntity);
}

// The plan the dialog makes, without showing it; raises when none is made.
CEntityKey BuildFromDialog(CPlanBaseDlg& dialog)
{
    // BuildPlan reports its result only through the key, so a key still null afterwards means that
    // no plan was made.
    CEntityKey key = kNoEntity;
    dialog.BuildPlan(key, true, false);
    if (key == kNoEntity)
        ThrowNotCreated();
    return key;
}

// A text parameter as the user would have typed it, in the dialog's texts
// and its evaluator alike.
void SetQuotedParameter(CPlanBaseDlg& dialog, std::int32_t id, const CString& text)
{
    // Parameter values are given as macro text. A path has to be quoted to be read as a string,
    // whereas SaveOnClose passes the word true unquoted.
    dialog.InitParameterValue(id, QuoteMacroString(text));
}

// Answers the button pressed. Callers that only inform the user ignore it.
int AskUser(CEntityDatabase& database, int id, int style, const CString& insert = {})
{
    return UserInterfaceService().MessageBox(&database, MessageText(id, insert.c_str()), style);
}

// Null for a null document as well as for one of another class, so callers can pass a template's
// result on unchecked and test once.
CProgramDoc* AsProgramDoc(CDocument* document)
{
    return dynamic_cast<CProgramDoc*>(document);
}

// The frame of a document a template made last.
template <class TFrame> TFrame* LastFrameOf(CDocument& document)
{
    // The emptiness test comes first because back() on an empty list is undefined. A last frame of
    // another class also gives null.
    return document.Frames().empty() ? nullptr
                                     : dynamic_cast<TFrame*>(document.Frames().back().get());
}
}  // namespace

// ---------------------------------------------------------------------------
// Frames

CProgramFrame::CProgramFrame() = default;
// Defined here, where CGraphicsFrameModel is a complete type; the header only declares it, and the
// unique_ptr needs the full class to delete it.
CProgramFrame::~CProgramFrame() = default;

bool CProgramFrame::OnLoadFrame(CDocument& document)
{
    CProgramDoc* project = AsProgramDoc(&document);
    if (!project)
        return false;
    // Model() dereferences m_model and must not be called before this line has run. The model is
    // made here and not in the constructor because it needs the document's database and the
    // virtual WindowNumber of the finished object.
    m_model = std::make_unique<CGraphicsFrameModel>(project->GetDatabase(), WindowNumber(document));
    return true;
}

// Records only the keys of the top-level nodes. The entity must be open for writing, as
// CollectFrameWindows holds it.
void CProgramFrame::SaveToEntity(CFrameWindowEntity& entity) const
{
    for (const CEntityNode* node : m_model->TopList())
        entity.plans.Add(node->GetKey());
}

void CDatabaseFrame::WatchGeometry(CEntityKey loaderPlan)
{
    Model().WatchPlanGeometry(loaderPlan);
}

std::int32_t CGraphicsFrame::WindowNumber(const CDocument& document) const
{
    // The document's frames list holds this one only once it is loaded.
    std::int32_t number = 1;
    // Each comparison adds 0 or 1. With a database frame and one graphics frame already listed, a
    // new graphics frame gets 1 + 0 + 1 = 2.
    for (const std::unique_ptr<CFrameWnd>& frame : document.Frames())
        number += dynamic_cast<const CGraphicsFrame*>(frame.get()) != nullptr;
    return number;
}

std::optional<CEntityKey> CGraphicsFrame::CreateProjectSettingsPlan()
{
    return Model().EditProjectSettings();
}

std::optional<CEntityKey> CGraphicsFrame::CreateLoadToolpathsPlan(CEntityKey loaderPlan,
                                                                  double cutterDiameter,
                                                                  double cornerRadius,
                                                                  const CString& fileName,
                                                                  std::int32_t toolpathNumber)
{
    return Model().CreateLoadToolpathsPlan(loaderPlan, cutterDiameter, cornerRadius, fileName,
                                           toolpathNumber);
}

std::optional<CEntityKey> CGraphicsFrame::CreateCuttingParametersPlan(CEntityKey toolpathPlan)
{
    return Model().CreateCuttingParametersPlan(toolpathPlan, true, true);
}

std::optional<CEntityKey> CGraphicsFrame::CreateDetectTopEntitiesPlan(CEntityKey loaderPlan,
                                                                      bool displayDialogs)
{
    EntityList inputs(false);
    // The model takes a list of inputs, so the single key is wrapped in one, here and in the two
    // tessellation commands below.
    inputs.Add(loaderPlan);
    return Model().CreateTopEntitiesPlan(inputs, displayDialogs, true);
}

std::optional<CEntityKey> CGraphicsFrame::CreateSurfaceTessellationPlan(CEntityKey plan,
                                                                        bool displayDialogs)
{
    EntityList geometry(false);
    geometry.Add(plan);
    // Only the geometry and displayDialogs vary; the other arguments are fixed, so two openings
    // that agree on those ask for the same tessellation.
    return Model().CreateSurfaceTessellationPlan(geometry, displayDialogs, true, false, false,
                                                 false, {}, EntityList(false), 0, IntList(false));
}

std::optional<CEntityKey> CGraphicsFrame::CreateCurveTessellationPlan(CEntityKey plan,
                                                                      bool displayDialogs)
{
    EntityList geometry(false);
    geometry.Add(plan);
    return Model().CreateCurveTessellationPlan(geometry, displayDialogs, true, EntityList(false),
                                               0);
}

void CGraphicsFrame::RefreshPlans()
{
    Model().ProcessEvents();
}

void CGraphicsFrame::ShowPlan(CEntityKey key)
{
    // A plan may have no node in this frame yet, so one is made on demand. When none results, the
    // call does nothing.
    if (CEntityNode* node = Model().GetOrCreateNode(key))
        Model().ShowNode(*node, true);
}

void CGraphicsFrame::ShowPlanAlone(CEntityKey key)
{
    // Only top-level nodes that are shown get hidden. The requested key is passed over, so a plan
    // already on view is not hidden just to be shown again.
    for (CEntityNode* node : Model().TopList())
        if (node->GetKey() != key && Model().IsShown(*node))
            Model().ShowNode(*node, false);
    ShowPlan(key);
}

EntityList CGraphicsFrame::GetMacroTargets() const
{
    return Model().GetSelectedEntities();
}

bool CGraphicsFrame::RunMacroFile(const CString& path, const EntityList& targets)
{
    // The model runs a macro on one target, so only the first of the list counts. An empty list
    // gives the null key, since front() may not be called on it.
    const CEntityKey target = targets.Size() > 0 ? targets.Elements().front() : kNoEntity;
    return Model().RunMacroFile(path, target);
}

// ---------------------------------------------------------------------------
// The document

CProgramDoc::CProgramDoc() : m_database(std::make_unique<CEntityDatabase>()) {}

CProgramDoc::~CProgramDoc() = default;

bool CProgramDoc::IsModified() const
{
    // The database alone decides; changes to frames or the title do not count here.
    return m_database->IsModified();
}

bool CProgramDoc::HasPath(const CString& path) const
{
    // The test for an empty path keeps an empty query from matching a project whose database has
    // no name yet. The names are compared as they are written, so two spellings of one file
    // differ.
    return CDocument::HasPath(path) || (!path.empty() && path == m_database->GetDatabaseName());
}

void CProgramDoc::SetPathAndTitle(const CString& path)
{
    AddToRecentFileList(path);
    // The title gets the last part of the path only: /work/part.igs becomes part.igs. The full
    // path stays in the database name, which is what HasPath compares with.
    SetTitle(fs::path(path.c_str()).filename().string());
    m_database->SetDatabaseName(path);
}

bool CProgramDoc::PromptArchiveFileName(CString& path)
{
    CKLVFileDialog dialog(kArchiveFileTypeList, false, m_database->GetProjectPath());
    // On a cancelled dialog the caller's path keeps its value. A dialog that is accepted with an
    // empty name also answers false, but has overwritten it.
    if (dialog.DoModal() != kMessageBoxOk)
        return false;
    path = dialog.GetPathName();
    return !path.empty();
}

bool CProgramDoc::HasViewsInSeveralFrames() const
{
    const std::vector<CView*> views = Views();
    // Compares every view's frame with that of the first view, so several views in one frame still
    // answer false. With no views the lambda does not run and front() is not called on an empty
    // list.
    return std::any_of(views.begin(), views.end(), [&](const CView* view) {
        return &view->GetParentFrame() != &views.front()->GetParentFrame();
    });
}

// Takes the frame of the first view, which relies on the database frame being the first one made
// for the document. Null when there are no views or that frame is of another class.
CDatabaseFrame* CProgramDoc::GetDatabaseFrame() const
{
    const std::vector<CView*> views = Views();
    return views.empty() ? nullptr
                         : dynamic_cast<CDatabaseFrame*>(&views.front()->GetParentFrame());
}

void CProgramDoc::CollectFrameWindows(CEntityKey& collection)
{
    // Kept in an optional so that the write hold can be dropped by hand before the collection is
    // committed at the end.
    std::optional<CEntityHolderW<CEntityCollection>> windows;
    windows.emplace(m_database.get(), kTypeEntityCollection, collection);
    std::vector<const CProgramFrame*> frames;
    for (const CView* view : Views()) {
        const auto* frame = dynamic_cast<const CProgramFrame*>(&view->GetParentFrame());
        // A frame with several views turns up once per view; the search keeps it from being
        // recorded more than once.
        if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    }
    const CDatabaseFrame* databaseFrame = GetDatabaseFrame();
    EntityList members(false);
    for (const CProgramFrame* frame : frames) {
        if (frame == databaseFrame)
            continue;
        // Reset for every frame, so that each holder makes an entity of its own. The inner block
        // ends the holder before the entity is committed.
        CEntityKey window = kNoEntity;
        {
            CEntityHolderW<CFrameWindowEntity> entity(m_database.get(), kTypeFrameWindowEntity,
                                                      window);
            frame->SaveToEntity(*entity);
        }
        m_database->GetEntityStore().CommitEntity(window);
        members.Add(window);
    }
    (*windows)->AddKeys(members);
    // The hold is released before the commit, in the same order as for the windows above.
    windows.reset();
    m_database->GetEntityStore().CommitEntity(collection);
}

// The caller acts on the answer: on No it closes the document itself, on Yes it leaves that to the
// queued closer, and on Cancel it stops closing. An exception from a plan that cannot be made
// passes through to it.
int CProgramDoc::SaveOnClose(CDatabaseFrame& frame)
{
    CEntityDatabase& database = *m_database;
    const CString name = fs::path(GetTitle().c_str()).filename().string();
    int answer = AskUser(database, kMsgAskToSave, kYesNoCancel | kIconWarning, name);
    CString path;
    // Leaving the file dialog without a name turns Yes into Cancel, so nothing is queued and the
    // project stays open.
    if (answer == kMessageBoxYes && !PromptArchiveFileName(path))
        answer = kMessageBoxCancel;
    if (answer == kMessageBoxYes) {
        AddToRecentFileList(path);
        for (CView* view : Views())
            view->GetParentFrame().ShowWindow(kShowHide);
        {
            const std::unique_ptr<CPlanBaseDlg> archiver =
                SingletonDialog(database, kTypeDatabaseArchiverPlan);
            // The archive is written once every queued plan has ended.
            if (const CEntityKey queued = database.MakeQueuedPlansCollection(); queued != kNoEntity)
                archiver->SetInputEntity(kParamArchiverBlockingPlans,
                                         CreatePlanOfPlans(database, queued));
            CEntityKey windows = kNoEntity;
            // The frames are recorded before the archiver is built, because their collection is
            // one of its inputs.
            CollectFrameWindows(windows);
            archiver->SetInputEntity(kParamEntities, windows);
            SetQuotedParameter(*archiver, kParamFileName, path);
            SubmitCountedPlan(database, BuildFromDialog(*archiver));
        }
        const std::unique_ptr<CPlanBaseDlg> closer =
            SingletonDialog(database, kTypeDatabaseCloserPlan);
        // Gathered anew after the archiver was queued, so the closer waits for it too. With plans
        // A and B pending, the archiver waits for A and B, and the closer for what is still queued
        // then, the archiver included. Gathering only once would let the closer run before the
        // archive is written.
        if (const CEntityKey queued = database.MakeQueuedPlansCollection(); queued != kNoEntity)
            closer->SetInputEntity(kParamBlockingPlans, CreatePlanOfPlans(database, queued));
        closer->InitParameterValue(kParamCloseApplication, "true");
        SubmitCountedPlan(database, BuildFromDialog(*closer));
    }
    // The backup of the frames is the document's until it closes: whatever
    // the answer, it is not left for the next project of the same name.
    if (const CString folder = CProgramSettings::Instance().GetTemporaryFilesFolder();
        !folder.empty()) {
        const CString backup =
            MessageText(kMsgBackupFileName, AppendBackslash(folder).c_str(),
                        database.GetProjectSettings().prefix.c_str(), BackupNumber());
        std::error_code ignored;
        // The overload with an error code does not throw, so a backup that is missing or cannot be
        // removed does not stop the closing.
        fs::remove(backup.c_str(), ignored);
    }
    (void)frame;
    return answer;
}

// ---------------------------------------------------------------------------
// The template

CHBMultiDocTemplate::CHBMultiDocTemplate(std::int32_t resource) : CMultiDocTemplate(resource)
{
    const auto makeView = [](CFrameWnd& frame, CDocument& document) {
        return std::make_unique<CView>(frame, document);
    };
    const auto makeDocument = [] { return std::make_unique<CProgramDoc>(); };
    // Both branches make the same document and view classes and differ in the frame alone. Any
    // resource other than the database one gets graphics frames.
    if (resource == kDatabaseTemplateResource)
        SetClasses(
            makeDocument, [] { return std::make_unique<CDatabaseFrame>(); }, makeView);
    else
        SetClasses(
            makeDocument, [] { return std::make_unique<CGraphicsFrame>(); }, makeView);
}

void CHBMultiDocTemplate::InitialUpdateFrame(CFrameWnd& frame, CDocument* document,
                                             bool makeVisible)
{
    CMultiDocTemplate::InitialUpdateFrame(frame, document, makeVisible);
    // Sent after the framework's update, so a frame that handles it finds that update done.
    // Visibility travels as 1 or 0.
    frame.SendMessage({kMsgFrameInitialised, document, makeVisible ? 1 : 0});
}

std::unique_ptr<CFrameWnd> CHBMultiDocTemplate::CreateFrameObject()
{
    return CMultiDocTemplate::CreateFrameObject();
}

bool CHBMultiDocTemplate::LoadFrameForDocument(CDocument& document, CFrameWnd& frame)
{
    return frame.LoadFrame(ResourceId(), document, ViewClass());
}

bool CHBMultiDocTemplate::SaveAllModified()
{
    // The two flags differ on purpose. A document left to its queued closer clears closedAll
    // without setting stopped, so the application is hidden although the result is false; a
    // refusal by the user sets stopped, and the application stays visible.
    bool closedAll = true;
    bool stopped = false;
    for (CDocument* document : Documents()) {
        CProgramDoc* project = AsProgramDoc(document);
        if (!project)
            continue;
        CEntityDatabase& database = project->GetDatabase();
        // A project with unfinished plans gets this one question and, on Yes, is closed without
        // being asked about saving. The second button is the default, so pressing Enter alone
        // keeps the project open.
        if (!database.GetPlanScheduler().IsAllFinished()) {
            if (AskUser(database, kMsgClosingCancelsProcesses,
                        kYesNo | kIconWarning | kDefaultSecondButton) != kMessageBoxYes) {
                closedAll = false;
                stopped = true;
                break;
            }
            project->OnCloseDocument();
            continue;
        }
        CDatabaseFrame* frame = project->GetDatabaseFrame();
        // The question about saving is put only when the database has changed, a second frame has
        // views and the database frame is found. Otherwise the document closes at once.
        if (database.IsModified() && project->HasViewsInSeveralFrames() && frame) {
            const int answer = project->SaveOnClose(*frame);
            if (answer == kMessageBoxYes) {
                // The queued closer ends the document once the archive is
                // written.
                frame->EnableWindow(false);
                closedAll = false;
            } else if (answer == kMessageBoxNo) {
                project->OnCloseDocument();
            } else {
                // Cancel ends the loop: later documents are not asked, while those closed before
                // this one stay closed.
                closedAll = false;
                stopped = true;
                break;
            }
            continue;
        }
        project->OnCloseDocument();
    }
    if (!stopped && m_hideApplication)
        m_hideApplication();
    return closedAll;
}

// ---------------------------------------------------------------------------
// Plans of the document side

CEntityKey BuildPlanOfPlans(CEntityDatabase& database, CEntityKey collection)
{
    const std::unique_ptr<CPlanBaseDlg> dialog = SingletonDialog(database, kTypePlanOfPlans);
    dialog->SetInputEntity(kParamCollectionOfPlansIn, collection);
    return BuildFromDialog(*dialog);
}

// Used for every plan this code queues, so that the count and the queue stay in step.
void SubmitCountedPlan(CEntityDatabase& database, CEntityKey plan)
{
    // Tested before the scheduler sees the key, so a null key is neither queued nor counted.
    if (plan == kNoEntity)
        ThrowNotCreated();
    database.GetPlanScheduler().SubmitPlan(plan);
    const std::int32_t type = database.GetEntityStore().GetEntityType(plan);
    // A type of 0 is counted under 1; any other type is counted under its own number.
    database.RaisePlanCount(type == 0 ? 1 : type);
}

// The key is returned so that it can be set as the blocking input of a later plan.
CEntityKey CreatePlanOfPlans(CEntityDatabase& database, CEntityKey collection)
{
    const CEntityKey plan = BuildPlanOfPlans(database, collection);
    SubmitCountedPlan(database, plan);
    return plan;
}

bool IsDocumentAlreadyOpen(const CDocManager& manager, const CString& path)
{
    return std::any_of(manager.Templates().begin(), manager.Templates().end(),
                       [&](const CMultiDocTemplate* docTemplate) {
                           // MatchDocType needs somewhere to put the document it finds, but only
                           // the answer matters here. Weaker matches do not count as open.
                           CDocument* match = nullptr;
                           return docTemplate->MatchDocType(path, match) ==
                                  CMultiDocTemplate::kYesAlreadyOpen;
                       });
}

// ---------------------------------------------------------------------------
// Opening a document

namespace {
// One toolpath of a CL data file with its cutter.
struct SCLDToolpath
{
    double cutterDiameter = 0;
    double cornerRadius = 0;
};

// The toolpaths a CL data file holds, read into a database of their own so
// that the project's database gets them only through its loader plan. None
// when the file cannot be read.
std::optional<std::vector<SCLDToolpath>> ReadCLDToolpaths(const CString& path)
{
    CCLDFile file(path);
    // Errors are not collected while the format is merely being probed; collection is turned on
    // again for the read itself.
    file.SetErrorCollection(false);
    if (!file.DetectFormat())
        return std::nullopt;
    file.SetErrorCollection(true);
    CEntityDatabase scratch;
    EntityList collections(false);
    if (file.ReadCLDFile(scratch, collections).outcome == ECLDImport::kFailure)
        return std::nullopt;
    std::vector<SCLDToolpath> toolpaths;
    // The order is kept, because OpenCLData uses the position in this vector as the toolpath's
    // number. Only plain numbers are copied out, so nothing refers to the scratch database after
    // the return. A readable file without toolpaths gives an empty vector, not nullopt.
    for (const CEntityKey key : collections.Elements()) {
        CEntityHolderR<CTessToolpathCollection> toolpath(&scratch, key);
        toolpaths.push_back({toolpath->GetCuttingParameterReal(ToolParam::ToolCutterDiameter),
                             toolpath->GetCuttingParameterReal(ToolParam::ToolCornerRadius)});
    }
    return toolpaths;
}

// Whether the other product is installed, under either hive.
std::optional<CString> OtherProductProgram()
{
    // The machine hive is tried first, so an installation for all users wins over one for the
    // current user.
    for (const ESettingsHive hive : {ESettingsHive::machine, ESettingsHive::user}) {
        const CRegKey key = OpenRegKey(CRegKey::Root(hive), kOtherProductKey, ERegAccess::read);
        if (!key.IsOpen())
            continue;
        const std::optional<SSettingsValue> folder = key.QueryValue("Installation Directory");
        // A missing, non-string or empty value moves on to the next hive instead of ending the
        // search.
        if (!folder || folder->type != kRegSz || folder->data.empty())
            continue;
        const CString program = AppendBackslash(folder->data) + kOtherProductProgram;
        std::error_code error;
        // With an error code the test does not throw; a path that cannot be examined counts as
        // absent.
        if (fs::exists(program.c_str(), error))
            return program;
    }
    return std::nullopt;
}

// An archive this edition cannot read: the other product, when installed,
// may open it instead.
void OfferOtherProduct(CEntityDatabase& database, const CString& path)
{
    if (const std::optional<CString> program = OtherProductProgram()) {
        if (AskUser(database, kMsgEarlyArchiveOtherProgram, kYesNo | kIconQuestion) ==
            kMessageBoxYes) {
            // The path is one argument, never words for a shell.
            if (const std::optional<pid_t> started = StartExternalProgram(*program, {path}))
                ReleaseExternalProgram(*started);
        }
        // Also reached when the user declines or the program does not start. The message about the
        // version is kept for when the program is not installed.
        return;
    }
    AskUser(database, kMsgEarlyArchiveVersion, kIconWarning);
}

// The archive's project settings, when its header reads.
void RestoreArchiveSettings(CEntityDatabase& database, const CString& path, bool otherProduct)
{
    EntityArchiveFile archive(nullptr, path);
    // An archive that does not open leaves the project settings as they are; the opening goes on
    // and queues the loader all the same.
    if (!archive.Open(otherProduct))
        return;
    if (const EntityArchiveFileProperties* properties = archive.GetProperties())
        database.RestoreProjectSettings(properties->header);
    archive.Close();
}

// Carries one opening from the loader plan to the finished document. Wherever Open returns null it
// has closed the document through Fail, and the references held here must not be used after that.
class COpening
{
public:
    COpening(const SOpeningTemplates& templates, CProgramDoc& document, CDatabaseFrame& frame)
        : m_templates(templates), m_document(document), m_database(document.GetDatabase()),
          m_frame(frame)
    {
    }

    CDocument* Open(const CString& path)
    {
        // The name is taken from the loader and not from the path, which is empty when the user
        // chose the file in the dialog.
        const std::optional<CString> fileName = CreateLoader(path);
        if (!fileName)
            return Fail();
        // The loader plan exists by now but is not queued, so a kind that is turned away can close
        // the document with no load under way.
        switch (const std::int32_t kind = ProbeFileType(*fileName)) {
        case kKindUnrecognised:
            return Fail();
        case kKindEarlyOtherProductArchive:
            OfferOtherProduct(m_database, *fileName);
            return Fail();
        case kKindOtherProductArchive:
        case kKindOwnArchive:
            m_document.SetPathName(*fileName, true);
            // The settings are put in place before the loader is queued. The flag tells the
            // archive reader which of the two archive kinds it faces.
            RestoreArchiveSettings(m_database, *fileName, kind == kKindOtherProductArchive);
            ShowDatabaseFrame();
            SubmitCountedPlan(m_database, m_loader);
            return &m_document;
        case kKindCLData:
            return OpenCLData(*fileName);
        case kKindMacro:
            return OpenMacro(*fileName);
        default:
            return OpenGeometry(*fileName);
        }
    }

private:
    // The loader plan of the path, or of what its dialog asks for; the name
    // of the file it loads, none when no plan was made. The dialog is gone
    // on return: a failed opening closes the database it refers to.
    std::optional<CString> CreateLoader(const CString& path)
    {
        const std::unique_ptr<CPlanBaseDlg> dialog =
            SingletonDialog(m_database, kTypeDatabaseLoaderPlan);
        // Adds macro files to the types on offer, so that the user can pick one here and reach
        // OpenMacro.
        if (auto* files = dynamic_cast<CPlanFileDlg*>(dialog.get()))
            files->FileTypes().push_back(kMacroFileTypeList);
        if (!path.empty())
            SetQuotedParameter(*dialog, kParamFileName, path);
        else if (dialog->DoModal() != kMessageBoxOk)
            return std::nullopt;
        // Called directly and not through BuildFromDialog, which would raise; here a missing plan
        // is just a failed opening.
        dialog->BuildPlan(m_loader, true, false);
        if (m_loader == kNoEntity)
            return std::nullopt;
        // Read back from the evaluator, so it is the same text whether it came from the caller or
        // from the dialog.
        return dialog->GetEvaluator().GetStringParameter(kParamFileName);
    }

    // The document may no longer exist after this, so callers return the null at once.
    CDocument* Fail()
    {
        m_document.OnCloseDocument();
        return nullptr;
    }

    void ShowDatabaseFrame()
    {
        // The watch is set before any caller queues the loader, so its output cannot appear
        // unobserved.
        m_frame.WatchGeometry(m_loader);
        m_templates.databaseTemplate->InitialUpdateFrame(m_frame, &m_document, true);
        m_frame.UpdateWindow();
    }

    CGraphicsFrame* NewGraphicsFrame(CMultiDocTemplate* docTemplate)
    {
        // Null covers a missing template, a frame that could not be made and a last frame of
        // another class; the callers turn each of these into Fail.
        if (!docTemplate || !docTemplate->CreateNewFrame(m_document))
            return nullptr;
        return LastFrameOf<CGraphicsFrame>(m_document);
    }

    void StartLoader()
    {
        // The loader is queued before an executioner is started for it. The plans that take it as
        // input are created by the callers afterwards.
        SubmitCountedPlan(m_database, m_loader);
        m_database.StartSingleExecutioner(m_loader);
    }

    void ShowGraphicsFrame(CGraphicsFrame& frame)
    {
        // The template is not tested here, because NewGraphicsFrame has already refused a null one
        // on both routes that lead to this call.
        m_templates.geometryTemplate->InitialUpdateFrame(frame, &m_document, true);
        frame.UpdateWindow();
    }

    // The steps a CL data file and a model share: the project named after
    // the file, the database frame shown, a graphics frame made.
    CGraphicsFrame* StartModelDocument(const CString& path)
    {
        m_document.SetPathAndTitle(path);
        m_database.SetProjectPath(path);
        ShowDatabaseFrame();
        // The frame is only made here; it is shown later, once the caller has passed the checks
        // that can still fail.
        return NewGraphicsFrame(m_templates.geometryTemplate);
    }

    CDocument* OpenCLData(const CString& path)
    {
        CGraphicsFrame* frame = StartModelDocument(path);
        if (!frame)
            return Fail();
        // The file is read here for the number of toolpaths and their cutters; the project itself
        // gets the data through the loader plan.
        const std::optional<std::vector<SCLDToolpath>> toolpaths = ReadCLDToolpaths(path);
        if (!toolpaths)
            return Fail();
        if (toolpaths->empty()) {
            AskUser(m_database, kMsgNoExternalToolpaths, kIconWarning);
            return Fail();
        }
        ShowGraphicsFrame(*frame);
        frame->CreateProjectSettingsPlan();
        StartLoader();
        // Numbers start at 0, so a file with three toolpaths creates load plans 0, 1 and 2. One
        // that cannot be made is passed over and the rest go on.
        for (std::size_t index = 0; index < toolpaths->size(); ++index) {
            const SCLDToolpath& toolpath = (*toolpaths)[index];
            const std::optional<CEntityKey> load = frame->CreateLoadToolpathsPlan(
                m_loader, toolpath.cutterDiameter, toolpath.cornerRadius, path,
                static_cast<std::int32_t>(index));
            if (!load)
                continue;
            if (const std::optional<CEntityKey> cutting = frame->CreateCuttingParametersPlan(*load))
                frame->ShowPlan(*cutting);
        }
        return &m_document;
    }

    CDocument* OpenMacro(const CString& path)
    {
        CProgramSettings::Instance().RecentMacroFiles().Add(path);
        m_document.SetPathName(path, false);
        m_database.SetProjectPath(path);
        // The steps of ShowDatabaseFrame without the watch: a macro opening does not queue the
        // loader plan, so there is no output to follow.
        m_templates.databaseTemplate->InitialUpdateFrame(m_frame, &m_document, true);
        m_frame.UpdateWindow();
        // Without a geometry template the document's own is used, and NewGraphicsFrame still
        // accepts nothing but a CGraphicsFrame from it. The update below must go to the same
        // template that made the frame.
        CMultiDocTemplate* frames = m_templates.geometryTemplate ? m_templates.geometryTemplate
                                                                 : m_document.GetDocTemplate();
        CGraphicsFrame* frame = NewGraphicsFrame(frames);
        if (!frame)
            return Fail();
        frames->InitialUpdateFrame(*frame, &m_document, true);
        // The result is not used: the document stays open even when the macro does not run to its
        // end.
        frame->RunMacroFile(path, frame->GetMacroTargets());
        return &m_document;
    }

    CDocument* OpenGeometry(const CString& path)
    {
        CGraphicsFrame* frame = StartModelDocument(path);
        if (!frame)
            return Fail();
        // Asked before the graphics frame is shown and before anything is queued, so an answer of
        // not proceeding has only the document to close.
        const SOpenDocumentModifiers modifiers = AskOpenDocumentModifiers(nullptr);
        if (!modifiers.proceed)
            return Fail();
        ShowGraphicsFrame(*frame);
        frame->CreateProjectSettingsPlan();
        StartLoader();
        const std::optional<CEntityKey> top =
            frame->CreateDetectTopEntitiesPlan(m_loader, modifiers.showDialogs);
        // The loader is already running, so the document is kept and opens without detection or
        // tessellation.
        if (!top)
            return &m_document;
        // Stays empty both when triangulation is skipped and when the surface plan was not made;
        // either way the detected top entities are shown instead.
        std::optional<CEntityKey> surfaces;
        if (!modifiers.skipTriangulation) {
            surfaces = frame->CreateSurfaceTessellationPlan(*top, modifiers.showDialogs);
            frame->CreateCurveTessellationPlan(*top, modifiers.showDialogs);
        }
        if (surfaces) {
            // The model handles its pending events first, so that it has caught up with the new
            // plans before one of them is shown.
            frame->RefreshPlans();
            frame->ShowPlan(*surfaces);
        } else {
            frame->ShowPlanAlone(*top);
        }
        return &m_document;
    }

    const SOpeningTemplates& m_templates;
    CProgramDoc& m_document;
    CEntityDatabase& m_database;
    CDatabaseFrame& m_frame;
    // Null until CreateLoader has run, which is why Open calls that first; the later steps all use
    // this key.
    CEntityKey m_loader = kNoEntity;
};
}  // namespace

CDocument* OpenDocumentWithLoader(const SOpeningTemplates& templates, const CString& path,
                                  bool flag)
{
    // The loader's dialog of this edition has no use for the flag: it offers
    // the same types and answers the same way whatever it says.
    (void)flag;
    // An empty path cannot be matched, so the check is left out when the loader's dialog is to ask
    // for the file.
    if (!path.empty() && templates.manager && IsDocumentAlreadyOpen(*templates.manager, path))
        return templates.manager->ActivateOpenDocument(path);
    if (!templates.databaseTemplate)
        return nullptr;
    // Made without a file name and not yet visible; COpening names the document and shows its
    // frames once the file's kind is known.
    CProgramDoc* document =
        AsProgramDoc(templates.databaseTemplate->OpenDocumentFile(nullptr, false));
    if (!document)
        return nullptr;
    CDatabaseFrame* frame = document->GetDatabaseFrame();
    if (!frame) {
        // COpening does not exist yet, so the document has to be closed here by hand.
        document->OnCloseDocument();
        return nullptr;
    }
    COpening opening(templates, *document, *frame);
    return opening.Open(path);
}
