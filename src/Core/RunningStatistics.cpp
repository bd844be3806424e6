/*
 * Folds each added value into the bounds, sum and list, with the count marking the first.
 */
#include "Core/RunningStatistics.h"

void RunningStatistics::Add(double value)
{
    if (m_count == 0) {
        m_minimum = value;
        m_maximum = value;
    } else if (!(value >= m_minimum)) {
        m_minimum = value;
    } else if (value > m_maximum) {
        m_maximum = value;
    }
    m_sum += value;
    m_values.push_back(value);
    ++m_count;
}
