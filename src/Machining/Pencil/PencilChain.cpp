/*
 * Traces one run of a pencil curve from quad to quad and stores it as a list of node pairs,
 * thinned as it grows. Each step takes a crossing on the current quad's side, appends its item,
 * closes the crossing's link and moves to the quad beyond, until the run meets a border, another
 * super quad, its start or a quad without exactly two open crossings. The sign of a quad's
 * crossing count is shared state between traces: negative means already entered. The caller's
 * vectors lose only the start quad's used crossings, so the remaining ones can seed further
 * chains.
 */
#include "Machining/Pencil/PencilChain.h"

#include <cstdlib>
#include <iterator>
#include <utility>

#include "Machining/Pencil/FullPencilNet.h"
#include "Machining/Pencil/PencilSamples.h"

namespace {
using Q = PencilQuad;

// Whether an item is needed between the item before the last and the new
// one: the records' locations on the same side when the two run the same
// way, crosswise otherwise; the nodes when there is no record.
bool KeepsLast(const PencilChainItem& p, const PencilChainItem& n, const SampleSpacingTest& test,
               const CCutter& cutter)
{
    // Only the earlier item's record decides the branch: without one the nodes are compared, even
    // if the new item has a record.
    if (p.crossing != nullptr) {
        if (n.crossing == nullptr)
            return true;  // nothing to compare against: keep rather than thin blindly
        const PencilCrossing& a = *p.crossing;
        const PencilCrossing& b = *n.crossing;
        if (p.swapped == n.swapped)
            return test.NeedsSplit(a.first, b.first) || test.NeedsSplit(a.second, b.second);
        return test.NeedsSplit(a.first, b.second) || test.NeedsSplit(a.second, b.first);
    }
    return NodesNeedSplit(test, cutter, *p.nodeA, *n.nodeA, *p.nodeB, *n.nodeB) ||
           NodesNeedSplit(test, cutter, *p.nodeB, *n.nodeB, *p.nodeA, *n.nodeA);
}

PencilCrossingVector& SideVector(PencilCrossingVectors& v, std::int32_t side)
{
    switch (side) {
    case 0:
        return v.bottom;
    case 1:
        return v.right;
    case 2:
        return v.top;
    default:
        return v.left;
    }
}
}  // namespace

void RemoveStartCrossing(PencilCrossingVectors& vectors, bool vertical, bool own,
                         const PencilCrossingRecord& crossing, const PencilQuad* left)
{
    PencilCrossingVector& v =
        vertical ? (own ? vectors.left : vectors.right) : (own ? vectors.bottom : vectors.top);
    auto match = v.end();
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it->low != crossing.low || it->high != crossing.high || it->link != crossing.link)
            continue;
        // The first equal record is only a fallback; the search goes on for one whose far quad
        // matches. Without a match the vector stays as it is.
        if (match == v.end())
            match = it;
        if (it->far == left) {
            match = it;
            break;
        }
    }
    if (match != v.end())
        v.erase(match);
}

void PencilChain::TraceFromQuad(PencilQuadSuper& super, PencilQuad& start,
                                PencilCrossingVectors& vectors, PencilCrossingVectors& scratch,
                                const SampleSpacingTest& stepTest, bool sidesKept)
{
    const CCutter& cutter = super.Net().Owner()->PencilDropCutter();
    owner = &super;
    startId = endId = start.Serial();
    startKind = -start.crossingCount;
    startCorner = startKind >= 3 ? start.LowestCorner(cutter) : nullptr;
    endCorner = nullptr;
    PencilCrossingVectors& copies = scratch;
    // The walk refills its vectors at each quad, so it works on a copy and leaves the caller's
    // other start crossings intact.
    copies = vectors;
    PencilQuad* current = &start;
    bool first = true;
    for (;;) {
        std::int32_t side = 0;
        while (side < 4 && SideVector(copies, side).empty())
            ++side;
        if (side == 4) {
            openEnd = false;  // a quad without its way out: the chain ends here
            return;
        }
        const PencilCrossingRecord record = SideVector(copies, side).front();
        const bool vertical = side == Q::kRight || side == Q::kLeft;
        const bool own = side == Q::kRight || side == Q::kAbove;
        if (first) {
            // The copy still equals the caller's vectors here, so the front record of this side is
            // the very one being followed.
            PencilCrossingVector& callers = SideVector(vectors, side);
            if (!callers.empty())
                callers.erase(callers.begin());
            first = false;
        }
        // A quad holds the trees of its right and top edges only; a crossing on the bottom or left
        // belongs to the neighbour there.
        PencilQuad& edgeOwner = own ? *current : *record.far;
        CSCutLB* lower = record.low == kNoNode
                             ? edgeOwner.corners[vertical ? Q::kLowerRight : Q::kUpperLeft]
                             : record.low->Sample();
        CSCutLB* upper =
            record.high == kNoNode ? edgeOwner.corners[Q::kUpperRight] : record.high->Sample();
        MarkKept(*lower);
        MarkKept(*upper);
        PencilChainItem item;
        item.crossing = record.link->IsCrossing() ? record.link->Crossing() : nullptr;
        // Going up or left, the edge's upper end lies on the right of travel, so it becomes nodeA;
        // going right or down, the lower end does.
        if (side == Q::kAbove || side == Q::kLeft)
            item = {upper, lower, true, item.crossing};
        else
            item = {lower, upper, false, item.crossing};
        // With items 0 and 1 stored and 2 arriving, 0 is tested against 2, and 1 goes if they are
        // close enough. The first item is never dropped.
        if (size() >= 2 && !KeepsLast(*std::prev(end(), 2), item, stepTest, cutter))
            pop_back();
        push_back(item);

        PencilQuad* next = record.far;
        if (next == nullptr) {
            endKind = 0;
            openEnd = false;
            return;
        }
        endKind = next->IsInert() ? 0 : std::abs(next->crossingCount);
        PencilQuadSuper* nextSuper = next->Super();
        // Leaving the super quad ends the run before the link is closed; endId then names the
        // outside quad and lastInsideId the one before it.
        if (nextSuper != &super) {
            lastInsideId = endId;
            endId = next->Serial();
            openEnd = nextSuper->kind == 2;
            return;
        }
        PencilEdgeNode*& root = vertical ? edgeOwner.rightRoot : edgeOwner.topRoot;
        PencilEdgeNode*& link = record.low == kNoNode && record.high == kNoNode ? root
                                : record.side                                   ? record.low->right
                                                                                : record.high->left;
        CloseCrossingLink(link);
        endId = next->Serial();
        if (endKind > 2)
            endCorner = next->LowestCorner(cutter);
        // Must precede the count test: the start's count is negated, so that test would end the
        // chain without removing the re-entry crossing or setting returnedToStart.
        if (next == &start) {
            RemoveStartCrossing(vectors, vertical, own, record, current);
            openEnd = false;
            returnedToStart = true;
            return;
        }
        if (next->crossingCount != 2) {
            openEnd = false;
            return;
        }
        // A later arrival finds -2, fails the test for 2 and stops here, while endKind still reads
        // 2 through the absolute value.
        next->crossingCount = -2;
        next->CollectExitCrossings(copies, sidesKept);
        current = next;
    }
}

void PencilChain::Reverse()
{
    reverse();
    for (PencilChainItem& item : *this) {
        // Right and left trade places when travel turns round; flipping swapped as well keeps each
        // node matched to its side of the crossing record.
        std::swap(item.nodeA, item.nodeB);
        item.swapped = !item.swapped;
    }
    std::swap(startId, endId);
    std::swap(startKind, endKind);
    std::swap(startCorner, endCorner);
}
