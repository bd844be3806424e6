// The frag orderer over one group of 50 toolpaths of 40 frags each, the
// toolpaths a chain in the adjacency (each follows the one before), ordered
// Adjacent heading north with the nearby tables made (same-level approach
// and accurate closest pairs on). Each toolpath's frags are parallel lines
// 10 apart with an overlap of 12, so each frag's nearby list holds its two
// neighbours. Timed: construction (tables and prerequisite maps) and the
// run. Arguments: toolpaths and frags per toolpath; time should grow with
// frags times frags per toolpath, not with frags squared. Counters: frags,
// time per frag.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Core/ValueList.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Machining/FragOrder/FragOrderer.h"
#include "Machining/Linker/EvaFragAdjacency.h"
#include "Machining/Linker/FragAdjacency.h"
#include "Machining/Linker/LinkerSettings.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Support/TestToolpaths.h"
#include "Templates/EntityHolder.h"

namespace {
struct SGroup
{
    SGroup(std::int32_t toolpathCount, std::int32_t fragsPerToolpath)
    {
        RegisterTestToolpathType();
        MSet<CEntityKey> toolpaths(kEntityType, false);
        std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
        for (std::int32_t t = 0; t < toolpathCount; ++t) {
            CEntityKey key = kNoEntity;
            {
                CEntityHolderW<CTessToolpath> toolpath(&database, kTypeTestToolpath, key);
                MsArray points(false, 0, 0, 0);
                std::vector<GridC> grids;
                for (std::int32_t i = 0; i < fragsPerToolpath; ++i) {
                    // Alternate directions, as a raster would cut them.
                    const float y = 10.0f * static_cast<float>(i);
                    const float x0 = (i % 2) ? 100.0f : 0.0f;
                    const auto first = static_cast<std::uint64_t>(points.PointCount());
                    points.AppendPoint({x0, y, -static_cast<float>(t)});
                    points.AppendPoint({100.0f - x0, y, -static_cast<float>(t)});
                    const CGridVal codes[] = {CGridVal(first), CGridVal(first + 1)};
                    grids.push_back(ToStoredGrid(TGridC(codes, 2)));
                }
                toolpath->AppendPasses(points, grids);
                toolpath->toolpathNumber = t;
            }
            database.GetEntityStore().CommitEntity(key);
            toolpaths.Add(key);
            for (std::int32_t i = 0; i < fragsPerToolpath; ++i) {
                CEntityKey frag = kNoEntity;
                CreateFragOfToolpath(frag, database, key, static_cast<std::uint64_t>(i), true,
                                     FragPosition{0, {}, 0}, true, FragPosition{1, {}, 2}, false,
                                     false, false);
                frags.Add(frag);
            }
            if (t > 0)
                pairs.emplace_back(t, t - 1);
        }
        CEntityKey adjacencyKey = kNoEntity;
        {
            CEntityHolderW<CFragAdjacency> held(&database, kTypeFragAdjacency, adjacencyKey);
            held->followPairs = pairs;
        }
        database.GetEntityStore().CommitEntity(adjacencyKey);
        adjacency = std::make_unique<EvaFragAdjacency>(database, adjacencyKey, 0);
        adjacency->SetToolpaths(toolpaths);
        settings.PassesKind = 1;
        settings.LinkOrderingType = 1;
        settings.LinkHeadNorthwards = true;
        settings.LinkORSameLevelUseApproach = true;
        settings.LinkORAccurateClosestPair = true;
        settings.LinkORLimitRangeSameLevel = true;
        settings.LinkORSameLevelOverlap = 12;
    }

    CEntityDatabase database;
    EntityList frags{false};
    SLinkerSettings settings;
    std::unique_ptr<EvaFragAdjacency> adjacency;
};

void BM_FragOrderer(benchmark::State& state)
{
    SGroup group(static_cast<std::int32_t>(state.range(0)),
                 static_cast<std::int32_t>(state.range(1)));
    for (auto _ : state) {
        LiveWorkUnit unit;
        FragOrderer orderer(group.settings, group.database, {0, 0, 10}, group.adjacency.get(),
                            group.frags, unit);
        orderer.Run(unit);
        benchmark::DoNotOptimize(orderer.OutputFrags().Size());
    }
    const double n = static_cast<double>(group.frags.Size());
    state.counters["frags"] = n;
    state.counters["per_frag"] = benchmark::Counter(
        n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
}  // namespace

BENCHMARK(BM_FragOrderer)
    ->Args({50, 40})
    ->Args({100, 40})
    ->Args({50, 80})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
