#pragma once
#include <cstdint>

#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/ToolBoxSet/SampleSpacing.h"

// A cutter location of the pencil net: the axis position and tip height in
// floats, the packed contact and the link of the owned-node and free lists.
// Bit 31 of the contact code, free in the packed form, is the keep mark.
using CSCutLB = SFloatPointNode;
// The same location in double precision, without a link.
using CSCutL = SSpacingSample;

inline constexpr std::uint32_t kPencilKeepMark = 0x80000000u;

inline void MarkKept(CSCutLB& node)
{
    node.contact.code |= kPencilKeepMark;
}

inline bool IsKept(const CSCutLB& node)
{
    return (node.contact.code & kPencilKeepMark) != 0;
}

// The two locations, one on each side, that bracket a crossing after the
// overthickness offset.
struct PencilCrossing
{
    CSCutL first;
    CSCutL second;
};

// One node of an edge list: a sample (data a CSCutLB, left and right links
// into the bisection tree) or a crossing (data a PencilCrossing, left link
// its state, right link kNoPartner). Links that name no node hold one of
// the six sentinels below, compared by address.
struct PencilEdgeNode
{
    void* data = nullptr;
    PencilEdgeNode* left = nullptr;
    PencilEdgeNode* right = nullptr;
    PencilEdgeNode* next = nullptr;
    // The node before; the first node of a list holds the last, so that the
    // list needs no pointer to its end.
    PencilEdgeNode* previous = nullptr;

    // +1 open, -1 closed, 0 a sample or no node; for the node a link holds.
    static std::int32_t State(const PencilEdgeNode* link);
    bool IsCrossing() const;
    bool IsSample() const;
    CSCutLB* Sample() const { return static_cast<CSCutLB*>(data); }
    PencilCrossing* Crossing() const { return static_cast<PencilCrossing*>(data); }
};

extern PencilEdgeNode kNoNodeSentinel;
extern PencilEdgeNode kOpenNoRecordSentinel;
extern PencilEdgeNode kClosedNoRecordSentinel;
extern PencilEdgeNode kCrossingOpenSentinel;
extern PencilEdgeNode kCrossingClosedSentinel;
extern PencilEdgeNode kNoPartnerSentinel;

inline PencilEdgeNode* const kNoNode = &kNoNodeSentinel;
inline PencilEdgeNode* const kOpenNoRecord = &kOpenNoRecordSentinel;
inline PencilEdgeNode* const kClosedNoRecord = &kClosedNoRecordSentinel;
inline PencilEdgeNode* const kCrossingOpen = &kCrossingOpenSentinel;
inline PencilEdgeNode* const kCrossingClosed = &kCrossingClosedSentinel;
inline PencilEdgeNode* const kNoPartner = &kNoPartnerSentinel;

// The net's walks ask these of every link they pass: inline, they cost no
// call into the library.
inline bool PencilEdgeNode::IsCrossing() const
{
    return right == kNoPartner;
}

inline bool PencilEdgeNode::IsSample() const
{
    return this != kNoNode && this != kOpenNoRecord && this != kClosedNoRecord &&
           this != kCrossingOpen && this != kCrossingClosed && this != kNoPartner && !IsCrossing();
}

inline std::int32_t PencilEdgeNode::State(const PencilEdgeNode* link)
{
    if (link == kOpenNoRecord)
        return 1;
    if (link == kClosedNoRecord)
        return -1;
    if (link == kNoNode || !link->IsCrossing())
        return 0;
    return link->left == kCrossingOpen ? 1 : -1;
}

// An open crossing becomes closed in its link (the sentinel) or its node.
inline void CloseCrossingLink(PencilEdgeNode*& link)
{
    if (link == kOpenNoRecord)
        link = kClosedNoRecord;
    else if (link != kNoNode && link->IsCrossing())
        link->left = kCrossingClosed;
}

inline void ReopenCrossingLink(PencilEdgeNode*& link)
{
    if (link == kClosedNoRecord)
        link = kOpenNoRecord;
    else if (link != kNoNode && link->IsCrossing())
        link->left = kCrossingOpen;
}

// The samples and crossings strictly between the two corners of one quad
// edge, in edge order, doubly linked over the calling thread's private heap:
// a list is made, changed and destroyed on one thread, within the life of
// that heap. Owns its nodes, not what they point to. Holds neither a heap
// nor its last node: a net has two lists in each of millions of quads.
class PencilEdgeList
{
public:
    PencilEdgeList();
    ~PencilEdgeList();
    PencilEdgeList(PencilEdgeList&& other) noexcept;
    PencilEdgeList& operator=(PencilEdgeList&& other) noexcept;
    PencilEdgeList(const PencilEdgeList&) = delete;
    PencilEdgeList& operator=(const PencilEdgeList&) = delete;

    bool Empty() const { return m_first == kNoNode; }
    PencilEdgeNode* First() const { return m_first; }
    PencilEdgeNode* Last() const { return Empty() ? nullptr : m_first->previous; }

    // A crossing node for data before position (kNoNode: at the end).
    PencilEdgeNode* Insert(PencilEdgeNode* position, void* data);
    // A sample node with kNoNode links, before position (kNoNode: at the
    // end) or after position (kNoNode: at the front).
    PencilEdgeNode* InsertSampleBefore(PencilEdgeNode* position, CSCutLB* sample);
    PencilEdgeNode* InsertSampleAfter(PencilEdgeNode* position, CSCutLB* sample);
    // A merge node for sample as the only node of an empty list.
    PencilEdgeNode* MakeOnly(CSCutLB* sample);
    void Clear();
    // kOpenNoRecord only resets the link; a node is unlinked and freed. The
    // link then holds kNoNode.
    void Remove(PencilEdgeNode*& link);
    // The nodes before at go to low, those after it to high (both empty
    // before), at itself is freed and this list left empty.
    void CutAt(PencilEdgeNode* at, PencilEdgeList& low, PencilEdgeList& high);
    // Every node of other before the first node, other left empty.
    void TakeFront(PencilEdgeList& other);
    void TakeBack(PencilEdgeList& other);
    std::int32_t Count() const;

private:
    PencilEdgeNode* NewNode(void* data, PencilEdgeNode* left, PencilEdgeNode* right);
    void LinkBefore(PencilEdgeNode* node, PencilEdgeNode* position);
    void FreeNode(PencilEdgeNode* node);

    PencilEdgeNode* m_first;
};
