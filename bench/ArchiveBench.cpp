// The project archive at scale: a database of 100,000 entities, 50,000
// boundaries (one closed loop of 100 points each) and 50,000 toolpaths (one
// open pass of 100 points each), saved as an archive with every entity
// (BM_ArchiveSave) and that archive loaded into a fresh database
// (BM_ArchiveLoad). Bytes are the archive file's; the target is at least
// 100 MB/s both ways. Single-threaded.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Database/EntityArchiveFile.h"
#include "Database/EntityDatabase.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessLinear.h"

namespace {
constexpr int kEntities = 100000;
constexpr int kPoints = 100;

// One pass of kPoints points through the entity's own point array; a closed
// one lies flat (a planar array), an open one climbs and falls.
template <class TEntity>
CEntityKey MakeLinear(CEntityDatabase& database, std::int32_t type, int n, bool closed)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<TEntity> entity(&database, static_cast<std::uint32_t>(type), key);
        const bool planar = closed;
        entity->points = MsArray(planar);
        const float cx = static_cast<float>(n % 300) * 10, cy = static_cast<float>(n / 300) * 10;
        for (int i = 0; i < kPoints; ++i) {
            const double a = 6.283185307179586 * i / kPoints;
            const float z = closed ? 0.0f : static_cast<float>(i % 10) * 0.1f;
            entity->points.AppendPoint(Cxyz<float>{cx + 4 * static_cast<float>(std::cos(a)),
                                                   cy + 4 * static_cast<float>(std::sin(a)), z});
        }
        GridC pass;
        pass.run = false;
        pass.closed = closed;
        pass.passKind = closed ? 2 : 0;
        pass.count = kPoints;
        for (std::uint64_t i = 0; i < kPoints; ++i)
            pass.values.push_back(CGridVal::FromCode(i));
        entity->passes.push_back(pass);
        entity->RecomputeBox();
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

std::vector<CEntityKey> Fill(CEntityDatabase& database)
{
    std::vector<CEntityKey> keys;
    keys.reserve(kEntities);
    for (int n = 0; n < kEntities; ++n)
        keys.push_back(n % 2 ? MakeLinear<CTessToolpath>(database, kTypeTessToolpath, n, false)
                             : MakeLinear<CTessBoundary>(database, kTypeTessBoundary, n, true));
    return keys;
}

// A project being saved has long been written to its paging file; the save
// is timed without the lazy archiver still writing the new entities beside it.
void WaitForPagingFile(CEntityDatabase& database)
{
    while (!database.GetEntityStore().GetArchiveQueue().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::string ArchivePath()
{
    return (std::filesystem::temp_directory_path() / "kavrel-bench-archive.hba").string();
}

void BM_ArchiveSave(benchmark::State& state)
{
    CEntityDatabase database;
    const std::vector<CEntityKey> keys = Fill(database);
    WaitForPagingFile(database);
    const std::string path = ArchivePath();
    for (auto _ : state)
        SaveEntityArchive(database, CString(path.c_str()), keys);
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    state.SetBytesProcessed(bytes * state.iterations());
    state.SetItemsProcessed(kEntities * state.iterations());
    state.counters["archive_MB"] = static_cast<double>(bytes) * 1e-6;
}
BENCHMARK(BM_ArchiveSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ArchiveLoad(benchmark::State& state)
{
    const std::string path = ArchivePath();
    {
        CEntityDatabase database;
        SaveEntityArchive(database, CString(path.c_str()), Fill(database));
    }
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    std::size_t loaded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<CEntityDatabase>();
        state.ResumeTiming();
        loaded = LoadEntityArchive(*database, CString(path.c_str())).size();
        state.PauseTiming();
        database.reset();
        state.ResumeTiming();
    }
    if (loaded < kEntities)
        state.SkipWithError("the archive did not load whole");
    state.SetBytesProcessed(bytes * state.iterations());
    state.SetItemsProcessed(kEntities * state.iterations());
    state.counters["loaded"] = static_cast<double>(loaded);
    state.counters["archive_MB"] = static_cast<double>(bytes) * 1e-6;
    std::filesystem::remove(path);
}
BENCHMARK(BM_ArchiveLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
