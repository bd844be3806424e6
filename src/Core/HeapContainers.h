#pragma once
#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <list>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Core/ThreadHeap.h"

// Blocks of the containers below: from the heap when there is one, else from
// the C run-time heap. The size given back is always the size of the block.
void* AllocateHeapBlock(CThreadHeap* heap, std::size_t bytes);
void FreeHeapBlock(CThreadHeap* heap, void* block, std::size_t bytes) noexcept;

// Binds a container to a private heap (null: the C run-time heap). A container
// stays on the heap it was made on for its whole life: copies of it use the
// same heap and assignment and swap never move a heap between containers. The
// heap is not serialised, so only its own thread may use such a container.
template <class T> class HeapAllocator
{
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::false_type;
    using propagate_on_container_swap = std::false_type;
    using is_always_equal = std::false_type;

    HeapAllocator() : m_heap(GetThreadHeap()) {}  // the calling thread's heap
    explicit HeapAllocator(CThreadHeap* heap) noexcept : m_heap(heap) {}
    template <class U> HeapAllocator(const HeapAllocator<U>& other) noexcept : m_heap(other.Heap())
    {
    }

    T* allocate(std::size_t n)
    {
        static_assert(alignof(T) <= CThreadHeap::kGranule,
                      "private heap blocks are 8-byte aligned");
        if (n == 0)
            return nullptr;
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(AllocateHeapBlock(m_heap, n * sizeof(T)));
    }
    void deallocate(T* block, std::size_t n) noexcept
    {
        FreeHeapBlock(m_heap, block, n * sizeof(T));
    }

    CThreadHeap* Heap() const noexcept { return m_heap; }

    template <class U> bool operator==(const HeapAllocator<U>& other) const noexcept
    {
        return m_heap == other.Heap();
    }

private:
    CThreadHeap* m_heap;
};

namespace heap_containers {
// Whether the count of a range can be taken before its elements are read.
template <class It>
concept MultiPass = std::forward_iterator<It> ||
    std::derived_from<typename std::iterator_traits<It>::iterator_category,
                      std::forward_iterator_tag>;

// Exchanges the contents of two containers of one kind while each keeps its
// heap: blocks are handed over when the heaps are the same, elements moved
// across otherwise (the standard swap is undefined for unequal allocators).
template <class Container> void SwapContents(Container& a, Container& b)
{
    if (a.get_allocator() == b.get_allocator()) {
        a.swap(b);
        return;
    }
    Container held(std::move(a), a.get_allocator());
    a = std::move(b);
    b = std::move(held);
}
}  // namespace heap_containers

// A vector on a private heap. When an insertion of n elements does not fit,
// the capacity grows to the size plus the larger of the size and n, so a run
// of single insertions doubles it and a large insertion takes exactly what it
// needs. A failed insertion leaves the array as it was.
template <class T> class TArray : public std::vector<T, HeapAllocator<T>>
{
    using Base = std::vector<T, HeapAllocator<T>>;

public:
    using typename Base::const_iterator;
    using typename Base::iterator;
    using typename Base::size_type;

    using Base::Base;
    using Base::operator=;
    TArray() = default;

    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    template <class... Args> T& emplace_back(Args&&... args)
    {
        return *emplace(this->cend(), std::forward<Args>(args)...);
    }
    template <class... Args> iterator emplace(const_iterator pos, Args&&... args)
    {
        return Insert(pos, 1, [&](Base& target, const_iterator at) {
            target.emplace(at, std::forward<Args>(args)...);
        });
    }
    iterator insert(const_iterator pos, const T& value) { return emplace(pos, value); }
    iterator insert(const_iterator pos, T&& value) { return emplace(pos, std::move(value)); }
    iterator insert(const_iterator pos, size_type count, const T& value)
    {
        return Insert(pos, count,
                      [&](Base& target, const_iterator at) { target.insert(at, count, value); });
    }
    template <std::input_iterator It> iterator insert(const_iterator pos, It first, It last)
    {
        if constexpr (heap_containers::MultiPass<It>) {
            const auto count = static_cast<size_type>(std::distance(first, last));
            return Insert(pos, count,
                          [&](Base& target, const_iterator at) { target.insert(at, first, last); });
        } else {
            // A single pass does not tell the count before the elements are read.
            TArray read(first, last, this->get_allocator());
            return insert(pos, std::make_move_iterator(read.begin()),
                          std::make_move_iterator(read.end()));
        }
    }
    iterator insert(const_iterator pos, std::initializer_list<T> values)
    {
        return insert(pos, values.begin(), values.end());
    }

    void resize(size_type count)
    {
        Resize(count, [](Base& target, size_type size) { target.resize(size); });
    }
    void resize(size_type count, const T& value)
    {
        Resize(count, [&](Base& target, size_type size) { target.resize(size, value); });
    }

    // Above the capacity: exactly the requested capacity; below it: nothing.
    void reserve(size_type capacity)
    {
        if (capacity > this->max_size())
            throw std::length_error("vector");
        Base::reserve(capacity);
    }

    void swap(TArray& other) { heap_containers::SwapContents<Base>(*this, other); }
    friend void swap(TArray& a, TArray& b) { a.swap(b); }

private:
    // Inserts count elements at pos through fill(target, at), which writes them
    // into target at at; grows the block first when they do not fit.
    template <class Fill> iterator Insert(const_iterator pos, size_type count, Fill&& fill)
    {
        const auto index = static_cast<size_type>(pos - this->cbegin());
        if (count <= this->capacity() - this->size()) {
            fill(static_cast<Base&>(*this), pos);
            return this->begin() + index;
        }
        Base grown(this->get_allocator());
        grown.reserve(GrownCapacity(count));
        // The new elements are built first: they may be copies of elements of
        // this array, and a failure while building them must leave it intact.
        fill(grown, grown.cend());
        grown.insert(grown.begin(), Take(this->begin()), Take(this->begin() + index));
        grown.insert(grown.end(), Take(this->begin() + index), Take(this->end()));
        Base::swap(grown);
        return this->begin() + index;
    }

    template <class Fill> void Resize(size_type count, Fill&& fill)
    {
        const size_type size = this->size();
        if (count <= size) {
            Base::resize(count);
            return;
        }
        Insert(this->cend(), count - size,
               [&](Base& target, const_iterator) { fill(target, target.size() + count - size); });
    }

    size_type GrownCapacity(size_type count) const
    {
        const size_type size = this->size();
        if (count > this->max_size() - size)
            throw std::length_error("vector");
        return std::min(size + std::max(size, count), this->max_size());
    }

    // Elements change blocks by moving unless a move could fail half-way and
    // a copy can be made instead.
    static auto Take(iterator it)
    {
        if constexpr (std::is_nothrow_move_constructible_v<T> || !std::is_copy_constructible_v<T>)
            return std::make_move_iterator(it);
        else
            return it;
    }
};

// A doubly linked list on a private heap; every node is one block. Splicing
// between lists of two heaps moves the elements into new nodes on the target's
// heap and returns the old nodes to their own.
template <class T> class TList : public std::list<T, HeapAllocator<T>>
{
    using Base = std::list<T, HeapAllocator<T>>;

public:
    using typename Base::const_iterator;

    using Base::Base;
    using Base::operator=;
    TList() = default;
    TList(const TList&) = default;
    TList(TList&&) = default;
    TList& operator=(const TList&) = default;
    TList& operator=(TList&&) = default;
    virtual ~TList() { Clear(); }

    // Returns every node to the heap.
    void Clear() { Base::clear(); }

    void splice(const_iterator pos, TList& other)
    {
        splice(pos, other, other.cbegin(), other.cend());
    }
    void splice(const_iterator pos, TList&& other) { splice(pos, other); }
    void splice(const_iterator pos, TList& other, const_iterator it)
    {
        splice(pos, other, it, std::next(it));
    }
    void splice(const_iterator pos, TList&& other, const_iterator it) { splice(pos, other, it); }
    void splice(const_iterator pos, TList&& other, const_iterator first, const_iterator last)
    {
        splice(pos, other, first, last);
    }
    void splice(const_iterator pos, TList& other, const_iterator first, const_iterator last)
    {
        if (this->get_allocator() == other.get_allocator()) {
            Base::splice(pos, other, first, last);
            return;
        }
        // Built completely before anything is taken from the source, so a
        // failure leaves both lists as they were.
        Base moved(this->get_allocator());
        for (auto it = other.erase(first, first); it != last; ++it)
            moved.push_back(std::move_if_noexcept(*it));
        other.erase(first, last);
        Base::splice(pos, moved);
    }

    void merge(TList& other) { merge(other, std::less<>()); }
    template <class Compare> void merge(TList& other, Compare compare)
    {
        if (this->get_allocator() == other.get_allocator()) {
            Base::merge(other, compare);
            return;
        }
        TList moved(this->get_allocator());
        moved.splice(moved.cend(), other);
        Base::merge(moved, compare);
    }

    void swap(TList& other) { heap_containers::SwapContents<Base>(*this, other); }
    friend void swap(TList& a, TList& b) { a.swap(b); }
};

// A hash set of integers or entity keys on a private heap: nodes and bucket
// array both come from its heap. Made with a hint of 100 buckets and a
// maximum load factor of 1.
template <class Key = std::int32_t>
class HashTable
    : public std::unordered_set<Key, std::hash<Key>, std::equal_to<Key>, HeapAllocator<Key>>
{
    using Base = std::unordered_set<Key, std::hash<Key>, std::equal_to<Key>, HeapAllocator<Key>>;

public:
    static constexpr std::size_t kBucketHint = 100;

    HashTable() : HashTable(GetThreadHeap()) {}
    explicit HashTable(CThreadHeap* heap)
        : Base(kBucketHint, std::hash<Key>(), std::equal_to<Key>(), HeapAllocator<Key>(heap))
    {
    }

    using Base::insert;
    // Grows the buckets once for the count that will result, not step by step.
    template <class It> void insert(It first, It last)
    {
        if constexpr (heap_containers::MultiPass<It>)
            this->reserve(this->size() + static_cast<std::size_t>(std::distance(first, last)));
        Base::insert(first, last);
    }
    void insert(std::initializer_list<Key> keys) { insert(keys.begin(), keys.end()); }
};
