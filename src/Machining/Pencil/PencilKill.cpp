/*
 * Turns the crossings of a super quad's leaves into chains, takes those chains back, and moves the
 * quad into and out of a killed state in which it has no sub-quads. Kill first pulls the edge
 * trees of the children up into the quad and cuts neighbour links to the sub-quads, then releases
 * nodes and sub-quads. Unkill drops the chains and the remaining nodes and queues the whole quad
 * again. The sign of crossingCount passes state between Chain and Unchain: Chain takes up a leaf
 * only while its count is positive.
 */
#include "Core/LogFile.h"
#include "Core/ThreadDatabase.h"
#include "Machining/Pencil/FullPencilNet.h"

void PencilQuadSuper::Chain(const SampleSpacingTest& stepTest)
{
    // A killed quad keeps the chains it had; chaining it again would trace
    // its merged edges a second time.
    if (IsInert() || killed)
        return;
    for (const PencilQuad* n : neighbours)
        if (n != nullptr && n->Super()->killed) {
            CLogFilePtr(kLogInformation | kLogKernelCategory, GetThreadLogContext())
                .AppendText("chaining next to killed quad");
            break;
        }
    PencilCrossingVectors vectors, scratch;
    // Once Unchain has reopened crossings anywhere in the net, this is false for later chaining of
    // other quads too, because the flag belongs to the net.
    const bool sidesKept = !Net().crossingsReopened;
    for (PencilQuad& quad : subQuads)
        if (quad.IsLeaf() && quad.crossingCount > 0)
            ChainQuad(quad, stepTest, vectors, scratch, sidesKept);
    if (IsLeaf() && crossingCount > 0)
        ChainQuad(*this, stepTest, vectors, scratch, sidesKept);
    chained = true;
}

void PencilQuadSuper::ChainQuad(PencilQuad& leaf, const SampleSpacingTest& stepTest,
                                PencilCrossingVectors& vectors, PencilCrossingVectors& scratch,
                                bool sidesKept)
{
    std::int32_t n = leaf.CollectCrossings(vectors, -1, sidesKept);
    // The negated count makes Chain pass over this leaf from now on, until Unchain counts its
    // crossings afresh.
    leaf.crossingCount = -leaf.crossingCount;
    while (n > 0) {
        PencilChain& chain = chains.emplace_back();
        chain.TraceFromQuad(*this, leaf, vectors, scratch, stepTest, sidesKept);
        // The chain was added before tracing so that it could be filled in place; an empty one is
        // taken off again and ends the work on this leaf, even with n above zero.
        if (chain.empty()) {
            chains.pop_back();
            break;
        }
        // A chain that came back to its start uses up two of the leaf's crossings. With n = 3, one
        // such chain leaves 1, and an open chain then leaves 0.
        n -= chain.returnedToStart ? 2 : 1;
    }
}

// Does not test killed, since Unkill calls it while that flag is still set.
void PencilQuadSuper::Unchain()
{
    if (IsInert())
        return;
    chains.Clear();
    Net().crossingsReopened = true;
    PencilCrossingVectors vectors;
    for (PencilQuad& quad : subQuads)
        if (quad.IsLeaf())
            quad.crossingCount = quad.CollectCrossings(vectors, 1);
    if (IsLeaf())
        crossingCount = CollectCrossings(vectors, 1);
    chained = false;
}

// Works bottom-up: both right-hand children merge their own edges first, then the corner between
// them becomes the root, with the lower child's tree on its left and the upper child's on its
// right. The lists are joined in the same order, and the children's roots are reset because their
// nodes now belong to this quad's list.
void PencilQuad::MergeRightEdge()
{
    PencilQuad* r = neighbours[kRight];
    // The neighbour's link may name a different quad, so it is cleared only if it points here.
    if (kind != 2 && r != nullptr && r->neighbours[kLeft] == this)
        r->neighbours[kLeft] = nullptr;
    if (IsLeaf())
        return;
    PencilQuad* low = Child(kLowerRight);
    PencilQuad* high = Child(kUpperRight);
    low->MergeRightEdge();
    high->MergeRightEdge();
    rightList.Clear();
    PencilEdgeNode* node = rightList.MakeOnly(low->corners[kUpperRight]);
    node->left = low->rightRoot;
    node->right = high->rightRoot;
    rightRoot = node;
    rightList.TakeFront(low->rightList);
    rightList.TakeBack(high->rightList);
    low->rightRoot = high->rightRoot = kNoNode;
}

void PencilQuad::MergeTopEdge()
{
    PencilQuad* a = neighbours[kAbove];
    if (kind != 2 && a != nullptr && a->neighbours[kBelow] == this)
        a->neighbours[kBelow] = nullptr;
    if (IsLeaf())
        return;
    PencilQuad* low = Child(kUpperLeft);
    PencilQuad* high = Child(kUpperRight);
    low->MergeTopEdge();
    high->MergeTopEdge();
    topList.Clear();
    PencilEdgeNode* node = topList.MakeOnly(low->corners[kUpperRight]);
    node->left = low->topRoot;
    node->right = high->topRoot;
    topRoot = node;
    topList.TakeFront(low->topList);
    topList.TakeBack(high->topList);
    low->topRoot = high->topRoot = kNoNode;
}

// Recurses into the lower child and loops on into the upper one, so the whole left edge is
// covered. No edge tree is merged here, only links are cut.
void PencilQuad::ClearLeftBackLinks()
{
    for (PencilQuad* quad = this; quad != nullptr;) {
        PencilQuad* l = quad->neighbours[kLeft];
        if (quad->kind != 2 && l != nullptr && l->neighbours[kRight] == quad)
            l->neighbours[kRight] = nullptr;
        if (quad->IsLeaf())
            break;
        quad->Child(kLowerLeft)->ClearLeftBackLinks();
        quad = quad->Child(kUpperLeft);
    }
}

void PencilQuad::ClearBelowBackLinks()
{
    for (PencilQuad* quad = this; quad != nullptr;) {
        PencilQuad* b = quad->neighbours[kBelow];
        if (quad->kind != 2 && b != nullptr && b->neighbours[kAbove] == quad)
            b->neighbours[kAbove] = nullptr;
        if (quad->IsLeaf())
            break;
        quad->Child(kLowerLeft)->ClearBelowBackLinks();
        quad = quad->Child(kLowerRight);
    }
}

void PencilQuadSuper::Kill(std::int32_t& released, std::int32_t& discarded)
{
    FullPencilNet& net = Net();
    MergeRightEdge();
    MergeTopEdge();
    if (!IsLeaf()) {
        Child(kLowerLeft)->ClearLeftBackLinks();
        Child(kUpperLeft)->ClearLeftBackLinks();
        Child(kLowerLeft)->ClearBelowBackLinks();
        Child(kLowerRight)->ClearBelowBackLinks();
        // Must follow the merges and link walks above, which reach the sub-quads through Child.
        firstChild = nullptr;
    }
    // The chains outlive the kill and point straight at their nodes, so these are marked before
    // the sweep below releases the rest.
    for (PencilChain& chain : chains) {
        for (PencilChainItem& item : chain) {
            if (item.nodeA != nullptr)
                MarkKept(*item.nodeA);
            if (item.nodeB != nullptr)
                MarkKept(*item.nodeB);
        }
        if (chain.startCorner != nullptr)
            MarkKept(*chain.startCorner);
        if (chain.endCorner != nullptr)
            MarkKept(*chain.endCorner);
    }
    // Holding the address of the link lets the head and inner nodes be unlinked alike.
    for (CSCutLB** link = &ownedNodes; *link != nullptr;) {
        CSCutLB* node = *link;
        if (IsKept(*node)) {
            link = &node->next;
            continue;
        }
        *link = node->next;
        net.ReleaseNode(node);
        ++released;
    }
    // Work still pending names sub-quads about to go: the quad itself stands
    // for it, so that a later unkill rescans it.
    const bool hadWork = !pending.empty();
    pending.clear(pendingStack);
    pendingStack.clear();
    discarded += static_cast<std::int32_t>(subQuads.size());
    subQuads.Release(net);
    // Queued only after the pending list was emptied, or the clearing would remove this entry as
    // well.
    if (hadWork)
        QueueQuad(this, *this);
    killed = true;
}

void PencilQuadSuper::Unkill()
{
    if (IsInert())
        return;
    // The chains go first, as they point at nodes released in the loop below, including those Kill
    // had kept.
    Unchain();
    FullPencilNet& net = Net();
    while (ownedNodes != nullptr) {
        CSCutLB* node = ownedNodes;
        ownedNodes = node->next;
        net.ReleaseNode(node);
    }
    QueueQuad(this, *this);
    killed = false;
}
