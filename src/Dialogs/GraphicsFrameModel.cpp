/*
 * Keeps the model behind one graphics frame: an owning map of nodes by entity key, and the ordered
 * top list, the shown set and the selection, which hold plain pointers to nodes. Commands such as
 * CreateMetaPlan fill a plan dialog with macro texts and pass it to CreatePlanFromDialog, which
 * builds the plan, places it in the top list, submits it to the scheduler and writes a backup
 * macro. Database changes arrive as queued events that ProcessEvents applies to the nodes, the
 * tree and the views.
 */
#include "Dialogs/GraphicsFrameModel.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <unistd.h>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Core/Paths.h"
#include "Core/ProgramSettings.h"
#include "Core/SafeFileReplace.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "Core/RegistryKeys.h"
#include "Dialogs/CuttingParametersDlg.h"
#include "Dialogs/DialogsMessages.h"
#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanDlgFactory.h"
#include "Macro/MacroFileLookup.h"
#include "Macro/RunMacroFile.h"
#include "Machining/Tools/ToolDatabaseManager.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessWorkPlane.h"
#include "plans/Boundary/EditableBoundariesPlan.h"
#include "plans/DataExchange/CuttingParametersPlan.h"
#include "plans/DataExchange/DatabaseLoaderPlan.h"
#include "plans/Drilling/CompositeHoleShapePlan.h"
#include "plans/Drilling/DrillingDataPlan.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanMacroWriter.h"
#include "plans/Framework/PlanScheduler.h"
#include "plans/Framework/PlanWorkPlane.h"
#include "plans/Framework/ProjectSettingsPlan.h"
#include "plans/Utility/DetectTopPlans.h"
#include "plans/Framework/UserInterfaceService.h"

namespace {
// Ids of the plan parameters, inputs and outputs that the commands below set or look up. They are
// signed for the dialog and evaluator calls, while an input record keeps its id unsigned, hence
// the cast in WatchPlanGeometry.
constexpr std::int32_t kIdGeometry = 6806;
constexpr std::int32_t kIdFileName = 6807;
constexpr std::int32_t kIdWorkplane = 6827;
constexpr std::int32_t kIdEntities = 6829;
constexpr std::int32_t kIdMachiningPasses = 6832;
constexpr std::int32_t kIdToolARotation = 6833;
constexpr std::int32_t kIdToolBRotation = 6834;
constexpr std::int32_t kIdSourcePlan = 6841;
constexpr std::int32_t kIdMetaOperation = 6843;
constexpr std::int32_t kIdOutputId = 6844;
constexpr std::int32_t kIdToolCornerRadius = 6845;
constexpr std::int32_t kIdToolpathIn = 6966;
constexpr std::int32_t kIdBoundaries = 6980;
constexpr std::int32_t kIdDeltaPlan = 7246;
constexpr std::int32_t kIdToolLibraryCatalogue = 7262;
constexpr std::int32_t kIdToolLibraryToolTipID = 7263;
constexpr std::int32_t kIdToolCutterDiameter = 7275;
constexpr std::int32_t kIdMetaIndices = 7299;
constexpr std::int32_t kIdToolCRotation = 7427;
constexpr std::int32_t kIdToolpathNumber = 7445;
constexpr std::int32_t kIdTapeDirectory = 7448;
constexpr std::int32_t kIdTrimSurfaces = 7621;
constexpr std::int32_t kIdTrimBoundaryList = 7622;
constexpr std::int32_t kIdRequiredBodyLength = 7623;
constexpr std::int32_t kIdRequiredBodyShaftDefinition = 7624;
constexpr std::int32_t kIdRequiredBodyHolderName = 7627;
constexpr std::int32_t kIdOffsetSurfaces = 7648;
constexpr std::int32_t kIdOffsetSurfacesEnabled = 7650;
constexpr std::int32_t kIdTrimSurfacesEnabled = 7651;
constexpr std::int32_t kIdWorkplaneFormulae = 7717;
constexpr std::int32_t kIdToolsheetDirectory = 7858;
constexpr std::int32_t kIdEditSurfacesInput = 7860;
constexpr std::int32_t kIdTessellationEditType = 7861;
constexpr std::int32_t kIdReverseOrientation = 8042;

// A macro expression, not a finished text: it is passed without QuoteMacroString so that it is
// evaluated in the plan, giving the strategy followed by the tolerance in square brackets.
constexpr const char* kStrategyLabel =
    "Strategy() + \" [\" + DistanceToString(Tolerance(), GetDecimalPlaces(), false, "
    "GetDecimalSymbol(), true, false) + \"]\"";

// One flag for the whole process, shared by the models of all frames, so a project folder found
// missing by one frame stops the backups of the others too.
std::atomic<bool> g_projectDirectoryInvalid{false};

// Writes a number for a macro parameter. The decimal symbol is given as a point, independent of
// the symbol the user has set, because the text is read back as macro source.
CString RealText(double value)
{
    return FormatFixed(value, 15, false, ".", true, false);
}

CString BoolText(bool value)
{
    return value ? "true" : "false";
}

// Starts the dialog from the database's default plan of that kind, so a parameter that a command
// does not set keeps its default. The callers check for null before they use the dialog.
std::unique_ptr<CPlanBaseDlg> MakeDialog(CEntityDatabase& database, std::int32_t kind)
{
    return CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(kind));
}

// Hands over only the first key of the list; an empty list leaves the input as the default plan
// has it.
void SetInput(CPlanBaseDlg& dialog, std::int32_t id, const EntityList& keys)
{
    if (keys.Size() > 0)
        dialog.SetInputEntity(id, keys.Elements().front());
}

CEntityKey FirstKey(const EntityList& keys)
{
    return keys.Size() > 0 ? keys.Elements().front() : kNoEntity;
}

void LogWarning(CEntityDatabase& database, const CString& text)
{
    CLogFilePtr(kLogWarning, &database).AppendString(text);
}

// The error_code form answers false for a folder that cannot be examined, where the other form
// would throw. An empty name is no folder.
bool FolderExists(const CString& folder)
{
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(std::string(folder), error);
}
}  // namespace

// Refuses both kinds of path separator and two points in a row, wherever they stand: "job..1" is
// refused, "job.1" and an empty prefix pass.
bool IsSafeBackupPrefix(const CString& prefix)
{
    return prefix.find('/') == CString::npos && prefix.find('\\') == CString::npos &&
           prefix.find("..") == CString::npos;
}

bool CGraphicsFrameModel::IsProjectDirectoryInvalid()
{
    return g_projectDirectoryInvalid;
}

void CGraphicsFrameModel::SetProjectDirectoryInvalid(bool invalid)
{
    g_projectDirectoryInvalid = invalid;
}

CGraphicsFrameModel::CGraphicsFrameModel(CEntityDatabase& database, std::int32_t windowNumber)
    : m_database(database), m_windowNumber(windowNumber)
{
}

CGraphicsFrameModel::~CGraphicsFrameModel()
{
    // The observers are raw pointers to the notifiers, so they are withdrawn while the notifiers
    // still exist. The top list is emptied before the map, because the map owns the nodes that the
    // list points to.
    for (const auto& notifier : m_notifiers)
        m_database.GetEntityStore().RemoveObserver(notifier->WatchedKey(), notifier.get());
    m_topList.clear();
    m_nodes.clear();
}

// ---------------------------------------------------------------------------
// Nodes and the top list

CEntityNode* CGraphicsFrameModel::GetOrCreateNode(CEntityKey key)
{
    if (CEntityNode* node = FindNode(key))
        return node;
    // The entity's type decides the node class: plan categories give a plan node, category 10 a
    // collection node and the rest a plain entity node.
    const std::int32_t category = GetEntityCategory(m_database.GetEntityStore().GetEntityType(key));
    const std::int32_t kind = IsPlanCategory(category) ? kNodePlan
                              : category == 10         ? kNodeCollection
                                                       : kNodeEntity;
    return MakeNode(key, kind);
}

CEntityNode* CGraphicsFrameModel::GetOrCreateNode(CEntityKey key, std::int32_t kind)
{
    // A node that exists already is returned whatever kind is asked for, so callers must test
    // GetNodeKind before casting. A kind outside the range gives null.
    if (CEntityNode* node = FindNode(key))
        return node;
    if (kind < kNodePlan || kind > kNodeEntity)
        return nullptr;
    return MakeNode(key, kind);
}

// The node receives this model and may ask it for further nodes while it is being constructed, so
// the map can change between the switch and the emplace.
CEntityNode* CGraphicsFrameModel::MakeNode(CEntityKey key, std::int32_t kind)
{
    std::unique_ptr<CEntityNode> node;
    switch (kind) {
    case kNodePlan:
        node = std::make_unique<CPlanNode>(m_database, key, this);
        break;
    case kNodeCollection:
        node = std::make_unique<CCollectionNode>(m_database, key, this);
        break;
    default:
        node = std::make_unique<CEntityNode>(m_database, key, this);
        break;
    }
    // Building a node's children may have made the key's node already.
    if (CEntityNode* made = FindNode(key))
        return made;
    // The pointer is taken before the move. It stays good while the entry exists, since the node
    // itself lives on the heap and does not move with the map.
    CEntityNode* raw = node.get();
    m_nodes.emplace(key, std::move(node));
    return raw;
}

CEntityNode* CGraphicsFrameModel::FindNode(CEntityKey key) const
{
    const auto found = m_nodes.find(key);
    return found == m_nodes.end() ? nullptr : found->second.get();
}

CPlanNode* CGraphicsFrameModel::FindPlanNode(CEntityKey key) const
{
    CEntityNode* node = FindNode(key);
    return node && node->GetNodeKind() == kNodePlan ? static_cast<CPlanNode*>(node) : nullptr;
}

// Tells the views about a change, leaving out the one that caused it; a null sender reaches them
// all. The loop runs over a copy, so a view that joins or leaves the list during its callback does
// not invalidate the iteration.
void CGraphicsFrameModel::UpdateViews(IFrameView* sender, std::int32_t hint, CEntityNode* node)
{
    const std::vector<IFrameView*> views = m_views;
    for (IFrameView* view : views)
        if (view != sender)
            view->OnUpdate(sender, hint, node);
}

// Searches by node address, which is enough because the map holds one node per key. Absence is an
// empty optional, since 0 is a real position.
std::optional<std::size_t> CGraphicsFrameModel::TopPosition(const CEntityNode& node) const
{
    const auto found = std::find(m_topList.begin(), m_topList.end(), &node);
    if (found == m_topList.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - m_topList.begin());
}

// Decides whether showing a node would draw something: a plan needs an output node, a collection
// needs children, and another entity needs only a key.
bool CGraphicsFrameModel::HasDrawableContent(CEntityNode& node)
{
    switch (node.GetNodeKind()) {
    case kNodePlan:
        return !static_cast<CPlanNode&>(node).OutputNodes().empty();
    case kNodeCollection:
        return node.HasChildren(m_database);
    default:
        return node.GetKey() != kNoEntity;
    }
}

// Adds a node at the end of the top list, once only: a node already listed is neither moved nor
// shown again. The tree item and the shown state are in place before the views hear of the node.
void CGraphicsFrameModel::AppendNode(CEntityNode& node, bool show)
{
    if (TopPosition(node))
        return;
    m_topList.push_back(&node);
    if (m_tree)
        node.InsertItem(m_database, *m_tree, kNoTreeItem, kTreeItemLast);
    if (show && HasDrawableContent(node))
        ShowNode(node, true);
    UpdateViews(nullptr, kHintNodeAppended, &node);
}

void CGraphicsFrameModel::InsertNodeAt(std::size_t position, CEntityNode& node)
{
    if (TopPosition(node))
        return;
    // A position past the end means the end. This also serves InsertNode, where removing a parent
    // that stood last leaves its old position equal to the list's size.
    position = std::min(position, m_topList.size());
    TreeItem after = kTreeItemFirst;
    // The tree item goes behind the last item of the node before it. At position 0, or when that
    // node has no items, it becomes the first item.
    if (m_tree && position > 0 && !m_topList[position - 1]->Items().empty())
        after = m_topList[position - 1]->Items().back();
    m_topList.insert(m_topList.begin() + static_cast<std::ptrdiff_t>(position), &node);
    if (m_tree)
        node.InsertItem(m_database, *m_tree, kNoTreeItem, after);
    UpdateViews(nullptr, kHintNodeAppended, &node);
}

// Takes a node out of the top list and the tree but leaves it in the map, in the shown set and in
// the selection. Callers that want it hidden must call ShowNode as well.
void CGraphicsFrameModel::RemoveNodeAt(std::size_t position)
{
    if (position >= m_topList.size())
        return;
    CEntityNode* node = m_topList[position];
    m_topList.erase(m_topList.begin() + static_cast<std::ptrdiff_t>(position));
    // The items are copied because deleting one may change the node's own list. Only items without
    // a parent go, so the same node listed below another plan stays visible there.
    if (m_tree)
        for (TreeItem item : std::vector<TreeItem>(node->Items()))
            if (m_tree->Parent(item) == kNoTreeItem) {
                node->RemoveChildItems(m_database, *m_tree, item, true);
                node->DeleteItem(m_database, *m_tree, item);
            }
    UpdateViews(nullptr, kHintNodeRemoved, node);
}

// Puts a new plan in its parent's place when asked to replace it and the parent is both in the top
// list and shown. With A, P, B listed and N made from P, the list becomes A, N, B, N is shown and
// P hidden. Otherwise N is appended and P stays as it is.
void CGraphicsFrameModel::InsertNode(CEntityKey key, CEntityKey parent, bool replace)
{
    CEntityNode* node = GetOrCreateNode(key);
    if (!node)
        return;
    CEntityNode* parentNode = parent == kNoEntity ? nullptr : FindNode(parent);
    const std::optional<std::size_t> position =
        parentNode ? TopPosition(*parentNode) : std::nullopt;
    if (replace && position && IsShown(*parentNode)) {
        // The new plan shows what its parent showed, so it takes its place.
        RemoveNodeAt(*position);
        InsertNodeAt(*position, *node);
        if (HasDrawableContent(*node))
            ShowNode(*node, true);
        ShowNode(*parentNode, false);
        return;
    }
    AppendNode(*node, true);
}

void CGraphicsFrameModel::AddTopLevelNodes(const EntityList& keys,
                                           const std::set<CEntityKey>& shown)
{
    // Only plan nodes that are not yet in the list are taken; other entities in the keys are
    // skipped. The caller's set decides which are shown, and views get a hint of their own in
    // place of the one for an appended node.
    for (CEntityKey key : keys.Elements()) {
        CEntityNode* node = GetOrCreateNode(key);
        if (!node || node->GetNodeKind() != kNodePlan || TopPosition(*node))
            continue;
        m_topList.push_back(node);
        if (m_tree)
            node->InsertItem(m_database, *m_tree, kNoTreeItem, kTreeItemLast);
        if (HasDrawableContent(*node) && shown.contains(key))
            ShowNode(*node, true);
        UpdateViews(nullptr, kHintTopLevelNodeAdded, node);
    }
}

// Records the state first and then tells every view, even when nothing changed. Unlike UpdateViews
// it leaves no view out.
void CGraphicsFrameModel::ShowNode(CEntityNode& node, bool show)
{
    if (show)
        m_shown.insert(&node);
    else
        m_shown.erase(&node);
    const std::vector<IFrameView*> views = m_views;
    for (IFrameView* view : views)
        view->ShowNode(node, show);
}

// ---------------------------------------------------------------------------
// Selection

void CGraphicsFrameModel::SelectNode(CEntityKey key)
{
    CEntityNode* node = FindNode(key);
    if (!node)
        return;
    switch (node->GetNodeKind()) {
    case kNodePlan:
        SelectPlanNode(static_cast<CPlanNode&>(*node), true);
        break;
    case kNodeCollection:
        SelectCollectionNode(static_cast<CCollectionNode&>(*node));
        break;
    default:
        SelectEntityNode(*node);
        break;
    }
}

// Adds a plan to the selection of its group. If it is then the only selected plan, its first
// output collection is selected with it; a second plan brings no output and leaves the first one's
// collection selected.
void CGraphicsFrameModel::SelectPlanNode(CPlanNode& node, bool withOutput)
{
    if (IsSelected(&node))
        return;
    m_selectedPlans[node.GetPlanGroup()].push_back(&node);
    std::size_t groups = 0;
    // Only groups that hold nodes are counted, because indexing the map creates an entry for a
    // group that had none.
    for (const auto& [group, nodes] : m_selectedPlans)
        groups += nodes.empty() ? 0 : 1;
    if (withOutput && groups == 1 && m_selectedPlans[node.GetPlanGroup()].size() == 1 &&
        !node.OutputNodes().empty())
        SelectCollectionNode(*node.OutputNodes().front());
}

void CGraphicsFrameModel::SelectCollectionNode(CCollectionNode& node)
{
    if (!IsSelected(&node))
        m_selectedCollections.push_back(&node);
}

void CGraphicsFrameModel::SelectEntityNode(CEntityNode& node)
{
    if (!IsSelected(&node))
        m_selectedEntities.push_back(&node);
}

// Looks in the container for the node's kind, and for a plan only under its group. It uses find,
// not indexing, since this method is const and must not add groups. Null counts as not selected.
bool CGraphicsFrameModel::IsSelected(const CEntityNode* node) const
{
    if (!node)
        return false;
    const auto contains = [&](const auto& nodes) {
        return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
    };
    switch (node->GetNodeKind()) {
    case kNodePlan: {
        const auto found =
            m_selectedPlans.find(static_cast<const CPlanNode*>(node)->GetPlanGroup());
        return found != m_selectedPlans.end() && contains(found->second);
    }
    case kNodeCollection:
        return contains(m_selectedCollections);
    default:
        return contains(m_selectedEntities);
    }
}

void CGraphicsFrameModel::ClearSelection()
{
    m_selectedPlans.clear();
    m_selectedCollections.clear();
    m_selectedEntities.clear();
}

// Answers a plan only when a group holds exactly one, trying boundaries before area detection.
// With two boundaries plans and one area detection plan selected, the answer is the area detection
// plan; with two of each it is kNoEntity.
CEntityKey CGraphicsFrameModel::GetSelectedBoundaryPlan() const
{
    for (const std::int32_t group : {kPlanGroupBoundaries, kPlanGroupAreaDetection}) {
        const auto found = m_selectedPlans.find(group);
        if (found != m_selectedPlans.end() && found->second.size() == 1)
            return found->second.front()->GetKey();
    }
    return kNoEntity;
}

EntityList CGraphicsFrameModel::GetSelectedEntities() const
{
    // The list is unsorted to keep the order of selection, which the index list of a meta plan
    // then follows.
    EntityList keys(false);
    for (const CEntityNode* node : m_selectedEntities)
        keys.Add(node->GetKey());
    return keys;
}

// Lists the selected plans group by group, in selection order within a group. Macro runs pass
// false, so boundary and area detection plans are not among their inputs.
EntityList CGraphicsFrameModel::GetSelectedPlans(bool includeBoundaries) const
{
    EntityList keys(false);
    for (const auto& [group, nodes] : m_selectedPlans) {
        if (!includeBoundaries &&
            (group == kPlanGroupBoundaries || group == kPlanGroupAreaDetection))
            continue;
        for (const CPlanNode* node : nodes)
            keys.Add(node->GetKey());
    }
    return keys;
}

// Walks up the inputs to find plans of one group. A plan that matches ends its branch, so the
// plans it was made from are not searched. One reached along two paths is walked twice but appears
// once in the set.
std::set<CEntityKey> CGraphicsFrameModel::CollectPlansOfGroup(CPlanNode& node, std::int32_t group)
{
    std::set<CEntityKey> keys;
    if (node.GetPlanGroup() == group) {
        keys.insert(node.GetKey());
        return keys;
    }
    for (CEntityNode* input : node.InputNodes()) {
        if (input->GetNodeKind() == kNodePlan) {
            keys.merge(CollectPlansOfGroup(static_cast<CPlanNode&>(*input), group));
        } else if (input->GetNodeKind() == kNodeCollection &&
                   static_cast<CCollectionNode*>(input)->GetType() == kTypePlanCollection) {
            auto& collection = static_cast<CCollectionNode&>(*input);
            // The members of a plan collection may have no nodes yet. They are made here with null
            // in place of the tree, so the search adds no tree items.
            if (collection.Children().empty())
                collection.SyncChildren(m_database, *this, nullptr);
            for (CEntityNode* member : collection.Children())
                if (member->GetNodeKind() == kNodePlan)
                    keys.merge(CollectPlansOfGroup(static_cast<CPlanNode&>(*member), group));
        }
    }
    return keys;
}

// Watches the entity that the plan takes as its geometry. The plan's read lock ends with the inner
// block, before the observer is registered.
void CGraphicsFrameModel::WatchPlanGeometry(CEntityKey plan)
{
    CEntityKey geometry = kNoEntity;
    {
        CEntityHolderR<CPlanBase> record(&m_database, plan);
        for (const CPlanIORecord& input : record->Inputs())
            if (input.parameterId == static_cast<std::uint32_t>(kIdGeometry))
                geometry = input.key;
    }
    // The notifier carries its own position in m_notifiers, and ProcessEvents uses it to find the
    // notifier again. Removing an entry from the middle would make the later numbers wrong.
    auto notifier = std::make_unique<CFrameWindowNotifier>(
        static_cast<std::int32_t>(m_notifiers.size()), geometry, m_events);
    m_database.AddObserver(geometry, notifier.get());
    m_notifiers.push_back(std::move(notifier));
}

// Applies the queued changes. Events name entities by key, not by node, so one for an entity
// without a node is simply dropped.
void CGraphicsFrameModel::ProcessEvents()
{
    for (const SFrameEvent& event : m_events.TakeAll()) {
        switch (event.message) {
        case kFrameAttributesChanged:
            if (CEntityNode* node = FindNode(event.key); node && m_tree) {
                // The text is worked out once and given to every tree item of the node, as one
                // entity can appear in several places.
                const CString text = node->DisplayText(m_database);
                for (TreeItem item : node->Items())
                    m_tree->SetItemText(item, text);
            }
            break;
        case kFrameCollectionChanged:
            if (CEntityNode* node = FindNode(event.key);
                node && node->GetNodeKind() == kNodeCollection)
                static_cast<CCollectionNode*>(node)->SyncChildren(m_database, *this, m_tree);
            break;
        case kFrameGeometryChanged:
            // Both the number and the key must match a notifier before the views are told, so an
            // event that does not belong to a current watch has no effect.
            if (event.index >= 0 && static_cast<std::size_t>(event.index) < m_notifiers.size() &&
                m_notifiers[static_cast<std::size_t>(event.index)]->WatchedKey() == event.key)
                for (IFrameView* view : std::vector<IFrameView*>(m_views))
                    view->OnGeometryChanged(event.key);
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Plan commands

std::optional<CEntityKey> CGraphicsFrameModel::CreatePlanFromDialog(CPlanBaseDlg& dialog, bool show,
                                                                    bool addToTree,
                                                                    CEntityKey parent)
{
    // Runs the dialog only when asked; 1 is OK and anything else ends the command with no plan
    // made. With show false the plan is built straight from the values that the command has set.
    if (show && dialog.DoModal() != 1)
        return std::nullopt;
    // The active page is refreshed before building in both cases, so the plan is built from an
    // updated page even if the dialog was never on screen.
    dialog.RefreshActivePage();
    CEntityKey key = kNoEntity;
    dialog.BuildPlan(key, true, show);
    if (key == kNoEntity)
        return std::nullopt;
    // A plan that loads an assembly is returned as built: it is not listed, submitted, counted or
    // backed up here.
    if (IsAssemblyLoadPlan(key))
        return key;
    // The node is in the list before the scheduler gets the plan, so results that arrive later
    // find a node to update. The backup comes last and thus includes the new plan.
    if (addToTree)
        InsertNode(key, parent, true);
    m_database.GetPlanScheduler().SubmitPlan(key);
    m_database.RaisePlanCount(m_database.GetEntityStore().GetEntityType(key));
    if (addToTree)
        WriteBackup();
    return key;
}

std::optional<CEntityKey> CGraphicsFrameModel::EditProjectSettings()
{
    const std::unique_ptr<CPlanBaseDlg> dialog = MakeDialog(m_database, kTypeProjectSettingsPlan);
    if (!dialog)
        return std::nullopt;
    const CProjectSettings settings = m_database.GetProjectSettings();
    // Compares folder names without regard to letter case, and an empty first name never differs.
    // Thus "C:\Jobs" against "c:\jobs" is no difference, and the parameter keeps its default.
    const auto differs = [](const CString& a, const CString& b) {
        return !a.empty() &&
               !std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    };
    // Each folder is set only if it departs from the one it is measured against: tapes against the
    // project folder, tool sheets against the tape folder.
    if (differs(settings.tapeDirectory, settings.projectDirectory))
        dialog->InitParameterValue(kIdTapeDirectory, QuoteMacroString(settings.tapeDirectory));
    if (differs(settings.toolsheetDirectory, settings.tapeDirectory))
        dialog->InitParameterValue(kIdToolsheetDirectory,
                                   QuoteMacroString(settings.toolsheetDirectory));
    // The settings plan stays out of the tree. That also means no backup follows it, so
    // WriteBackup can call this method without being entered again.
    return CreatePlanFromDialog(*dialog, true, false, kNoEntity);
}

std::optional<CEntityKey> CGraphicsFrameModel::CreateLoadToolpathsPlan(CEntityKey source,
                                                                       double cutterDiameter,
                                                                       double cornerRadius,
                                                                       const CString& fileName,
                                                                       std::int32_t toolpathNumber)
{
    const std::unique_ptr<CPlanBaseDlg> dialog = MakeDialog(m_database, kTypeLoadToolpathsPlan);
    if (!dialog)
        return std::nullopt;
    // Parameter values are macro source: names are quoted into string literals and numbers written
    // as text. The dialog is not shown, and the new plan takes the place of its source.
    dialog->SetInputEntity(kIdMachiningPasses, source);
    dialog->InitParameterValue(kIdFileName, QuoteMacroString(fileName));
    dialog->InitParameterValue(kIdToolpathNumber, CString(std::to_string(toolpathNumber)));
    dialog->InitParameterValue(kIdToolCutterDiameter, RealText(cutterDiameter));
    dialog->InitParameterValue(kIdToolCornerRadius, RealText(cornerRadius));
    return CreatePlanFromDialog(*dialog, false, true, source);
}

std::optional<CEntityKey> CGraphicsFrameModel::CreateTopEntitiesPlan(const EntityList& inputs,
                                                                     bool show, bool addToTree)
{
    const std::unique_ptr<CPlanBaseDlg> dialog = MakeDialog(m_database, kTypeDetectTopEntitiesPlan);
    if (!dialog)
        return std::nullopt;
    SetInput(*dialog, kIdEntities, inputs);
    return CreatePlanFromDialog(*dialog, show, addToTree, FirstKey(inputs));
}

std::optional<CEntityKey>
CGraphicsFrameModel::CreateCurveTessellationPlan(const EntityList& geometry, bool show,
                                                 bool addToTree, const EntityList& editSurfaces,
                                                 std::int32_t editType)
{
    const std::unique_ptr<CPlanBaseDlg> dialog = MakeDialog(m_database, kTypeCurveTessellationPlan);
    if (!dialog)
        return std::nullopt;
    SetInput(*dialog, kIdGeometry, geometry);
    SetInput(*dialog, kIdEditSurfacesInput, editSurfaces);
    dialog->InitParameterValue(kIdTessellationEditType, CString(std::to_string(editType)));
    RealList values(false);
    StringList texts(false);
    // A work plane from the edited surfaces is preferred, and the tool rotation of the geometry's
    // plan is tried only when there is none. A failed first call has added nothing to the lists,
    // so the second starts with them empty.
    if (GetWorkPlaneOfPlan(FirstKey(editSurfaces), values, texts) ||
        GetRotationWorkPlane(FirstKey(geometry), values, texts)) {
        dialog->InitParameterValue(kIdWorkplane, values.ToText());
        dialog->InitParameterValue(kIdWorkplaneFormulae, texts.ToText());
    }
    return CreatePlanFromDialog(*dialog, show, addToTree, FirstKey(geometry));
}

std::optional<CEntityKey> CGraphicsFrameModel::CreateSurfaceTessellationPlan(
    const EntityList& geometry, bool show, bool addToTree, bool trimSurfaces, bool offsetSurfaces,
    bool reverseOrientation, const CString& strategy, const EntityList& editSurfaces,
    std::int32_t editType, const IntList& trimBoundaries)
{
    const std::unique_ptr<CPlanBaseDlg> dialog =
        MakeDialog(m_database, kTypeSurfaceTessellationPlan);
    if (!dialog)
        return std::nullopt;
    // The strategy is set before the label, because the label's expression calls Strategy(). If
    // the dialog watches the label parameter, its handler is called here for the new value.
    if (!strategy.empty()) {
        dialog->InitParameterValue(kParamStrategy, QuoteMacroString(strategy));
        dialog->InitParameterValue(kParamDefaultEntityLabel, kStrategyLabel);
        if (dialog->WatchedIds().contains(static_cast<std::uint32_t>(kParamDefaultEntityLabel)))
            dialog->OnWatchedParameterChanged(kParamDefaultEntityLabel);
    }
    SetInput(*dialog, kIdGeometry, geometry);
    SetInput(*dialog, kIdEditSurfacesInput, editSurfaces);
    dialog->InitParameterValue(kIdTessellationEditType, CString(std::to_string(editType)));
    // Trimming or offsetting turns on both enabling parameters, while the two choices stay
    // separate: trimming alone gives true for both of these, true for the trim and false for the
    // offset.
    const bool editing = trimSurfaces || offsetSurfaces;
    dialog->InitParameterValue(kIdOffsetSurfacesEnabled, BoolText(editing));
    dialog->InitParameterValue(kIdTrimSurfacesEnabled, BoolText(editing));
    dialog->InitParameterValue(kIdTrimSurfaces, BoolText(trimSurfaces));
    dialog->InitParameterValue(kIdOffsetSurfaces, BoolText(offsetSurfaces));
    dialog->InitParameterValue(kIdReverseOrientation, BoolText(reverseOrientation));
    RealList values(false);
    StringList texts(false);
    // Only the edited surfaces can give a work plane here; without one, both parameters keep their
    // defaults. The formulae are the same numbers as texts, one for each value.
    if (GetWorkPlaneOfPlan(FirstKey(editSurfaces), values, texts)) {
        dialog->InitParameterValue(kIdWorkplane, values.ToText());
        dialog->InitParameterValue(kIdWorkplaneFormulae, texts.ToText());
    }
    dialog->InitParameterValue(kIdTrimBoundaryList, trimBoundaries.ToText());
    return CreatePlanFromDialog(*dialog, show, addToTree, FirstKey(geometry));
}

// Makes a plan that applies an operation to chosen entities of one output of the source. The
// entities are stored as positions in that output's collection, not as keys.
std::optional<CEntityKey>
CGraphicsFrameModel::CreateMetaPlan(CEntityKey source, std::int32_t outputId,
                                    std::int32_t operation, const EntityList& entities, bool show,
                                    bool addToTree, bool parentIsSource, const CString& label)
{
    const std::unique_ptr<CPlanBaseDlg> dialog = MakeDialog(m_database, kTypeMetaPlan);
    if (!dialog)
        return std::nullopt;
    dialog->SetInputEntity(kIdSourcePlan, source);
    dialog->InitParameterValue(kIdDeltaPlan, EntityList(false).ToText());
    dialog->InitParameterValue(kIdMetaOperation, CString(std::to_string(operation)));
    dialog->InitParameterValue(kIdOutputId, CString(std::to_string(outputId)));
    IntList indices(false);
    // The result is not tested: a source without this output gives an empty index list and the
    // plan is still made.
    GetMetaIndices(source, outputId, entities, false, indices);
    dialog->InitParameterValue(kIdMetaIndices, indices.ToText());
    if (!label.empty())
        dialog->InitParameterValue(kParamDefaultEntityLabel, QuoteMacroString(label));
    // Naming the source as parent lets the new plan take its place in the top list; kNoEntity
    // appends the plan and leaves the source shown.
    return CreatePlanFromDialog(*dialog, show, addToTree, parentIsSource ? source : kNoEntity);
}

// Answers the plan to be edited. When single entities are selected, that is a new meta plan over
// them, made without a dialog and kept out of the tree; otherwise it is the selected plan itself.
std::optional<CEntityKey> CGraphicsFrameModel::EditSelectedBoundaries()
{
    const CEntityKey plan = GetSelectedBoundaryPlan();
    if (plan == kNoEntity)
        return std::nullopt;
    if (m_database.GetEntityStore().GetEntityType(plan) == kTypeEditableBoundariesPlan)
        return plan;  // the binding's own boundary editor takes it from here
    if (IsSelected(FindNode(plan)) && !m_selectedEntities.empty()) {
        return CreateMetaPlan(plan, kIdBoundaries, 2, GetSelectedEntities(), false, false, true,
                              {});
    }
    return plan;
}

// Turns entity keys into positions in the members of an output: with members 10, 20, 30 and
// entities 30, 10 it adds 2 and 0. False means that the source has no such output. The positions
// are appended, so the caller passes an empty list.
bool CGraphicsFrameModel::GetMetaIndices(CEntityKey source, std::int32_t outputId,
                                         const EntityList& entities, bool sort, IntList& indices)
{
    CEntityKey output = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(&m_database, source);
        output = plan->FindOutputKey(outputId);
    }
    if (output == kNoEntity)
        return false;
    CEntityHolderR<CEntityCollection> collection(&m_database, output);
    const EntityList& members = collection->GetMembers();
    for (CEntityKey key : entities.Elements())
        indices.Add(static_cast<int>(members.IndexOf(key)));
    // Sorting also drops repeated positions: 4, 1, 4 becomes 1, 4. The values are sorted in a copy
    // and added again in rising order.
    if (sort && !indices.IsSorted()) {
        std::vector<int> values = indices.Elements();
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        indices.Clear();
        for (int value : values)
            indices.Add(value);
    }
    return true;
}

// Puts the tool's A, B and C rotations in front of the values already in the list. False means
// there is no plan or it has no A rotation parameter; a plan whose angles are all 0 still gives
// true and adds no rotation.
bool CGraphicsFrameModel::GetRotationWorkPlane(CEntityKey plan, RealList& values, StringList& texts)
{
    if (plan == kNoEntity)
        return false;
    {
        CEntityHolderR<CPlanBase> record(&m_database, plan);
        if (!record->FindParameter(kIdToolARotation))
            return false;
    }
    const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(m_database, plan);
    const auto angle = [&](std::int32_t id) {
        double value = 0;
        // An angle that cannot be evaluated counts as 0, and so adds no rotation.
        return evaluator->TryGetRealParameter(id, value) ? value : 0.0;
    };
    const double a = angle(kIdToolARotation);
    const double b = angle(kIdToolBRotation);
    const double c = angle(kIdToolCRotation);
    std::vector<double> front;
    for (const auto& [axis, value] : {std::pair{0, a}, std::pair{1, b}, std::pair{2, c}}) {
        if (value == 0)
            continue;
        // Each rotation takes five numbers: a 0, the three components of its axis and the angle.
        // With A 0, B 30 and C 90 the front is 0, 0, 1, 0, 30, 0, 0, 0, 1, 90.
        front.insert(front.end(), {0.0, axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0,
                                   axis == 2 ? 1.0 : 0.0, value});
    }
    // The old values are copied out before the list is cleared, then added behind the rotations.
    // The texts are made from the whole combined list, so they match it entry by entry if they
    // came in empty.
    const std::vector<double> rest = values.Elements();
    values.Clear();
    for (double value : front)
        values.Add(value);
    for (double value : rest)
        values.Add(value);
    for (double value : values.Elements())
        texts.Add(RealText(value));
    return true;
}

// Adds the plan's accumulated work plane as numbers and as matching texts. Both lists stay
// untouched when the answer is false, and CreateCurveTessellationPlan relies on that for its
// second try.
bool CGraphicsFrameModel::GetWorkPlaneOfPlan(CEntityKey plan, RealList& values, StringList& texts)
{
    if (plan == kNoEntity)
        return false;
    CWorkPlaneTransform transform;
    if (!AccumulatePlanWorkPlane(m_database, plan, EntityList(false), transform))
        return false;
    std::vector<double> reals;
    transform.ToRealList(reals);
    for (double value : reals) {
        values.Add(value);
        texts.Add(RealText(value));
    }
    return true;
}

// Only a database loader plan can qualify, and its type is tested first so that no evaluator is
// built for the others. A file name that cannot be evaluated counts as no assembly.
bool CGraphicsFrameModel::IsAssemblyLoadPlan(CEntityKey plan)
{
    if (m_database.GetEntityStore().GetEntityType(plan) != kTypeDatabaseLoaderPlan)
        return false;
    const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(m_database, plan);
    CString name;
    if (!evaluator->TryGetStringParameter(kIdFileName, name))
        return false;
    // A trailing numeric version (part.asm.3) is not the extension.
    CString extension = GetExtension(name);
    // For "part.asm.3" the extension is ".3", all digits, so the one before it is taken and ".asm"
    // matches. The size test keeps a lone point, which has no digits to check, from counting as a
    // version.
    if (extension.size() > 1 && std::all_of(extension.begin() + 1, extension.end(), [](char ch) {
            return std::isdigit(static_cast<unsigned char>(ch));
        }))
        extension = GetExtension(RemoveExtension(name));
    return extension == ".asm" || extension == ".xas";
}

// Runs the macro's main function with the scheduler paused, so plans that the macro submits wait
// until their nodes are in the top list. False means that the macro did not run, and the list is
// then unchanged.
bool CGraphicsFrameModel::RunMacroFile(const CString& fileName, CEntityKey target)
{
    CPlanScheduler& queue = m_database.GetPlanScheduler();
    // Only a pause made here is lifted here: if the scheduler was paused already, it stays so for
    // the caller that paused it.
    const bool paused = !queue.IsPaused();
    if (paused)
        queue.SetPaused(true);
    EntityList inputs = GetSelectedPlans(false);
    EntityList result(false);
    bool ran = false;
    try {
        ran = ::RunMacroFile(&m_database, fileName, "main", target, inputs, result);
    } catch (...) {
        // An exception from the macro must not leave the scheduler paused, so it is resumed before
        // the exception goes on.
        if (paused)
            queue.SetPaused(false);
        throw;
    }
    if (ran) {
        // Every plan the macro returns is also in the shown set, so each new one with outputs is
        // displayed.
        std::set<CEntityKey> shown(result.Elements().begin(), result.Elements().end());
        AddTopLevelNodes(result, shown);
    }
    if (paused)
        queue.SetPaused(false);
    return ran;
}

std::optional<CEntityKey> CGraphicsFrameModel::CreateCuttingParametersPlan(CEntityKey toolpathPlan,
                                                                           bool show,
                                                                           bool parentIsSource)
{
    // This dialog is constructed directly, not by the factory, because it also takes the toolpath
    // plan.
    CCuttingParametersDlg dialog(m_database, m_database.GetDefaultPlan(kTypeCuttingParametersPlan),
                                 toolpathPlan);
    dialog.SetInputEntity(kIdToolpathIn, toolpathPlan);
    // If the database has no required body for the toolpath, the three parameters keep their
    // defaults.
    if (const std::optional<SRequiredBody> body = m_database.FindRequiredBody(toolpathPlan)) {
        dialog.InitParameterValue(kIdRequiredBodyLength, RealText(body->length));
        dialog.InitParameterValue(kIdRequiredBodyShaftDefinition,
                                  QuoteMacroString(body->shaftDefinition.ToText()));
        dialog.InitParameterValue(kIdRequiredBodyHolderName, QuoteMacroString(body->holderName));
    }
    // The caller's wish can only be narrowed: the setting and the tool may suppress the dialog but
    // cannot bring it up when show is false.
    show = show && WantsCuttingParametersDialog(toolpathPlan);
    return CreatePlanFromDialog(dialog, show, true, parentIsSource ? toolpathPlan : kNoEntity);
}

bool CGraphicsFrameModel::WantsCuttingParametersDialog(CEntityKey toolpathPlan)
{
    // The setting is the one the tool library's options page shows.
    const bool always = CProgramSettings::Instance().ReadInt(RegistryKeys().toolDatabase,
                                                             "DisplayCuttingParameters", 1) != 0;
    CString catalogue;
    int tipId = -1;
    {
        const std::unique_ptr<EvaPlan> evaluator =
            EvaPlan::EvaPlanInteractive(m_database, toolpathPlan);
        // Both parameters are taken from the evaluator's cache when they are there. Otherwise they
        // are evaluated, and only a successful result is cached, so a failed one is tried again
        // next time.
        if (!evaluator->FindCachedStringParameter(kIdToolLibraryCatalogue, catalogue) &&
            evaluator->EvaluateStringParameter(kIdToolLibraryCatalogue, catalogue))
            evaluator->CacheStringParameter(kIdToolLibraryCatalogue, catalogue);
        if (!evaluator->FindCachedIntParameter(kIdToolLibraryToolTipID, tipId)) {
            if (evaluator->EvaluateIntParameter(kIdToolLibraryToolTipID, tipId))
                evaluator->CacheIntParameter(kIdToolLibraryToolTipID, tipId);
            else
                tipId = -1;
        }
    }
    // Without a tool from the library there is no record to consult, so the dialog is wanted even
    // with the setting turned off.
    if (tipId == -1)
        return true;
    if (always)
        return true;
    // With the setting off, the dialog appears only for a cutter that is found, has a tool type
    // and has no cutting data. A cutter that is not in the library answers false.
    CCutterDefinition cutter;
    if (!CToolDatabaseManager::Instance().FindCutter(catalogue, tipId, cutter))
        return false;
    return cutter.ToolToolType != kToolTypeNone && !cutter.HasCuttingData;
}

// Answers the hole shape plan that the drilling data plan names, provided its first shape is the
// one wanted. A missing or unreadable parameter, another plan type or an empty collection gives
// kNoEntity.
CEntityKey CGraphicsFrameModel::GetHoleShapePlan(CEntityKey drillingData, CEntityKey holeShape)
{
    CEntityKey plan = kNoEntity;
    {
        const std::unique_ptr<EvaPlan> evaluator =
            EvaPlan::EvaPlanInteractive(m_database, drillingData);
        if (!evaluator->FindCachedEntityKey(kParamDrillingHoleShape, plan)) {
            if (!evaluator->EvaluateEntityKey(kParamDrillingHoleShape, plan))
                return kNoEntity;
            evaluator->CacheEntityKey(kParamDrillingHoleShape, plan);
        }
    }
    if (plan == kNoEntity ||
        m_database.GetEntityStore().GetEntityType(plan) != kTypeCompositeHoleShapePlan)
        return kNoEntity;
    // The plan is locked only while its output key is read, and released before the collection is
    // locked.
    CEntityKey output = kNoEntity;
    {
        CEntityHolderR<CPlanBase> record(&m_database, plan);
        output = record->FindOutputKey(kParamCompositeHoleShape);
    }
    if (output == kNoEntity)
        return kNoEntity;
    CEntityHolderR<CEntityCollection> shapes(&m_database, output);
    const auto& members = shapes->GetMembers().Elements();
    // Only the first shape counts: a plan holding shapes 5 and 7 matches 5 but not 7.
    return !members.empty() && members.front() == holeShape ? plan : kNoEntity;
}

// Looks for a plan that already holds this shape, so that equal drilling data share one. It
// searches the drilling data plans of the top list and those below the drilling data folders, and
// makes a plan only when none fits.
std::optional<CEntityKey> CGraphicsFrameModel::FindOrCreateHoleShapePlan(CEntityKey holeShape)
{
    for (CEntityNode* node : m_topList) {
        const std::int32_t type = m_database.GetEntityStore().GetEntityType(node->GetKey());
        if (type == kTypeDrillingDataPlan) {
            if (const CEntityKey found = GetHoleShapePlan(node->GetKey(), holeShape))
                return found;
        } else if (type == kTypeDrillingDataTopFolderPlan && node->GetNodeKind() == kNodePlan) {
            for (CEntityKey plan :
                 CollectPlansOfGroup(static_cast<CPlanNode&>(*node), kPlanGroupDrillingData))
                if (const CEntityKey found = GetHoleShapePlan(plan, holeShape))
                    return found;
        }
    }
    const std::unique_ptr<CPlanBaseDlg> dialog =
        MakeDialog(m_database, kTypeCompositeHoleShapePlan);
    if (!dialog)
        return std::nullopt;
    // Follows the steps of CreatePlanFromDialog but adds no node and writes no backup. The new
    // plan is therefore not in the top list; later searches find it through a drilling data plan
    // that names it.
    dialog->RefreshActivePage();
    CEntityKey key = kNoEntity;
    dialog->BuildPlan(key, true, false);
    if (key == kNoEntity)
        return std::nullopt;
    if (!IsAssemblyLoadPlan(key)) {
        m_database.GetPlanScheduler().SubmitPlan(key);
        m_database.RaisePlanCount(m_database.GetEntityStore().GetEntityType(key));
    }
    CEntityKey output = kNoEntity;
    {
        CEntityHolderR<CPlanBase> record(&m_database, key);
        output = record->FindOutputKey(kParamCompositeHoleShape);
    }
    if (output != kNoEntity) {
        // The shape is put straight into the plan's output collection under a write lock, not
        // passed as a parameter. Being first in an empty collection is what lets GetHoleShapePlan
        // recognise it later.
        CEntityHolderW<CEntityCollection> shapes;
        shapes.Attach(&m_database, output);
        shapes->AddKey(holeShape);
    }
    return key;
}

// ---------------------------------------------------------------------------
// Backup

std::optional<CString> CGraphicsFrameModel::BackupPath() const
{
    // Names the backup file from folder, prefix and window number less one, so window 1 gets
    // number 0. The temporary files folder comes first, with the project folder used if none is
    // set. A refused prefix gives no path.
    const CProjectSettings settings = m_database.GetProjectSettings();
    if (!IsSafeBackupPrefix(settings.prefix))
        return std::nullopt;
    CString folder = CProgramSettings::Instance().GetTemporaryFilesFolder();
    if (folder.empty())
        folder = settings.projectDirectory;
    folder = AppendBackslash(folder);
    return MessageText(kMsgBackupFileName, folder.c_str(), settings.prefix.c_str(),
                       m_windowNumber - 1);
}

// Writes the plans of the top list as a macro from which the session can be rebuilt. It runs after
// each command that adds a plan to the tree, so problems end in a question or a log entry, not in
// a failed command.
void CGraphicsFrameModel::WriteBackup()
{
    const CProjectSettings settings = m_database.GetProjectSettings();
    // A project folder that exists again lifts the flag by itself, and backups resume without a
    // question.
    if (IsProjectDirectoryInvalid() && FolderExists(settings.projectDirectory))
        SetProjectDirectoryInvalid(false);
    if (m_windowNumber <= 0 || IsProjectDirectoryInvalid())
        return;
    EntityList plans(false);
    // Editable boundaries plans are left out. If nothing else is listed, the method stops here,
    // before it asks about folders or touches an older backup.
    for (const CEntityNode* node : m_topList)
        if (m_database.GetEntityStore().GetEntityType(node->GetKey()) !=
            kTypeEditableBoundariesPlan)
            plans.Add(node->GetKey());
    if (plans.Size() == 0)
        return;
    if (!FolderExists(settings.projectDirectory)) {
        // The flag is set before the question, so a backup requested while the box is open returns
        // at once and does not ask a second time.
        SetProjectDirectoryInvalid(true);
        const int answer =
            UserInterfaceService().MessageBox(&m_database, MessageText(kMsgProjectDirectoryInvalid),
                                              4 /* Yes and No */ | 0x20 /* question */);
        // Yes opens the project settings and clears the flag, so the next backup checks the folder
        // again. Any other answer leaves the flag set, and there are no more questions or backups
        // until the folder exists.
        if (answer == kMessageBoxYes) {
            if (const std::optional<CEntityKey> plan = EditProjectSettings())
                m_database.StartSingleExecutioner(*plan);
            SetProjectDirectoryInvalid(false);
        }
        return;
    }
    // A prefix is the user's text: it must not lead the file out of its folder.
    const std::optional<CString> path = BackupPath();
    if (!path) {
        LogWarning(m_database, MessageText(kMsgBackupPrefixRefused, settings.prefix.c_str()));
        return;
    }
    // The first backup of this model moves a file left under the same name aside; later ones
    // replace the model's own file. The mark is set before the attempt, so the renaming is tried
    // once even if it fails.
    if (!m_backupWritten) {
        m_backupWritten = true;
        std::error_code error;
        if (std::filesystem::exists(std::string(*path), error)) {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            char stamp[32];
            std::strftime(stamp, sizeof stamp, "%y%m%d_%H%M%S", &local);
            // The time stamp goes between name and extension, so the older file keeps its type and
            // sorts beside the new one. If the renaming fails, a warning is logged and the backup
            // is still written.
            const CString renamed = RemoveExtension(*path) + "_" + stamp + GetExtension(*path);
            std::filesystem::rename(std::string(*path), std::string(renamed), error);
            if (error)
                LogWarning(m_database, MessageText(kMsgBackupNotRenamed, path->c_str(),
                                                   error.message().c_str()));
        }
    }
    try {
        CSafeFileReplace target(*path);
        // The stream gets a duplicate of the descriptor, so closing the stream leaves the
        // descriptor of the replacement object open for its own use.
        std::FILE* file = fdopen(::dup(target.TempDescriptor()), "wb");
        if (!file)
            return;
        bool written = false;
        {
            // The writer lives in its own block, so it is destroyed before the file is committed.
            CPlanMacroWriter writer(m_database, file, true, false, true, 0, 0);
            written = writer.WriteMacro(plans);
        }
        // Only a completely written macro is committed, so a failed attempt does not take the
        // place of the previous backup.
        if (written)
            target.Commit();
        target.Finish();
    } catch (const std::exception& failure) {
        // A failed backup is only logged, because the plan that led to it has already been made
        // and submitted.
        LogWarning(m_database, MessageText(kMsgBackupNotWritten, path->c_str(), failure.what()));
    }
}
