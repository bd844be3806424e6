#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "GeneratedIGES.h"

namespace {

// A line, a definition of it, and count instances each moved along x by its
// own distance: every instance makes a matrix and a clone.
std::string InstancesFile(long count)
{
    return GeneratedIGES(count + 2, [](long n, long) {
        if (n == 0)
            return SGeneratedEntry{110, "110,0.,0.,0.,1.,0.,0.;"};
        if (n == 1)
            return SGeneratedEntry{308, "308,0,4HPART,1,1;", "00000200"};
        return SGeneratedEntry{408, "408,3," + std::to_string(n) + ".,0.,0.,2.;"};
    });
}

// The time per instance stays flat from 1,000 to 10,000 instances when the
// matrices are found by value rather than by reading each.
void ExpandInstances(benchmark::State& state)
{
    const long count = state.range(0);
    TimeGeneratedLoad(state, "kavrel-bench-instances-", count, InstancesFile(count), 2 + 3 * count);
}

BENCHMARK(ExpandInstances)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A line and a chain of 50 definitions, each holding the line and an
// instance of the next, then count instances of the outermost: about 100
// entities each, past the file's budget of 250,000 from 2,500 instances on.
// The load ends within 2 s however many instances follow.
std::string DeepInstancesFile(long count)
{
    constexpr long kDepth = 50;
    const auto directory = [](long entry) { return std::to_string(2 * entry + 1); };
    return GeneratedIGES(2 * kDepth + count, [&](long n, long) {
        if (n == 0)
            return SGeneratedEntry{110, "110,0.,0.,0.,1.,0.,0.;", "00010000"};
        if (n >= 2 * kDepth)
            return SGeneratedEntry{408, "408," + directory(1) + ",0.,0.,0.,1.;"};
        if (n % 2 == 0)
            return SGeneratedEntry{408, "408," + directory(n + 1) + ",0.,0.,0.,1.;", "00010000"};
        const bool last = n == 2 * kDepth - 1;
        return SGeneratedEntry{308,
                               "308,0,4HPART," + std::string(last ? "1," : "2,") + directory(0) +
                                   (last ? "" : "," + directory(n + 1)) + ";",
                               "00000200"};
    });
}

void ExpandDeepInstancesPastTheBudget(benchmark::State& state)
{
    const long count = state.range(0);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("kavrel-bench-deep-" + std::to_string(count) + ".igs"))
                                 .string();
    std::ofstream(path, std::ios::binary) << DeepInstancesFile(count);
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<CEntityDatabase>();
        state.ResumeTiming();
        EntityList loaded(true);
        SIGESLoadRequest request;
        request.fileName = path;
        const int result = LoadIGESFile(*database, request, nullptr, loaded);
        state.PauseTiming();
        if (result != kIGESLoaded)
            state.SkipWithError("the generated file did not load");
        database.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
}

BENCHMARK(ExpandDeepInstancesPastTheBudget)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
