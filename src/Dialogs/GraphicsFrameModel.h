#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "Core/EntityKey.h"
#include "Core/ValueList.h"
#include "Dialogs/PlanTreeNodes.h"
#include "Platform/CString.h"

class CEntityDatabase;
class CPlanBaseDlg;

// View change hints the frame sends its views.
inline constexpr std::int32_t kHintNodeAppended = 3;
inline constexpr std::int32_t kHintTopLevelNodeAdded = 4;
inline constexpr std::int32_t kHintNodeRemoved = 5;

// Plan groups the selection treats apart.
inline constexpr std::int32_t kPlanGroupBoundaries = 14;
inline constexpr std::int32_t kPlanGroupAreaDetection = 15;
inline constexpr std::int32_t kPlanGroupDrillingData = 19;

// A view of the frame, as a window binding or a test gives it.
class IFrameView
{
public:
    virtual ~IFrameView() = default;
    virtual void OnUpdate(IFrameView* sender, std::int32_t hint, CEntityNode* node) = 0;
    // The node is drawn (shown) or no longer drawn.
    virtual void ShowNode(CEntityNode& node, bool show) = 0;
    // A watched loader geometry changed.
    virtual void OnGeometryChanged(CEntityKey geometry) { (void)geometry; }
};

// The headless graphics frame of a database document: the plan tree's
// bookkeeping (one node per key, the top list, the selection), the commands
// that create plans through the plan dialogs, and the backup of the top
// list's plans as macro source. Runs on the thread that owns the tree; store
// observers only post to Events(), which ProcessEvents takes on that thread.
class CGraphicsFrameModel : public INodeFrame
{
public:
    // windowNumber: 0 for the document's only frame, else 1, 2, ...
    CGraphicsFrameModel(CEntityDatabase& database, std::int32_t windowNumber);
    ~CGraphicsFrameModel() override;
    CGraphicsFrameModel(const CGraphicsFrameModel&) = delete;
    CGraphicsFrameModel& operator=(const CGraphicsFrameModel&) = delete;

    CEntityDatabase& GetDatabase() override { return m_database; }
    CFrameEventQueue& Events() override { return m_events; }
    void SetTree(IPlanTree* tree) { m_tree = tree; }
    IPlanTree* GetTreePane() const { return m_tree; }
    void AddView(IFrameView* view) { m_views.push_back(view); }
    std::int32_t WindowNumber() const { return m_windowNumber; }

    // --- tree and selection
    CEntityNode* GetOrCreateNode(CEntityKey key) override;
    CEntityNode* GetOrCreateNode(CEntityKey key, std::int32_t kind) override;
    CEntityNode* FindNode(CEntityKey key) const;
    CPlanNode* FindPlanNode(CEntityKey key) const;
    void UpdateViews(IFrameView* sender, std::int32_t hint, CEntityNode* node);
    void AppendNode(CEntityNode& node, bool show);
    void InsertNodeAt(std::size_t position, CEntityNode& node);
    void RemoveNodeAt(std::size_t position);
    void InsertNode(CEntityKey key, CEntityKey parent, bool replace);
    void AddTopLevelNodes(const EntityList& keys, const std::set<CEntityKey>& shown);
    void ShowNode(CEntityNode& node, bool show);
    bool IsShown(const CEntityNode& node) const { return m_shown.contains(&node); }
    bool HasDrawableContent(CEntityNode& node);
    const std::vector<CEntityNode*>& TopList() const { return m_topList; }

    void SelectNode(CEntityKey key);
    void SelectPlanNode(CPlanNode& node, bool withOutput);
    void SelectCollectionNode(CCollectionNode& node);
    void SelectEntityNode(CEntityNode& node);
    bool IsSelected(const CEntityNode* node) const;
    void ClearSelection();
    CEntityKey GetSelectedBoundaryPlan() const;
    EntityList GetSelectedEntities() const;
    EntityList GetSelectedPlans(bool includeBoundaries) const;
    std::set<CEntityKey> CollectPlansOfGroup(CPlanNode& node, std::int32_t group);

    // Watches the "Geometry" input of a loader plan.
    void WatchPlanGeometry(CEntityKey plan);
    // Takes the posted events: attributes change an item's text, a collection
    // resyncs its children, a geometry change goes to the views. An event
    // whose node is gone does nothing.
    void ProcessEvents();

    // --- plan commands
    std::optional<CEntityKey> CreatePlanFromDialog(CPlanBaseDlg& dialog, bool show, bool addToTree,
                                                   CEntityKey parent);
    std::optional<CEntityKey> EditProjectSettings();
    std::optional<CEntityKey> CreateLoadToolpathsPlan(CEntityKey source, double cutterDiameter,
                                                      double cornerRadius, const CString& fileName,
                                                      std::int32_t toolpathNumber);
    std::optional<CEntityKey> CreateTopEntitiesPlan(const EntityList& inputs, bool show,
                                                    bool addToTree);
    std::optional<CEntityKey> CreateCurveTessellationPlan(const EntityList& geometry, bool show,
                                                          bool addToTree,
                                                          const EntityList& editSurfaces,
                                                          std::int32_t editType);
    std::optional<CEntityKey>
    CreateSurfaceTessellationPlan(const EntityList& geometry, bool show, bool addToTree,
                                  bool trimSurfaces, bool offsetSurfaces, bool reverseOrientation,
                                  const CString& strategy, const EntityList& editSurfaces,
                                  std::int32_t editType, const IntList& trimBoundaries);
    std::optional<CEntityKey> CreateMetaPlan(CEntityKey source, std::int32_t outputId,
                                             std::int32_t operation, const EntityList& entities,
                                             bool show, bool addToTree, bool parentIsSource,
                                             const CString& label);
    std::optional<CEntityKey> EditSelectedBoundaries();
    // The dialog opens only when asked and the tool calls for it: see
    // WantsCuttingParametersDialog.
    std::optional<CEntityKey> CreateCuttingParametersPlan(CEntityKey toolpathPlan, bool show,
                                                          bool parentIsSource);
    // With "DisplayCuttingParameters" set, always; else for a plan without a
    // catalogue tool, or whose catalogue tool has a type but no cutting data.
    bool WantsCuttingParametersDialog(CEntityKey toolpathPlan);
    bool GetMetaIndices(CEntityKey source, std::int32_t outputId, const EntityList& entities,
                        bool sort, IntList& indices);
    bool GetRotationWorkPlane(CEntityKey plan, RealList& values, StringList& texts);
    bool GetWorkPlaneOfPlan(CEntityKey plan, RealList& values, StringList& texts);
    bool IsAssemblyLoadPlan(CEntityKey plan);
    bool RunMacroFile(const CString& fileName, CEntityKey target);
    // The composite holes plan a drilling data plan names, when its output
    // starts with the hole shape; none otherwise.
    CEntityKey GetHoleShapePlan(CEntityKey drillingData, CEntityKey holeShape);
    // The composite holes plan of the top list's drilling plans that holds the
    // shape, else a new one (queued, not in the tree) whose output is the shape.
    std::optional<CEntityKey> FindOrCreateHoleShapePlan(CEntityKey holeShape);
    // Writes the top list's plans as macro source; see the file name rules.
    void WriteBackup();
    // The path the next backup goes to, none when none may be written.
    std::optional<CString> BackupPath() const;
    bool BackupWritten() const { return m_backupWritten; }

    // The process-wide flag that the project directory is invalid.
    static bool IsProjectDirectoryInvalid();
    static void SetProjectDirectoryInvalid(bool invalid);

private:
    CEntityNode* MakeNode(CEntityKey key, std::int32_t kind);
    std::optional<std::size_t> TopPosition(const CEntityNode& node) const;

    CEntityDatabase& m_database;
    std::int32_t m_windowNumber;
    IPlanTree* m_tree = nullptr;
    std::vector<IFrameView*> m_views;
    CFrameEventQueue m_events;
    std::map<CEntityKey, std::unique_ptr<CEntityNode>> m_nodes;
    std::vector<CEntityNode*> m_topList;
    std::map<std::int32_t, std::vector<CPlanNode*>> m_selectedPlans;
    std::vector<CCollectionNode*> m_selectedCollections;
    std::vector<CEntityNode*> m_selectedEntities;
    std::set<const CEntityNode*> m_shown;
    std::vector<std::unique_ptr<CFrameWindowNotifier>> m_notifiers;
    bool m_backupWritten = false;
};

// Whether a project prefix may stand in a file name: no separator and no "..".
bool IsSafeBackupPrefix(const CString& prefix);
