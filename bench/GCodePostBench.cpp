// The example G-code post over a generated finishing job of 1,000,000 moves
// (lines, arcs about Z, rapids, ramps and tool changes): the walk, one
// handler call per move, the number formatting and the tape file together.
// The figure to hold is at most 3 us a move; items are moves. The label
// gives the tape's size and FNV-1a hash, so that two builds can be shown to
// write the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "PostProcessing/GCodePostFixture.h"
#include "PostProcessing/GeneratedPostJob.h"

namespace {
constexpr std::int64_t kMoves = 1000000;

std::string TapeLabel(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char label[64];
    std::snprintf(label, sizeof label, "tape %zu bytes fnv1a %016llx", bytes.size(),
                  static_cast<unsigned long long>(hash));
    return label;
}

void GCodePostMillionMoves(benchmark::State& state)
{
    SGCodePost post;
    post.Register("G-code", kPostTypePush,
                  ReadExamplePost(KAVREL_EXAMPLES_DIR "/../tests/data", "gcode-post.mco"));
    const SGeneratedPostJob job(post, kMoves);
    for (auto _ : state) {
        if (!post.Post(job.toolpaths)) {
            state.SkipWithError("the post failed");
            return;
        }
    }
    state.SetLabel(TapeLabel(post.output));
    state.SetItemsProcessed(state.iterations() * kMoves);
}
}  // namespace

BENCHMARK(GCodePostMillionMoves)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
