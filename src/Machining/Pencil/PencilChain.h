#pragma once
#include <cstdint>

#include "Core/HeapContainers.h"
#include "Machining/Pencil/PencilEdgeList.h"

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
    // it comes back, the one it re-enters through.
    void TraceFromQuad(PencilQuadSuper& super, PencilQuad& start, PencilCrossingVectors& vectors,
                       const SampleSpacingTest& stepTest);
    void Reverse();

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
