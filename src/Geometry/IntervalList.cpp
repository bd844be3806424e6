#include "Geometry/IntervalList.h"

#include <algorithm>

bool IntervalList::Add(const SInterval& interval)
{
    return interval_detail::MergeInterval(
        *this, interval,
        [](SInterval& target, const SInterval& source) { target.low = source.low; },
        [](SInterval& target, const SInterval& source) { target.high = source.high; });
}

std::size_t IntervalList::LowerBound(double x) const
{
    return interval_detail::LowerBoundByHigh(*this, x);
}

int IntervalList::LongestIndex() const
{
    int best = -1;
    for (std::size_t i = 0; i < size(); ++i) {
        const double length = (*this)[i].high - (*this)[i].low;
        if (best < 0 || length > (*this)[best].high - (*this)[best].low)
            best = static_cast<int>(i);
    }
    return best;
}

void IntervalListXor(IntervalList& out, const IntervalList& a, const IntervalList& b)
{
    out.clear();
    // Sweep the end points in order. All ends at one coordinate are taken
    // together: first the lows, then the highs, so that a stretch that goes
    // on through the coordinate stays joined, a point interval still shows,
    // and ends shared by both lists cancel.
    std::size_t ia = 0, ib = 0;  // next interval of each list
    bool inA = false, inB = false;
    bool open = false;
    double start = 0;
    for (;;) {
        const bool moreA = ia < a.size();
        const bool moreB = ib < b.size();
        if (!moreA && !moreB)
            break;
        const double nextA = moreA ? (inA ? a[ia].high : a[ia].low) : 0;
        const double nextB = moreB ? (inB ? b[ib].high : b[ib].low) : 0;
        const double x = !moreA ? nextB : !moreB ? nextA : std::min(nextA, nextB);

        const bool startsA = moreA && !inA && a[ia].low == x;
        const bool startsB = moreB && !inB && b[ib].low == x;
        const bool midA = inA || startsA;
        const bool midB = inB || startsB;
        const bool endsA = moreA && midA && a[ia].high == x;
        const bool endsB = moreB && midB && b[ib].high == x;
        const bool afterA = midA && !endsA;
        const bool afterB = midB && !endsB;

        if (!open && (midA != midB || afterA != afterB)) {
            start = x;
            open = true;
        }
        if (open && afterA == afterB) {
            out.push_back({start, x});
            open = false;
        }
        inA = afterA;
        inB = afterB;
        if (endsA)
            ++ia;
        if (endsB)
            ++ib;
    }
}
