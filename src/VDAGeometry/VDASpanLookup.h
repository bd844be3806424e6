#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "Core/HeapContainers.h"

// The span of a breakpoint list that a parameter falls in, with the bracket
// of the last answer kept for the next call: a row of parameters in one span
// costs no search, another span costs a halving search, never a scan.
struct SVDASpanCache
{
    std::int32_t lo = 0;
    std::int32_t hi = 0;
};

struct SVDASpan
{
    std::int32_t index;  // the span's first breakpoint
    double t;            // local parameter, 0 at the span's start and 1 at its end
    double length;       // 0 for a span of no length, whose t is 0
};

// n spans over breakpoints[0 .. n] (the list holds at least n + 1 values).
// Parameters before the first span use it and those at or after the last
// breakpoint the last span, with t outside [0, 1].
inline SVDASpan FindVDASpan(const std::vector<double>& breakpoints, std::int32_t n, double x,
                            SVDASpanCache& cache)
{
    const auto at = [&](std::int32_t i) { return breakpoints[static_cast<std::size_t>(i)]; };
    if (!(cache.lo < cache.hi && cache.hi <= n && at(cache.lo) <= x && x < at(cache.hi))) {
        cache.lo = 0;
        cache.hi = n;
        while (cache.hi >= cache.lo + 2) {
            const std::int32_t mid = (cache.lo + cache.hi) / 2;
            if (x >= at(mid))
                cache.lo = mid;
            else
                cache.hi = mid;
        }
    }
    const double start = at(cache.lo);
    const double length = at(cache.hi) - start;
    if (cache.lo == cache.hi || !(length != 0))
        return {cache.lo, 0, 0};
    return {cache.lo, (x - start) / length, length};
}

// As FindVDASpan; side -1 at an inner breakpoint takes the span that ends
// there, at t = 1.
inline SVDASpan FindVDASpanSided(const std::vector<double>& breakpoints, std::int32_t n, double x,
                                 std::int32_t side, SVDASpanCache& cache)
{
    const SVDASpan span = FindVDASpan(breakpoints, n, x, cache);
    const auto i = static_cast<std::size_t>(span.index);
    if (side != -1 || span.index == 0 || x != breakpoints[i])
        return span;
    const double length = breakpoints[i] - breakpoints[i - 1];
    if (!(length != 0))
        return {span.index - 1, 0, 0};
    return {span.index - 1, 1, length};
}

// Whether the lists of a polynomial piece hold what its order says.
inline bool HoldsOrder(const std::vector<double>& coefficients, std::int64_t needed)
{
    return needed <= 0 || static_cast<std::int64_t>(coefficients.size()) >= needed;
}

// Whether breakpoints 0 .. count of a list that holds them are numbers that
// never fall. The halving search and the ranges built on them need them in
// order: a file's falling values would give a range that runs backwards.
inline bool VDABreakpointsInOrder(const std::vector<double>& breakpoints, std::int32_t count)
{
    for (std::int32_t i = 0; i <= count; ++i) {
        const double value = breakpoints[static_cast<std::size_t>(i)];
        if (!std::isfinite(value) ||
            (i > 0 && value < breakpoints[static_cast<std::size_t>(i - 1)]))
            return false;
    }
    return true;
}

// Breakpoints 0 .. count of a list that holds them.
inline void CopyVDABreakpoints(const std::vector<double>& parameters, std::int32_t count,
                               TArray<double>& list)
{
    list.assign(parameters.begin(), parameters.begin() + count + 1);
}
