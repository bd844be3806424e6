// kavrel's progress handling: 10,000 progress records through the display,
// as a run of 100 plans sends them (each plan 0 to 99 percent), with the
// records 20 ms apart as the session sends them at most, onto a bar (most
// records redraw nothing: the percent did not change or a tenth of a second
// has not passed) and onto lines (records draw nothing). Set against the
// README's main job (tens of seconds), the figure to hold is below 1 % of it;
// items are records.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "ProgressDisplay.h"

namespace {
constexpr int kRecords = 10000;
constexpr int kRecordsPerPlan = 100;
constexpr std::chrono::milliseconds kRecordInterval{20};

void BM_ProgressRecords(benchmark::State& state)
{
    const auto mode = static_cast<EProgressMode>(state.range(0));
    std::FILE* sink = std::fopen("/dev/null", "w");
    if (!sink) {
        state.SkipWithError("/dev/null cannot be opened");
        return;
    }
    std::uint64_t drawings = 0;
    for (auto _ : state) {
        CProgressDisplay display(sink, mode, 80);
        CProgressDisplay::Clock::time_point now{};
        for (int i = 0; i < kRecords; ++i) {
            const auto plan = static_cast<std::uint32_t>(i / kRecordsPerPlan);
            if (i % kRecordsPerPlan == 0)
                display.PlanStarted(5124, "Raster Passes " + std::to_string(plan) + " [6x3, 0]",
                                    now);
            display.Progress(5124, static_cast<std::uint32_t>(i % kRecordsPerPlan), now);
            if (i % kRecordsPerPlan == kRecordsPerPlan - 1) {
                display.Clear();
                display.PlanEnded(EPlanEnd::kDone, "Raster Passes", 1.25);
            }
            now += kRecordInterval;
        }
        drawings = display.Drawings();
    }
    std::fclose(sink);
    state.counters["drawings"] = static_cast<double>(drawings);
    state.SetItemsProcessed(static_cast<std::int64_t>(kRecords) * state.iterations());
}
BENCHMARK(BM_ProgressRecords)
    ->Arg(static_cast<int>(EProgressMode::kBar))
    ->Arg(static_cast<int>(EProgressMode::kLines))
    ->ArgName("mode")
    ->Unit(benchmark::kMicrosecond);
}  // namespace
