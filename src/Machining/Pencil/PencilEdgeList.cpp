#include "Machining/Pencil/PencilEdgeList.h"

#include "Core/HeapContainers.h"
#include "Core/ThreadHeap.h"

PencilEdgeNode kNoNodeSentinel;
PencilEdgeNode kOpenNoRecordSentinel;
PencilEdgeNode kClosedNoRecordSentinel;
PencilEdgeNode kCrossingOpenSentinel;
PencilEdgeNode kCrossingClosedSentinel;
PencilEdgeNode kNoPartnerSentinel;

PencilEdgeList::PencilEdgeList() : m_heap(GetThreadHeap()), m_first(kNoNode), m_last(nullptr) {}

PencilEdgeList::~PencilEdgeList()
{
    Clear();
}

PencilEdgeList::PencilEdgeList(PencilEdgeList&& other) noexcept
    : m_heap(other.m_heap), m_first(other.m_first), m_last(other.m_last)
{
    other.m_first = kNoNode;
    other.m_last = nullptr;
}

PencilEdgeList& PencilEdgeList::operator=(PencilEdgeList&& other) noexcept
{
    if (this != &other) {
        Clear();
        m_heap = other.m_heap;
        m_first = other.m_first;
        m_last = other.m_last;
        other.m_first = kNoNode;
        other.m_last = nullptr;
    }
    return *this;
}

PencilEdgeNode* PencilEdgeList::NewNode(void* data, PencilEdgeNode* left, PencilEdgeNode* right)
{
    void* block = AllocateHeapBlock(m_heap, sizeof(PencilEdgeNode));
    auto* node = new (block) PencilEdgeNode;
    node->data = data;
    node->left = left;
    node->right = right;
    return node;
}

void PencilEdgeList::FreeNode(PencilEdgeNode* node)
{
    node->~PencilEdgeNode();
    FreeHeapBlock(m_heap, node, sizeof(PencilEdgeNode));
}

void PencilEdgeList::LinkBefore(PencilEdgeNode* node, PencilEdgeNode* position)
{
    if (Empty()) {
        node->next = node->previous = nullptr;
        m_first = m_last = node;
        return;
    }
    if (position == kNoNode) {
        node->previous = m_last;
        node->next = nullptr;
        m_last->next = node;
        m_last = node;
        return;
    }
    node->next = position;
    node->previous = position->previous;
    if (position->previous != nullptr)
        position->previous->next = node;
    else
        m_first = node;
    position->previous = node;
}

PencilEdgeNode* PencilEdgeList::Insert(PencilEdgeNode* position, void* data)
{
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
    for (PencilEdgeNode* node = m_first; node != nullptr;) {
        PencilEdgeNode* next = node->next;
        FreeNode(node);
        node = next;
    }
    m_first = kNoNode;
    m_last = nullptr;
}

void PencilEdgeList::Remove(PencilEdgeNode*& link)
{
    if (link == kOpenNoRecord || link == kClosedNoRecord || link == kNoNode) {
        link = kNoNode;
        return;
    }
    PencilEdgeNode* node = link;
    if (node->previous != nullptr)
        node->previous->next = node->next;
    else
        m_first = node->next != nullptr ? node->next : kNoNode;
    if (node->next != nullptr)
        node->next->previous = node->previous;
    else
        m_last = node->previous;
    if (m_first == kNoNode)
        m_last = nullptr;
    FreeNode(node);
    link = kNoNode;
}

void PencilEdgeList::CutAt(PencilEdgeNode* at, PencilEdgeList& low, PencilEdgeList& high)
{
    if (at->previous != nullptr) {
        low.m_first = m_first;
        low.m_last = at->previous;
        low.m_last->next = nullptr;
    }
    if (at->next != nullptr) {
        high.m_first = at->next;
        high.m_first->previous = nullptr;
        high.m_last = m_last;
    }
    m_first = kNoNode;
    m_last = nullptr;
    FreeNode(at);
}

void PencilEdgeList::TakeFront(PencilEdgeList& other)
{
    if (other.Empty())
        return;
    if (Empty()) {
        m_first = other.m_first;
        m_last = other.m_last;
    } else {
        other.m_last->next = m_first;
        m_first->previous = other.m_last;
        m_first = other.m_first;
    }
    other.m_first = kNoNode;
    other.m_last = nullptr;
}

void PencilEdgeList::TakeBack(PencilEdgeList& other)
{
    if (other.Empty())
        return;
    if (Empty()) {
        m_first = other.m_first;
        m_last = other.m_last;
    } else {
        m_last->next = other.m_first;
        other.m_first->previous = m_last;
        m_last = other.m_last;
    }
    other.m_first = kNoNode;
    other.m_last = nullptr;
}

std::int32_t PencilEdgeList::Count() const
{
    std::int32_t n = 0;
    if (!Empty())
        for (const PencilEdgeNode* node = m_first; node != nullptr; node = node->next)
            ++n;
    return n;
}
