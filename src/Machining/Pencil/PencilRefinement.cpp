/*
 * Refines the quads under a top-level quad by splitting them where size or crossings demand it.
 * Scan takes pending quads, counts the crossings on their sides and calls Subdivide, which queues
 * the children and the quads across changed edges. A quad owns its right and top edges, held as
 * binary trees in which samples halve an interval and crossings sit between samples; its left and
 * bottom edges belong to the quads across. Neighbour links join quads of one level, so a missing
 * link sends the search up through the parents.
 */
#include <cmath>

#include "Core/LiveWorkUnit.h"
#include "Machining/Pencil/FullPencilNet.h"
#include "Machining/Pencil/PencilInlineStack.h"
#include "Machining/Pencil/PencilSamples.h"

namespace {
using Corner = PencilQuad::Corner;
using Side = PencilQuad::Side;

// Owned edges run upwards or to the right, and both kinds end at the upper right corner, which
// callers therefore pass as the other end.
CSCutLB* EdgeStart(const PencilQuad& owner, bool rightEdge)
{
    return owner.corners[rightEdge ? PencilQuad::kLowerRight : PencilQuad::kUpperLeft];
}

// What a split's resampling did to an edge, as the quad across sees it:
// nothing, samples alone where the interval held nothing before and still
// holds no crossing, or its crossings.
enum class EEdgeChange
{
    kNone,
    kSamplesOnly,
    kCrossings
};

// Samples the owner's edge (whole when both brackets are kNoNode, else the
// interval) with resampling, so that its link holds a sample: the midpoint
// a split takes as its children's corner. A closed crossing there (which a
// row scan keeps away) is taken out and the interval sampled anew.
EEdgeChange ResampleForSplit(PencilQuadSuper& top, PencilQuad& owner, bool rightEdge,
                             PencilEdgeNode* low, PencilEdgeNode* high, bool side,
                             const SampleSpacingTest& biTangent, bool netOwns, CSCutLB*& midpoint)
{
    PencilEdgeList& list = rightEdge ? owner.rightList : owner.topList;
    PencilEdgeNode*& root = rightEdge ? owner.rightRoot : owner.topRoot;
    const bool whole = low == kNoNode && high == kNoNode;
    // Looked up anew at each use, since sampling and removal can rewrite the very link it finds.
    const auto link = [&]() -> PencilEdgeNode*& {
        if (whole)
            return root;
        return side ? low->right : high->left;
    };
    const auto sample = [&] {
        return top.SampleEdge(EdgeStart(owner, rightEdge), list, root,
                              owner.corners[PencilQuad::kUpperRight], low, high, side, true,
                              biTangent, rightEdge, netOwns);
    };
    // Has to be read before sampling, as afterwards the link holds the new midpoint and no longer
    // tells whether the interval was empty.
    const bool empty = link() == kNoNode;
    bool changed = sample();
    if (!link()->IsSample()) {
        list.Remove(link());
        changed = sample();
    }
    midpoint = link()->Sample();
    if (!changed)
        return EEdgeChange::kNone;
    // Both halves of the new midpoint plain: no record in the interval, as
    // before.
    if (empty && link()->left == kNoNode && link()->right == kNoNode)
        return EEdgeChange::kSamplesOnly;
    return EEdgeChange::kCrossings;
}

// Queues the quad across a resampled edge where the edge changed.
void QueueAcross(PencilQuad* other, EEdgeChange change)
{
    if (change != EEdgeChange::kNone && other != nullptr)
        QueueQuad(nullptr, *other, change == EEdgeChange::kSamplesOnly);
}

// Hands the root sample's halves of a split quad's own edge to two children.
void CutOwnEdge(PencilEdgeList& list, PencilEdgeNode*& root, PencilQuad& lowChild,
                PencilQuad& highChild, bool rightEdge)
{
    // The root sample is the split's midpoint and becomes a corner of both children, so its left
    // subtree goes to the lower or left child and its right subtree to the other. Both are read
    // before the list is cut, and the parent is left with an empty edge.
    PencilEdgeList& lowList = rightEdge ? lowChild.rightList : lowChild.topList;
    PencilEdgeList& highList = rightEdge ? highChild.rightList : highChild.topList;
    (rightEdge ? lowChild.rightRoot : lowChild.topRoot) = root->left;
    (rightEdge ? highChild.rightRoot : highChild.topRoot) = root->right;
    list.CutAt(root, lowList, highList);
    root = kNoNode;
}

void Link(PencilQuad* a, Side aSide, PencilQuad* b, Side bSide)
{
    a->neighbours[aSide] = b;
    b->neighbours[bSide] = a;
}

struct SScanCrossing
{
    const PencilCrossingRecord* record;
    bool ownEdge;    // right or top: the quad itself owns it
    bool rightEdge;  // on a right edge (the quad's right or left side)
    // 0 on the right and bottom sides, 1 on the top and left. Two different sides with equal
    // values meet where one edge ends and the other starts.
    std::int32_t orientation;
};
}  // namespace

// Finds the interval on a larger quad's edge that covers this quad's left or bottom side. Low and
// high are the bracketing samples, kNoNode standing for the edge's own end, and side tells whether
// the interval hangs to the right of low or to the left of high. A null result leaves all three
// unset.
PencilQuad* PencilQuad::FindAncestorEdge(bool leftSide, PencilEdgeNode*& low, PencilEdgeNode*& high,
                                         bool& side)
{
    const Side s = leftSide ? kLeft : kBelow;
    CInlineStack<std::uint8_t, 64> firstHalf;
    PencilQuad* quad = this;
    while (quad != nullptr && quad->neighbours[s] == nullptr) {
        // Of a split quad's children, just the two along that side can lack the link, and kind 4
        // is the first of them for the left and the bottom alike.
        firstHalf.push(quad->kind == 4 ? 1 : 0);
        quad = quad->parent;
    }
    if (quad == nullptr)
        return nullptr;
    PencilQuad* owner = quad->neighbours[s];
    low = high = kNoNode;
    side = false;
    PencilEdgeNode* link = leftSide ? owner->rightRoot : owner->topRoot;
    // The stack yields the outermost halving first. On an edge from 0 to 8, a quad covering 4 to 6
    // pushed "first half" and its parent "second half": the walk goes right of the sample at 4,
    // then left of the one at 6, and ends with low 4, high 6 and side false.
    while (!firstHalf.empty()) {
        // An edge not bisected down to this quad's level leaves the coarser
        // interval, which holds this quad's part.
        if (!link->IsSample())
            break;
        if (firstHalf.pop() != 0) {
            high = link;
            side = false;
            link = high->left;
        } else {
            low = link;
            side = true;
            link = low->right;
        }
    }
    return owner;
}

// Walks the edge's tree in order and records crossings with their bracketing samples. State 0 is a
// sample, 1 an open crossing and -1 a closed one, which mode 1 reopens and takes while other modes
// pass over it. If root sample S has crossing c1 on its left and sample T on its right, and T has
// c2 on its left, the result is c1 between the edge's start and S, then c2 between S and T.
void PencilQuad::CollectEdgeCrossings(PencilQuad& owner, PencilCrossingVector& out,
                                      PencilEdgeNode* low, PencilEdgeNode* high, bool side,
                                      PencilQuad* far, bool rightEdge, std::int32_t mode)
{
    struct SEntry
    {
        PencilEdgeNode* low;
        PencilEdgeNode* high;
        bool side;
        PencilQuad* far;
        PencilEdgeNode** slot;
    };
    // The quad across follows the walk: as the interval halves, it goes down to the child touching
    // that half, and stays put once it is a leaf.
    const auto lowerChild = [](PencilQuad* f) {
        return f != nullptr && !f->IsLeaf() ? f->Child(kLowerLeft) : f;
    };
    const auto upperChild = [rightEdge](PencilQuad* f) {
        if (f == nullptr || f->IsLeaf())
            return f;
        return f->Child(rightEdge ? kUpperLeft : kLowerRight);
    };
    PencilEdgeNode*& root = rightEdge ? owner.rightRoot : owner.topRoot;
    PencilEdgeNode** slot;
    if (low == kNoNode && high == kNoNode) {
        if (root == kNoNode)
            return;
        if (PencilEdgeNode::State(root) == -1) {
            if (mode != 1)
                return;
            ReopenCrossingLink(root);
        }
        if (PencilEdgeNode::State(root) == 1) {
            out.push_back({kNoNode, kNoNode, root, false, far});
            return;
        }
        slot = &root;
    } else {
        slot = side ? &low->right : &high->left;
    }
    // The interval at hand stays in locals and each stacked one is written
    // and read field by field: the walk runs for every quad a scan pops.
    CInlineStack<SEntry, 32> stack;
    for (;;) {
        PencilEdgeNode*& m = *slot;
        if (m != kNoNode) {
            const std::int32_t state = PencilEdgeNode::State(m);
            if (state == 0) {
                PencilEdgeNode* n = m;
                // The right half is stacked before the left is entered, because high and far are
                // about to be overwritten and the right half needs their present values.
                if (n->right != kNoNode) {
                    SEntry& later = stack.push();
                    later.low = n;
                    later.high = high;
                    later.side = true;
                    later.far = upperChild(far);
                    later.slot = &n->right;
                }
                if (n->left != kNoNode) {
                    high = n;
                    side = false;
                    far = lowerChild(far);
                    slot = &n->left;
                    continue;
                }
            } else if (state == 1 || mode == 1) {
                if (state == -1)
                    ReopenCrossingLink(m);
                out.push_back({low, high, m, side, far});
            }
        }
        if (stack.empty())
            return;
        const SEntry& e = stack.top();
        low = e.low;
        high = e.high;
        side = e.side;
        far = e.far;
        slot = e.slot;
        stack.discard();
    }
}

// A quad of the same level may be split further, so the edge is gathered from its leaves along
// that side; without one, the covering interval of a larger quad is walked. In both cases the
// edge's owner is passed as far, and Scan relies on that to find the bracket corners.
void PencilQuad::CollectNeighbourEdgeCrossings(PencilCrossingVector& out, bool leftSide,
                                               std::int32_t mode)
{
    PencilQuad* neighbour = neighbours[leftSide ? kLeft : kBelow];
    if (neighbour != nullptr) {
        CInlineStack<PencilQuad*, 32> stack;
        stack.push(neighbour);
        while (!stack.empty()) {
            PencilQuad* quad = stack.pop();
            if (!quad->IsLeaf()) {
                // The later half goes on first so that the edge comes out in order.
                if (leftSide) {
                    stack.push(quad->Child(kUpperRight));
                    stack.push(quad->Child(kLowerRight));
                } else {
                    stack.push(quad->Child(kUpperRight));
                    stack.push(quad->Child(kUpperLeft));
                }
                continue;
            }
            CollectEdgeCrossings(*quad, out, kNoNode, kNoNode, false, quad, leftSide, mode);
        }
        return;
    }
    PencilEdgeNode *low, *high;
    bool side;
    if (PencilQuad* owner = FindAncestorEdge(leftSide, low, high, side))
        CollectEdgeCrossings(*owner, out, low, high, side, owner, leftSide, mode);
}

void PencilCrossingVectors::Clear()
{
    bottom.clear();
    right.clear();
    top.clear();
    left.clear();
}

// The answer is read off the side's vector, so callers have to clear the vectors first.
bool PencilQuad::CollectSideCrossings(PencilCrossingVectors& vectors, Side side, std::int32_t mode)
{
    const PencilQuad* n = neighbours[side];
    if (IsInert() && (n == nullptr || n->IsInert()))
        return false;
    // An own edge without a root holds nothing, and the climb to the quad
    // across it would be spent for no record.
    switch (side) {
    case kRight:
        if (rightRoot == kNoNode)
            return false;
        CollectEdgeCrossings(*this, vectors.right, kNoNode, kNoNode, false,
                             FirstNeighbourUp(kRight), true, mode);
        return !vectors.right.empty();
    case kAbove:
        if (topRoot == kNoNode)
            return false;
        CollectEdgeCrossings(*this, vectors.top, kNoNode, kNoNode, false, FirstNeighbourUp(kAbove),
                             false, mode);
        return !vectors.top.empty();
    case kBelow:
        CollectNeighbourEdgeCrossings(vectors.bottom, false, mode);
        return !vectors.bottom.empty();
    case kLeft:
        CollectNeighbourEdgeCrossings(vectors.left, true, mode);
        return !vectors.left.empty();
    }
    return false;
}

// Mode -1 with sidesKept visits just the sides marked by the last call in another mode and leaves
// the marks alone. It must not be asked for if an unmarked side may have gained a crossing since,
// as that side would be passed over.
std::int32_t PencilQuad::CollectCrossings(PencilCrossingVectors& vectors, std::int32_t mode,
                                          bool sidesKept)
{
    vectors.Clear();
    const unsigned sides = mode == -1 && sidesKept ? crossingSides : 0x0Fu;
    std::uint8_t found = 0;
    for (const Side side : {kRight, kAbove, kBelow, kLeft})
        if ((sides & (1u << side)) != 0 && CollectSideCrossings(vectors, side, mode))
            found = static_cast<std::uint8_t>(found | (1u << side));
    if (mode != -1)
        crossingSides = found;
    return vectors.Total();
}

// At most one vector is filled on return, and the order of sides below decides which.
void PencilQuad::CollectExitCrossings(PencilCrossingVectors& vectors, bool sidesKept)
{
    vectors.Clear();
    // Open crossings only, which the walks leave as they are: the sides
    // past the first that has any are never read, nor those that held none
    // at the last scan.
    const unsigned sides = sidesKept ? crossingSides : 0x0Fu;
    for (const Side side : {kBelow, kRight, kAbove, kLeft})
        if ((sides & (1u << side)) != 0 && CollectSideCrossings(vectors, side, -1))
            return;
}

// Splits this leaf into four children round a new centre node. Side midpoints are taken from
// samples on the edges or from a split neighbour's corner, so that the quads on both sides of an
// edge share the same node.
bool PencilQuad::Subdivide(const SampleSpacingTest& biTangent)
{
    PencilQuadSuper& top = *Super();
    // Through the top-level quad: a climb from a deep leaf misses the cache
    // at every level.
    FullPencilNet& net = top.Net();
    const float cx = FloatMidpoint(corners[kLowerLeft]->tip.x, corners[kLowerRight]->tip.x);
    const float cy = FloatMidpoint(corners[kLowerLeft]->tip.y, corners[kUpperLeft]->tip.y);
    CSCutLB* centre = net.DropNode(top, cx, cy, {corners[0], corners[1], corners[2], corners[3]});
    PencilQuadBlock* block = net.AllocateQuadBlock();
    top.subQuads.PushBack(block);
    block->super = &top;
    // One number per child: with the counter at 20 this block gets 20 and the next one 24.
    block->serial = static_cast<std::int32_t>(net.serialCounter);
    net.serialCounter += 4;
    for (std::int32_t k = 0; k < 4; ++k) {
        PencilQuad& child = block->quads[k];
        child.parent = this;
        child.kind = static_cast<std::int8_t>(4 + k);
        // Child k keeps the parent's corner k and has the centre diagonally opposite, so child 1
        // has it at corner 3. The other two corners are side midpoints, filled in below.
        child.corners[k] = corners[k];
        child.corners[(k + 2) % 4] = centre;
    }
    firstChild = block->quads;
    PencilQuad* ll = Child(kLowerLeft);
    PencilQuad* lr = Child(kLowerRight);
    PencilQuad* ur = Child(kUpperRight);
    PencilQuad* ul = Child(kUpperLeft);
    Link(ll, kRight, lr, kLeft);
    Link(lr, kAbove, ur, kBelow);
    Link(ur, kLeft, ul, kRight);
    Link(ul, kBelow, ll, kAbove);

    // Right edge, owned here.
    PencilQuad* rightOther = FirstNeighbourUp(kRight);
    CSCutLB* mid;
    const EEdgeChange rightChanged =
        ResampleForSplit(top, *this, true, kNoNode, kNoNode, false, biTangent,
                         rightOther == nullptr || rightOther->Super() != &top, mid);
    lr->corners[kUpperRight] = mid;
    ur->corners[kLowerRight] = mid;
    // Children are linked across only if the neighbour is split too. Otherwise their link stays
    // null, which makes FindAncestorEdge climb, and the neighbour adds the links when it is split
    // later.
    if (PencilQuad* r = neighbours[kRight]; r != nullptr && !r->IsLeaf()) {
        Link(lr, kRight, r->Child(kLowerLeft), kLeft);
        Link(ur, kRight, r->Child(kUpperLeft), kLeft);
    }
    // Has to follow the resampling, which leaves the midpoint sample at the root.
    CutOwnEdge(rightList, rightRoot, *lr, *ur, true);

    // Top edge, owned here.
    PencilQuad* aboveOther = FirstNeighbourUp(kAbove);
    const EEdgeChange topChanged =
        ResampleForSplit(top, *this, false, kNoNode, kNoNode, false, biTangent,
                         aboveOther == nullptr || aboveOther->Super() != &top, mid);
    ul->corners[kUpperRight] = mid;
    ur->corners[kUpperLeft] = mid;
    if (PencilQuad* a = neighbours[kAbove]; a != nullptr && !a->IsLeaf()) {
        Link(ul, kAbove, a->Child(kLowerLeft), kBelow);
        Link(ur, kAbove, a->Child(kLowerRight), kBelow);
    }
    CutOwnEdge(topList, topRoot, *ul, *ur, false);

    // Left and bottom edges, owned by the quads across them.
    const auto shared = [&](bool leftSide, PencilQuad*& other) {
        // A neighbour that is already split has the midpoint as a corner of its upper right child.
        // An unsplit one of this level has its whole edge resampled, a larger one just the
        // interval covering this side. In those two cases the edge is not cut, because its owner
        // is still whole, and the owner is noted for queueing.
        const Side s = leftSide ? kLeft : kBelow;
        PencilQuad* n = neighbours[s];
        CSCutLB* m = nullptr;
        EEdgeChange changed = EEdgeChange::kNone;
        if (n != nullptr && !n->IsLeaf()) {
            m = leftSide ? n->Child(kUpperRight)->corners[kLowerRight]
                         : n->Child(kUpperRight)->corners[kUpperLeft];
            if (leftSide) {
                Link(ll, kLeft, n->Child(kLowerRight), kRight);
                Link(ul, kLeft, n->Child(kUpperRight), kRight);
            } else {
                Link(ll, kBelow, n->Child(kUpperLeft), kAbove);
                Link(lr, kBelow, n->Child(kUpperRight), kAbove);
            }
        } else if (n != nullptr) {
            changed = ResampleForSplit(top, *n, leftSide, kNoNode, kNoNode, false, biTangent,
                                       n->Super() != &top, m);
            other = n;
        } else {
            PencilEdgeNode *low, *high;
            bool side;
            if (PencilQuad* owner = FindAncestorEdge(leftSide, low, high, side)) {
                changed = ResampleForSplit(top, *owner, leftSide, low, high, side, biTangent,
                                           owner->Super() != &top, m);
                other = owner;
            } else {
                // Only the grid's border lacks a quad across; live quads never
                // reach it, so this is a stand-in midpoint of our own.
                const CSCutLB& a = *corners[kLowerLeft];
                const CSCutLB& b = *corners[leftSide ? kUpperLeft : kLowerRight];
                m = DropMidpoint(net, net, a, a, b, leftSide);
            }
        }
        if (leftSide) {
            ll->corners[kUpperLeft] = m;
            ul->corners[kLowerLeft] = m;
        } else {
            ll->corners[kLowerRight] = m;
            lr->corners[kLowerLeft] = m;
        }
        return changed;
    };
    PencilQuad* leftOther = nullptr;
    PencilQuad* belowOther = nullptr;
    const EEdgeChange leftChanged = shared(true, leftOther);
    const EEdgeChange belowChanged = shared(false, belowOther);

    // This quad is no longer a leaf, so its children take its place in the pending set. The quads
    // across follow, since their crossings may have changed with the shared edge.
    top.pending.erase(this);
    for (std::int32_t k = 0; k < 4; ++k)
        QueueQuad(nullptr, *Child(k));
    QueueAcross(leftOther, leftChanged);
    QueueAcross(belowOther, belowChanged);
    QueueAcross(rightOther, rightChanged);
    QueueAcross(aboveOther, topChanged);

    // The inner edges come last because they run between the centre and the side midpoints set
    // above. They belong to the children left of or below them: two to ll, one each to ul and lr.
    top.SampleEdge(ll->corners[kLowerRight], ll->rightList, ll->rightRoot, centre, kNoNode, kNoNode,
                   false, false, biTangent, true, false);
    top.SampleEdge(ll->corners[kUpperLeft], ll->topList, ll->topRoot, centre, kNoNode, kNoNode,
                   false, false, biTangent, false, false);
    top.SampleEdge(centre, ul->rightList, ul->rightRoot, ul->corners[kUpperRight], kNoNode, kNoNode,
                   false, false, biTangent, true, false);
    return top.SampleEdge(centre, lr->topList, lr->topRoot, lr->corners[kUpperRight], kNoNode,
                          kNoNode, false, false, biTangent, false, false);
}

// Runs until nothing is pending. Subdivide queues quads while the loop runs, so a quad may come up
// more than once. Splitting halves the diagonal, and a quad whose diagonal is below minimumSpacing
// is not split, which bounds the depth.
bool PencilQuadSuper::Scan(const SampleSpacingTest& biTangent, const SampleSpacingTest& stepTest,
                           LiveWorkUnit& unit)
{
    const CCutter& dropCutter = Net().Owner()->PencilDropCutter();
    PencilCrossingVectors vectors;
    bool unchanged = false;
    while (PencilQuad* quad = PopPending(unchanged)) {
        if (!quad->IsLeaf())
            continue;
        // Its last scan read the crossings it would read now, and no chain
        // has closed one nor a kill merged its edges since: the answer, its
        // count and the kept brackets stand.
        if (unchanged && !chained && !killed) {
            unit.SetProgress(LiveWorkUnit::kKeepProgress);
            continue;
        }
        const CSCutLB& a = *quad->corners[kLowerLeft];
        const CSCutLB& b = *quad->corners[kUpperRight];
        const float dx = a.tip.x - b.tip.x, dy = a.tip.y - b.tip.y;
        const float h = std::sqrt(dx * dx + dy * dy);
        const std::int32_t n = quad->CollectCrossings(vectors, 0);
        quad->crossingCount = n;
        bool split = false;
        if (!(h < biTangent.minimumSpacing)) {
            // A single crossing has no partner, and three or more leave the pairing open. Size
            // alone splits from maximumSpacing on: with limits of 0.1 and 2, a diagonal of 5 goes
            // to 2.5 and then 1.25, after which the crossings decide, down to about 0.078, where
            // splitting stops.
            if (n >= 3 || n == 1 || h >= biTangent.maximumSpacing) {
                split = true;
            } else if (n == 2) {
                SScanCrossing found[2];
                // The vectors hold exactly two crossings here, so the calls below fill both
                // places. The stored pointers hold until the vectors are filled again.
                std::int32_t count = 0;
                const auto take = [&](const PencilCrossingVector& v, bool forwards, bool own,
                                      bool right, std::int32_t orientation) {
                    for (std::size_t k = 0; k < v.size() && count < 2; ++k)
                        found[count++] = {&v[forwards ? k : v.size() - 1 - k], own, right,
                                          orientation};
                };
                take(vectors.right, true, true, true, 0);
                take(vectors.top, true, true, false, 1);
                take(vectors.left, false, false, true, 1);
                take(vectors.bottom, false, false, false, 0);
                CSCutLB* brackets[2][2];
                PencilCrossing* records[2];
                for (std::int32_t k = 0; k < 2; ++k) {
                    const PencilCrossingRecord& r = *found[k].record;
                    PencilQuad& owner = found[k].ownEdge ? *quad : *r.far;
                    // A missing bracket stands for an end of the edge. On a left or bottom side
                    // that corner has to come from the edge's owner, which may be larger than this
                    // quad.
                    brackets[k][0] =
                        r.low == kNoNode ? EdgeStart(owner, found[k].rightEdge) : r.low->Sample();
                    brackets[k][1] =
                        r.high == kNoNode ? owner.corners[kUpperRight] : r.high->Sample();
                    MarkKept(*brackets[k][0]);
                    MarkKept(*brackets[k][1]);
                    records[k] = r.link->IsCrossing() ? r.link->Crossing() : nullptr;
                }
                if (records[0] != nullptr && records[1] != nullptr) {
                    const PencilCrossing& r1 = *records[0];
                    const PencilCrossing& r2 = *records[1];
                    // A line cutting off the lower right corner has the end of the bottom edge and
                    // the start of the right edge on one side of it, so equal orientations pair
                    // the locations crosswise. Opposite sides, such as left and right, run the
                    // same way and pair directly.
                    if (found[0].orientation == found[1].orientation)
                        split = stepTest.NeedsSplit(r1.first, r2.second) ||
                                stepTest.NeedsSplit(r1.second, r2.first);
                    else
                        split = stepTest.NeedsSplit(r1.first, r2.first) ||
                                stepTest.NeedsSplit(r1.second, r2.second);
                } else {
                    // Without a crossing on both links there are no two records to compare, so the
                    // nodes bracketing the crossings decide.
                    CSCutLB *a1 = brackets[0][0], *b1 = brackets[0][1];
                    CSCutLB *a2 = brackets[1][0], *b2 = brackets[1][1];
                    split = NodesNeedSplit(stepTest, dropCutter, *b1, *a2, *a1, *b2) ||
                            NodesNeedSplit(stepTest, dropCutter, *b2, *a1, *a2, *b1);
                }
            }
        }
        if (split)
            quad->Subdivide(biTangent);
        unit.SetProgress(LiveWorkUnit::kKeepProgress);
    }
    return true;
}
