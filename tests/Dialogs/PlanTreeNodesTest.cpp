/*
 * Drives the nodes behind the plan tree against a real entity database, with a recording tree in
 * place of a visible one. A frame model hands out one node per entity key, the nodes insert items
 * into the tree, and expanding an item brings in its children. Writes to an entity are noticed
 * when its write holder is released, which queues an event; nodes and items follow once
 * ProcessEvents runs. The tests therefore change an entity first, process events second and look
 * at the tree last. The final tests feed hand-written archive records to LoadState.
 */
#include "Dialogs/PlanTreeNodes.h"

#include <gtest/gtest.h>

#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Database/MemoryArchive.h"
#include "Dialogs/DialogTestPlans.h"
#include "Dialogs/GraphicsFrameModel.h"
#include "Dialogs/RecordingPlanTree.h"
#include "Support/ScratchFolder.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/PlanBase.h"

namespace {
constexpr std::int32_t kTypeCategory8Plan = 9958;
constexpr std::int32_t kTypePointEntity = 116;

// Shares one database, frame and tree within a test; gtest builds a fresh fixture for each test,
// so keys and nodes never carry over. Tests that need a frame to end early, or a clean one per
// case, build their own model on the same database.
class PlanTreeTest : public ::testing::Test
{
protected:
    CEntityKey Make(std::int32_t type) { return MakeCommittedEntity(database, type); }
    // Creates the collection and fills it in the order given, which the tree tests later compare
    // against. An empty list gives a collection without members.
    CEntityKey Collection(std::int32_t type, const std::vector<CEntityKey>& members)
    {
        const CEntityKey key = Make(type);
        SetMembers(key, members);
        return key;
    }
    // Replaces the whole membership rather than adding to it. The write holder is released when
    // this function returns, and that release is what tells a watching node about the change, so a
    // caller can process events straight afterwards.
    void SetMembers(CEntityKey key, const std::vector<CEntityKey>& members)
    {
        CEntityHolderW<CEntityCollection> collection;
        collection.Attach(&database, key);
        collection->Clear();
        for (CEntityKey member : members)
            collection->AddKey(member);
    }
    // Like SetMembers, this relies on the holder's release at the end of the scope: the event for
    // the new name is already queued when the call returns.
    void Name(CEntityKey key, const char* name)
    {
        CEntityAttributesHolderW attributes;
        attributes.Acquire(&database, key, true);
        attributes->SetName(name);
    }
    // A plan of the type whose outputs are the given collections.
    CEntityKey PlanWithOutputs(std::int32_t type, const std::vector<CEntityKey>& outputs,
                               CEntityKey input = kNoEntity)
    {
        const CEntityKey key = Make(type);
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&database, key);
        // Drops whatever outputs the plan type came with, so that the first output is the first
        // one the caller passed. Tests on the first output rest on this.
        plan->Outputs().clear();
        // Parameter ids just have to differ within the plan, so they count up: outputs {out1,
        // out2} get 9000 and 9001.
        std::uint32_t id = 9000;
        for (CEntityKey output : outputs)
            plan->Outputs().push_back({id++, kOutputKind, output, false});
        // Without an input key the plan keeps the inputs it was created with; with one, they are
        // replaced by a single dependent input.
        if (input != kNoEntity) {
            plan->Inputs().clear();
            plan->Inputs().push_back({6806, kInputDependent, input, false});
        }
        return key;
    }

    // Comes first so that it is constructed before the database and the frame and destroyed after
    // them. Settings read or written by either fall within its lifetime.
    CSettingsSandbox sandbox;
    CEntityDatabase database;
    CGraphicsFrameModel frame{database, 1};
    CRecordingPlanTree tree;
};

TEST_F(PlanTreeTest, NodeKindFollowsTheCategoryOfTheEntityType)
{
    // A function-local static registers the type once per process, so repeating the test in the
    // same run does not register it a second time. The factory is a singleton and outlives the
    // fixture.
    static const bool registered = CDatabaseFactory::Instance().Register(
        kTypeCategory8Plan, {[]() -> std::unique_ptr<CEntityBase> {
                                 return std::make_unique<CPlanBase>(kTypeCategory8Plan);
                             },
                             0, 0, 8});
    (void)registered;
    const struct
    {
        std::int32_t type;
        std::int32_t kind;
    } cases[] = {
        {kTypeDatabaseLoaderPlan, kNodePlan},
        {kTypeBoundingBoxPlan, kNodePlan},
        {kTypeDetectShallowAreasPlan, kNodePlan},
        {kTypeEntityCollection, kNodeCollection},
        {kTypeTessBoundaryCollection, kNodeCollection},
        {kTypePointEntity, kNodeEntity},
        // Plans of the categories 6, 7 and 11, and a plan kind of category 8
        // that works on no other plan.
        {5124, kNodePlan},
        {5148, kNodePlan},
        {kTypeCategory8Plan, kNodePlan},
        {5233, kNodePlan},
    };
    for (const auto& c : cases) {
        const CEntityKey key = Make(c.type);
        // Looked up just for the failure message, which then shows the category that led to a
        // wrong node kind.
        const std::int32_t category =
            GetEntityCategory(database.GetEntityStore().GetEntityType(key));
        CEntityNode* node = frame.GetOrCreateNode(key);
        // ASSERT rather than EXPECT, because the next check dereferences the node.
        ASSERT_NE(node, nullptr) << c.type;
        EXPECT_EQ(node->GetNodeKind(), c.kind) << c.type << " category " << category;
        EXPECT_EQ(frame.GetOrCreateNode(key), node) << "one node per key";
    }
    // The same entity type got a node in the loop above, so it is the second argument, 3, that
    // makes this call return null.
    EXPECT_EQ(frame.GetOrCreateNode(Make(kTypePointEntity), 3), nullptr);
}

TEST_F(PlanTreeTest, SyncChildrenKeepsMatchingChildrenAndRemovesTheOthersUnderExpandedParents)
{
    // The indices pick from four points. From {0, 1, 2} to {0, 2, 3}, children 0 and 2 stay, 1
    // goes and 3 is new. From {0, 1, 2} to {2, 0} the order changes: only 2 is required to keep
    // its items, since 0 now comes after it and may be removed and inserted again.
    const struct
    {
        std::vector<int> before;
        std::vector<int> after;
        std::vector<int> kept;  // children that kept their node and items
    } cases[] = {
        {{0, 1, 2}, {0, 2, 3}, {0, 2}},
        {{0, 1, 2}, {2, 0}, {2}},
    };
    for (const auto& c : cases) {
        // A model and view per case keep the nodes, items and queued events of one case out of the
        // next.
        CGraphicsFrameModel model(database, 1);
        CRecordingPlanTree view;
        model.SetTree(&view);
        std::vector<CEntityKey> points;
        for (int i = 0; i < 4; ++i)
            points.push_back(Make(kTypePointEntity));
        // Turns case indices into the keys of this round's points, so the expected lists can be
        // written as small numbers.
        const auto keys = [&](const std::vector<int>& indices) {
            std::vector<CEntityKey> out;
            for (int i : indices)
                out.push_back(points[static_cast<std::size_t>(i)]);
            return out;
        };
        const CEntityKey collection = Collection(kTypeEntityCollection, keys(c.before));
        auto* node = static_cast<CCollectionNode*>(model.GetOrCreateNode(collection));
        // Shown at two places, both expanded.
        node->InsertItem(database, view, kNoTreeItem, kTreeItemLast);
        // With two items for one node, a sync has to update the children under both, not just
        // under the first.
        node->InsertItem(database, view, kNoTreeItem, kTreeItemLast);
        ASSERT_EQ(node->Items().size(), 2u);
        // Expanding adds the children below that item. With both parents expanded, each child ends
        // up with two items, the count expected further down.
        for (TreeItem item : node->Items())
            view.Expand(database, item);
        // Copies the item lists, since the nodes' own lists change during the sync and a reference
        // would compare the new state with itself.
        std::map<CEntityKey, std::vector<TreeItem>> itemsBefore;
        for (CEntityNode* child : node->Children())
            itemsBefore[child->GetKey()] = child->Items();

        SetMembers(collection, keys(c.after));  // the release notifies the node
        // Until this runs, the change is just a queued event and the node still has its old
        // children.
        model.ProcessEvents();

        std::vector<CEntityKey> children;
        for (CEntityNode* child : node->Children())
            children.push_back(child->GetKey());
        EXPECT_EQ(children, keys(c.after));
        // The node's child list and the items in the tree are separate records of the same order,
        // so both are compared, the tree once per parent item.
        for (TreeItem item : node->Items())
            EXPECT_EQ(view.ChildKeys(item), keys(c.after));
        // Compares the item handles themselves: a child that was deleted and inserted again at the
        // same place would show the right key but fail here.
        for (int i : c.kept)
            EXPECT_EQ(model.FindNode(points[static_cast<std::size_t>(i)])->Items(),
                      itemsBefore[points[static_cast<std::size_t>(i)]]);
        // A removed child that came back has fresh items, one per parent.
        for (CEntityNode* child : node->Children())
            EXPECT_EQ(child->Items().size(), 2u);
        for (int i = 0; i < 4; ++i) {
            if (std::find(c.after.begin(), c.after.end(), i) != c.after.end())
                continue;
            // A point outside the new membership may have lost its node or kept one without items;
            // both are accepted. The first case checks index 1, the second checks 1 and 3, of
            // which 3 was never a member.
            const CEntityNode* gone = model.FindNode(points[static_cast<std::size_t>(i)]);
            EXPECT_TRUE(gone == nullptr || gone->Items().empty()) << i;
        }
    }
}

TEST_F(PlanTreeTest, SelectingASinglePlanSelectsItsFirstOutput)
{
    // Empty collections are enough, because the selection goes by the position of an output and
    // not by its content.
    const CEntityKey out1 = Collection(kTypeEntityCollection, {});
    const CEntityKey out2 = Collection(kTypeEntityCollection, {});
    const CEntityKey loader = PlanWithOutputs(kTypeDatabaseLoaderPlan, {out1, out2});
    const CEntityKey boundary =
        PlanWithOutputs(kTypeBoundingBoxPlan, {Collection(kTypeTessBoundaryCollection, {})});
    const CEntityKey out3 = Collection(kTypeEntityCollection, {});
    const CEntityKey loader2 = PlanWithOutputs(kTypeDatabaseLoaderPlan, {out3});
    frame.GetOrCreateNode(loader);
    frame.GetOrCreateNode(boundary);
    frame.GetOrCreateNode(loader2);

    frame.SelectNode(loader);
    frame.SelectNode(loader);  // twice: one entry
    EXPECT_EQ(frame.GetSelectedPlans(true).Elements(), std::vector<CEntityKey>{loader});
    EXPECT_TRUE(frame.IsSelected(frame.FindNode(out1)));
    EXPECT_FALSE(frame.IsSelected(frame.FindNode(out2)));

    // A second plan, of another group: its output stays unselected.
    const CEntityKey boundaryOut = [&] {
        // The read holder lives inside the lambda, so the plan is released again before the next
        // selection touches it.
        CEntityHolderR<CPlanBase> plan(&database, boundary);
        return plan->Outputs().front().key;
    }();
    // Now two plans are selected, so the rule for a single plan no longer applies.
    frame.SelectNode(boundary);
    EXPECT_FALSE(frame.IsSelected(frame.FindNode(boundaryOut)));
    // A second plan of the same group neither.
    frame.SelectNode(loader2);
    EXPECT_FALSE(frame.IsSelected(frame.FindNode(out3)));
    // Null counts as not selected. That lets the results of FindNode go straight into IsSelected,
    // but it also means that the EXPECT_FALSE checks above pass for an output without a node.
    EXPECT_FALSE(frame.IsSelected(nullptr));
}

TEST_F(PlanTreeTest, SelectedPlansComeInGroupOrderAndLeaveOutBoundaryGroupsUnlessAsked)
{
    const CEntityKey area = Make(kTypeDetectShallowAreasPlan);
    const CEntityKey boundary1 = Make(kTypeBoundingBoxPlan);
    const CEntityKey boundary2 = Make(kTypeBoundingBoxPlan);
    const CEntityKey loader = Make(kTypeFontGeometryPlan);
    const std::int32_t loaderGroup = database.ResolvePlanGroup(loader);
    // The loader is expected to survive the filter below, which holds just for groups before the
    // boundary group. Checking it here tells a changed group number apart from a broken filter.
    ASSERT_LT(loaderGroup, kPlanGroupBoundaries);
    // Selected deliberately out of group order, with boundary2 ahead of boundary1. The result must
    // sort by group yet keep the selection order inside a group, giving loader, boundary2,
    // boundary1, area.
    for (CEntityKey key : {area, boundary2, boundary1, loader})
        frame.SelectNode(frame.GetOrCreateNode(key)->GetKey());

    // With false, the boundary plans and the area-detection plan are both left out, although the
    // latter is not in the same place in the order.
    EXPECT_EQ(frame.GetSelectedPlans(false).Elements(), std::vector<CEntityKey>{loader});
    EXPECT_EQ(frame.GetSelectedPlans(true).Elements(),
              (std::vector<CEntityKey>{loader, boundary2, boundary1, area}));
    // Two boundary plans: the single area-detection plan answers.
    EXPECT_EQ(frame.GetSelectedBoundaryPlan(), area);
    frame.ClearSelection();
    frame.SelectNode(boundary1);
    // With exactly one boundary plan selected, that plan is the answer; with an empty selection
    // the answer is kNoEntity.
    EXPECT_EQ(frame.GetSelectedBoundaryPlan(), boundary1);
    frame.ClearSelection();
    EXPECT_EQ(frame.GetSelectedBoundaryPlan(), kNoEntity);
}

TEST_F(PlanTreeTest, SimplerTreeViewLeavesOutToolpathsAndCoreRoughingBoundaries)
{
    for (const bool simpler : {true, false}) {
        // Written before the model and its nodes exist, so the result does not depend on when the
        // setting is read. Both values are written explicitly, so neither round relies on a
        // default.
        CRegistrySettings::Instance().WriteInt(RegistryKeys().generalOptions, "SimplerTreeView",
                                               simpler ? 1 : 0);
        CGraphicsFrameModel model(database, 1);
        CRecordingPlanTree view;
        const CEntityKey toolpaths = Collection(kTypeTessToolpathCollection, {});
        const CEntityKey passes = Collection(kTypeMachiningPassesCollection, {});
        const CEntityKey trimming = Collection(kTypeTessBoundaryCollection, {});
        // This collection and the next have the same entity type and differ in name, so hiding one
        // and showing the other has to go by the name.
        Name(trimming, "Core Roughing Trimming Boundaries");
        const CEntityKey other = Collection(kTypeTessBoundaryCollection, {});
        Name(other, "Boundaries");
        const CEntityKey plan =
            PlanWithOutputs(kTypeDatabaseLoaderPlan, {toolpaths, passes, trimming, other});
        CEntityNode* node = model.GetOrCreateNode(plan);
        node->InsertItem(database, view, kNoTreeItem, kTreeItemLast);
        // The outputs become items when the plan's item is expanded; inserting the plan alone
        // would leave nothing to compare.
        view.Expand(database, node->Items().front());
        const std::vector<CEntityKey> shown = view.ChildKeys(node->Items().front());
        if (simpler)
            EXPECT_EQ(shown, std::vector<CEntityKey>{other});
        else
            EXPECT_EQ(shown, (std::vector<CEntityKey>{toolpaths, passes, trimming, other}));
    }
}

TEST_F(PlanTreeTest, PlanCollectionsShowTheirMembersAndPlansOfPlansTheirFirstOutput)
{
    const CEntityKey member1 = Make(kTypeDatabaseLoaderPlan);
    const CEntityKey member2 = Make(kTypeDatabaseLoaderPlan);
    const CEntityKey plans = Collection(kTypePlanCollection, {member1, member2});
    const CEntityKey planOfPlans = PlanWithOutputs(kTypePlanOfPlans, {plans});
    frame.SetTree(&tree);
    frame.GetOrCreateNode(plans)->InsertItem(database, tree, kNoTreeItem, kTreeItemLast);
    // The members appear directly under the root: the collection adds no item of its own between
    // them and the parent it was given.
    EXPECT_EQ(tree.ChildKeys(kNoTreeItem), (std::vector<CEntityKey>{member1, member2}));
    // A second tree keeps these items apart from those inserted above, as the same two member
    // nodes now appear in both.
    CRecordingPlanTree second;
    frame.GetOrCreateNode(planOfPlans)->InsertItem(database, second, kNoTreeItem, kTreeItemLast);
    EXPECT_EQ(second.ChildKeys(kNoTreeItem), (std::vector<CEntityKey>{member1, member2}));
    // The plan of plans passed the insertion on to its first output, so it holds no item itself.
    EXPECT_TRUE(frame.GetOrCreateNode(planOfPlans)->Items().empty());
}

TEST_F(PlanTreeTest, NotifiersPostTheKeyAndAnEventOfAGoneNodeDoesNothing)
{
    frame.SetTree(&tree);
    const CEntityKey point = Make(kTypePointEntity);
    // The first name is set while no node exists, so no observer posts for it; the event examined
    // below comes from the second name.
    Name(point, "before");
    CEntityNode* node = frame.GetOrCreateNode(point);
    node->InsertItem(database, tree, kNoTreeItem, kTreeItemLast);
    Name(point, "after");
    // Taking the events empties the queue. The last one is posted again below, because
    // ProcessEvents would otherwise find nothing to do and the item would keep its old text.
    const std::vector<SFrameEvent> events = frame.Events().TakeAll();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().message, kFrameAttributesChanged);
    EXPECT_EQ(events.back().key, point);
    frame.Events().Post(events.back());
    frame.ProcessEvents();
    EXPECT_EQ(tree.Item(node->Items().front()).data.text, "after");

    // A node that is gone by the time its event arrives: nothing happens.
    {
        CGraphicsFrameModel gone(database, 1);
        CRecordingPlanTree goneTree;
        gone.SetTree(&goneTree);
        const CEntityKey collection = Collection(kTypeEntityCollection, {});
        gone.GetOrCreateNode(collection)
            ->InsertItem(database, goneTree, kNoTreeItem, kTreeItemLast);
        // Posted to the fixture's frame, which never made nodes for these keys; the node of the
        // collection belongs to the model that ends with this block.
        frame.Events().Post({kFrameCollectionChanged, collection, -1});
        frame.Events().Post({kFrameAttributesChanged, Make(kTypePointEntity), -1});
    }
    frame.ProcessEvents();  // neither key has a node here

    // Geometry watchers post their index and key.
    CRecordingFrameView view;
    frame.AddView(&view);
    const CEntityKey geometry = Collection(kTypeEntityCollection, {});
    // The collection is an input here and the plan has no outputs, so the view can hear of it
    // through the watched input alone.
    const CEntityKey loader = PlanWithOutputs(kTypeDatabaseLoaderPlan, {}, geometry);
    frame.WatchPlanGeometry(loader);
    SetMembers(geometry, {point});
    frame.ProcessEvents();
    // One change to the members must give exactly one notification, carrying the key of the
    // geometry and not that of the plan.
    EXPECT_EQ(view.geometryChanges, std::vector<CEntityKey>{geometry});
}

TEST_F(PlanTreeTest, AttributesObserverLastsWhileTheNodeHasItemsAndEndsWithTheNode)
{
    const CEntityKey point = Make(kTypePointEntity);
    const CEntityKey parent = Collection(kTypeEntityCollection, {point});
    {
        CGraphicsFrameModel model(database, 1);
        CRecordingPlanTree view;
        model.SetTree(&view);
        auto* collection = model.GetOrCreateNode(parent);
        collection->InsertItem(database, view, kNoTreeItem, kTreeItemLast);
        collection->InsertItem(database, view, kNoTreeItem, kTreeItemLast);
        for (TreeItem item : collection->Items())
            view.Expand(database, item);
        // The point has a node because expanding the collection created it, with one item below
        // each of the two parent items.
        CEntityNode* node = model.FindNode(point);
        ASSERT_EQ(node->Items().size(), 2u);
        EXPECT_TRUE(node->IsAttributesObserverRegistered());
        // Deleting shortens the list, so the front is taken again each time. From two items to one
        // the observer stays; from one to none it must go.
        node->DeleteItem(database, view, node->Items().front());
        EXPECT_TRUE(node->IsAttributesObserverRegistered());
        node->DeleteItem(database, view, node->Items().front());
        EXPECT_FALSE(node->IsAttributesObserverRegistered());
        // Shown again, and the frame closes with the item still there.
        node->InsertItem(database, view, kNoTreeItem, kTreeItemLast);
        EXPECT_TRUE(node->IsAttributesObserverRegistered());
    }
    // Every observer went with its node: a change now notifies nobody.
    Name(point, "later");
    // The rename above covers the observer of the attributes, and this covers the notifier of the
    // collection. Either one would call into a destroyed node if it were still registered.
    SetMembers(parent, {});
}

TEST_F(PlanTreeTest, LoadStateReadsVersionsOneAndTwoAndRefusesOthers)
{
    const CEntityKey collection = Collection(kTypeTessBoundaryCollection, {});
    // Writes the words in order and, if asked, slips an empty key in after the third. So {1, 0, 0,
    // 1, 1, 0} becomes 1, 0, 0, key, 1, 1, 0. The counter moves just when withKey is set, as the
    // condition stops at its first half otherwise.
    const auto write = [](std::initializer_list<std::int32_t> words, bool withKey) {
        auto archive = std::make_unique<CMemoryEntityArchive>();
        std::size_t i = 0;
        for (std::int32_t word : words) {
            archive->WriteValue(word);
            if (withKey && ++i == 3)
                archive->WriteKey(kNoEntity);
        }
        return archive;
    };
    CCollectionNode node(database, collection, nullptr);
    {
        // Version 1: two words, a key, then a (box), b (ticked), c.
        auto archive = write({1, 0, 0, 1, 1, 0}, true);
        node.LoadState(*archive);
        EXPECT_TRUE(node.HasCheckBox());
        EXPECT_TRUE(node.IsTicked());
        // Nothing may be left over: a record read too short would shift whatever follows it in a
        // larger archive.
        EXPECT_EQ(archive->BytesLeft(), 0u);
    }
    {
        // Version 2: the entity part (version 2), then the flags byte.
        CCollectionNode fresh(database, collection, nullptr);
        auto archive = write({2, 2}, false);
        // A typed constant, since a bare literal would be an int and not the single byte that the
        // record holds here.
        const std::uint8_t flags = 1;
        archive->WriteValue(flags);
        fresh.LoadState(*archive);
        EXPECT_TRUE(fresh.HasCheckBox());
        EXPECT_FALSE(fresh.IsTicked());
    }
    // Covers a version above the known range as well as zero and a negative one; all three are
    // reported with the same message id.
    for (const std::int32_t version : {3, 0, -1}) {
        auto archive = write({version, 2}, false);
        // Caught by hand instead of with EXPECT_THROW, so that the message id can be checked as
        // well as the type.
        try {
            node.LoadState(*archive);
            ADD_FAILURE() << "version " << version << " was read";
        } catch (const CEntityArchiveException& e) {
            EXPECT_EQ(e.MessageId(), kMsgArchiveNewerVersion);
        }
    }
    CEntityNode entity(database, Make(kTypePointEntity), nullptr);
    auto bad = write({3}, false);
    EXPECT_THROW(entity.LoadState(*bad), CEntityArchiveException);
}

// A version 1 record holds one more word for a plan node than for a
// collection node, and a plain entity collection never takes its box.
TEST_F(PlanTreeTest, LoadStateOfVersionOneFollowsTheNodeForm)
{
    CCollectionNode boundaries(database, Collection(kTypeTessBoundaryCollection, {}), nullptr);
    CCollectionNode plain(database, Collection(kTypeEntityCollection, {}), nullptr);
    CPlanNode plan(database, PlanWithOutputs(kTypeBoundingBoxPlan, {}), nullptr);
    // Holds the node by reference, so the three nodes above must outlive the table.
    struct Case
    {
        const char* name;
        CEntityNode& node;
        std::vector<std::int32_t> wordsAfterKey;
        bool box;
    };
    const Case cases[] = {
        {"boundaries collection", boundaries, {1, 1, 0}, true},
        {"entity collection", plain, {1, 1, 0}, false},
        {"plan", plan, {1, 1, 0, 0}, true},
    };
    // The plan gets four words after the key and the collections three. The plain collection is
    // sent the same 1, 1, 0 as the boundaries but must end up with neither box nor tick.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryEntityArchive archive;
        for (const std::int32_t word : {1, 0, 0})
            archive.WriteValue(word);
        archive.WriteKey(kNoEntity);
        for (const std::int32_t word : c.wordsAfterKey)
            archive.WriteValue(word);
        c.node.LoadState(archive);
        // This is what catches a wrong word count: a plan read like a collection would leave one
        // word behind.
        EXPECT_EQ(archive.BytesLeft(), 0u);
        EXPECT_EQ(c.node.HasCheckBox(), c.box);
        EXPECT_EQ(c.node.IsTicked(), c.box);
    }
}
}  // namespace
