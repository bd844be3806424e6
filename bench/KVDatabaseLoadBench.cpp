// Native database loading, both phases as the loader plan runs them, over a
// generated file of biarcs and 20 by 20 Hermite networks at two sizes (the
// time per byte should hold: the records are spans of the mapping, read
// once), and the positions of one network.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Kavrel/KVFileReader.h"
#include "Support/KVTestFile.h"
#include "Support/ScratchFolder.h"

namespace {
const CScratchFolder& Folder()
{
    static const CScratchFolder folder;
    return folder;
}

// biarcs chains of 8 nodes and networks of 20 by 20 nodes.
std::string GeneratedFile(int biarcs, int networks)
{
    const std::string path = Folder() / ("generated-" + std::to_string(biarcs) + "-" +
                                         std::to_string(networks) + ".dtb");
    if (std::filesystem::exists(path))
        return path;
    std::vector<SKVItem> items;
    items.reserve(static_cast<std::size_t>(biarcs + networks));
    for (int i = 0; i < biarcs; ++i) {
        std::vector<std::array<float, 4>> nodes;
        for (int n = 0; n < 8; ++n)
            nodes.push_back({float(n) * 5, float(i % 100), n % 2 == 0 ? 4.0f : -4.0f, 0.3f});
        items.push_back(KVBiarcItem("b" + std::to_string(i), nodes, 0, 7));
    }
    for (int i = 0; i < networks; ++i) {
        std::vector<SKVNode> nodes = KVFlatNodes(19, 19, 2, float(i % 10));
        for (std::size_t k = 0; k < nodes.size(); ++k)
            nodes[k].position[2] += float(k % 7) * 0.1f;
        items.push_back(KVPolysurfItem("s" + std::to_string(i), 19, 19, nodes, 1.0f));
    }
    WriteWholeFile(path, KVFileBytes(items));
    return path;
}

void Load(benchmark::State& state, const std::string& path)
{
    std::size_t read = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            CEntityDatabase database;
            EntityList keys(false);
            EntityList extra(false);
            state.ResumeTiming();
            CKVFileReader file(path);
            if (!file.CheckHeader() || !file.Load(database, keys)) {
                state.SkipWithError("the file did not load");
                return;
            }
            read = 0;
            for (const CEntityKey key : keys.Elements())
                read += file.InputEntity(key, database, extra) ? 1 : 0;
            benchmark::DoNotOptimize(read);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(read));
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_LoadNativeDatabaseHalf(benchmark::State& state)
{
    Load(state, GeneratedFile(10000, 1000));
}
BENCHMARK(BM_LoadNativeDatabaseHalf)->Unit(benchmark::kMillisecond);

void BM_LoadNativeDatabase(benchmark::State& state)
{
    Load(state, GeneratedFile(20000, 2000));
}
BENCHMARK(BM_LoadNativeDatabase)->Unit(benchmark::kMillisecond);

// 1,000,000 positions spread over one 20 by 20 network.
void BM_PolysurfPositions(benchmark::State& state)
{
    const std::string path = GeneratedFile(0, 1);
    CEntityDatabase database;
    EntityList keys(false);
    EntityList extra(false);
    CKVFileReader file(path);
    if (!file.CheckHeader() || !file.Load(database, keys) || keys.Size() != 1 ||
        !file.InputEntity(keys.Elements()[0], database, extra)) {
        state.SkipWithError("the network did not load");
        return;
    }
    CEntityKey key = keys.Elements()[0];
    CEntityKey noWorkPlane = kNoEntity;
    CEntityKey noPlacement = kNoEntity;
    CEvaluatorHolder noSurface;
    const std::unique_ptr<EvaBase> made =
        CreateGeometryEvaluator(database, key, noWorkPlane, 0, false, noSurface, -1, noPlacement);
    auto* surface = dynamic_cast<EvaSurface*>(made.get());
    if (!surface) {
        state.SkipWithError("no network evaluator");
        return;
    }
    constexpr int kSide = 1000;
    for (auto _ : state) {
        Cxyz<double> sum{};
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j)
                sum = sum + surface->Position(19.0 * i / kSide, 19.0 * j / kSide);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_PolysurfPositions)->Unit(benchmark::kMillisecond);
}  // namespace
