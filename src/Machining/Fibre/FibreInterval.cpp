#include "Machining/Fibre/FibreInterval.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr std::uint32_t kContactBits = ~kNoContactCode;

SFibreInterval Gap(float low, float high, const SCutterContact& lowContact,
                   const SCutterContact& highContact)
{
    return {low, high, lowContact, highContact, 0, 0, kNoLoop, kNoLoop};
}
}  // namespace

void FibreIntervalList::Invert(const SFibreExtent& extent, bool clear)
{
    float c = extent.start;
    SCutterContact carry = extent.startContact;
    const auto taken = [clear](SCutterContact contact) {
        if (clear)
            contact.code &= kContactBits;
        return contact;
    };
    std::size_t first = 0;
    // An interval from the very start leaves no gap before it.
    if (!empty() && front().low == c) {
        c = front().high;
        carry = front().highContact;
        first = 1;
    }
    std::size_t out = 0;
    for (std::size_t i = first; i < size(); ++i) {
        const SFibreInterval interval = (*this)[i];
        (*this)[out++] = Gap(c, interval.low, carry, taken(interval.lowContact));
        carry = taken(interval.highContact);
        c = interval.high;
    }
    resize(out);
    if (c < extent.end)
        push_back(Gap(c, extent.end, carry, extent.endContact));
}

float FibreIntervalList::FillGapsById(std::span<const FibreLoopEntry> loops, bool byDefault,
                                      const SFibreExtent& extent)
{
    const auto passes = [&](std::int32_t loop) {
        if (loop == kLoopAtFibreEnd)
            return false;
        const bool listed =
            std::any_of(loops.begin(), loops.end(),
                        [loop](const FibreLoopEntry& e) { return e.first == loop; });
        return listed != byDefault;
    };
    const SCutterContact none{0, kNoContactCode};
    TArray<SFibreInterval> fills{HeapAllocator<SFibreInterval>(get_allocator().Heap())};
    float open = 0;
    const auto consider = [&](float low, float high, std::int32_t loop) {
        if (passes(loop))
            fills.push_back({low, high, none, none, 0, 0, kNoLoop, kNoLoop});
        else
            open += high - low;
    };
    if (empty()) {
        consider(extent.start, extent.end, firstLoop);
    } else {
        consider(extent.start, front().low, firstLoop);
        for (std::size_t i = 1; i < size(); ++i)
            consider((*this)[i - 1].high, (*this)[i].low, (*this)[i - 1].highLoop);
        consider(back().high, extent.end, lastLoop);
    }
    for (const SFibreInterval& fill : fills)
        Add(fill);
    return open;
}

void FibreIntervalList::AddNearestGapDistance(double& sum, const SFibreExtent& extent, double& best,
                                              float p, bool inGaps) const
{
    const std::size_t i = LowerBound(p);
    const bool inGap = i == size() || p < (*this)[i].low;
    // In the other kind of stretch the sum stays the distance across: a point
    // of the other level inside this level's covered stretch lies on its
    // region, which is what lets a boundary point measure 0 here.
    if (inGap != inGaps) {
        if (best == -1 || sum < best)
            best = sum;
        return;
    }
    double a = 0;
    double b = 0;
    if (inGap) {
        a = i == 0 ? extent.start : (*this)[i - 1].high;
        b = i == size() ? extent.end : (*this)[i].low;
    } else {
        a = (*this)[i].low;
        b = (*this)[i].high;
    }
    const double d = std::min(std::abs(p - a), std::abs(b - p));
    sum += d * d;
    if (best == -1 || sum < best)
        best = sum;
}
