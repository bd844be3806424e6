// Posting long toolpaths through a push program whose ppGoto writes one
// block per move: the walk, the handler calls and the tape file together.
// Frags of 1,000 straight segments; the time should grow linearly with their
// number.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "PostProcessing/PushWalkFixture.h"

namespace {
constexpr std::int64_t kSegmentsPerFrag = 1000;

const char* const kBlockPost =
    "entity ekTape;\n"
    "string N(real r) { return RealToString(r, 4, false, \".\", false, true); }\n"
    "void ppTapefileBegin(entity t, int u, string f) { ppOpenTapeFile(f, ekTape, false); }\n"
    "void ppTapefileEnd(entity t, int u, string f) { ppCloseTapeFile(ekTape); }\n"
    "void ppGoto(point p, real f, int c) {\n"
    "  ppWriteTapeBlock(ekTape, \"G1 X\" + N(GetXPosition(p)) + \" Y\" + N(GetYPosition(p)) + "
    "\" Z\" + N(GetZPosition(p))); }\n";

// A zig-zag of frags that each start where the one before ended.
struct SLongToolpath
{
    explicit SLongToolpath(std::int64_t frags)
    {
        if (!walk.Open(kBlockPost))
            throw std::runtime_error("the post program does not compile");
        std::vector<CEntityKey> keys;
        for (std::int64_t f = 0; f < frags; ++f) {
            STestPass pass;
            for (std::int64_t i = 0; i <= kSegmentsPerFrag; ++i) {
                pass.points.push_back({static_cast<float>(i % 2), static_cast<float>(f),
                                       static_cast<float>(i) * 0.001f});
                pass.codes.push_back(static_cast<std::uint64_t>(i));
            }
            keys.push_back(CreateTestFrag(walk.logged.database, pass, kTypeTessToolpathMill));
        }
        toolpath = walk.PostedToolpath(keys);
    }

    SPushWalk walk;
    CEntityKey toolpath = kNoEntity;
};

void PushWalkStraightSegments(benchmark::State& state)
{
    SLongToolpath fixture(state.range(0));
    for (auto _ : state) {
        if (!fixture.walk.Run({fixture.toolpath}))
            state.SkipWithError("the walk answered false");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * kSegmentsPerFrag);
}
}  // namespace

BENCHMARK(PushWalkStraightSegments)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
