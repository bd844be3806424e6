#pragma once
#include <cstdint>

#include "Core/HeapContainers.h"

// A running statistic of real values: count, minimum, maximum, sum and every
// value in the order added, kept on the calling thread's private heap. Used
// by one thread.
class RunningStatistics
{
public:
    // The first value sets both bounds; a later one not at or above the
    // minimum becomes the minimum (so does a NaN), else one above the maximum
    // becomes the maximum.
    void Add(double value);

    std::uint32_t Count() const { return m_count; }
    double Minimum() const { return m_minimum; }
    double Maximum() const { return m_maximum; }
    double Sum() const { return m_sum; }
    const TArray<double>& Values() const { return m_values; }

private:
    std::uint32_t m_count = 0;
    double m_minimum = 0;
    double m_maximum = 0;
    double m_sum = 0;
    TArray<double> m_values;
};
