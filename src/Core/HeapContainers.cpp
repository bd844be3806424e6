/*
 * Takes and returns container blocks through the given heap, or malloc and free without one; both
 * calls must name the same heap.
 */
#include "Core/HeapContainers.h"

#include <cstdlib>

void* AllocateHeapBlock(CThreadHeap* heap, std::size_t bytes)
{
    if (heap)
        return heap->Allocate(bytes);
    void* block = std::malloc(bytes);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void FreeHeapBlock(CThreadHeap* heap, void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    if (heap)
        heap->Free(block, bytes);
    else
        std::free(block);
}
