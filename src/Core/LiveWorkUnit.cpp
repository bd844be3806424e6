#include "Core/LiveWorkUnit.h"

#include <chrono>
#include <cmath>
#include <iterator>

#include "Core/Exceptions.h"

namespace {
// The bins of a full histogram span the smallest to the largest duration.
constexpr double kBinWidthShare = 1.0 / LiveWorkUnitTiming::kMaxBins;

using DurationCounts = std::map<std::uint64_t, std::uint32_t>;

std::uint64_t PerformanceCounter()
{
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The bin of a duration: the smallest key not below it, else the last.
DurationCounts::iterator BinOf(DurationCounts& histogram, std::uint64_t ticks)
{
    auto bin = histogram.lower_bound(ticks);
    return bin == histogram.end() ? std::prev(bin) : bin;
}

bool KeepsProgress(float fraction)
{
    return fraction == LiveWorkUnit::kKeepProgress || std::isnan(fraction);
}

// Progress shown as a whole percentage, truncated, and limited to 0 ... 100 so
// that a fraction outside [0, 1] cannot show more than all or less than none.
std::int32_t PercentOf(float progress)
{
    const float percent = progress * 100.0f;
    if (!(percent > 0.0f))
        return 0;
    if (percent >= 100.0f)
        return 100;
    return static_cast<std::int32_t>(percent);
}
}  // namespace

void LiveWorkUnitTiming::AddSample(std::uint64_t ticks)
{
    if (m_histogram.size() >= kMaxBins) {
        BinOf(m_histogram, ticks)->second += 1;
        return;
    }
    m_histogram[ticks] += 1;
    if (m_histogram.size() < kMaxBins)
        return;
    const std::uint64_t lo = m_histogram.begin()->first;
    const std::uint64_t hi = m_histogram.rbegin()->first;
    const auto width = static_cast<std::uint64_t>(static_cast<double>(hi - lo) * kBinWidthShare);
    DurationCounts bins;
    for (std::uint64_t i = 0; i < kMaxBins; ++i)
        bins.emplace(lo + i * width, 0);  // a width of 0 collapses them into one
    for (const auto& [duration, count] : m_histogram)
        BinOf(bins, duration)->second += count;
    m_histogram.swap(bins);
}

LiveWorkUnitTiming& DetachedWorkUnitTiming()
{
    static LiveWorkUnitTiming record(kTimingDetached);
    return record;
}

LiveWorkUnitBase::LiveWorkUnitBase(LiveWorkUnitTiming* timing)
    : m_timing(timing ? timing : &DetachedWorkUnitTiming()),
      m_startTick(m_timing->IsLive() ? PerformanceCounter() : 0)
{
}

LiveWorkUnitBase::~LiveWorkUnitBase()
{
    RecordElapsed();
}

void LiveWorkUnitBase::RecordElapsed()
{
    if (m_startTick == 0 || !m_timing->IsLive())
        return;
    m_timing->AddSample(PerformanceCounter() - m_startTick);
    m_startTick = 0;
}

LiveWorkUnit::LiveWorkUnit() : LiveWorkUnit(nullptr, &DetachedWorkUnitTiming()) {}

LiveWorkUnit::LiveWorkUnit(IProgressRecord* record, LiveWorkUnitTiming* timing)
    : LiveWorkUnitBase(timing), m_record(record), m_rangeStart(0), m_rangeEnd(1), m_progress(0)
{
}

LiveWorkUnit::LiveWorkUnit(LiveWorkUnit& parent, float fraction)
    : LiveWorkUnitBase(parent.m_timing), m_record(parent.m_record), m_rangeStart(parent.m_progress),
      m_rangeEnd(KeepsProgress(fraction) ? parent.m_progress : parent.PointOfRange(fraction)),
      m_progress(parent.m_progress)
{
    if (!m_timing->IsLive())
        return;
    parent.m_progress = m_rangeEnd;
    if (m_record)
        Publish(m_rangeStart);
}

LiveWorkUnit::~LiveWorkUnit()
{
    if (m_timing->IsLive() && m_progress != m_rangeEnd && m_record) {
        m_progress = m_rangeEnd;
        m_record->ShowPercent(PercentOf(m_rangeEnd));
    }
    m_record = nullptr;
}

void LiveWorkUnit::SetProgress(float fraction)
{
    if (!m_timing->IsLive() || !m_record)
        return;
    if (!KeepsProgress(fraction))
        Publish(PointOfRange(fraction));
    if (!m_record->WaitWhileSuspendedAndGoOn())
        throw CPlanTerminationException();
}

void LiveWorkUnit::SetProgress(std::uint64_t index, std::uint64_t count)
{
    // No steps at all: nothing is done yet that could be shown.
    if (count == 0) {
        SetProgress(kKeepProgress);
        return;
    }
    SetProgress(static_cast<float>(index + 1) / static_cast<float>(count));
}

void LiveWorkUnit::Complete()
{
    if (m_timing->IsLive() && m_record)
        Publish(m_rangeEnd);
    RecordElapsed();
}

// (1 - f) * start + f * end of the whole range; its start when it has no width.
float LiveWorkUnit::PointOfRange(float fraction) const
{
    if (m_rangeStart == m_rangeEnd)
        return m_rangeStart;
    return (1.0f - fraction) * m_rangeStart + fraction * m_rangeEnd;
}

void LiveWorkUnit::Publish(float progress)
{
    m_progress = progress;
    m_record->PublishPercent(PercentOf(progress));
}
