// Reading a large APT file of straight moves into toolpaths: one pass over
// the text, the builder's arrays growing with the moves kept.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Core/LiveWorkUnit.h"
#include "Core/ValueList.h"
#include "Database/EntityDatabase.h"
#include "PostProcessing/APTFile.h"

namespace {
constexpr std::size_t kMoves = 2'000'000;
constexpr std::size_t kMovesPerLevel = 1000;  // a toolpath per level, as files hold them

// About 100 MB of "GOTO" lines with fifteen-decimal coordinates, made once
// per run and removed at exit.
const std::string& MovesFile()
{
    // Never destroyed: the exit handler that removes the file reads it.
    static const std::string* path = [] {
        const auto* file =
            new std::string((std::filesystem::temp_directory_path() /
                             ("kavrel-apt-bench-" + std::to_string(::getpid()) + ".apt"))
                                .string());
        std::ofstream out(*file, std::ios::binary);
        char line[160];
        for (std::size_t move = 0; move < kMoves; ++move) {
            const double x = static_cast<double>(move % kMovesPerLevel) * 0.123456789012345;
            const double y = static_cast<double>(move / kMovesPerLevel) * 0.987654321098765;
            if (move % kMovesPerLevel == 0) {
                if (move)
                    out << "END\r\n";
                std::snprintf(line, sizeof line,
                              "%%REMARK/ Toolpath Level %zu\r\nFROM/ %.15f,%.15f,-1.5\r\n",
                              move / kMovesPerLevel + 1, x - 1, y);
                out << line;
            }
            std::snprintf(line, sizeof line, "GOTO/ %.15f,%.15f,%.15f\r\n", x, y,
                          -1.5 + 0.000123456789012 * static_cast<double>(move % 7));
            out << line;
        }
        out << "END\r\n";
        std::atexit([] { std::filesystem::remove(*path); });
        return file;
    }();
    return *path;
}

void BM_ReadAPTMoves(benchmark::State& state)
{
    const std::string& path = MovesFile();
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    std::size_t toolpathCount = 0;
    for (auto _ : state) {
        CEntityDatabase database;
        CAPTFile file(database);
        LiveWorkUnit unit;
        EntityList toolpaths;
        EntityList frags;
        APTAdjacency adjacency;
        if (!file.ReadAPTFile(path, false, unit, toolpaths, frags, adjacency)) {
            state.SkipWithError("the file did not read");
            return;
        }
        toolpathCount = toolpaths.Size();
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["toolpaths"] = static_cast<double>(toolpathCount);
    state.counters["moves"] = static_cast<double>(kMoves);
}
BENCHMARK(BM_ReadAPTMoves)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}  // namespace
