#pragma once
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>

#include "Core/HeapContainers.h"

// An append-only sequence of a diagram's elements on a private heap. The
// elements stand in chunks of a fixed count, filled in order and never
// moved, so a pointer to one stays valid until Clear, and walking the
// sequence reads memory in order: a node list scatters the diagram's lists
// among each other, and the passes over a diagram too large for the caches
// then wait on memory for most of their elements. One thread, as the heap.
template <class T> class TVoiChunks
{
    // Chunks double from the first up to the largest, so that the many short
    // loops of a pocket with islands take little room and a long list few
    // chunks.
    static constexpr std::size_t kFirstChunk = 8;  // elements
    static constexpr std::size_t kLargestChunk = 512;

    struct SChunk
    {
        T* elements;
        std::size_t capacity;
    };

    template <class Owner, class Value> class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        Iterator(Owner* owner, std::size_t chunk, std::size_t offset)
            : m_owner(owner), m_chunk(chunk), m_offset(offset)
        {
        }
        reference operator*() const { return m_owner->m_chunks[m_chunk].elements[m_offset]; }
        pointer operator->() const { return &**this; }
        Iterator& operator++()
        {
            if (++m_offset == m_owner->m_chunks[m_chunk].capacity) {
                ++m_chunk;
                m_offset = 0;
            }
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const
        {
            return m_chunk == other.m_chunk && m_offset == other.m_offset;
        }

    private:
        Owner* m_owner = nullptr;
        std::size_t m_chunk = 0;
        std::size_t m_offset = 0;
    };

public:
    using iterator = Iterator<TVoiChunks, T>;
    using const_iterator = Iterator<const TVoiChunks, const T>;

    TVoiChunks() = default;
    TVoiChunks(const TVoiChunks&) = delete;
    TVoiChunks& operator=(const TVoiChunks&) = delete;
    TVoiChunks(TVoiChunks&& other) noexcept
        : m_allocator(other.m_allocator), m_chunks(std::move(other.m_chunks)),
          m_size(std::exchange(other.m_size, 0)), m_fill(std::exchange(other.m_fill, 0))
    {
        other.m_chunks.clear();
    }
    // Keeps its own heap: takes the chunks when the heaps are the same, else
    // moves the elements across.
    TVoiChunks& operator=(TVoiChunks&& other) noexcept(false)
    {
        if (this == &other)
            return *this;
        Clear();
        if (m_allocator == other.m_allocator) {
            std::swap(m_chunks, other.m_chunks);
            m_size = std::exchange(other.m_size, 0);
            m_fill = std::exchange(other.m_fill, 0);
            return *this;
        }
        for (T& element : other)
            emplace_back(std::move(element));
        other.Clear();
        return *this;
    }
    ~TVoiChunks() { Clear(); }

    template <class... Args> T& emplace_back(Args&&... args)
    {
        if (m_chunks.empty() || m_fill == m_chunks.back().capacity) {
            const std::size_t capacity =
                m_chunks.empty() ? kFirstChunk
                                 : std::min(2 * m_chunks.back().capacity, kLargestChunk);
            T* elements = m_allocator.allocate(capacity);
            try {
                m_chunks.push_back({elements, capacity});
            } catch (...) {
                m_allocator.deallocate(elements, capacity);
                throw;
            }
            m_fill = 0;
        }
        T* slot = m_chunks.back().elements + m_fill;
        std::construct_at(slot, std::forward<Args>(args)...);
        ++m_fill;
        ++m_size;
        return *slot;
    }
    void push_back(const T& value) { emplace_back(value); }

    // Destroys every element and returns every chunk to the heap.
    void Clear() noexcept
    {
        for (T& element : *this)
            std::destroy_at(&element);
        for (const SChunk& chunk : m_chunks)
            m_allocator.deallocate(chunk.elements, chunk.capacity);
        m_chunks.clear();
        m_size = 0;
        m_fill = 0;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& back() { return m_chunks.back().elements[m_fill - 1]; }
    const T& back() const { return m_chunks.back().elements[m_fill - 1]; }

    iterator begin() { return {this, 0, 0}; }
    iterator end() { return EndOf<iterator>(this); }
    const_iterator begin() const { return {this, 0, 0}; }
    const_iterator end() const { return EndOf<const_iterator>(this); }

private:
    // Where the next element goes: past the last chunk when it is full.
    template <class It, class Owner> static It EndOf(Owner* owner)
    {
        if (owner->m_chunks.empty())
            return {owner, 0, 0};
        if (owner->m_fill == owner->m_chunks.back().capacity)
            return {owner, owner->m_chunks.size(), 0};
        return {owner, owner->m_chunks.size() - 1, owner->m_fill};
    }

    HeapAllocator<T> m_allocator;
    TArray<SChunk> m_chunks;
    std::size_t m_size = 0;
    std::size_t m_fill = 0;  // elements in the last chunk
};
