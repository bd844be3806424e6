// Reading a large CL data file of motion records: records and spans over the
// mapping, no copy of the data words.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <bit>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "Core/ValueList.h"
#include "Database/EntityDatabase.h"
#include "PostProcessing/CLDFile.h"

namespace {
constexpr std::size_t kFileBytes = 200u << 20;
constexpr std::uint32_t kFields = 29;  // the most a format-1 record holds

void Append(std::string& bytes, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A format-1 file of 5000/5 records of eight points each, ended by 14000/0;
// made once per run and removed at exit. For the import it opens with a tool
// definition and a feed, and loads a new tool every toolEvery records, so
// that no toolpath grows past what one pass can index.
std::string MakeMotionFile(const char* name, std::size_t toolEvery)
{
    const std::string file =
        (std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()) + ".cld"))
            .string();
    const std::uint32_t count = (kFields << 26) + (10u << 24);
    std::string record;
    std::ofstream out(file, std::ios::binary);
    std::uint32_t sequence = 1;
    // A text record of the type, subtype and words given.
    const auto words = [&](std::initializer_list<std::uint32_t> data) {
        std::string bytes;
        const auto fields = static_cast<std::uint32_t>(data.size() + 1);
        Append(bytes, (fields << 26) + (10u << 24), 4);
        Append(bytes, fields, 2);
        Append(bytes, sequence++, 4);
        for (const std::uint32_t word : data)
            Append(bytes, word, 4);
        Append(bytes, (fields << 26) + (10u << 24), 4);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    if (toolEvery) {
        words({static_cast<std::uint32_t>(-2000), 20, 0, 0x40A00000u, 0x3F800000u});  // R 5, r 1
        words({2000, 1009, 0x43FA0000u});                                             // feed 500
    }
    std::size_t motions = 0;
    for (std::size_t written = 0; written < kFileBytes; written += record.size()) {
        if (toolEvery && ++motions % toolEvery == 0)
            words({2000, 1055, 0x3F800000u});  // tool 1
        record.clear();
        Append(record, count, 4);
        Append(record, kFields, 2);
        Append(record, sequence++, 4);
        Append(record, 5000, 4);
        Append(record, 5, 4);
        Append(record, 0, 4);
        Append(record, 0, 4);
        // Points that move on from record to record, so that none is
        // dropped as a repeat.
        for (std::uint32_t w = 0; w < kFields - 5; ++w)
            Append(record,
                   std::bit_cast<std::uint32_t>(static_cast<float>(sequence % 4096) +
                                                0.125f * static_cast<float>(w)),
                   4);
        Append(record, count, 4);
        out.write(record.data(), static_cast<std::streamsize>(record.size()));
    }
    std::string end;
    const std::uint32_t endCount = (3u << 26) + (10u << 24);
    Append(end, endCount, 4);
    Append(end, 3, 2);
    Append(end, sequence, 4);
    Append(end, 14000, 4);
    Append(end, 0, 4);
    Append(end, endCount, 4);
    out.write(end.data(), static_cast<std::streamsize>(end.size()));
    return file;
}

const std::string& MotionFile()
{
    // Never destroyed: the exit handler that removes the file reads it.
    static const std::string* path = [] {
        const auto* file = new std::string(MakeMotionFile("kavrel-cld-bench-", 0));
        std::atexit([] { std::filesystem::remove(*path); });
        return file;
    }();
    return *path;
}

const std::string& ImportFile()
{
    // Never destroyed: the exit handler that removes the file reads it.
    static const std::string* path = [] {
        const auto* file = new std::string(MakeMotionFile("kavrel-cld-import-bench-", 10000));
        std::atexit([] { std::filesystem::remove(*path); });
        return file;
    }();
    return *path;
}

// What the process holds in memory; the mapping is populated when the file
// is opened, so what grows after that is the records' own.
std::size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

void BM_ReadMotionRecords(benchmark::State& state)
{
    const std::string& path = MotionFile();
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    std::size_t records = 0;
    std::size_t memory = 0;
    for (auto _ : state) {
        CCLDFile file(path);
        const std::size_t before = ResidentBytes();
        if (!file.DetectFormat()) {
            state.SkipWithError("the format was not found");
            return;
        }
        file.ReadRecords();
        records = file.Records().size();
        memory = ResidentBytes() - before;
        benchmark::DoNotOptimize(file.Records().back().WordCount());
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["records"] = static_cast<double>(records);
    state.counters["bytes_per_record"] =
        records ? static_cast<double>(memory) / static_cast<double>(records) : 0;
}
BENCHMARK(BM_ReadMotionRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole import: records read, then one collection of toolpaths per tool.
void BM_ImportMotionRecords(benchmark::State& state)
{
    const std::string& path = ImportFile();
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    std::size_t collections = 0;
    for (auto _ : state) {
        CEntityDatabase database;
        EntityList result;
        CCLDFile file(path);
        const SCLDImportResult answer = file.ReadCLDFile(database, result);
        if (answer.outcome != ECLDImport::kSuccess) {
            state.SkipWithError("the import reported faulty records");
            return;
        }
        collections = result.Size();
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["collections"] = static_cast<double>(collections);
}
BENCHMARK(BM_ImportMotionRecords)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}  // namespace
