#pragma once
#include <cstddef>
#include <cstdint>

#include "Core/HeapContainers.h"
#include "Geometry/ParameterResults.h"

// Intervals sorted by low, pairwise disjoint and not touching once built by
// Add: covered parameter ranges of a span. On the private heap of the thread
// that makes it, and used by that thread only.
class IntervalList : public TArray<SInterval>
{
public:
    using TArray<SInterval>::TArray;

    // Merges [a, b] (a <= b) with every interval it overlaps or touches, or
    // inserts it at its place; whether the list changed.
    bool Add(const SInterval& interval);
    // Index of the first interval whose high is >= x; the size when none.
    std::size_t LowerBound(double x) const;
    // Index of the longest interval, the earliest on ties; -1 when empty.
    int LongestIndex() const;
};

// Fills out with the stretches inside exactly one of a and b; stretches that
// meet at a common end come out joined.
void IntervalListXor(IntervalList& out, const IntervalList& a, const IntervalList& b);

// The data a fibre interval carries at one end.
struct SIntervalEnd
{
    float first, second;
};

// A 40-byte float interval with data at each end and bytes that stay with it.
struct SFloatInterval
{
    float low, high;
    SIntervalEnd lowContact, highContact;
    std::int32_t extra[4];
};
static_assert(sizeof(SFloatInterval) == 40);

// Float intervals kept like IntervalList: merging an interval keeps the end
// data of whichever interval gives each end. Record needs float low and high
// and the end data lowContact and highContact.
template <class Record> class FloatIntervalListOf : public TArray<Record>
{
public:
    using TArray<Record>::TArray;

    bool Add(const Record& interval);
    std::size_t LowerBound(float x) const;
};
using FloatIntervalList = FloatIntervalListOf<SFloatInterval>;

namespace interval_detail {
// First index whose high is >= x in a list sorted by high.
template <class List, class Value> std::size_t LowerBoundByHigh(const List& list, Value x)
{
    std::size_t lo = 0;
    std::size_t hi = list.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (list[mid].high < x)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The merging insertion of both lists: takeLow(target, source) and
// takeHigh(target, source) move one end (and its data) across.
template <class List, class Record, class TakeLow, class TakeHigh>
bool MergeInterval(List& list, const Record& r, TakeLow takeLow, TakeHigh takeHigh)
{
    if (list.empty()) {
        list.push_back(r);
        return true;
    }
    const std::size_t i = LowerBoundByHigh(list, r.low);
    if (i == list.size() || list[i].low > r.high) {
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), r);
        return true;
    }
    bool changed = false;
    if (r.low < list[i].low) {
        takeLow(list[i], r);
        changed = true;
    }
    while (i + 1 < list.size() && list[i + 1].low <= r.high) {
        takeHigh(list[i], list[i + 1]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i + 1));
        changed = true;
    }
    if (r.high > list[i].high) {
        takeHigh(list[i], r);
        return true;
    }
    return changed;
}
}  // namespace interval_detail

template <class Record> bool FloatIntervalListOf<Record>::Add(const Record& interval)
{
    return interval_detail::MergeInterval(
        *this, interval,
        [](Record& target, const Record& source) {
            target.low = source.low;
            target.lowContact = source.lowContact;
        },
        [](Record& target, const Record& source) {
            target.high = source.high;
            target.highContact = source.highContact;
        });
}

template <class Record> std::size_t FloatIntervalListOf<Record>::LowerBound(float x) const
{
    return interval_detail::LowerBoundByHigh(*this, x);
}
