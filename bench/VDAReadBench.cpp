#include <benchmark/benchmark.h>

#include <string>

#include "Evaluator/SubEvaluators.h"
#include "VDA/VDAEntities.h"
#include "VDA/VDATestFiles.h"

namespace {

// A file of surfaces of 6 x 6 bicubic patches, about cards cards in all.
std::string GeneratedFile(long cards)
{
    CVDACards file;
    file.Header(0);
    long written = 1;
    for (int surface = 0; written < cards; ++surface) {
        std::string line = "S" + std::to_string(surface) + " = SURF / 6, 6,";
        const auto add = [&](const std::string& value) {
            if (line.size() + value.size() + 2 > 72) {
                file.Card(line);
                ++written;
                line = " ";
            }
            line += " " + value + ",";
        };
        for (int i = 0; i <= 6; ++i)
            add(std::to_string(i) + ".");
        for (int i = 0; i <= 6; ++i)
            add(std::to_string(i) + ".");
        for (int patch = 0; patch < 36; ++patch) {
            add("4");
            add("4");
            for (int c = 0; c < 48; ++c)
                add(std::to_string(c % 7) + ".125");
        }
        line.pop_back();
        file.Card(line);
        ++written;
    }
    return file.End().Text();
}

// The file pass and every element's record, as the loader reads them.
void ReadGeneratedFile(benchmark::State& state)
{
    const std::string bytes = GeneratedFile(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto read = std::make_unique<SVDARead>();
        WriteWholeFile(read->path, bytes);
        state.ResumeTiming();
        CVDAFile file(read->path);
        EntityList keys(false);
        EntityList extra(false);
        if (!file.Read(read->database(), keys))
            state.SkipWithError("not read");
        for (const CEntityKey key : keys.Elements()) {
            CTypedDtbObjectPtrW<CGeometryBase> entity;
            entity.Attach(&read->database(), key);
            benchmark::DoNotOptimize(file.InputRecord(*entity, key, extra));
        }
        state.PauseTiming();
        read.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(ReadGeneratedFile)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10,000 positions along u at one v of a surface of n x n bilinear patches.
void PositionsAlongOneRow(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    SCapturedLogDatabase log;
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<VDASurface> surface(&log.database, kTypeVDASurface, key);
        surface->nu = surface->nv = n;
        for (int i = 0; i <= n; ++i) {
            surface->uParameters.push_back(i);
            surface->vParameters.push_back(i);
        }
        for (int patch = 0; patch < n * n; ++patch) {
            surface->uOrders.push_back(2);
            surface->vOrders.push_back(2);
            surface->x.push_back({double(patch % n), 1, 0, 0});
            surface->y.push_back({double(patch / n), 0, 1, 0});
            surface->z.push_back({0, 0.5, 0.25, 0.125});
        }
    }
    log.database.GetEntityStore().CommitEntity(key);
    EvaluatorHolder<EvaSurface> surface = CreateSurfaceEvaluatorHolder(log.database, key, 0);
    const double v = n * 0.37;
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i)
            benchmark::DoNotOptimize(surface->Position(n * (i + 0.5) / 10000.0, v));
}

BENCHMARK(PositionsAlongOneRow)->Arg(1)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
