#pragma once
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
    static constexpr std::size_t kChunk = 256;  // elements; a power of two

    template <class Owner, class Value> class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        Iterator(Owner* owner, std::size_t index) : m_owner(owner), m_index(index) {}
        reference operator*() const { return m_owner->At(m_index); }
        pointer operator->() const { return &m_owner->At(m_index); }
        Iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++m_index;
            return before;
        }
        bool operator==(const Iterator& other) const { return m_index == other.m_index; }

    private:
        Owner* m_owner = nullptr;
        std::size_t m_index = 0;
    };

public:
    using iterator = Iterator<TVoiChunks, T>;
    using const_iterator = Iterator<const TVoiChunks, const T>;

    TVoiChunks() = default;
    TVoiChunks(const TVoiChunks&) = delete;
    TVoiChunks& operator=(const TVoiChunks&) = delete;
    TVoiChunks(TVoiChunks&& other) noexcept
        : m_allocator(other.m_allocator), m_chunks(std::move(other.m_chunks)),
          m_size(std::exchange(other.m_size, 0))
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
        if (m_size == m_chunks.size() * kChunk) {
            T* chunk = m_allocator.allocate(kChunk);
            try {
                m_chunks.push_back(chunk);
            } catch (...) {
                m_allocator.deallocate(chunk, kChunk);
                throw;
            }
        }
        T* slot = m_chunks[m_size / kChunk] + m_size % kChunk;
        std::construct_at(slot, std::forward<Args>(args)...);
        ++m_size;
        return *slot;
    }
    void push_back(const T& value) { emplace_back(value); }

    // Destroys every element and returns every chunk to the heap.
    void Clear() noexcept
    {
        for (std::size_t i = 0; i < m_size; ++i)
            std::destroy_at(&At(i));
        for (T* chunk : m_chunks)
            m_allocator.deallocate(chunk, kChunk);
        m_chunks.clear();
        m_size = 0;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& back() { return At(m_size - 1); }
    const T& back() const { return At(m_size - 1); }

    iterator begin() { return {this, 0}; }
    iterator end() { return {this, m_size}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

    T& At(std::size_t i) { return m_chunks[i / kChunk][i % kChunk]; }
    const T& At(std::size_t i) const { return m_chunks[i / kChunk][i % kChunk]; }

private:
    HeapAllocator<T> m_allocator;
    TArray<T*> m_chunks;
    std::size_t m_size = 0;
};
