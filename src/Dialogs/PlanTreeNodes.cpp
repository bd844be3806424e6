/*
 * Keeps the nodes behind the plan tree, each standing for one database entity and listing the tree
 * items that show it. A collection node takes its children from the collection's members, a plan
 * node from the plan's inputs and outputs; both get them from the frame by key and hold plain
 * pointers to them. Changes in the database reach a node's notifiers, which touch no node and only
 * post events to the frame's queue. SyncChildren then brings a collection's children, and their
 * items under expanded parents, in line with the members. A notifier must be taken off the store
 * before it is destroyed.
 */
#include "Dialogs/PlanTreeNodes.h"

#include <algorithm>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Database/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanEntityHelpers.h"

namespace {
constexpr const char* kCoreRoughingExtension = "Core Roughing Extension Boundaries";
constexpr const char* kCoreRoughingTrimming = "Core Roughing Trimming Boundaries";

CString AttributesName(CEntityDatabase& database, CEntityKey key)
{
    const CEntityKey attributes = database.GetEntityStore().GetAttributesKey(key);
    if (attributes == kNoEntity)
        return {};
    CEntityHolderR<CEntityAttributes> record(&database, attributes);
    return record->name;
}

bool IsHiddenInSimplerTree(CEntityDatabase& database, const CEntityNode& node)
{
    // The kind has to be tested first, because the cast below is unchecked.
    if (node.GetNodeKind() != kNodeCollection)
        return false;
    const std::int32_t type = static_cast<const CCollectionNode&>(node).GetType();
    if (type == kTypeTessToolpathCollection || type == kTypeMachiningPassesCollection)
        return true;
    if (type != kTypeTessBoundaryCollection)
        return false;
    // Boundary collections are hidden by name, so the attributes are opened for this type alone.
    const CString name = AttributesName(database, node.GetKey());
    return name == kCoreRoughingExtension || name == kCoreRoughingTrimming;
}

std::int32_t InitialCollectionFlags(CEntityDatabase& database, INodeFrame& frame, std::int32_t type,
                                    CEntityKey key)
{
    // The result goes into the flags of a collection node, where bit 1 means a check box and bit 2
    // a tick: these types start with a box, unticked.
    switch (type) {
    case kTypeCollisionPointCollection:
    case kTypeInspectionResultsCollection:
    case kTypeInspectionVectorCollection:
    case kTypeTessSurfaceCollection:
    case kTypeDrillingDataCollection:
    case kTypeTessBoundaryCollection:
    case kTypeTessToolpathCollection:
    case kTypeTessCollection:
    case kTypeMachiningPassesCollection:
    case kTypeEditableBoundaryCollection:
        return 1;
    case kTypePlanCollection: {
        CEntityHolderR<CEntityCollection> collection(&database, key);
        // A plan collection has a box when its first member's node has one. Asking the frame may
        // create that node; an empty collection or a null first member gives no box.
        const auto& members = collection->GetMembers().Elements();
        if (members.empty() || members.front() == kNoEntity)
            return 0;
        const CEntityNode* first = frame.GetOrCreateNode(members.front());
        return first && first->HasCheckBox() ? 1 : 0;
    }
    default:
        return 0;
    }
}

std::int32_t ReadInt32(EntityArchive& archive)
{
    // The loaders also call this just to step over a word they do not keep.
    std::int32_t value = 0;
    archive.ReadValue(value);
    return value;
}
}  // namespace

bool IsSimplerTreeView()
{
    return CRegistrySettings::Instance().ReadInt(RegistryKeys().generalOptions, "SimplerTreeView",
                                                 1) != 0;
}

void CFrameEventQueue::Post(const SFrameEvent& event)
{
    std::lock_guard lock(m_lock);
    m_events.push_back(event);
}

std::vector<SFrameEvent> CFrameEventQueue::TakeAll()
{
    std::lock_guard lock(m_lock);
    // Copying and clearing under one lock means an event posted meanwhile waits for the next call
    // and is not lost.
    std::vector<SFrameEvent> events(m_events.begin(), m_events.end());
    m_events.clear();
    return events;
}

void CEntityAttributesNotifier::Notify(const CEntityKey&)
{
    // The event carries the node's key, not that of the attributes entity being watched. The -1
    // fills the index, which only the frame window notifier sets.
    m_events.Post({kFrameAttributesChanged, m_nodeKey, -1});
}

void CCollectionNodeNotifier::Notify(const CEntityKey&)
{
    m_events.Post({kFrameCollectionChanged, m_nodeKey, -1});
}

void CFrameWindowNotifier::Notify(const CEntityKey&)
{
    m_events.Post({kFrameGeometryChanged, m_watchedKey, m_index});
}

// ---------------------------------------------------------------------------

CEntityNode::CEntityNode(CEntityDatabase& database, CEntityKey key, INodeFrame* frame)
    : m_database(database), m_key(key)
{
    // Without a frame there is no queue to post to; AttachToFrame makes the notifier later.
    if (frame)
        m_attributesNotifier = std::make_unique<CEntityAttributesNotifier>(key, frame->Events());
}

CEntityNode::~CEntityNode()
{
    // The store was given the notifier's bare address, so it must let go before the member is
    // destroyed.
    UnregisterAttributes();
}

void CEntityNode::UnregisterAttributes()
{
    if (m_registeredAttributes == kNoEntity || !m_attributesNotifier)
        return;
    m_database.GetEntityStore().RemoveObserver(m_registeredAttributes, m_attributesNotifier.get());
    // Clearing the key makes a second call do nothing and lets InsertItem register again.
    m_registeredAttributes = kNoEntity;
}

void CEntityNode::SetTicked(IPlanTree&, bool) {}

bool CEntityNode::HasChildren(CEntityDatabase&)
{
    return false;
}

CString CEntityNode::DisplayText(CEntityDatabase& database) const
{
    if (m_key == kNoEntity)
        return {};
    const CEntityKey attributes = database.GetEntityStore().GetAttributesKey(m_key);
    if (attributes == kNoEntity)
        return {};
    CEntityHolderR<CEntityAttributes> record(&database, attributes);
    return record->GetDisplayName();
}

bool CEntityNode::InsertItem(CEntityDatabase& database, IPlanTree& tree, TreeItem parent,
                             TreeItem after)
{
    // Watching starts with the node's first item and ends in DeleteItem with its last. The
    // registered key is tested as well, because a hidden node gets no item: m_items stays empty,
    // and a second insertion would otherwise add the observer twice.
    if (m_items.empty() && m_attributesNotifier && m_registeredAttributes == kNoEntity) {
        const CEntityKey attributes = database.GetEntityStore().GetAttributesKey(m_key);
        if (attributes != kNoEntity) {
            database.GetEntityStore().AddObserver(attributes, m_attributesNotifier.get());
            m_registeredAttributes = attributes;
        }
    }
    return InsertOwnItem(database, tree, parent, after);
}

bool CEntityNode::InsertOwnItem(CEntityDatabase& database, IPlanTree& tree, TreeItem parent,
                                TreeItem after)
{
    STreeItemData data;
    data.text = DisplayText(database);
    data.node = this;
    data.hasChildren = HasChildren(database);
    if (GetNodeKind() == kNodeCollection) {
        data.imageByCallback = true;
    } else if (m_key != kNoEntity) {
        CEntityHolderR<CEntityBase> entity(&database, m_key);
        data.image = data.selectedImage = GetEntityImageIndex(*entity, m_key);
    }
    // State image 2 is a ticked box and 1 an unticked one, as in SetItemsState. A plain entity
    // node gets neither here.
    if (HasCheckBox() && GetNodeKind() != kNodeEntity)
        data.stateImage = IsTicked() ? 2 : 1;
    // Hiding counts as success, but m_items gets no entry, so later item updates find nothing to
    // change.
    if (IsSimplerTreeView() && IsHiddenInSimplerTree(database, *this))
        return true;
    m_items.push_back(tree.InsertItem(parent, after, data));
    return true;
}

bool CEntityNode::InsertChildItems(CEntityDatabase&, IPlanTree&, TreeItem)
{
    return true;
}

bool CEntityNode::RemoveChildItems(CEntityDatabase&, IPlanTree&, TreeItem, bool)
{
    return true;
}

bool CEntityNode::DeleteItem(CEntityDatabase&, IPlanTree& tree, TreeItem item)
{
    // The item leaves the list first, so the node no longer names it once the tree has deleted it.
    std::erase(m_items, item);
    tree.DeleteItem(item);
    if (m_items.empty())
        UnregisterAttributes();
    return true;
}

void CEntityNode::AttachToFrame(INodeFrame& frame)
{
    // An existing notifier is kept, since the store may be holding its address.
    if (!m_attributesNotifier)
        m_attributesNotifier = std::make_unique<CEntityAttributesNotifier>(m_key, frame.Events());
}

void CEntityNode::CollectNodes(std::set<CEntityNode*>&) {}

void CEntityNode::SetItemsState(IPlanTree& tree, bool ticked)
{
    // The same node can be shown in several places, and all its items must agree.
    for (TreeItem item : m_items)
        tree.SetStateImage(item, ticked ? 2 : 1);
}

EntityArchive& CEntityNode::LoadEntityPart(EntityArchive& archive)
{
    const std::int32_t version = ReadInt32(archive);
    // Version 1 holds a word, a key and three more words, which are read and dropped so that the
    // archive stands at the next record. Version 2 holds nothing more. Any other number raises.
    if (version == 1) {
        ReadInt32(archive);
        CEntityKey discarded = kNoEntity;
        archive.ReadKey(discarded);
        for (int i = 0; i < 3; ++i)
            ReadInt32(archive);
    } else if (version != 2) {
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    }
    return archive;
}

EntityArchive& CEntityNode::LoadState(EntityArchive& archive)
{
    return LoadEntityPart(archive);
}

std::uint8_t CEntityNode::LoadCheckBoxState(EntityArchive& archive, std::uint8_t flags,
                                            std::int32_t wordsAfterTick, bool takesBox)
{
    const std::int32_t version = ReadInt32(archive);
    // Version 2 nests the entity part and then stores the flags byte, which replaces the flags
    // passed in; takesBox plays no part here.
    if (version == 2) {
        LoadEntityPart(archive);
        archive.ReadValue(flags);
    } else if (version == 1) {
        ReadInt32(archive);
        ReadInt32(archive);
        CEntityKey discarded = kNoEntity;
        archive.ReadKey(discarded);
        const std::int32_t box = ReadInt32(archive);
        const std::int32_t tick = ReadInt32(archive);
        // These words are read whatever the box says, or the next record would start at the wrong
        // place.
        for (std::int32_t i = 0; i < wordsAfterTick; ++i)
            ReadInt32(archive);
        // An old record can only add bits: flags 0 with box 1 and tick 1 become 3. With box 0, or
        // when the node takes no box, the flags stay as passed, even if the tick is set.
        if (box != 0 && takesBox) {
            flags |= 1;
            if (tick != 0)
                flags |= 2;
        }
    } else {
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    }
    return flags;
}

// ---------------------------------------------------------------------------

CCollectionNode::CCollectionNode(CEntityDatabase& database, CEntityKey key, INodeFrame* frame)
    : CEntityNode(database, key, frame), m_type(database.GetEntityStore().GetEntityType(key)),
      m_frameForSync(frame)
{
    // For a plan collection this may ask the frame for the first member's node while this node is
    // still under construction.
    if (frame)
        WatchCollection(*frame);
}

CCollectionNode::~CCollectionNode()
{
    // As with the attributes, the observer must go before its notifier does.
    if (m_collectionNotifier)
        m_database.GetEntityStore().RemoveObserver(m_key, m_collectionNotifier.get());
}

void CCollectionNode::WatchCollection(INodeFrame& frame)
{
    // The assignment below destroys the old notifier, so it has to be removed from the store
    // first.
    if (m_collectionNotifier)
        m_database.GetEntityStore().RemoveObserver(m_key, m_collectionNotifier.get());
    m_collectionNotifier = std::make_unique<CCollectionNodeNotifier>(m_key, frame.Events());
    m_database.AddObserver(m_key, m_collectionNotifier.get());
    // Flags already set, for instance by LoadState, are kept; only flags of 0 take the default of
    // the type.
    if (m_flags == 0)
        m_flags =
            static_cast<std::uint8_t>(InitialCollectionFlags(m_database, frame, m_type, m_key));
}

void CCollectionNode::SetTicked(IPlanTree& tree, bool ticked)
{
    // Only the tick bit changes: flags 1 become 3 when ticked and go back to 1 when unticked.
    m_flags = static_cast<std::uint8_t>(ticked ? (m_flags | 2) : (m_flags & ~2));
    SetItemsState(tree, ticked);
}

bool CCollectionNode::HasChildren(CEntityDatabase& database)
{
    // Before the child nodes are built the members themselves are counted, so an item can show
    // that it has children without creating their nodes.
    if (!m_children.empty())
        return true;
    CEntityHolderR<CEntityCollection> collection(&database, m_key);
    return collection->GetMembers().Size() > 0;
}

bool CCollectionNode::InsertItem(CEntityDatabase& database, IPlanTree& tree, TreeItem parent,
                                 TreeItem after)
{
    (void)after;
    // The children are built at the first insertion. No tree is passed, so this step creates nodes
    // but no items.
    if (m_children.empty() && m_collectionNotifier) {
        // The frame is the one the notifier posts to; children come from it.
        if (auto* frame = m_frameForSync)
            SyncChildren(database, *frame, nullptr);
    }
    // A plan collection has no item of its own: its children go directly under the parent, at the
    // end.
    if (m_type == kTypePlanCollection) {
        for (CEntityNode* child : m_children)
            child->InsertItem(database, tree, parent, kTreeItemLast);
        return true;
    }
    return InsertOwnItem(database, tree, parent, after);
}

bool CCollectionNode::InsertChildItems(CEntityDatabase& database, IPlanTree& tree, TreeItem item)
{
    for (CEntityNode* child : m_children)
        child->InsertItem(database, tree, item, kTreeItemLast);
    return true;
}

namespace {
bool RemoveChildItemsOf(CEntityDatabase& database, IPlanTree& tree, TreeItem item, bool force)
{
    // Unforced, a collapsed item is left as it is.
    if (!force && !tree.IsExpanded(item))
        return true;
    // Each turn asks for the first child anew, because the item just handled is gone. The loop
    // ends only if every turn deletes its child.
    for (TreeItem child = tree.FirstChild(item); child != kNoTreeItem;
         child = tree.FirstChild(item)) {
        CEntityNode* node = tree.ItemNode(child);
        if (!node) {
            tree.DeleteItem(child);
            continue;
        }
        // The deeper items go before their parent, and each through its own node, so that the
        // node's item list and its watching of attributes stay correct.
        node->RemoveChildItems(database, tree, child, false);
        node->DeleteItem(database, tree, child);
    }
    return true;
}
}  // namespace

bool CCollectionNode::RemoveChildItems(CEntityDatabase& database, IPlanTree& tree, TreeItem item,
                                       bool force)
{
    return RemoveChildItemsOf(database, tree, item, force);
}

void CCollectionNode::AttachToFrame(INodeFrame& frame)
{
    CEntityNode::AttachToFrame(frame);
    // InsertItem needs this frame to build the children of a node that was created without one.
    m_frameForSync = &frame;
    if (!m_collectionNotifier)
        WatchCollection(frame);
}

void CCollectionNode::CollectNodes(std::set<CEntityNode*>& nodes)
{
    // A node already in the set ends the walk, so a shared child is walked once and a cycle cannot
    // recurse for ever.
    if (!nodes.insert(this).second)
        return;
    for (CEntityNode* child : m_children) {
        child->CollectNodes(nodes);
        // The base version of CollectNodes adds nothing, so plain entity nodes get into the set
        // here.
        nodes.insert(child);
    }
}

// Matches the old children with the members in one pass and appends the rest. Children A, B, C
// against members A, C, D: A is kept, B differs from C and is removed, C is kept, D is appended. A
// child that moved forward is removed and appended again: A, B against B, A drops A, keeps B, then
// adds A. A null tree updates the nodes alone.
void CCollectionNode::SyncChildren(CEntityDatabase& database, INodeFrame& frame, IPlanTree* tree)
{
    m_frameForSync = &frame;
    std::vector<CEntityKey> members;
    {
        // The members are copied out so that the holder is gone before the frame is asked for
        // nodes, which may open entities themselves.
        CEntityHolderR<CEntityCollection> collection(&database, m_key);
        const auto& elements = collection->GetMembers().Elements();
        members.assign(elements.begin(), elements.end());
    }
    // The indicator changes only between empty and not empty. This compares with the old children,
    // so it must come before m_children is rebuilt.
    if (tree && m_children.empty() != members.empty())
        for (TreeItem item : m_items)
            tree->SetChildrenIndicator(item, !members.empty());

    const auto removeChild = [&](CEntityNode* child) {
        if (!tree)
            return;
        for (TreeItem item : std::vector<TreeItem>(m_items)) {
            if (!tree->IsExpanded(item))
                continue;
            // A copy is walked because DeleteItem erases from the child's own list.
            for (TreeItem childItem : std::vector<TreeItem>(child->Items())) {
                // The child may also have items under other parents; those stay.
                if (tree->Parent(childItem) != item)
                    continue;
                child->RemoveChildItems(database, *tree, childItem, false);
                child->DeleteItem(database, *tree, childItem);
            }
        }
    };
    std::size_t next = 0;
    std::vector<CEntityNode*> kept;
    for (CEntityNode* child : m_children) {
        if (next < members.size() && child->GetKey() == members[next]) {
            kept.push_back(child);
            ++next;
        } else {
            removeChild(child);
        }
    }
    m_children = std::move(kept);
    // The kept children match the members before next, so adding the others at the end gives the
    // collection's order. Null members and keys without a node are passed over.
    for (; next < members.size(); ++next) {
        if (members[next] == kNoEntity)
            continue;
        CEntityNode* node = frame.GetOrCreateNode(members[next]);
        if (!node)
            continue;
        m_children.push_back(node);
        if (!tree)
            continue;
        // A collapsed item gets no new child here; InsertChildItems can add them later from
        // m_children.
        for (TreeItem item : std::vector<TreeItem>(m_items))
            if (tree->IsExpanded(item))
                node->InsertItem(database, *tree, item, kTreeItemLast);
    }
}

EntityArchive& CCollectionNode::LoadState(EntityArchive& archive)
{
    // A plain entity collection never takes the check box of an old record.
    m_flags = LoadCheckBoxState(archive, m_flags, 1, m_type != kTypeEntityCollection);
    return archive;
}

// ---------------------------------------------------------------------------

CPlanNode::CPlanNode(CEntityDatabase& database, CEntityKey key, INodeFrame* frame)
    : CEntityNode(database, key, frame), m_type(database.GetEntityStore().GetEntityType(key)),
      m_planGroup(database.ResolvePlanGroup(key))
{
    if (frame)
        BuildPlanChildren(*frame);
}

void CPlanNode::BuildPlanChildren(INodeFrame& frame)
{
    std::vector<std::pair<CEntityKey, std::int32_t>> inputs;
    std::vector<CEntityKey> outputs;
    {
        // The keys are gathered first and the plan is let go before the frame creates nodes for
        // them.
        CEntityHolderR<CPlanBase> plan(&m_database, m_key);
        for (const CPlanIORecord& record : plan->Inputs())
            if (record.key != kNoEntity)
                inputs.emplace_back(record.key, record.kind);
        for (const CPlanIORecord& record : plan->Outputs())
            if (record.key != kNoEntity)
                outputs.push_back(record.key);
    }
    bool anyCheckBox = false;
    // Each list is filled only while empty, so a second call from AttachToFrame does not double
    // the children.
    if (m_inputs.empty())
        for (const auto& [key, kind] : inputs)
            if (CEntityNode* node = frame.GetOrCreateNode(key)) {
                (void)kind;
                m_inputs.push_back(node);
                anyCheckBox = anyCheckBox || node->HasCheckBox();
            }
    if (m_outputs.empty())
        for (CEntityKey key : outputs)
            if (auto* node =
                    dynamic_cast<CCollectionNode*>(frame.GetOrCreateNode(key, kNodeCollection))) {
                m_outputs.push_back(node);
                anyCheckBox = anyCheckBox || node->HasCheckBox();
            }
    // One child with a check box is enough to give the plan a box. A plan of plans also starts
    // ticked: flags 0 become 3, for other plans 1.
    if (anyCheckBox) {
        m_flags |= 1;
        if (m_type == kTypePlanOfPlans)
            m_flags |= 2;
    }
}

void CPlanNode::SetTicked(IPlanTree& tree, bool ticked)
{
    m_flags = static_cast<std::uint8_t>(ticked ? (m_flags | 2) : (m_flags & ~2));
    SetItemsState(tree, ticked);
}

bool CPlanNode::InsertItem(CEntityDatabase& database, IPlanTree& tree, TreeItem parent,
                           TreeItem after)
{
    // A plan of plans shows no item of its own; its first output is inserted under the parent
    // instead, and without outputs nothing appears.
    if (m_type == kTypePlanOfPlans) {
        if (!m_outputs.empty())
            m_outputs.front()->InsertItem(database, tree, parent, kTreeItemLast);
        return true;
    }
    return InsertOwnItem(database, tree, parent, after);
}

bool CPlanNode::InsertChildItems(CEntityDatabase& database, IPlanTree& tree, TreeItem item)
{
    // Every item is added at the end, so this order puts the inputs above the outputs.
    for (CEntityNode* node : m_inputs)
        node->InsertItem(database, tree, item, kTreeItemLast);
    for (CCollectionNode* node : m_outputs)
        node->InsertItem(database, tree, item, kTreeItemLast);
    return true;
}

bool CPlanNode::RemoveChildItems(CEntityDatabase& database, IPlanTree& tree, TreeItem item,
                                 bool force)
{
    return RemoveChildItemsOf(database, tree, item, force);
}

void CPlanNode::AttachToFrame(INodeFrame& frame)
{
    CEntityNode::AttachToFrame(frame);
    BuildPlanChildren(frame);
}

void CPlanNode::CollectNodes(std::set<CEntityNode*>& nodes)
{
    // Works as in the collection node: the early return stops repeats, and the insert after each
    // call catches plain entity nodes.
    if (!nodes.insert(this).second)
        return;
    for (CEntityNode* node : m_inputs) {
        node->CollectNodes(nodes);
        nodes.insert(node);
    }
    for (CCollectionNode* node : m_outputs) {
        node->CollectNodes(nodes);
        nodes.insert(node);
    }
}

EntityArchive& CPlanNode::LoadState(EntityArchive& archive)
{
    // An old plan record has two words after the tick where a collection's has one, and a plan
    // takes the box it finds there.
    m_flags = LoadCheckBoxState(archive, m_flags, 2, true);
    return archive;
}
