#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "Core/EntityKey.h"
#include "Database/EntityStore.h"
#include "Platform/CString.h"

class CEntityDatabase;
class CEntityNode;
class EntityArchive;

// A tree control as the plan tree's nodes drive it; a window binding or a
// test implements it. Handles are never 0.
using TreeItem = std::uint64_t;
inline constexpr TreeItem kNoTreeItem = 0;
inline constexpr TreeItem kTreeItemFirst = ~TreeItem{0} - 1;
inline constexpr TreeItem kTreeItemLast = ~TreeItem{0};

struct STreeItemData
{
    CString text;
    std::int32_t image = 0;
    std::int32_t selectedImage = 0;
    bool imageByCallback = false;  // collections: the tree asks for the image
    bool hasChildren = false;
    std::int32_t stateImage = 0;  // 0 none, 1 box, 2 ticked box
    CEntityNode* node = nullptr;
};

class IPlanTree
{
public:
    virtual ~IPlanTree() = default;
    // parent kNoTreeItem is the root; after an item, kTreeItemFirst or kTreeItemLast.
    virtual TreeItem InsertItem(TreeItem parent, TreeItem after, const STreeItemData& data) = 0;
    virtual void DeleteItem(TreeItem item) = 0;  // with the items below it
    virtual bool IsExpanded(TreeItem item) const = 0;
    virtual TreeItem FirstChild(TreeItem item) const = 0;
    virtual TreeItem NextSibling(TreeItem item) const = 0;
    virtual TreeItem Parent(TreeItem item) const = 0;
    virtual CEntityNode* ItemNode(TreeItem item) const = 0;
    virtual void SetChildrenIndicator(TreeItem item, bool hasChildren) = 0;
    virtual void SetStateImage(TreeItem item, std::int32_t stateImage) = 0;
    virtual void SetItemText(TreeItem item, const CString& text) = 0;
};

// What the tree's observers post to their frame. Store observers run on
// whatever thread commits; they only post here, and the frame's own thread
// takes the events and resolves the key, so a node deleted meanwhile is
// never touched.
inline constexpr std::int32_t kFrameAttributesChanged = 0x805A;
inline constexpr std::int32_t kFrameCollectionChanged = 0x805B;
inline constexpr std::int32_t kFrameGeometryChanged = 0x805D;

struct SFrameEvent
{
    std::int32_t message = 0;
    CEntityKey key = kNoEntity;  // the node's key, or the watched geometry's
    std::int32_t index = -1;     // the geometry watcher's position
};

class CFrameEventQueue
{
public:
    void Post(const SFrameEvent& event);
    std::vector<SFrameEvent> TakeAll();

private:
    std::mutex m_lock;
    std::deque<SFrameEvent> m_events;
};

// What a node needs of the frame whose tree shows it.
class INodeFrame
{
public:
    virtual ~INodeFrame() = default;
    virtual CEntityDatabase& GetDatabase() = 0;
    // By the category of the key's entity type, or of the given kind (0 plan,
    // 1 collection, 2 entity); null for another kind.
    virtual CEntityNode* GetOrCreateNode(CEntityKey key) = 0;
    virtual CEntityNode* GetOrCreateNode(CEntityKey key, std::int32_t kind) = 0;
    virtual CFrameEventQueue& Events() = 0;
};

class CEntityAttributesNotifier final : public CEntityStore::CNotifier
{
public:
    CEntityAttributesNotifier(CEntityKey nodeKey, CFrameEventQueue& events)
        : m_nodeKey(nodeKey), m_events(events)
    {
    }
    void Notify(const CEntityKey& key) override;

private:
    CEntityKey m_nodeKey;
    CFrameEventQueue& m_events;
};

class CCollectionNodeNotifier final : public CEntityStore::CNotifier
{
public:
    CCollectionNodeNotifier(CEntityKey nodeKey, CFrameEventQueue& events)
        : m_nodeKey(nodeKey), m_events(events)
    {
    }
    void Notify(const CEntityKey& key) override;

private:
    CEntityKey m_nodeKey;
    CFrameEventQueue& m_events;
};

class CFrameWindowNotifier final : public CEntityStore::CNotifier
{
public:
    CFrameWindowNotifier(std::int32_t index, CEntityKey watchedKey, CFrameEventQueue& events)
        : m_index(index), m_watchedKey(watchedKey), m_events(events)
    {
    }
    void Notify(const CEntityKey& key) override;
    CEntityKey WatchedKey() const { return m_watchedKey; }
    std::int32_t Index() const { return m_index; }

private:
    std::int32_t m_index;
    CEntityKey m_watchedKey;
    CFrameEventQueue& m_events;
};

inline constexpr std::int32_t kNodePlan = 0;
inline constexpr std::int32_t kNodeCollection = 1;
inline constexpr std::int32_t kNodeEntity = 2;

// One node per entity key of the plan tree; it may be shown at several
// places, so it keeps every item that shows it. Nodes and their tree run on
// the frame's thread.
class CEntityNode
{
public:
    CEntityNode(CEntityDatabase& database, CEntityKey key, INodeFrame* frame);
    // Takes the attributes observer out of the store, also while items remain.
    virtual ~CEntityNode();
    CEntityNode(const CEntityNode&) = delete;
    CEntityNode& operator=(const CEntityNode&) = delete;

    virtual bool HasCheckBox() const { return false; }
    virtual bool IsTicked() const { return false; }
    virtual void SetTicked(IPlanTree& tree, bool ticked);
    virtual std::int32_t GetNodeKind() const { return kNodeEntity; }
    virtual bool HasChildren(CEntityDatabase& database);
    virtual bool InsertItem(CEntityDatabase& database, IPlanTree& tree, TreeItem parent,
                            TreeItem after);
    virtual bool InsertChildItems(CEntityDatabase& database, IPlanTree& tree, TreeItem item);
    virtual bool RemoveChildItems(CEntityDatabase& database, IPlanTree& tree, TreeItem item,
                                  bool force);
    virtual bool DeleteItem(CEntityDatabase& database, IPlanTree& tree, TreeItem item);
    virtual void AttachToFrame(INodeFrame& frame);
    virtual void CollectNodes(std::set<CEntityNode*>& nodes);
    virtual EntityArchive& LoadState(EntityArchive& archive);

    CEntityKey GetKey() const { return m_key; }
    const std::vector<TreeItem>& Items() const { return m_items; }
    bool IsAttributesObserverRegistered() const { return m_registeredAttributes != kNoEntity; }
    // The item's text: the attributes' display name, empty without a key.
    CString DisplayText(CEntityDatabase& database) const;

protected:
    bool InsertOwnItem(CEntityDatabase& database, IPlanTree& tree, TreeItem parent, TreeItem after);
    void UnregisterAttributes();
    EntityArchive& LoadEntityPart(EntityArchive& archive);
    // The saved state of a collection or plan node, onto its flags: version 2
    // holds the entity part and the flags byte, version 1 whether the node
    // had a check box and whether it was ticked among words no longer used,
    // wordsAfterTick of them after the tick. takesBox false: the node keeps
    // no box from a version 1 record.
    std::uint8_t LoadCheckBoxState(EntityArchive& archive, std::uint8_t flags,
                                   std::int32_t wordsAfterTick, bool takesBox);
    void SetItemsState(IPlanTree& tree, bool ticked);

    CEntityDatabase& m_database;
    CEntityKey m_key;
    std::unique_ptr<CEntityAttributesNotifier> m_attributesNotifier;
    CEntityKey m_registeredAttributes = kNoEntity;
    std::vector<TreeItem> m_items;
};

class CCollectionNode : public CEntityNode
{
public:
    CCollectionNode(CEntityDatabase& database, CEntityKey key, INodeFrame* frame);
    ~CCollectionNode() override;

    bool HasCheckBox() const override { return (m_flags & 1) != 0; }
    bool IsTicked() const override { return (m_flags & 2) != 0; }
    void SetTicked(IPlanTree& tree, bool ticked) override;
    std::int32_t GetNodeKind() const override { return kNodeCollection; }
    bool HasChildren(CEntityDatabase& database) override;
    bool InsertItem(CEntityDatabase& database, IPlanTree& tree, TreeItem parent,
                    TreeItem after) override;
    bool InsertChildItems(CEntityDatabase& database, IPlanTree& tree, TreeItem item) override;
    bool RemoveChildItems(CEntityDatabase& database, IPlanTree& tree, TreeItem item,
                          bool force) override;
    void AttachToFrame(INodeFrame& frame) override;
    void CollectNodes(std::set<CEntityNode*>& nodes) override;
    EntityArchive& LoadState(EntityArchive& archive) override;

    void WatchCollection(INodeFrame& frame);
    // Brings the children into line with the collection's members.
    void SyncChildren(CEntityDatabase& database, INodeFrame& frame, IPlanTree* tree);

    std::int32_t GetType() const { return m_type; }
    const std::vector<CEntityNode*>& Children() const { return m_children; }
    std::uint8_t Flags() const { return m_flags; }

private:
    std::int32_t m_type;
    std::vector<CEntityNode*> m_children;
    std::unique_ptr<CCollectionNodeNotifier> m_collectionNotifier;
    std::uint8_t m_flags = 0;
    INodeFrame* m_frameForSync = nullptr;  // where members' nodes come from
};

class CPlanNode : public CEntityNode
{
public:
    CPlanNode(CEntityDatabase& database, CEntityKey key, INodeFrame* frame);

    bool HasCheckBox() const override { return (m_flags & 1) != 0; }
    bool IsTicked() const override { return (m_flags & 2) != 0; }
    void SetTicked(IPlanTree& tree, bool ticked) override;
    std::int32_t GetNodeKind() const override { return kNodePlan; }
    bool HasChildren(CEntityDatabase&) override { return true; }
    bool InsertItem(CEntityDatabase& database, IPlanTree& tree, TreeItem parent,
                    TreeItem after) override;
    bool InsertChildItems(CEntityDatabase& database, IPlanTree& tree, TreeItem item) override;
    bool RemoveChildItems(CEntityDatabase& database, IPlanTree& tree, TreeItem item,
                          bool force) override;
    void AttachToFrame(INodeFrame& frame) override;
    void CollectNodes(std::set<CEntityNode*>& nodes) override;
    EntityArchive& LoadState(EntityArchive& archive) override;

    void BuildPlanChildren(INodeFrame& frame);

    std::int32_t GetType() const { return m_type; }
    std::int32_t GetPlanGroup() const { return m_planGroup; }
    const std::vector<CEntityNode*>& InputNodes() const { return m_inputs; }
    const std::vector<CCollectionNode*>& OutputNodes() const { return m_outputs; }
    std::uint8_t Flags() const { return m_flags; }

private:
    std::int32_t m_type;
    std::vector<CEntityNode*> m_inputs;
    std::vector<CCollectionNode*> m_outputs;
    std::int32_t m_planGroup;
    std::uint8_t m_flags = 0;
};

// Whether the tree leaves out toolpath and machining passes collections and
// the core roughing boundaries ("SimplerTreeView", on unless set off).
bool IsSimplerTreeView();
