// Reading a large CL data file of motion records: records and spans over the
// mapping, no copy of the data words.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
// made once per run and removed at exit.
const std::string& MotionFile()
{
    static const std::string path = [] {
        const std::string file = (std::filesystem::temp_directory_path() /
                                  ("kavrel-cld-bench-" + std::to_string(::getpid()) + ".cld"))
                                     .string();
        const std::uint32_t count = (kFields << 26) + (10u << 24);
        std::string record;
        std::ofstream out(file, std::ios::binary);
        std::uint32_t sequence = 1;
        for (std::size_t written = 0; written < kFileBytes; written += record.size()) {
            record.clear();
            Append(record, count, 4);
            Append(record, kFields, 2);
            Append(record, sequence++, 4);
            Append(record, 5000, 4);
            Append(record, 5, 4);
            Append(record, 0, 4);
            Append(record, 0, 4);
            for (std::uint32_t w = 0; w < kFields - 5; ++w)
                Append(record, 0x3F800000u + w, 4);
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
        std::atexit([] { std::filesystem::remove(path); });
        return file;
    }();
    return path;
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
}  // namespace
