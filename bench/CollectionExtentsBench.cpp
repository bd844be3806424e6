// Extents of a collection in rotated frames: a new rotation measures every
// point of every member once; the same rotation again comes from the cache.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Support/TestToolpaths.h"
#include "Tessellation/TessCollections.h"

namespace {
// A committed collection of frags over toolpaths of the given point counts.
CEntityKey Collection(CEntityDatabase& database, std::size_t members, std::size_t points)
{
    EntityList frags(false);
    for (std::size_t m = 0; m < members; ++m) {
        STestPass pass;
        for (std::size_t i = 0; i < points; ++i) {
            const float t = static_cast<float>(i);
            pass.points.push_back({t * 0.01f, static_cast<float>(m) + (i % 7) * 0.1f, t * 1e-4f});
            pass.codes.push_back(i);
        }
        frags.Add(CreateTestFrag(database, pass, kTypeTessToolpathDrilling));
    }
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessCollection> collection(&database, kTypeTessCollection, key);
        collection->AddKeys(frags);
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

void NewRotation(benchmark::State& state, std::size_t members, std::size_t points)
{
    CEntityDatabase database;
    const CEntityKey key = Collection(database, members, points);
    CEntityHolderR<CTessCollection> collection(&database, key);
    double angle = 0;
    for (auto _ : state) {
        angle += 1e-3;  // never asked before: measured
        benchmark::DoNotOptimize(collection->GetExtents(angle, 0.2, 0.3));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(members * points));
}

void SameRotation(benchmark::State& state, std::size_t members, std::size_t points)
{
    CEntityDatabase database;
    const CEntityKey key = Collection(database, members, points);
    CEntityHolderR<CTessCollection> collection(&database, key);
    collection->GetExtents(0.1, 0.2, 0.3);
    for (auto _ : state)
        benchmark::DoNotOptimize(collection->GetExtents(0.1, 0.2, 0.3));
}

// Linear in the points: a tenth of them takes a tenth of the time.
void BM_NewRotationOneLargeToolpath(benchmark::State& state)
{
    NewRotation(state, 1, static_cast<std::size_t>(state.range(0)));
}
void BM_NewRotationThousandSmallMembers(benchmark::State& state)
{
    NewRotation(state, 1000, 20);
}
void BM_SameRotationOneLargeToolpath(benchmark::State& state)
{
    SameRotation(state, 1, 1000000);
}
void BM_SameRotationThousandSmallMembers(benchmark::State& state)
{
    SameRotation(state, 1000, 20);
}
}  // namespace

BENCHMARK(BM_NewRotationOneLargeToolpath)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewRotationThousandSmallMembers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameRotationOneLargeToolpath);
BENCHMARK(BM_SameRotationThousandSmallMembers);
