#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Core/HeapContainers.h"
#include "Machining/Pencil/PencilEdgeList.h"

class CCutter;
class PencilQuad;
class PencilQuadSuper;
class SampleSpacingTest;

// One crossing collected on a quad's side: its brackets (kNoNode for the
// edge's start or end corner), the link value that holds it, whether that
// link is the low bracket's right link (else the high bracket's left) and
// the leaf on the other side, or the quad owning the edge when it was read
// from a neighbour.
struct PencilCrossingRecord
{
    PencilEdgeNode* low = kNoNode;
    PencilEdgeNode* high = kNoNode;
    PencilEdgeNode* link = kNoNode;
    bool side = false;
    PencilQuad* far = nullptr;
};

using PencilCrossingVector = TArray<PencilCrossingRecord>;

// The crossings of the four sides of one quad.
struct PencilCrossingVectors
{
    PencilCrossingVector bottom, right, top, left;

    std::int32_t Total() const
    {
        return static_cast<std::int32_t>(bottom.size() + right.size() + top.size() + left.size());
    }
    void Clear();
};

// One bi-tangent position of a chain: nodeA lies on the right of the
// direction of travel, nodeB on the left.
struct PencilChainItem
{
    CSCutLB* nodeA = nullptr;
    CSCutLB* nodeB = nullptr;
    bool swapped = false;
    PencilCrossing* crossing = nullptr;

    // The output point: the record's location on the nodeA side, else the
    // node (the lower of the two with lowest set), raised by the offset;
    // (0, 0, 0) when the item has neither record nor nodeA.
    Cxyz<float> Position(float offset, bool lowest) const;
};

// One run of the pencil curve through the quads of a net, start to end.
// The end attribute pairs swap on Reverse; owner, openEnd and lastInsideId
// do not. Items on the creating thread's private heap.
struct PencilChain : public TList<PencilChainItem>
{
    PencilChain() = default;
    PencilChain(const PencilChain& other) = default;
    PencilChain& operator=(const PencilChain&) = default;
    ~PencilChain() override = default;

    // Fills this empty chain from start, whose crossing count the caller has
    // negated; takes out of vectors the crossing it leaves through and, when
    // it comes back, the one it re-enters through. The walk's own crossings
    // go in scratch, whose storage the caller keeps from chain to chain.
    // sidesKept as PencilQuad::CollectExitCrossings takes it.
    void TraceFromQuad(PencilQuadSuper& super, PencilQuad& start, PencilCrossingVectors& vectors,
                       PencilCrossingVectors& scratch, const SampleSpacingTest& stepTest,
                       bool sidesKept = false);
    void Reverse();

    // Cuts the chain into pieces appended to out, each with the higher wall
    // on its right; a vertical step limit a, a normal-change threshold b and
    // the minimum length of a piece. The chain keeps what no piece took.
    void SplitIntoPieces(TList<PencilChain>& out, double a, double b, double minimumLength,
                         bool flat, bool overthickness, const SampleSpacingTest& stepTest);
    // Fills this empty piece with source's items [first, end); state is the
    // word of the split (0 last, 1 more follow, 2 overlap appended, 3 a
    // climb-changing piece must follow, 4 fill that piece).
    void TakePiece(PencilChain& source, iterator first, iterator end, bool climb, bool keepStart,
                   bool keepEnd, std::int32_t& state, double a);
    // Whether the piece is not worth machining: too few significant
    // positions, too short (minimumLength -1 for no limit) or mostly convex.
    bool IsDiscardable(double a, const CCutter& cutter, double b, double minimumLength, bool side,
                       bool flat) const;
    // Moves source's items [first, last) before position.
    void SpliceItems(iterator position, PencilChain& source, iterator first, iterator last);
    // The climb of an item: contact height on the nodeA side less that on
    // the nodeB side, with the net's over-thick cutter.
    static double Climb(const PencilChainItem& item, const CCutter& cutter);

    PencilQuadSuper* owner = nullptr;
    std::int32_t startKind = 0;
    std::int32_t endKind = 0;
    bool openEnd = false;
    std::int32_t startId = -1;
    std::int32_t endId = -1;
    std::int32_t lastInsideId = -1;
    CSCutLB* startCorner = nullptr;
    CSCutLB* endCorner = nullptr;
    // Set when the chain stopped back in its start quad, having used two of
    // its crossings (the ids alone cannot tell: top-level quads share -1).
    bool returnedToStart = false;
};

// Takes out of the start quad's vector of that side the record with the
// crossing's brackets and link, preferring the one whose far quad is left.
void RemoveStartCrossing(PencilCrossingVectors& vectors, bool vertical, bool own,
                         const PencilCrossingRecord& crossing, const PencilQuad* left);
