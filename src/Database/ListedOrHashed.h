#pragma once
#include <cstddef>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

// A table of values by integral key for keys that mostly run from low
// numbers up, as archive indices and entity keys do: the keys up to a limit
// set once are a list, any other key is hashed. A list of a hundred
// thousand entries costs one allocation where a hash table costs one a key,
// to make and to free again.
template <class TKey, class TValue> class CListedOrHashed
{
    static_assert(std::is_integral_v<TKey>);

public:
    // Lists the keys up to highest from now on, the ones set before
    // included, when a list that long is worth its room for the keys it
    // will hold: no more than twice their number, and a little.
    void ListUpTo(std::size_t highest, std::size_t keys)
    {
        if (highest > 2 * keys + 1024)
            return;
        m_listed.assign(highest + 1, std::nullopt);
        for (auto known = m_hashed.begin(); known != m_hashed.end();) {
            if (IsListed(known->first)) {
                m_listed[Slot(known->first)] = std::move(known->second);
                known = m_hashed.erase(known);
            } else {
                ++known;
            }
        }
    }
    // Null when the key was never set.
    const TValue* Find(TKey key) const
    {
        if (IsListed(key)) {
            const std::optional<TValue>& value = m_listed[Slot(key)];
            return value ? &*value : nullptr;
        }
        const auto known = m_hashed.find(key);
        return known == m_hashed.end() ? nullptr : &known->second;
    }
    // The key's value, made as TValue{} when it was never set.
    TValue& operator[](TKey key)
    {
        if (IsListed(key)) {
            std::optional<TValue>& value = m_listed[Slot(key)];
            if (!value)
                value.emplace();
            return *value;
        }
        return m_hashed[key];
    }

private:
    // Keys below zero wrap round to the top and are never listed.
    static std::size_t Slot(TKey key) { return static_cast<std::make_unsigned_t<TKey>>(key); }
    bool IsListed(TKey key) const
    {
        return static_cast<std::make_unsigned_t<TKey>>(key) < m_listed.size();
    }

    std::vector<std::optional<TValue>> m_listed;
    std::unordered_map<TKey, TValue> m_hashed;
};
