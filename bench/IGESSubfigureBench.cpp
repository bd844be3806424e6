#include <benchmark/benchmark.h>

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

}  // namespace
