#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

// A 16-byte sort record: a key and 8 bytes of payload (an index, a second
// value, a pointer).
struct SRecord16
{
    double key;
    std::uint64_t payload;
};

// Keys in ascending order, NaN after every number: a NaN key in a plain
// comparison sort breaks the ordering the sort relies on.
inline bool Record16KeyLess(double a, double b)
{
    return a < b || (!std::isnan(a) && std::isnan(b));
}

template <class Record> double Record16Key(const Record& record)
{
    if constexpr (requires { record.key; })
        return static_cast<double>(record.key);
    else
        return static_cast<double>(record.first);
}

// Sorts 16-byte records {double key, payload} by key, records of equal keys
// in the order given (the level tables order ties by their payload index
// this way). Records are SRecord16 or any 16-byte record whose key is its
// member key or first. Allocates a merge buffer from the default heap.
template <class Record>
requires(sizeof(Record) == 16) void SortRecords16(std::span<Record> records)
{
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return Record16KeyLess(Record16Key(a), Record16Key(b));
    });
}
