/*
 * Keeps the order of the nodes along an edge by relinking them in place, so inserting, cutting and
 * joining never copy a node. Two end marks are in play: m_first holds kNoNode when the list is
 * empty, while the last node's next is nullptr. The insertions build a node with NewNode and hand
 * it to LinkBefore, which settles its neighbours and the first node's link to the last. Cutting
 * and joining move ownership between lists, leaving the source at kNoNode so that its destructor
 * frees nothing.
 */
#include "Machining/Pencil/PencilEdgeList.h"

#include "Core/HeapContainers.h"
#include "Core/ThreadHeap.h"

// Only the addresses matter. Every list shares these objects, so list code tests for them before
// writing through a link.
PencilEdgeNode kNoNodeSentinel;
PencilEdgeNode kOpenNoRecordSentinel;
PencilEdgeNode kClosedNoRecordSentinel;
PencilEdgeNode kCrossingOpenSentinel;
PencilEdgeNode kCrossingClosedSentinel;
PencilEdgeNode kNoPartnerSentinel;

PencilEdgeList::PencilEdgeList() : m_first(kNoNode) {}

PencilEdgeList::~PencilEdgeList()
{
    Clear();
}

PencilEdgeList::PencilEdgeList(PencilEdgeList&& other) noexcept : m_first(other.m_first)
{
    // Without this both destructors would free the same nodes.
    other.m_first = kNoNode;
}

PencilEdgeList& PencilEdgeList::operator=(PencilEdgeList&& other) noexcept
{
    // On self-assignment Clear would free the very nodes about to be taken over.
    if (this != &other) {
        Clear();
        m_first = other.m_first;
        other.m_first = kNoNode;
    }
    return *this;
}

PencilEdgeNode* PencilEdgeList::NewNode(void* data, PencilEdgeNode* left, PencilEdgeNode* right)
{
    void* block = AllocateHeapBlock(GetThreadHeap(), sizeof(PencilEdgeNode));
    auto* node = new (block) PencilEdgeNode;
    node->data = data;
    node->left = left;
    node->right = right;
    return node;
}

void PencilEdgeList::FreeNode(PencilEdgeNode* node)
{
    node->~PencilEdgeNode();
    FreeHeapBlock(GetThreadHeap(), node, sizeof(PencilEdgeNode));
}

// Expects position to be in this list or kNoNode; an empty list ignores it.
void PencilEdgeList::LinkBefore(PencilEdgeNode* node, PencilEdgeNode* position)
{
    if (Empty()) {
        node->next = nullptr;
        node->previous = node;
        m_first = node;
        return;
    }
    if (position == kNoNode) {
        PencilEdgeNode* last = m_first->previous;
        node->previous = last;
        node->next = nullptr;
        last->next = node;
        m_first->previous = node;
        return;
    }
    node->next = position;
    // When position is first, this copies the link to the last node, just what the new first node
    // must hold.
    node->previous = position->previous;
    if (position != m_first)
        position->previous->next = node;
    else
        m_first = node;
    position->previous = node;
}

PencilEdgeNode* PencilEdgeList::Insert(PencilEdgeNode* position, void* data)
{
    // These two links make State report +1 until CloseCrossingLink changes the left one.
    PencilEdgeNode* node = NewNode(data, kCrossingOpen, kNoPartner);
    LinkBefore(node, position);
    return node;
}

PencilEdgeNode* PencilEdgeList::InsertSampleBefore(PencilEdgeNode* position, CSCutLB* sample)
{
    PencilEdgeNode* node = NewNode(sample, kNoNode, kNoNode);
    LinkBefore(node, position);
    return node;
}

PencilEdgeNode* PencilEdgeList::InsertSampleAfter(PencilEdgeNode* position, CSCutLB* sample)
{
    PencilEdgeNode* node = NewNode(sample, kNoNode, kNoNode);
    if (Empty() || position == kNoNode) {
        LinkBefore(node, Empty() ? kNoNode : m_first);
        return node;
    }
    // The last node's nullptr becomes kNoNode, which LinkBefore takes as the end.
    LinkBefore(node, position->next != nullptr ? position->next : kNoNode);
    return node;
}

PencilEdgeNode* PencilEdgeList::MakeOnly(CSCutLB* sample)
{
    PencilEdgeNode* node = NewNode(sample, kNoNode, kNoNode);
    LinkBefore(node, kNoNode);
    return node;
}

void PencilEdgeList::Clear()
{
    if (Empty())
        return;
    CThreadHeap* heap = GetThreadHeap();
    for (PencilEdgeNode* node = m_first; node != nullptr;) {
        // Read before the block is freed, as the node is gone afterwards.
        PencilEdgeNode* next = node->next;
        FreeHeapBlock(heap, node, sizeof(PencilEdgeNode));
        node = next;
    }
    m_first = kNoNode;
}

void PencilEdgeList::Remove(PencilEdgeNode*& link)
{
    if (link == kOpenNoRecord || link == kClosedNoRecord || link == kNoNode) {
        link = kNoNode;
        return;
    }
    PencilEdgeNode* node = link;
    if (node == m_first) {
        m_first = node->next != nullptr ? node->next : kNoNode;
        // The successor inherits the link to the last node.
        if (!Empty())
            m_first->previous = node->previous;
    } else {
        node->previous->next = node->next;
        if (node->next != nullptr)
            node->next->previous = node->previous;
        else
            m_first->previous = node->previous;
    }
    FreeNode(node);
    link = kNoNode;
}

void PencilEdgeList::CutAt(PencilEdgeNode* at, PencilEdgeList& low, PencilEdgeList& high)
{
    // Taken first, since the low part may overwrite this link. Cutting A B C D at B gives low A,
    // whose previous is A itself, and high C D, where C's previous is D.
    PencilEdgeNode* last = m_first->previous;
    if (at != m_first) {
        low.m_first = m_first;
        low.m_first->previous = at->previous;
        at->previous->next = nullptr;
    }
    if (at->next != nullptr) {
        high.m_first = at->next;
        high.m_first->previous = last;
    }
    m_first = kNoNode;
    FreeNode(at);
}

void PencilEdgeList::TakeFront(PencilEdgeList& other)
{
    if (other.Empty())
        return;
    if (!Empty()) {
        PencilEdgeNode* last = m_first->previous;
        PencilEdgeNode* otherLast = other.m_first->previous;
        otherLast->next = m_first;
        m_first->previous = otherLast;
        // Putting A B before C D leaves A's previous at D and C's at B. The two lists must be
        // different ones.
        other.m_first->previous = last;
    }
    m_first = other.m_first;
    other.m_first = kNoNode;
}

void PencilEdgeList::TakeBack(PencilEdgeList& other)
{
    if (other.Empty())
        return;
    if (Empty()) {
        m_first = other.m_first;
    } else {
        PencilEdgeNode* last = m_first->previous;
        // Saved before other's first node has its previous redirected to this list's last.
        PencilEdgeNode* otherLast = other.m_first->previous;
        last->next = other.m_first;
        other.m_first->previous = last;
        m_first->previous = otherLast;
    }
    other.m_first = kNoNode;
}

std::int32_t PencilEdgeList::Count() const
{
    std::int32_t n = 0;
    if (!Empty())
        for (const PencilEdgeNode* node = m_first; node != nullptr; node = node->next)
            ++n;
    return n;
}
