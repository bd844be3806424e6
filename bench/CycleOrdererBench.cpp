// The drilling cycle tour over a square grid of holes in shuffled order,
// 10,000 holes by default. Timed: CycleOrderer::OrderCycles (tour and
// duplicate removal). Distances are worked out as the tour needs them, so
// memory stays linear in the holes: the counter peak_bytes_per_hole is the
// growth of the process's peak resident size over the call per hole, and
// stays far below the 8 n bytes per hole a distance matrix would take.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "Core/ValueList.h"
#include "Database/EntityDatabase.h"
#include "Machining/FragOrder/CycleOrderer.h"
#include "Support/TestToolpaths.h"

namespace {
long PeakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_CycleOrderer(benchmark::State& state)
{
    const auto count = static_cast<std::int32_t>(state.range(0));
    const auto side = static_cast<std::int32_t>(std::ceil(std::sqrt(count)));
    CEntityDatabase database;
    std::vector<CEntityKey> keys;
    for (std::int32_t i = 0; i < count; ++i) {
        const float x = 5.0f * static_cast<float>(i % side);
        const float y = 5.0f * static_cast<float>(i / side);
        keys.push_back(
            CreateTestFrag(database, {{{x, y, 0}, {x, y, -3}}, {0, 1}, {}, {}}, kTypeTestToolpath));
    }
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
    EntityList frags(false);
    for (const CEntityKey key : keys)
        frags.Add(key);
    const long before = PeakResidentKilobytes();
    for (auto _ : state) {
        CycleOrderer orderer(database, 0, 0);
        EntityList out(false);
        benchmark::DoNotOptimize(orderer.OrderCycles(frags, out));
    }
    state.counters["holes"] = count;
    state.counters["peak_bytes_per_hole"] =
        1024.0 * static_cast<double>(PeakResidentKilobytes() - before) / count;
}
}  // namespace

BENCHMARK(BM_CycleOrderer)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
