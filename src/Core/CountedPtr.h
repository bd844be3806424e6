#pragma once
#include <atomic>
#include <cstdint>
#include <list>
#include <utility>

// Shares one heap object among several holders and deletes it, through its
// virtual destructor, with the last one. The count lives in a block of its own
// and is atomic, so holders of one object may be copied and released on
// different threads; the object itself is not guarded.
template <class T> class CountedPtr
{
public:
    CountedPtr() = default;
    // Takes ownership of object (which may be null) with a new count of 1.
    explicit CountedPtr(T* object) : m_object(object), m_count(new std::atomic<std::int32_t>(1)) {}
    CountedPtr(const CountedPtr& other) : m_object(other.m_object), m_count(other.m_count)
    {
        AddOne();
    }
    CountedPtr(CountedPtr&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr)),
          m_count(std::exchange(other.m_count, nullptr))
    {
    }
    ~CountedPtr() { Release(); }

    CountedPtr& operator=(const CountedPtr& other)
    {
        if (this == &other)
            return *this;
        other.AddOne();
        Release();
        m_object = other.m_object;
        m_count = other.m_count;
        return *this;
    }
    CountedPtr& operator=(CountedPtr&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_object = std::exchange(other.m_object, nullptr);
            m_count = std::exchange(other.m_count, nullptr);
        }
        return *this;
    }

    // Lets go of this holder's share and holds nothing.
    void Reset()
    {
        Release();
        m_object = nullptr;
        m_count = nullptr;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // Number of holders sharing the object; 0 for a holder without a count.
    std::int32_t UseCount() const { return m_count ? m_count->load(std::memory_order_relaxed) : 0; }

private:
    void AddOne() const
    {
        if (m_count)
            m_count->fetch_add(1, std::memory_order_relaxed);
    }
    void Release()
    {
        if (!m_count || m_count->fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        delete m_count;
        delete m_object;
    }

    T* m_object = nullptr;
    std::atomic<std::int32_t>* m_count = nullptr;
};

// A list that owns counted holders, as the database, the macro environment and
// each input file keep them.
template <class T> class CountedPtrList : public std::list<CountedPtr<T>>
{
public:
    // Releases the holders from the first to the last and leaves the list empty.
    void Clear()
    {
        while (!this->empty())
            this->pop_front();
    }
};
