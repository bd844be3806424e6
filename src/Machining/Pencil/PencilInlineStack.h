#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "Core/HeapContainers.h"

// A last-in, first-out stack that keeps its first N entries in place: the
// walks of the net (crossing collection, edge bisection) run for every quad
// a scan examines and rarely go deep, so they take no memory from the heap
// unless they do. One thread.
template <class T, std::size_t N> class CInlineStack
{
public:
    bool empty() const { return m_size == 0; }
    void push(const T& value)
    {
        if (m_size < N)
            m_inline[m_size] = value;
        else
            Spill().push_back(value);
        ++m_size;
    }
    // A new top entry to fill in field by field, and the top read in place:
    // a record copied whole through memory right after it was written piece
    // by piece stalls the load on the pieces' stores.
    T& push()
    {
        ++m_size;
        if (m_size <= N)
            return m_inline[m_size - 1];
        return Spill().emplace_back();
    }
    const T& top() const { return m_size <= N ? m_inline[m_size - 1] : m_spill->back(); }
    void discard()
    {
        --m_size;
        if (m_size >= N)
            m_spill->pop_back();
    }
    T pop()
    {
        --m_size;
        if (m_size < N)
            return m_inline[m_size];
        const T value = m_spill->back();
        m_spill->pop_back();
        return value;
    }

private:
    TArray<T>& Spill()
    {
        if (!m_spill)
            m_spill.emplace();
        return *m_spill;
    }
    std::array<T, N> m_inline;
    std::size_t m_size = 0;
    std::optional<TArray<T>> m_spill;
};
