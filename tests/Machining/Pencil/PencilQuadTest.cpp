/*
 * Plants crossings by hand on quads over a flat part, where drops find none of their own, so that
 * each split, queue entry and count has a known cause. SFlatNet stops once the grid edges are
 * sampled; a test then marks an edge of an inner quad, queues the quad and calls Scan, and looks
 * at its sub-quads, its neighbours and what is pending. A quad keeps the lists of its right and
 * top edges, while its left and bottom edges are lists of its neighbours, so a split reaches
 * beyond the quad itself. The other tests exercise the inline stack and the edge list on their
 * own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Machining/Pencil/FullPencilNet.h"
#include "Machining/Pencil/PencilFixtures.h"
#include "Machining/Pencil/PencilInlineStack.h"

namespace {
// Measured in plan, leaving out the height, for comparison with the cell resolution.
float Diagonal(const PencilQuad& q)
{
    const CSCutLB& a = *q.corners[PencilQuad::kLowerLeft];
    const CSCutLB& b = *q.corners[PencilQuad::kUpperRight];
    return std::hypot(a.tip.x - b.tip.x, a.tip.y - b.tip.y);
}

// A flat part under a net whose grid edges are sampled and nothing else.
struct SFlatNet
{
    // A cell of 100 is longer than the boundary's diagonal of about 57, so that resolution alone
    // splits nothing; a small cell such as 3 makes quads split without a crossing.
    explicit SFlatNet(double cell)
        : boundary(0, 0, 40, 40), owner(FlatFacets(-20, 60, 0), boundary, 3, 3, 0, -10)
    {
        // The cell must be set before BiTangentTest reads the limits. The net's steps build on
        // each other: the weave, then the quads on it, then the samples along their edges.
        limits.cell = cell;
        net.BuildWeave(10, 0, owner, 0, -1);
        LiveWorkUnit unit;
        net.BuildQuadGrid(unit);
        net.SampleGridEdges(owner.BiTangentTest(limits), unit);
    }
    // A live quad whose neighbours are all live.
    PencilQuadSuper& Inner()
    {
        for (PencilQuadSuper& q : net.grid) {
            bool inner = q.kind == 2;
            // A neighbour may be null, so the null test has to stand before the read of its kind.
            for (const PencilQuad* n : q.neighbours)
                inner = inner && n != nullptr && n->kind == 2;
            if (inner)
                return q;
        }
        // Stops the test here rather than letting it work on a quad whose neighbours cannot be
        // read.
        throw std::logic_error("no inner quad");
    }
    SPencilBoundary boundary;
    CMeshPencilOwner owner;
    SPencilLimits limits;
    FullPencilNet net;
};
}  // namespace

TEST(PencilQuad, EdgesBetweenCornersWithoutCrossingStayEmpty)
{
    SFlatNet flat(100);
    // Counts the live quads, so that the loop cannot pass on a grid that has none.
    std::int32_t sampled = 0;
    for (const PencilQuadSuper& q : flat.net.grid) {
        EXPECT_TRUE(q.rightList.Empty());
        EXPECT_EQ(q.rightRoot, kNoNode);
        EXPECT_TRUE(q.topList.Empty());
        EXPECT_EQ(q.topRoot, kNoNode);
        sampled += q.kind == 2 ? 1 : 0;
    }
    EXPECT_GT(sampled, 0);
    // One drop for each pairing of an x fibre with a y fibre; a sample added on any edge would
    // raise the count above this product.
    EXPECT_EQ(flat.net.dropCount, static_cast<std::uint64_t>(flat.net.weave.xFibres.count *
                                                             flat.net.weave.yFibres.count));
}

// The split decision of the scan for crossings placed on a quad's own edges.
TEST(PencilQuad, ScanSplitsByCrossingCountSizeAndStepTest)
{
    enum Place
    {
        kNone,
        kRightRoot,
        kTwoOnRight,
        kThree
    };
    struct Case
    {
        const char* name;
        Place place;
        // At 100 the quad counts as too small to split, even with a crossing on it.
        double minimum;  // the bi-tangent test's
        // With 1, two crossings on an edge of this length are too far apart; -1 lets them pass, so
        // that only their number can cause a split.
        double maxStep;  // the step test's maximum XY spacing
        bool split;
    } const cases[] = {
        {"no crossing", kNone, 0.02, 1, false},
        {"one crossing", kRightRoot, 0.02, 1, true},
        {"one crossing in a quad below the minimum", kRightRoot, 100, 1, false},
        {"two on one edge passing the step test", kTwoOnRight, 0.02, -1, false},
        {"two on one edge too far apart", kTwoOnRight, 0.02, 1, true},
        {"three crossings", kThree, 0.02, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SFlatNet flat(100);
        flat.limits.minimum = c.minimum;
        flat.limits.maxStep = c.maxStep;
        PencilQuadSuper& q = flat.Inner();
        if (c.place == kRightRoot) {
            // The sentinel alone counts as one open crossing; it needs neither a record nor a node
            // in the list.
            q.rightRoot = kOpenNoRecord;
        } else if (c.place != kNone) {
            const CSCutLB& a = *q.corners[PencilQuad::kLowerRight];
            const CSCutLB& b = *q.corners[PencilQuad::kUpperRight];
            // The sample in the middle halves the right edge, and an open sentinel under each half
            // makes two crossings.
            CSCutLB* mid = flat.net.DropNode(flat.net, a.tip.x, (a.tip.y + b.tip.y) / 2);
            q.rightRoot = q.rightList.InsertSampleBefore(kNoNode, mid);
            q.rightRoot->left = q.rightRoot->right = kOpenNoRecord;
            // The third crossing lies on the top edge and forces the split, although a maxStep of
            // -1 would let the two on the right pass.
            if (c.place == kThree)
                q.topRoot = kOpenNoRecord;
        }
        // Scan works through what is queued in the top-level quad, and q is its own top-level
        // quad.
        QueueQuad(&q, q);
        LiveWorkUnit unit;
        q.Scan(flat.owner.BiTangentTest(flat.limits), flat.owner.StepTest(flat.limits), unit);
        EXPECT_EQ(!q.IsLeaf(), c.split);
        // Binding only for the cases that split: there the scan must have worked off its whole
        // queue.
        EXPECT_TRUE(q.pendingStack.empty() || !c.split);
    }
}

TEST(PencilQuad, WithoutCrossingsSplitsOnlyDownToTheCellResolution)
{
    // Quads are halved until the diagonal is below 3: one of 4 is split, and its children of 2 are
    // left alone.
    SFlatNet flat(3);
    PencilQuadSuper& q = flat.Inner();
    QueueQuad(&q, q);
    LiveWorkUnit unit;
    q.Scan(flat.owner.BiTangentTest(flat.limits), flat.owner.StepTest(flat.limits), unit);
    ASSERT_FALSE(q.subQuads.empty());
    for (const PencilQuad& child : q.subQuads) {
        // Checked from both sides: a large leaf would mean a split too few, a small quad with
        // children a split too many.
        if (child.IsLeaf())
            EXPECT_LT(Diagonal(child), 3);
        else
            EXPECT_GE(Diagonal(child), 3);
        EXPECT_EQ(child.crossingCount, 0);
    }
    // Children of the quad and of its children number themselves in turn.
    std::int32_t serial = 0;
    for (const PencilQuad& child : q.subQuads)
        EXPECT_EQ(child.Serial(), serial++);
}

// The split of a quad samples the unsplit neighbours' shared edges and
// queues those neighbours, each in its own top-level quad.
TEST(PencilQuad, SplitResamplesAndQueuesUnsplitNeighbours)
{
    SFlatNet flat(100);
    PencilQuadSuper& q = flat.Inner();
    // One open crossing is enough to make q split, as the cell of 100 would not.
    q.rightRoot = kOpenNoRecord;
    QueueQuad(&q, q);
    LiveWorkUnit unit;
    q.Scan(flat.owner.BiTangentTest(flat.limits), flat.owner.StepTest(flat.limits), unit);
    ASSERT_FALSE(q.IsLeaf());
    // The left neighbour's right edge is q's left edge, and the top edge of the quad below is q's
    // bottom edge, so the midpoints that q's split needs go into their lists. The casts rest on
    // the neighbours of a grid quad being grid quads themselves.
    auto* left = static_cast<PencilQuadSuper*>(q.neighbours[PencilQuad::kLeft]);
    auto* below = static_cast<PencilQuadSuper*>(q.neighbours[PencilQuad::kBelow]);
    EXPECT_TRUE(left->rightRoot->IsSample());
    EXPECT_TRUE(below->topRoot->IsSample());
    EXPECT_EQ(left->pending.count(left), 1u);
    EXPECT_EQ(below->pending.count(below), 1u);
    // The shared midpoints are the children's corners.
    EXPECT_EQ(left->rightRoot->Sample(),
              q.Child(PencilQuad::kLowerLeft)->corners[PencilQuad::kUpperLeft]);
    // Pointers are compared, not places: the edge and the child must share one node, not hold two
    // drops at the same spot.
    EXPECT_EQ(below->topRoot->Sample(),
              q.Child(PencilQuad::kLowerLeft)->corners[PencilQuad::kLowerRight]);
    // A second scan of the neighbour finds its edge already sampled.
    const std::int32_t before = left->rightList.Count();
    // False says that nothing was added, and the unchanged count confirms it.
    EXPECT_FALSE(q.SampleEdge(left->corners[PencilQuad::kLowerRight], left->rightList,
                              left->rightRoot, left->corners[PencilQuad::kUpperRight], kNoNode,
                              kNoNode, false, true, flat.owner.BiTangentTest(flat.limits), true,
                              true));
    EXPECT_EQ(left->rightList.Count(), before);
}

// A neighbour whose shared edge gained only samples keeps the answer of
// its last scan while no chain has closed its crossings; one whose edge
// lost or gained a crossing is scanned again. A count of 5 stands for the
// last scan's: neither neighbour holds a crossing now.
TEST(PencilQuad, SplitRescansANeighbourOnlyWhereItsEdgeCrossingsChanged)
{
    struct Case
    {
        const char* name;
        bool chained;
        // The count after the second scan: 5 if the old answer was kept, 0 if the quad was counted
        // afresh on the flat part.
        std::int32_t leftCount;
    } const cases[] = {
        {"samples alone", false, 5},
        {"samples alone, the neighbour chained", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SFlatNet flat(100);
        PencilQuadSuper& q = flat.Inner();
        // This crossing lies on the edge between q and its right neighbour. Sampling that edge for
        // the split finds no crossing on a plane, so the right neighbour's edge loses one, while
        // the left neighbour's edge only gains samples.
        q.rightRoot = kOpenNoRecord;
        QueueQuad(&q, q);
        LiveWorkUnit unit;
        const SampleSpacingTest biTangent = flat.owner.BiTangentTest(flat.limits);
        const SampleSpacingTest step = flat.owner.StepTest(flat.limits);
        q.Scan(biTangent, step, unit);
        ASSERT_FALSE(q.IsLeaf());
        auto* left = static_cast<PencilQuadSuper*>(q.neighbours[PencilQuad::kLeft]);
        auto* right = static_cast<PencilQuadSuper*>(q.neighbours[PencilQuad::kRight]);
        // Both neighbours must be waiting, or the scans below would have nothing to do and a
        // surviving 5 would prove nothing.
        ASSERT_EQ(left->pending.count(left), 1u);
        ASSERT_EQ(right->pending.count(right), 1u);
        left->crossingCount = right->crossingCount = 5;
        left->chained = c.chained;
        left->Scan(biTangent, step, unit);
        right->Scan(biTangent, step, unit);
        EXPECT_EQ(left->crossingCount, c.leftCount);
        EXPECT_EQ(right->crossingCount, 0);
        // The queue is emptied whether the quad was counted again or kept its answer.
        EXPECT_TRUE(left->pendingStack.empty());
        EXPECT_TRUE(left->IsLeaf());
    }
}

// Entries filled in place and read off the top come back last in, first
// out, across the inline entries and the spill, mixed with whole copies.
TEST(CInlineStack, InPlaceEntriesKeepTheirOrderThroughTheSpill)
{
    // Room for two inline entries, so 0 and 1 stay inline and 2, 3 and 4 go to the spill.
    CInlineStack<std::pair<int, int>, 2> stack;
    for (int k = 0; k < 5; ++k) {
        if (k % 2 == 0) {
            // Filled at once, before another push can put an entry on top of it.
            std::pair<int, int>& entry = stack.push();
            entry.first = k;
            entry.second = -k;
        } else {
            stack.push({k, -k});
        }
    }
    // Even entries leave by top and discard, odd ones by pop, so both ways are used on the spill
    // (4, 3, 2) and on the inline entries (1, 0).
    for (int k = 4; k >= 0; --k) {
        ASSERT_FALSE(stack.empty());
        if (k % 2 == 0) {
            EXPECT_EQ(stack.top(), std::make_pair(k, -k));
            stack.discard();
        } else {
            EXPECT_EQ(stack.pop(), std::make_pair(k, -k));
        }
    }
    EXPECT_TRUE(stack.empty());
}

TEST(PencilEdgeList, CrossingNodesKeepEdgeOrderAndSentinelStates)
{
    PencilEdgeList list;
    EXPECT_TRUE(list.Empty());
    CSCutLB a, b;
    PencilCrossing r1, r2;
    // Inserting before kNoNode appends. The list grows from sa to sa c2, then c1 sa c2, and last
    // c1 sa sb c2.
    PencilEdgeNode* sa = list.InsertSampleBefore(kNoNode, &a);
    PencilEdgeNode* c2 = list.Insert(kNoNode, &r2);
    PencilEdgeNode* c1 = list.Insert(sa, &r1);
    PencilEdgeNode* sb = list.InsertSampleAfter(sa, &b);
    const std::vector<PencilEdgeNode*> order = {c1, sa, sb, c2};
    std::vector<PencilEdgeNode*> seen;
    for (PencilEdgeNode* n = list.First(); n != nullptr; n = n->next)
        seen.push_back(n);
    EXPECT_EQ(seen, order);
    // An open crossing answers 1, a closed one -1, and a sample or no node at all 0; the sentinels
    // answer like real crossings.
    EXPECT_EQ(PencilEdgeNode::State(c1), 1);
    EXPECT_EQ(PencilEdgeNode::State(sa), 0);
    EXPECT_EQ(PencilEdgeNode::State(kNoNode), 0);
    EXPECT_EQ(PencilEdgeNode::State(kOpenNoRecord), 1);
    EXPECT_EQ(PencilEdgeNode::State(kClosedNoRecord), -1);
    // A second pointer to the same node: closing and reopening change the node, which shows
    // through c1, while Remove below resets link itself.
    PencilEdgeNode* link = c1;
    CloseCrossingLink(link);
    EXPECT_EQ(PencilEdgeNode::State(c1), -1);
    ReopenCrossingLink(link);
    EXPECT_EQ(PencilEdgeNode::State(c1), 1);
    // A sentinel is no member of the list, so removing it only clears the pointer and the four
    // nodes stay.
    PencilEdgeNode* sentinel = kOpenNoRecord;
    list.Remove(sentinel);
    EXPECT_EQ(sentinel, kNoNode);
    EXPECT_EQ(list.Count(), 4);
    list.Remove(link);
    EXPECT_EQ(link, kNoNode);
    EXPECT_EQ(list.First(), sa);
    PencilEdgeList low, high;
    // The node cut at goes to neither side: from sa, sb, c2 the low list gets sa and the high list
    // c2.
    list.CutAt(sb, low, high);
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(low.Count(), 1);
    EXPECT_EQ(high.Count(), 1);
    EXPECT_EQ(low.First(), sa);
    EXPECT_EQ(high.First(), c2);
}

namespace {
// The list's nodes in order, checked against the back links and the end the
// first node keeps.
std::vector<PencilEdgeNode*> Walk(const PencilEdgeList& list)
{
    std::vector<PencilEdgeNode*> nodes;
    if (list.Empty()) {
        EXPECT_EQ(list.Last(), nullptr);
        return nodes;
    }
    for (PencilEdgeNode* n = list.First(); n != nullptr; n = n->next)
        nodes.push_back(n);
    EXPECT_EQ(list.Last(), nodes.back());
    // The first node's previous points to the last node, while the last node's next is null. A
    // single node therefore points back to itself.
    EXPECT_EQ(list.First()->previous, nodes.back());
    // Starts at 1 because the first node's back link, checked above, leads to the end.
    for (std::size_t k = 1; k < nodes.size(); ++k)
        EXPECT_EQ(nodes[k]->previous, nodes[k - 1]);
    return nodes;
}
}  // namespace

// Every change at either end or inside keeps the order and the way back.
TEST(PencilEdgeList, EndsAndBackLinksHoldThroughRemovalsCutsAndJoins)
{
    struct Case
    {
        const char* name;
        // Positions count in the full five, so one removal does not shift the next.
        std::vector<int> removed;  // positions among five, removed in turn
        // With both ends removed, nodes 1, 2 and 3 remain, and position 1 cuts at node 2, leaving
        // one node on each side. The case "first" leaves the low side empty, "last" the high side,
        // and "all but one" both.
        int cut;                   // the position of the remaining nodes cut at
    } const cases[] = {
        {"first", {0}, 0},
        {"last", {4}, 3},
        {"inside", {2}, 1},
        {"both ends", {0, 4}, 1},
        {"all but one", {0, 1, 2, 3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSCutLB samples[5];
        PencilEdgeList list;
        std::vector<PencilEdgeNode*> nodes;
        // Built out of order, through every insertion.
        nodes.push_back(list.MakeOnly(&samples[2]));
        // The vector follows the list step by step: 2, then 0 2, then 0 2 4, then 0 1 2 4, then 0
        // 1 2 3 4.
        nodes.insert(nodes.begin(), list.InsertSampleBefore(nodes.front(), &samples[0]));
        nodes.push_back(list.InsertSampleBefore(kNoNode, &samples[4]));
        nodes.insert(nodes.begin() + 1, list.InsertSampleAfter(nodes.front(), &samples[1]));
        nodes.insert(nodes.begin() + 3, list.InsertSampleAfter(nodes[2], &samples[3]));
        ASSERT_EQ(Walk(list), nodes);
        std::vector<PencilEdgeNode*> kept = nodes;
        for (const int position : c.removed) {
            PencilEdgeNode* link = nodes[static_cast<std::size_t>(position)];
            // Has to come before Remove, which resets link and would leave nothing to search for.
            kept.erase(std::find(kept.begin(), kept.end(), link));
            list.Remove(link);
            EXPECT_EQ(link, kNoNode);
            ASSERT_EQ(Walk(list), kept);
        }
        PencilEdgeNode* at = kept[static_cast<std::size_t>(c.cut)];
        // Keeps the address for the search below, whatever CutAt leaves in the pointer it is
        // given.
        const PencilEdgeNode* atSample = at;
        PencilEdgeList low, high;
        list.CutAt(at, low, high);
        EXPECT_TRUE(Walk(list).empty());
        const auto atPosition = std::find(kept.begin(), kept.end(), atSample);
        const std::vector<PencilEdgeNode*> before(kept.begin(), atPosition);
        // Skips the node cut at, which belongs to neither half.
        const std::vector<PencilEdgeNode*> after(atPosition + 1, kept.end());
        EXPECT_EQ(Walk(low), before);
        EXPECT_EQ(Walk(high), after);
        // Joined again around a new middle node, as a merge of two halves does.
        PencilEdgeList joined;
        std::vector<PencilEdgeNode*> whole = before;
        // The sample only fills the node: the walks compare nodes, so it does not matter that
        // samples[0] may stand in another one.
        whole.push_back(joined.MakeOnly(&samples[0]));
        whole.insert(whole.end(), after.begin(), after.end());
        // The low half goes in front of the middle node and the high half behind it, and either
        // may be empty. The same nodes must turn up in the joined list, so they are handed over
        // and not copied.
        joined.TakeFront(low);
        joined.TakeBack(high);
        EXPECT_TRUE(low.Empty());
        EXPECT_TRUE(high.Empty());
        EXPECT_EQ(Walk(joined), whole);
        EXPECT_EQ(joined.Count(), static_cast<std::int32_t>(whole.size()));
    }
}
