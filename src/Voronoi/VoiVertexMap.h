#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "Voronoi/VoiDiagram.h"

// Values by diagram vertex, by open addressing, with room for an expected
// count of keys taken at once: the many lookups of a pass over a large
// diagram then neither allocate an entry each nor follow a node pointer.
// Lookups only, so nothing depends on where a key lands.
template <class Value> class TVoiVertexMap
{
public:
    explicit TVoiVertexMap(std::size_t keys)
    {
        std::size_t capacity = 16;
        while (capacity < 2 * keys + 2)
            capacity *= 2;
        m_slots.assign(capacity, SSlot{});
        m_mask = capacity - 1;
    }

    Value* Find(const VoiVertex* key)
    {
        SSlot& slot = SlotOf(key);
        return slot.key ? &slot.value : nullptr;
    }

    // The value of key, value-initialised when new.
    Value& operator[](const VoiVertex* key)
    {
        if (2 * (m_count + 1) > m_slots.size())
            Grow();
        SSlot& slot = SlotOf(key);
        if (!slot.key) {
            slot.key = key;
            ++m_count;
        }
        return slot.value;
    }

private:
    struct SSlot
    {
        const VoiVertex* key = nullptr;
        Value value{};
    };

    SSlot& SlotOf(const VoiVertex* key)
    {
        for (std::size_t i = Home(key);; i = (i + 1) & m_mask)
            if (m_slots[i].key == key || !m_slots[i].key)
                return m_slots[i];
    }

    void Grow()
    {
        std::vector<SSlot> old(2 * m_slots.size());
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        for (SSlot& slot : old)
            if (slot.key)
                SlotOf(slot.key) = std::move(slot);
    }

    std::size_t Home(const VoiVertex* key) const
    {
        // Fibonacci hashing: element addresses step by their size, so their
        // low bits alone would crowd a few slots.
        const std::uint64_t h = reinterpret_cast<std::uintptr_t>(key) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> 32) & m_mask;
    }

    std::vector<SSlot> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_count = 0;
};
