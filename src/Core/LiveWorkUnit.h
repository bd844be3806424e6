#pragma once
#include <cstddef>
#include <cstdint>
#include <map>

// What the work units of a plan run report to: the percentage shown to the
// host, and the point where the run waits while it is suspended. The plan
// queue's entries implement it; the units hold it only for the run.
class IProgressRecord
{
public:
    // The percentage shown, left as the confirmed one.
    virtual void ShowPercent(std::int32_t percent) = 0;
    // The percentage shown and confirmed at a progress point.
    virtual void PublishPercent(std::int32_t percent) = 0;
    // Waits while the run is suspended; false when it may not go on.
    virtual bool WaitWhileSuspendedAndGoOn() = 0;

protected:
    ~IProgressRecord() = default;
};

// Markers of timing records: units over a detached record time, publish and
// check nothing; any other marker is live (plan-queue entries carry kTimingLive).
inline constexpr std::int32_t kTimingDetached = 39070;
inline constexpr std::int32_t kTimingLive = 38997;

// The elapsed times of the work units of one plan run, in performance-counter
// ticks, as a histogram of at most 50 bins. Belongs to the worker thread.
class LiveWorkUnitTiming
{
public:
    static constexpr std::size_t kMaxBins = 50;

    explicit LiveWorkUnitTiming(std::int32_t marker) : m_marker(marker) {}

    bool IsLive() const { return m_marker != kTimingDetached; }
    std::int32_t Marker() const { return m_marker; }

    // Exact durations are counted until there are 50 distinct ones; then the
    // histogram becomes 50 bins of equal width, each key the upper bound of
    // its bin, the last bin also holding everything above it.
    void AddSample(std::uint64_t ticks);
    const std::map<std::uint64_t, std::uint32_t>& Histogram() const { return m_histogram; }

private:
    std::int32_t m_marker;
    std::map<std::uint64_t, std::uint32_t> m_histogram;  // duration or bin bound -> count
};

// The one detached timing record, for units opened outside plan runs.
LiveWorkUnitTiming& DetachedWorkUnitTiming();

// The timing part of a work unit: measures the unit's life into its record.
class LiveWorkUnitBase
{
public:
    virtual ~LiveWorkUnitBase();
    LiveWorkUnitBase(const LiveWorkUnitBase&) = delete;
    LiveWorkUnitBase& operator=(const LiveWorkUnitBase&) = delete;

protected:
    explicit LiveWorkUnitBase(LiveWorkUnitTiming* timing);  // starts timing when live
    // Adds the time since the start to the record, once.
    void RecordElapsed();

    LiveWorkUnitTiming* m_timing;  // never null
    std::uint64_t m_startTick;     // 0 when not timing
};

// A stage of a plan run: a range of the run's overall progress (fractions
// from 0 to 1) nested in its parent's range. Setting progress publishes the
// percentage to the plan's progress record and is the point where the plan
// waits while suspended and stops, with CPlanTerminationException, when it is
// neither running nor suspended. Units of one run form a stack on the worker
// thread; a detached unit, or one over a detached timing record, does nothing.
class LiveWorkUnit : public LiveWorkUnitBase
{
public:
    // Keeps the current progress: SetProgress only checks, a child has no width.
    static constexpr float kKeepProgress = -1.0f;

    LiveWorkUnit();  // detached root
    // The root of a plan run over the plan's progress and timing records.
    LiveWorkUnit(IProgressRecord* record, LiveWorkUnitTiming* timing);
    // A child that ends at fraction of the parent's whole range; the parent's
    // progress moves to that end at once.
    LiveWorkUnit(LiveWorkUnit& parent, float fraction);
    // Leaves the progress at the range end; the confirmed percentage keeps the
    // last published value, so a run stopped by an exception can restore it.
    ~LiveWorkUnit() override;

    void SetProgress(float fraction);
    // Step index (from 0) of count steps is done.
    void SetProgress(std::uint64_t index, std::uint64_t count);
    // Publishes the range end and records the elapsed time.
    void Complete();

    float RangeStart() const { return m_rangeStart; }
    float RangeEnd() const { return m_rangeEnd; }
    float Progress() const { return m_progress; }

private:
    float PointOfRange(float fraction) const;
    void Publish(float progress);

    IProgressRecord* m_record;  // may be null
    float m_rangeStart;
    float m_rangeEnd;
    float m_progress;
};
